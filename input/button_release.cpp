// The release of the left button: the MERGE range-slider marker, chain
// toggles and moves, chain-marker drops, and the end of every drag.
#include <mutex>

#include "catalogue/module_ids.h"
#include "catalogue/state_mutex.h"
#include "input/hit_test.h"
#include "input/input_hooks.h"
#include "input/input_state.h"
#include "input/pointer_input.h"
#include "input/press_steps.h"
#include "link/link_ui_state.h"
#include "ui/chain_view.h"
#include "ui/page_hooks.h"
#include "ui/param_slider.h"
#include "ui/pointer_state.h"
#include "ui/ui_state.h"

namespace {

// Finishes a left-button press: a released MERGE marker is put on its track, a chain position is
// toggled or a block moved, a chain marker lands in a gap, and then the drag state is cleared.
// OnMainLButtonUp runs these steps in that order, and each one decides from the clicked or hovered
// control id and the release point whether it applies. The edit copy is read and changed under
// g_StateMutex, which each step takes for itself. The columns named here choose the track
// rectangle that limits a MERGE marker.
enum MergeColumn { ColumnNone, ColumnLeft, ColumnMiddle, ColumnRight };

bool In(uint8_t m, std::initializer_list<int> set) {
  for (int v : set) {
    if (v == m) return true;
  }
  return false;
}

// FX A and FX B: the first index of the module's block.
MergeColumn FxColumn(int k, uint8_t m) {
  // Offsets 0 to 4 depend on the model, offset 5 has its own model list, 6 to 9 are right and 10
  // to 14 are middle. Model 4 at offset 3 gives left, model 5 gives middle.
  if (k <= 4) return In(m, {1, 2, 4, 14, 16, 26, 28, 33}) ? ColumnLeft : ColumnMiddle;
  if (k == 5) return In(m, {24, 25}) ? ColumnMiddle : ColumnRight;
  if (k <= 9) return ColumnRight;
  return ColumnMiddle;
}

}  // namespace

// The track column a MERGE range slider's marker is kept to.
int MergeColumnOf(int index, uint8_t m) {
  // The tests run in ascending order, so each upper bound starts where the one before it ended.
  // Moving a line changes the range it covers.
  const int i = index;
  if (i < 0) return ColumnNone;
  if (i <= 22) {
    if (i == 21 || i == 22) return ColumnMiddle;
    // Indexes 0 to 20 form three groups of seven: the first five of a group are left, the last two
    // right. Index 12 gives 12 % 7 = 5, so right.
    const int k = i % 7;
    return k <= 4 ? ColumnLeft : ColumnRight;
  }
  if (i <= 27) return In(m, {6, 7}) ? ColumnLeft : ColumnMiddle;
  if (i <= 32) return ColumnRight;
  if (i <= 37) return m == 5 ? ColumnLeft : ColumnMiddle;
  if (i == 38) return m == 5 ? ColumnRight : In(m, {6, 7}) ? ColumnMiddle : ColumnNone;
  if (i == 39) return ColumnRight;
  // Indexes 40 to 54 and, further down, 106 to 120 share one layout, so each block passes its
  // offset from its own first index.
  if (i <= 54) return FxColumn(i - 40, m);
  if (i <= 59) return ColumnMiddle;
  if (i <= 64) return ColumnLeft;
  if (i <= 67) return ColumnRight;
  if (i <= 72) return ColumnLeft;
  if (i <= 75) return ColumnRight;
  if (i == 76) return ColumnMiddle;
  if (i == 77) return ColumnNone;
  if (i <= 82) return ColumnMiddle;
  if (i <= 85) return ColumnLeft;
  if (i <= 87) return ColumnRight;
  if (i <= 92) return m == 0 ? ColumnMiddle : ColumnLeft;
  if (i <= 97) return ColumnRight;
  if (i <= 102) return m == 5 ? ColumnMiddle : m == 7 ? ColumnLeft : ColumnNone;
  if (i <= 105) return ColumnRight;
  if (i <= 120) return FxColumn(i - 106, m);
  if (i <= 125) return In(m, {0, 1, 2, 3, 9}) ? ColumnMiddle : ColumnLeft;
  if (i <= 130) return ColumnRight;
  if (i <= 135) return m == 8 ? ColumnLeft : ColumnMiddle;
  if (i <= 137) return ColumnRight;
  if (i <= 142) return ColumnLeft;
  if (i <= 147) return ColumnRight;
  if (i == 148) return ColumnMiddle;
  if (i <= 151) return ColumnNone;
  if (i <= 154) return ColumnMiddle;
  return ColumnNone;
}

