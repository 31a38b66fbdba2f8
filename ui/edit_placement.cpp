/*
 * Changes the edit box's geometry and font through the platform layer, doing nothing while no box
 * exists.
 */
#include "ui/edit_placement.h"

#include "platform/window/edit_box.h"
#include "ui/scale.h"

void SetWindowPosScaled(int x, int y, int width, int height, uint32_t flags) {
  if (!platform::EditBoxExists()) return;
  // Starting from the current geometry lets a part masked by SwpNoMove or SwpNoSize go back
  // unchanged, not scaled twice.
  int cx = 0, cy = 0, cw = 0, ch = 0;
  platform::GetEditBoxGeometry(&cx, &cy, &cw, &ch);
  if (!(flags & SwpNoMove)) {
    cx = ScaleToClientX(x);
    cy = ScaleToClientY(y);
  }
  if (!(flags & SwpNoSize)) {
    cw = ScaleToClientX(width);
    ch = ScaleToClientY(height);
  }
  platform::SetEditBoxGeometry(cx, cy, cw, ch);
  if (flags & SwpShowWindow) platform::ShowEditBox(true);
  // Runs last, so hiding wins when both flags are set.
  if (flags & SwpHideWindow) platform::ShowEditBox(false);
}

void SetEditFont(platform::Canvas* /*dc*/, TextStyle style) {
  if (!platform::EditBoxExists()) return;
  style.weight = 800;
  platform::SetEditBoxFont(style);
}
