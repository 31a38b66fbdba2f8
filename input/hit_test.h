#pragma once
// The hit rule of the pointer input: a point lies in a rectangle when
// left <= x <= right and top <= y <= bottom, compared as signed integers.
#include <cstdint>

#include "ui/layout_tables.h"

inline bool HitRect(int x, int y, int left, int top, int right, int bottom) {
  return left <= x && x <= right && top <= y && y <= bottom;
}
inline bool HitRect(int x, int y, const ControlRect& r) {
  return HitRect(x, y, r.left, r.top, r.right, r.bottom);
}
inline bool HitRect(int x, int y, const LayoutRect& r) {
  return HitRect(x, y, r.left, r.top, r.right, r.bottom);
}
// A layout row (g_ControlRects).
inline bool HitRow(int x, int y, int row) { return HitRect(x, y, g_ControlRects[row]); }
// A chain gap and the like: bottom edge excluded.
inline bool HitRectOpenBottom(int x, int y, const LayoutRect& r) {
  return r.left <= x && x <= r.right && r.top <= y && y < r.bottom;
}
// The value label of slider k (0 .. 45) by g_ValueLabelMargins.
inline bool HitValueLabel(int x, int y, int slider) {
  const LayoutRect& t = SliderTrackRect(slider);
  return HitRect(x, y, t.right + g_ValueLabelMargins[0], t.top - g_ValueLabelMargins[1],
                t.right + g_ValueLabelMargins[2], t.top + g_ValueLabelMargins[3]);
}

// true while a timed tone-capture step of the current learning mode runs
// (entries 0 or 1 for mode 0, 6 for mode 1, 8 for mode 2 at 1). Reads the
// edit copy and the workflow states, which the receiver writes: caller
// holds g_StateMutex.
bool ToneCaptureBusy();
