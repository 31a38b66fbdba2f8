#pragma once
// The drawing primitives of every painter. They take the canvas to draw on
// (g_BackBufferDC for the main window) and do nothing when it is null.
#include <cstdint>
#include <string>

#include "platform/window/canvas.h"
#include "ui/text_styles.h"

// Fills [left, right) x [top, bottom) with a COLORREF colour; returns 1.
int FillSolidRect(platform::Canvas* dc, int left, int top, int right, int bottom, uint32_t colour);
// Selects a stock object (it stays selected) and draws a rectangle with the
// selected pen and brush.
void OutlineRect(platform::Canvas* dc, int left, int top, int right, int bottom, int stockObject);
// Draws text in a style, anchored at (x, y) by the style's alignment,
// without a background. An empty text draws nothing.
void DrawTextAt(platform::Canvas* dc, TextStyle style, int x, int y, const std::u16string& text);
