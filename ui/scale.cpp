/*
 * Converts between design and client coordinates with one factor per axis; both start at 1, so no
 * scaling applies until they are set.
 */
#include "ui/scale.h"

#include <cstdint>

float g_ScaleX = 1.0f;
float g_ScaleY = 1.0f;

namespace {

int ToDesign(int client, float scale) {
  // 65535 reads as -1 and so becomes 0.
  int v = static_cast<int16_t>(client);
  if (v < 0) v = 0;
  // Dividing by a zero scale would give a value that cannot be cast to int.
  if (scale <= 0.0f) return v;
  return static_cast<int>(static_cast<float>(v) / scale);
}

}  // namespace

int ScaleToClientX(int designX) { return static_cast<int>(static_cast<float>(designX) * g_ScaleX); }
int ScaleToClientY(int designY) { return static_cast<int>(static_cast<float>(designY) * g_ScaleY); }
int ClientToDesignX(int clientX) { return ToDesign(clientX, g_ScaleX); }
int ClientToDesignY(int clientY) { return ToDesign(clientY, g_ScaleY); }
