/*
 * Thin guards before the canvas calls, so painters can run without a canvas.
 */
#include "ui/draw.h"

int FillSolidRect(platform::Canvas* dc, int left, int top, int right, int bottom, uint32_t colour) {
  if (dc) dc->FillRect(left, top, right, bottom, colour);
  return 1;
}

void OutlineRect(platform::Canvas* dc, int left, int top, int right, int bottom, int stockObject) {
  if (!dc) return;
  dc->SelectStockObject(stockObject);
  dc->Rectangle(left, top, right, bottom);
}

// The style comes by value, so cutting its face name leaves the caller's style, often a shared
// table entry, unchanged.
void DrawTextAt(platform::Canvas* dc, TextStyle style, int x, int y, const std::u16string& text) {
  if (!dc || text.empty()) return;
  // A face name holds at most 31 characters, as in a LOGFONT.
  if (style.face.size() > 31) style.face.resize(31);
  dc->DrawText(style, x, y, text);
}
