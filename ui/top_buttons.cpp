/*
 * Draws highlights for whichever toolbar button or page tab the pointer is over.
 */
#include "ui/top_buttons.h"

#include "ui/image_table.h"
#include "ui/layout_tables.h"
#include "ui/ui_state.h"

namespace {

// Toolbar buttons 1 .. 4: their images sit a little left of their rows.
constexpr int kToolbarShiftX[5] = {0, 0, -2, -1, 0};
// Pressed images follow the four hover images: button 2 hovers with image 2 and presses with image
// 6.
constexpr int kPressedImageOffset = 4;

struct TabHighlight {
  int controlId;
  int layoutRow;
  int image;
};

constexpr TabHighlight kTabHighlights[] = {
    {5, 8, 14},      // SYSTEM
    {6, 9, 15},      // CTRL
    {7, 10, 16},     // GLOBAL EQ
    {8, 11, 17},     // EXP
    {349, 89, 214},  // MIDI
    {371, 112, 224}, // LOOPER
};

}  // namespace

void DrawTopButtons(int clickedId, int hoverId) {
  if (hoverId >= 1 && hoverId <= 4) {
    const ControlRect& r = g_ControlRects[hoverId];
    int x = r.left + kToolbarShiftX[hoverId];
    DrawImage(hoverId, x, r.top);
    // The pressed image goes over the hover image only while the button is held and the pointer is
    // on the control it pressed.
    if (g_ButtonDown != 0 && clickedId == hoverId) {
      DrawImage(hoverId + kPressedImageOffset, x, r.top);
    }
  }
  for (const TabHighlight& tab : kTabHighlights) {
    if (hoverId != tab.controlId) continue;
    const ControlRect& r = g_ControlRects[tab.layoutRow];
    DrawImage(tab.image, r.left, r.top);
  }
}
