#pragma once
// Scale of the window's client area against the design size 1232 x 778.

extern float g_ScaleX;  // client width / 1232
extern float g_ScaleY;  // client height / 778

// Design coordinate times the scale, in single precision, truncated.
int ScaleToClientX(int designX);
int ScaleToClientY(int designY);
// A client coordinate as a design coordinate: taken as signed 16 bits, a
// negative value (the pointer captured left of or above the client area)
// becomes 0, then divided by the scale, truncated.
int ClientToDesignX(int clientX);
int ClientToDesignY(int clientY);
