#include "ui/scale.h"

float g_ScaleX = 1.0f;
float g_ScaleY = 1.0f;

int ScaleToClientX(int designX) { return static_cast<int>(static_cast<float>(designX) * g_ScaleX); }
int ScaleToClientY(int designY) { return static_cast<int>(static_cast<float>(designY) * g_ScaleY); }
