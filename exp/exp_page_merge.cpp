#include "exp/exp_page_merge.h"

#include <cstdint>

#include "catalogue/merge_store.h"
#include "catalogue/model_catalogue.h"
#include "catalogue/module_ids.h"
#include "catalogue/preset_record.h"
#include "exp/exp_page_markers.h"
#include "exp/exp_page_state.h"
#include "exp/merge_index_list.h"
#include "exp/merge_panel_handlers.h"
#include "exp/merge_panel_layout.h"
#include "exp/merge_row_table.h"
#include "link/link_ui_state.h"
#include "ui/back_buffer.h"
#include "ui/draw.h"
#include "ui/image_table.h"
#include "ui/layout_tables.h"
#include "ui/text_styles.h"
#include "ui/ui_state.h"

namespace {

constexpr uint32_t kGrey = 0x888888;
constexpr int kStyleLabel = 4;
constexpr int kStoreFirstId = 365;
constexpr int kModuleButtonFirstId = 352;
constexpr int kModuleButtonLastId = 364;
constexpr int kModuleButtonFirstRect = 91;
constexpr int kFxLoopMixIndex = 154;

// Value of the cell and knob slot of each store button 365 .. 368.
constexpr int kStoreValue[4] = {1, 0, 3, 2};

// The model byte of a module in the edit copy (FX LOOP: its spare byte).
// The MERGE sub-page is drawn with g_StateMutex held, as this needs.
uint8_t ModelByteOf(int module) {
  if (module == ModuleFxLoop) return g_EditPreset.fxLoop.spare;
  const ModuleRecord* r = ModuleRecordOf(&g_EditPreset, module);
  return r != nullptr ? r->model : 0;
}

void DrawModelLine(int module, uint8_t model) {
  if (module < ModuleComp || module > ModuleReverb) return;
  // FX B's line reads the FX A list, whose first 35 entries are FX B's.
  const int listModule = module == ModuleFxB ? static_cast<int>(ModuleFxA) : module;
  DrawTextAt(g_BackBufferDC, g_TextStyles[kStyleLabel], 616, 217, ModelLabel(listModule, model));
}

// The merge word of an index: the word with its cell's number in its
// module's record of g_MergeModuleArea.
uint16_t* MergeWordOfIndex(int index) {
  int row = 0;
  int cell = 0;
  if (!MergeParamCell(index, &row, &cell)) return nullptr;
  return MergeWordOf(MergeParamModule(index), cell);
}

// The label of EQ word 10 keeps the knob position under "06:Tavel G-10" on
// both of its pages; the marker rule of the same index computes one on the
// second page, so the label cannot simply follow that rule here.
constexpr int kEqOutputLabel = 599;
constexpr int kEqTavelG10Model = 5;

bool LabelKeepsKnob(int label) {
  return label == kEqOutputLabel && ModelByteOf(ModuleEq) == kEqTavelG10Model;
}

void SelectByLabel() {
  const int index = MergeParamOfLabel(g_ClickedControlId);
  if (index < 0) return;
  g_SelectedMergeParam = index;
  if (LabelKeepsKnob(g_ClickedControlId)) return;
  MergeStepRule rule{};
  const uint16_t* word = MergeWordOfIndex(index);
  if (word != nullptr && CurrentMergeParamRule(index, &rule)) {
    g_MergeKnobX = static_cast<float>(SliderKnobX(rule.track, rule.steps, *word));
  }
}

bool IsStoreButton(int controlId) { return controlId >= kStoreFirstId && controlId <= kStoreFirstId + 3; }

// A store button acts on the first frame after its press and uses the
// click up, so later frames (after a preset change from the unit, say)
// store nothing; the next press of a store button stores again.
void StoreOncePerPress() {
  int id = g_ClickedControlId;
  if (!IsStoreButton(id)) return;
  g_ClickedControlId.compare_exchange_strong(id, 0);
  StoreSelectedMergeParam(id);
}

void DrawModuleButtons(int module) {
  if (module >= ModuleSynth && module <= ModuleReverb) g_MergeModuleButtonId = module + 350;
  if (module == ModuleFxLoop) g_MergeModuleButtonId = kModuleButtonLastId;
  const int id = g_MergeModuleButtonId;
  if (id >= kModuleButtonFirstId && id <= kModuleButtonLastId) {
    const ControlRect& r = g_ControlRects[kModuleButtonFirstRect + id - kModuleButtonFirstId];
    DrawImage(164, r.left, r.top);
  }
  for (int i = 1; i <= 13; ++i) {
    const ControlRect& r = g_ControlRects[90 + i];
    DrawTextAt(g_BackBufferDC, g_TextStyles[kStyleLabel], r.left + 55, r.top + 10, g_ModuleNames[i]);
  }
}

}  // namespace

int MergeParamOfLabel(int id) {
  if (id >= 500 && id <= 521) return id - 500;
  if (id == 578) return 76;
  if (id == 880) return kFxLoopMixIndex;
  // 588 (TONE CAP's spare index) and VOL's 650 .. 652 name no parameter.
  if (id == 588 || (id >= 650 && id <= 652)) return -1;
  if (id >= 524 && id <= 655) return id - 501;
  return -1;
}

void StoreSelectedMergeParam(int controlId) {
  if (!IsStoreButton(controlId)) return;
  const int slot = controlId - kStoreFirstId;
  const int pedal = slot / 2;
  const int value = kStoreValue[slot];
  const int i = g_SelectedMergeParam;
  if (i < 0 || i >= kMergeParamCount) return;
  if (MergeStoreRefused(g_SelectedModule, i)) return;
  // A store puts a value into the parameter's cell or does nothing: an
  // index without a cell, and the FX LOOP mix while the loop is serial
  // (reached with VOL selected, where the FX LOOP rule above does not
  // apply), leave the flags, the markers and the pedal's mode alone.
  int row = 0;
  int cell = 0;
  if (!MergeParamCell(i, &row, &cell)) return;
  if (i == kFxLoopMixIndex && g_EditPreset.fxLoop.loopMode == 0) return;
  const uint16_t* word = MergeWordOfIndex(i);
  MergeCell* c = g_MergeCurrent->Cell(row, cell);
  if (word == nullptr || c == nullptr) return;
  g_MergeRowTable.knobX[i][slot] = static_cast<int32_t>(g_MergeKnobX);
  g_EditPreset.expAssign.mode[pedal] = 1;
  g_MergeRowTable.enabled[value][i] = 1;
  c->value[value] = *word;
}

void DrawMergeSubPage() {
  const int module = g_SelectedModule;
  const uint8_t model = ModelByteOf(module);
  DrawImage(160, 50, 160);
  FillSolidRect(g_BackBufferDC, 920, 615, 1050, 666, kGrey);
  if (g_HoverControlId == 68) DrawImage(166, 538, 699);
  DrawModelLine(module, model);
  if (g_HoverControlId == 369) {
    DrawImage(161, 170, 248);
  } else if (g_HoverControlId == 370) {
    DrawImage(162, 960, 248);
  }
  CallMergePanelPaint(module, model);
  CallMergePanelSync(module, model);
  SelectByLabel();
  StoreOncePerPress();
  DrawMergeMarkers();
  DrawModuleButtons(module);
}
