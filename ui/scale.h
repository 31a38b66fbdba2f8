#pragma once
// Scale of the window's client area against the design size 1232 x 778.

extern float g_ScaleX;  // client width / 1232
extern float g_ScaleY;  // client height / 778

// Design coordinate times the scale, in single precision, truncated.
int ScaleToClientX(int designX);
int ScaleToClientY(int designY);
