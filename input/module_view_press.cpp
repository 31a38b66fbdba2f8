// The module view's press test: model selector, page arrows, the hand-off
// to the selected module's press handler, list buttons and value labels.
#include <cstdint>

#include "catalogue/module_ids.h"
#include "input/hit_test.h"
#include "input/input_hooks.h"
#include "input/pointer_input.h"
#include "input/press_steps.h"
#include "link/link_ui_state.h"
#include "ui/ui_state.h"

namespace {

// The SYNTH and CAB slots. PagedSlot never returns them, since both modules step their page by
// code of their own.
constexpr int kSynthPageSlot = 10;
constexpr int kCabPageSlot = 11;

// The g_PanelPages slot a page arrow steps for a module and model; -1 for
// none; -2 for CAB (its per-model table).
int PagedSlot(int module, uint8_t model) {
  // Slots do not follow the model order: REVERB model 7 has slot 12, while models 4 and 8 have 7
  // and 8.
  switch (module) {
    case ModuleFxA: return model == 2 ? 0 : -1;
    case ModuleCab: return -2;
    case ModuleEq: return model == 5 ? 1 : model == 7 ? 2 : -1;
    case ModuleFxB: return model == 2 ? 3 : -1;
    case ModuleDelay: return model == 7 ? 4 : model == 8 ? 5 : -1;
    case ModuleReverb:
      switch (model) {
        case 3: return 6;
        case 4: return 7;
        case 7: return 12;
        case 8: return 8;
        case 10: return 9;
        default: return -1;
      }
    default: return -1;
  }
}

// The page arrows; caller holds g_StateMutex.
void StepPage(bool forward) {
  const int module = g_SelectedModule;
  const uint8_t model = ModelByteOf(module);
  const int slot = PagedSlot(module, model);
  if (slot == -1) return;
  ModuleRecord* record = SelectedModuleRecord();
  int p;
  if (slot == -2) {
    // A model past the table reads the last entry. The new page then goes into every entry, so
    // changing the CAB model keeps the page.
    const int entry = model < kCabPanelPageCount ? model : kCabPanelPageCount - 1;
    p = StepTwoPages(g_CabPanelPages[entry], forward);
    for (int& e : g_CabPanelPages) e = p;
    g_PanelPages[kCabPageSlot] = p;
  } else {
    p = StepTwoPages(g_PanelPages[slot], forward);
    g_PanelPages[slot] = p;
  }
  // Without a record the panel's page has still moved; only the stored page byte is skipped.
  if (record) record->page = static_cast<uint8_t>(p);
}

// SYNTH's page arrows; caller holds g_StateMutex.
void StepSynthPageByArrow(uint16_t x, uint16_t y) {
  // StepPage has already run for the same arrow, but PagedSlot gives -1 for SYNTH, so one press
  // moves the page once. Forward from page 3 leads to 0.
  if (g_SelectedModule != ModuleSynth) return;
  int p = g_PanelPages[kSynthPageSlot];
  if (HitRow(x, y, 13)) {
    p = StepSynthPage(p, false);
  } else if (HitRow(x, y, 14)) {
    p = StepSynthPage(p, true);
  } else {
    return;
  }
  g_PanelPages[kSynthPageSlot] = p;
  if (ModuleRecord* r = ModuleRecordOf(&g_EditPreset, ModuleSynth)) r->page = static_cast<uint8_t>(p);
}

}  // namespace

// Several tests can hit at one point. A later one replaces the recorded id but does not undo a
// page step or a handler call made before it.
bool ClickHitTestMainView(uint16_t x, uint16_t y) {
  if (ToneCaptureBusy()) return false;
  const int module = g_SelectedModule;
  if (HitRow(x, y, 7) && module != ModuleSynth && module != ModuleVol && module != ModuleFxLoop) {
    g_ClickedControlId = 12;
  } else if (HitRow(x, y, 13)) {
    g_ClickedControlId = 13;
    StepPage(false);
  } else if (HitRow(x, y, 14)) {
    g_ClickedControlId = 14;
    StepPage(true);
  }
  // The edges count as inside. The handler runs whatever id has been recorded, so a press on a
  // value label within this area reaches it as well.
  if (x >= 196 && x <= 886 && y >= 327 && y <= 500 && module >= 1 && module <= kModuleCount) {
    g_InputHooks.panelPress(module, x, y, ModelByteOf(module));
  }
  PressListButtonsStep4(x, y);
  StepSynthPageByArrow(x, y);
  PressListButtonsStep6(x, y);
  if (int id = ValueLabelAt(x, y)) g_ClickedControlId = id;
  PressListButtonsStep8(x, y);
  return false;
}
