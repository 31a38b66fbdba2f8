/*
 * Turns a press on the MERGE panel into a control id and moves the value edit box there.
 * MergeControlAt tests the clear buttons first, then labels and tracks, and a later hit replaces
 * an earlier one. The id is stored under g_StateMutex, which is released before PlaceValueEditBox
 * takes it again.
 */
#include "entry/merge_label_hit.h"

#include <mutex>

#include "catalogue/module_ids.h"
#include "catalogue/preset_record.h"
#include "catalogue/state_mutex.h"
#include "entry/box_placement.h"
#include "entry/merge_label_layout.h"
#include "entry/value_edit_box.h"
#include "link/link_ui_state.h"
#include "ui/ui_state.h"

namespace {

bool Inside(const LayoutRect& r, int x, int y) {
  return r.left <= x && x <= r.right && r.top <= y && y <= r.bottom;
}

// The range check comes first because a model past the page table has no entry to read.
bool CabShowsMicMix() {
  const ModuleRecord* cab = ModuleRecordOf(&g_EditPreset, ModuleCab);
  return cab->model < kCabPanelPageCount && g_CabPanelPages[cab->model] != 0;
}

}  // namespace

int MergeControlAt(uint16_t x, uint16_t y, int current) {
  int id = current;
  const int module = g_SelectedModule;
  // Row clear buttons of all fifteen positions, whatever the layout shows.
  const bool farRight = module == ModuleFxLoop || (module == ModuleCab && CabShowsMicMix());
  const int offset = farRight ? 140 : 100;
  for (int k = 0; k < kMergePositions; ++k) {
    const LayoutRect& t = MergeTrackRect(k);
    const int left = t.right + offset, right = t.right + offset + 40;
    // The two buttons of a row adjoin without overlap: top - 5 to top + 6, then top + 7 to top +
    // 18.
    if (Inside(LayoutRect{left, t.top - 5, right, t.top + 6}, x, y)) id = kFirstMergeClearExp1 + k;
    if (Inside(LayoutRect{left, t.top + 7, right, t.top + 18}, x, y)) id = kFirstMergeClearExp2 + k;
  }
  if (module < 1 || module > kModuleCount) return id;
  MergeLabel labels[kMaxMergeLabels];
  const int n = MergeLabelsOf(module, labels);
  for (int i = 0; i < n; ++i) {
    if (Inside(labels[i].rect, x, y)) id = labels[i].id;
    // Both fixed CAB labels name M1 and index 76, so its track gives 776 for either.
    if (module != ModuleSynth && Inside(MergeTrackRect(labels[i].position), x, y)) {
      id = kMergeTrackIdBase + labels[i].index;
    }
  }
  return id;
}

void HitTestMergeValueLabels(uint16_t x, uint16_t y) {
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    g_ClickedControlId = MergeControlAt(x, y, g_ClickedControlId);
  }
  // A press on nothing keeps the old id, and the box is still emptied and placed again for it.
  if (g_ClickedControlId != g_OpenView) {
    EmptyValueEditBox();
    PlaceValueEditBox(g_ClickedControlId);
  }
}
