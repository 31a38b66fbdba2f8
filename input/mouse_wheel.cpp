// The mouse wheel: one row per message on whatever scrollable thing is
// hovered or open.
#include <mutex>

#include "catalogue/module_ids.h"
#include "catalogue/state_mutex.h"
#include "input/input_state.h"
#include "input/pointer_input.h"
#include "link/link_ui_state.h"
#include "ui/drop_down_list.h"
#include "ui/page_looper_midi.h"
#include "ui/preset_list.h"
#include "ui/ui_state.h"

namespace {

// Moves one row and then clamps to 0 .. largest, so a step past either end is absorbed: at 25 with
// a largest of 25, a step down makes 26 and stores 25.
template <typename Value>
void Step(Value* value, bool up, int largest) {
  int v = *value + (up ? -1 : 1);
  if (v < 0) v = 0;
  if (v > largest) v = largest;
  *value = v;
}

}  // namespace

// The tests below are independent, so one message can move more than one list. Step gets only the
// direction, never the size of delta, and a delta of 0 counts as down.
void OnMainMouseWheel(int, int, int delta) {
  const bool up = delta > 0;
  if (g_HoverControlId == 11) Step(&g_PresetListTop, up, kPresetListLastTop);
  if (g_OpenView == 12) {
    const int module = g_SelectedModule;
    if (ListTableOf(module - 1) != nullptr) {
      std::lock_guard<StateMutex> lock(g_StateMutex);
      g_DropDownLists[module - 1].Scroll(delta);
    }
    // TONE CAP also keeps a top row in g_ModelListTop, which has to step along with the list's own
    // Scroll.
    if (module == ModuleToneCap) Step(&g_ModelListTop, up, 25);
  }
  if (g_ClickedControlId == 692) {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    g_DropDownLists[g_MidiListMode == 0 ? 83 : 101].Scroll(delta);
  }
  if (g_OpenPopup == 693 && g_MidiListEditFlags[0] == 0) Step(&g_PresetProgramTop, up, 243);
  if (g_OpenPopup == 695 && g_MidiListEditFlags[1] == 0) Step(&g_ProgramMapTop, up, 243);
  if (g_OpenPopup == 694 && g_MidiListEditFlags[2] == 0) Step(&g_CcChartTop, up, 20);
  if (g_OpenPopup == 2041) {
    int v = g_ListScrollMemory[7];
    Step(&v, up, 35);
    g_ListScrollMemory[7] = v;
  }
}