namespace {

void ReleaseMergeSlider(uint16_t x) {
  // Ids 700 to 854 map to indexes 0 to 154; a release of another control leaves the knob and the
  // selected parameter alone.
  if (g_ClickedControlId < 700 || g_ClickedControlId > 854) return;
  const int index = g_ClickedControlId - 700;
  float* knob = g_InputHooks.mergeKnobX();
  int column;
  {
    // The model byte comes from the edit copy, so the lock covers this lookup and is dropped
    // before the knob is written.
    std::lock_guard<StateMutex> lock(g_StateMutex);
    column = MergeColumnOf(index, ModelByteOf(g_SelectedModule));
  }
  if (column != ColumnNone) {
    const int row = column == ColumnLeft ? 30 : column == ColumnMiddle ? 40 : 35;
    const LayoutRect& track = g_ButtonRects[row];
    // The marker is clamped to the track's edges before the 5 is taken off. With a right edge at
    // 400, a release at 450 gives 400 and then 395.
    if (x >= track.right) *knob = static_cast<float>(track.right);
    else if (x <= track.left) *knob = static_cast<float>(track.left);
    else *knob = static_cast<float>(x);
  }
  *knob -= 5.0f;
  *g_InputHooks.selectedMergeParam() = index;
}

void ReleaseChain(uint16_t x, uint16_t y) {
  if (!HitRow(x, y, 15)) return;
  std::lock_guard<StateMutex> lock(g_StateMutex);
  ChainOrder& chain = g_EditPreset.chain;
  for (int i = 0; i < kChainPositions; ++i) {
    if (!HitRect(x, y, g_ButtonRects[i])) continue;
    g_PressedChainSlot = kChainSlotFirst + i;
    // Only a release on the position that was also pressed toggles it; a drag from elsewhere just
    // moves the focus.
    if (g_ClickedControlId == g_PressedChainSlot) {
      // A position in state 1 goes to 0 only if it already had the focus, so the first click
      // selects it and a second one switches it. This is why the focus is updated after the test.
      if (chain.positionState[i] == 1) {
        if (g_PressedChainSlot == g_FocusedChainSlot) chain.positionState[i] = 0;
      } else {
        chain.positionState[i] = 1;
      }
    }
    g_FocusedChainSlot = g_PressedChainSlot;
    break;
  }
  MoveChainBlock(&chain, g_HoverControlId, g_ClickedControlId, true);
  // The panel is synced only when the selected module differs from the last synced one. The synced
  // ids are written before the call, so code it reaches already sees the new module.
  if (g_SelectedModule != g_SyncedModule) {
    g_SyncedModule = static_cast<uint8_t>(g_SelectedModule);
    g_SyncedModel = 0xFF;
    CallPanelSync(g_SelectedModule, ModelByteOf(g_SelectedModule));
  }
}

void DropChainMarker(uint16_t x, uint16_t y) {
  for (int i = 0; i < kChainGapCount; ++i) {
    if (!HitRectOpenBottom(x, y, g_ChainGapRects[i])) continue;
    std::lock_guard<StateMutex> lock(g_StateMutex);
    uint8_t* marker = g_EditPreset.chain.marker;
    switch (g_HoverControlId) {
      case 29:
        // Marker 2 may not pass marker 3, though both may share a gap. With marker 3 at gap 4, a
        // drop at 4 is taken and a drop at 6 changes nothing; the next case keeps the same order
        // from the other side.
        if (i <= marker[3] && marker[2] != i) marker[2] = static_cast<uint8_t>(i);
        break;
      case 30:
        if (i >= marker[2] && marker[3] != i) marker[3] = static_cast<uint8_t>(i);
        break;
      case 31:
        if (marker[0] != i) marker[0] = static_cast<uint8_t>(i);
        break;
      case 32:
        if (marker[1] != i) marker[1] = static_cast<uint8_t>(i);
        break;
      default: break;
    }
    // The first gap hit ends the search, even if the drop was refused.
    return;
  }
}

}  // namespace

void OnMainLButtonUp(int px, int py) {
  const uint16_t x = static_cast<uint16_t>(px);
  const uint16_t y = static_cast<uint16_t>(py);
  ReleaseMergeSlider(x);
  for (int k = 0; k < kListThumbCount; ++k) {
    // Thumb 6 is left out and keeps its pressed state through the release.
    if (k != 6) g_ListThumbPressed[k] = 0;
  }
  for (uint8_t& f : g_MidiListThumbPressed) f = 0;
  ReleaseChain(x, y);
  DropChainMarker(x, y);
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    // Every initialised slider is told to end its drag, so no record of which one was dragged is
    // needed.
    for (int k = 0; k < kInitialisedSliderCount; ++k) g_ParamSliders[k].EndDrag();
  }
  g_ChainMarkerHover[2] = 0;
  g_ChainMarkerHover[3] = 0;
  g_ChainMarkerHover[0] = 0;
  g_ChainMarkerHover[1] = 0;
  g_ButtonDown = 0;
}
