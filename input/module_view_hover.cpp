// The module view's hover test: the drag of the selected module's panel
// sliders and the control id under the pointer in the module view and on
// the MIDI page.
#include "catalogue/module_ids.h"
#include "input/hit_test.h"
#include "input/input_hooks.h"
#include "input/input_state.h"
#include "input/pointer_input.h"
#include "input/press_steps.h"
#include "link/link_ui_state.h"
#include "ui/ui_state.h"

namespace {

// The value cell of row i of MIDI popup 693 (left 672) or 695 (683.5).
int ValueCellAt(uint16_t x, uint16_t y, double left, int firstId) {
  // Cells are 15 wide and high, edges included, with gaps between the rows. Row 1 has its top at
  // 261.91, so its cell takes y 267 to 281 and gives firstId + 1; y 260 lies between two cells and
  // gives 0.
  if (!(x >= left && x <= left + 15.0)) return 0;
  for (int i = 0; i < 12; ++i) {
    const double top = 238.0 + 23.91 * i;
    if (y >= top + 4.5 && y <= top + 19.5) return firstId + i;
  }
  return 0;
}

// An open popup takes the whole test: the tabs behind it are not tried, even when the pointer is
// outside the popup. Inside, the popup's own id is the fallback, replaced by a value cell and,
// last, by 699.
void HoverMidiPage(uint16_t x, uint16_t y) {
  const int popup = g_OpenPopup;
  if (popup == 693 || popup == 694 || popup == 695) {
    if (!HitRow(x, y, 142)) return;
    g_HoverControlId = popup;
    int cell = 0;
    if (popup == 693) cell = ValueCellAt(x, y, 672.0, 855);
    if (popup == 695) cell = ValueCellAt(x, y, 683.5, 867);
    if (cell != 0) g_HoverControlId = cell;
    if (HitRow(x, y, 143)) g_HoverControlId = 699;
    return;
  }
  if (!HitRow(x, y, 131)) return;
  if (HitRow(x, y, 132)) {
    g_HoverControlId = 690;
    g_HoveredMidiTab = 690;
  } else if (HitRow(x, y, 133)) {
    g_HoverControlId = 689;
    g_HoveredMidiTab = 689;
  } else if (HitRow(x, y, 134)) {
    g_HoverControlId = 691;
  } else if (HitRow(x, y, 135)) {
    g_HoverControlId = 692;
  } else if (HitRow(x, y, 136)) {
    g_HoverControlId = 693;
  } else if (HitRow(x, y, 137)) {
    // Row 137 counts only while 690 was the last tab under the pointer. That tab outlives the move
    // that set it, because OnMainMouseMove clears the hover id but not g_HoveredMidiTab.
    if (g_HoveredMidiTab == 690) g_HoverControlId = 694;
  } else if (HitRow(x, y, 138)) {
    g_HoverControlId = 695;
  } else if (HitRow(x, y, 139)) {
    g_HoverControlId = 696;
  }
}

}  // namespace

// A later hit replaces an earlier id, and without a hit the id set before the call stays. The
// result is false on every path.
bool HoverHitTestMainView(uint16_t x, uint16_t y) {
  if (ToneCaptureBusy() || g_ClickedControlId == 12) return false;
  const int module = g_SelectedModule;
  if (HitRow(x, y, 7) && module != ModuleSynth && module != ModuleVol && module != ModuleFxLoop) {
    g_HoverControlId = 12;
  } else if (HitRow(x, y, 13)) {
    g_HoverControlId = 13;
  } else if (HitRow(x, y, 14)) {
    g_HoverControlId = 14;
  }
  // Runs on each move that gets this far, with the button down or up. The range check keeps ids
  // that are no module away from the handler.
  if (module >= 1 && module <= kModuleCount) {
    g_InputHooks.panelDrag(module, x, y, ModelByteOf(module));
  }
  if (module == ModuleCab) {
    if (const int id = CabHoverButtonAt(x, y)) g_HoverControlId = id;
  }
  if (g_OpenView == ControlMidiPage) {
    HoverMidiPage(x, y);
    return false;
  }
  if (const int id = HoverListButtonAt(x, y)) g_HoverControlId = id;
  if (HitRow(x, y, 41)) g_HoverControlId = 110;
  if (module == ModuleFxLoop && HitRow(x, y, 86)) g_HoverControlId = 321;
  if (module == ModuleReverb && ModelByteOf(ModuleReverb) == 10 && g_PanelPages[9] == 0 && HitRow(x, y, 111)) {
    g_HoverControlId = 399;
  }
  return false;
}
