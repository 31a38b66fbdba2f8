#pragma once
// Placing and dressing the value edit box, the main window's one child,
// by the current scale.
#include <cstdint>

#include "platform/window/canvas.h"
#include "ui/text_styles.h"

// SetWindowPos flags that the placement understands.
constexpr uint32_t SwpNoSize = 0x0001;
constexpr uint32_t SwpNoMove = 0x0002;
constexpr uint32_t SwpNoZOrder = 0x0004;
constexpr uint32_t SwpShowWindow = 0x0040;
constexpr uint32_t SwpHideWindow = 0x0080;

// Places the value edit box at a design rectangle converted to client
// coordinates (each value times its scale in single precision, truncated),
// then shows or hides it by the flags. Nothing when there is no edit box.
void SetWindowPosScaled(int x, int y, int width, int height, uint32_t flags);
// Gives the value edit box an extra-bold (800) font of the style's design
// height and width, whatever the style's weight and the scale. dc unused.
void SetEditFont(platform::Canvas* dc, TextStyle style);
