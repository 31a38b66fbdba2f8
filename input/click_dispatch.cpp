// The press handler of the main window: the reset, the busy gate, the
// hand-over to the one owner of the press and the end of the click.
#include <mutex>

#include "catalogue/module_ids.h"
#include "catalogue/settings_records.h"
#include "catalogue/state_mutex.h"
#include "input/hit_test.h"
#include "input/input_hooks.h"
#include "input/input_state.h"
#include "input/pointer_input.h"
#include "input/press_steps.h"
#include "link/link_state.h"
#include "link/link_ui_state.h"
#include "panel/paint_tone_cap.h"
#include "ui/ui_state.h"

// Reads the edit copy and the tone-capture states: caller holds g_StateMutex.
bool ToneCaptureBusy() {
  // Module ids count from 1 and the array from 0, hence the subtraction.
  return ToneCaptureModeBusy(g_EditPreset.modules[ModuleToneCap - 1].words[5],
                             g_InputHooks.toneCaptureState);
}

// Only the address: nothing of the record is read here.
ModuleRecord* SelectedModuleRecord() { return ModuleRecordOf(&g_EditPreset, g_SelectedModule); }

// Reads the edit copy: caller holds g_StateMutex.
uint8_t ModelByteOf(int moduleId) {
  // An id without a record gives 0, which callers cannot tell from a real model 0.
  const ModuleRecord* r = ModuleRecordOf(&g_EditPreset, moduleId);
  return r != nullptr ? r->model : 0;
}

void CloseOpenPage() {
  g_ClickedControlId = 0;
  g_OpenView = 0;
  g_OpenPopup = 0;
  SetPageRegister(0, 0);
}

void EmptyEditBoxForClick() { g_InputHooks.clearValueEditBox(); }

// All bounds are inclusive. A view outside these ranges skips the list handler and goes on to the
// general part.
bool IsListButtonView(int v) {
  return v == 52 || v == 53 || (v >= 100 && v <= 109) || (v >= 112 && v <= 147) ||
         (v >= 321 && v <= 323) || (v >= 372 && v <= 385) || v == 390 || v == 399 ||
         (v >= 2021 && v <= 2034);
}

// Moves index r by at most one row towards position f and keeps the result within 0 to m. With r =
// 3, s = 10 and base = 100, f = 145 gives 4, f = 125 gives 3 and f = 118 gives 2.
int StepThumb(int r, double f, double s, int m, double base, bool lessOrEqual) {
  if (f >= r * s + base) {
    if (r >= m) return m;
    if (f >= (r + 1) * s + base) return r + 1;
    return r;
  }
  if (r <= 0) return 0;
  const double back = (r - 1) * s + base;
  // The flag matters only exactly on the boundary: in the example above, f = 120 steps back to 2
  // with it and stays at 3 without it.
  if (lessOrEqual ? f <= back : f < back) return r - 1;
  return r;
}

// In each row the second number times the third is about 525, as in 35.1 x 15 = 526.5 and 6.32 x
// 83 = 524.56, so the two need to change together.
const ScrollingModelList kScrollingModelLists[6] = {
    {ModuleFxA, 35.1, 15}, {ModuleDsOd, 87.83, 6}, {ModuleAmp, 6.32, 83},
    {ModuleCab, 13.8, 38}, {ModuleToneCap, 21.0, 25}, {ModuleFxB, 52.7, 10},
};

int ScrollingListIndex(int module) {
  for (int i = 0; i < 6; ++i) {
    if (kScrollingModelLists[i].module == module) return i;
  }
  return -1;
}

// The offset is not checked, so the caller must keep it inside the settings record.
uint8_t* SystemSettingsByte(int offset) { return reinterpret_cast<uint8_t*>(&g_SystemSettings) + offset; }

int StepTwoPages(int page, bool forward) {
  int8_t p = static_cast<int8_t>(page);
  if (forward) return static_cast<int8_t>(p + 1) % 2;
  p = static_cast<int8_t>(p - 1);
  // Stepping back from page 0 gives -1, which has to become 1 here because -1 % 2 stays -1.
  if (p < 0) p = 1;
  return p % 2;
}

// Wraps over four pages: 3 forward gives 0, and 0 back gives 3.
int StepSynthPage(int page, bool forward) {
  int p = page + (forward ? 1 : -1);
  if (p == -1) p = 3;
  if (p == 4) p = 0;
  return p;
}

namespace {

// The end of a click that reached the general part.
void EndOfClick() {
  // The edit box is emptied only when the click moves to another control, so a repeated click on
  // the same one keeps its text. The box is placed in both cases.
  if (g_OpenView != g_ClickedControlId) {
    EmptyEditBoxForClick();
    g_OpenView = g_ClickedControlId.load();
  }
  g_InputHooks.placeValueEditBox(g_ClickedControlId);
}

}  // namespace

void OnMainLButtonDown(int px, int py) {
  const uint16_t x = static_cast<uint16_t>(px);
  const uint16_t y = static_cast<uint16_t>(py);
  // The reset comes before the busy gate, so a refused press still leaves no clicked control and
  // the button marked as down.
  g_ClickedControlId = 0;
  g_PressedChainSlot = 0;
  g_ButtonDown = 1;
  {
    // The lock ends with this block because page handlers further down take it themselves.
    std::lock_guard<StateMutex> lock(g_StateMutex);
    if (ToneCaptureBusy()) return;
  }

  // The view is copied once, so a handler that changes g_OpenView cannot redirect the rest of this
  // press.
  const int view = g_OpenView;
  switch (view) {
    case ControlSystemPage: PressSystemPage(x, y); return;
    case ControlCtrlPage: PressCtrlPage(x, y); return;
    case ControlMidiPage: PressMidiPage(x, y); return;
    case ControlGlobalEqPage: PressGlobalEqPage(x, y); return;
    case ControlExpPage: PressExpPage(x, y); return;
    default: break;
  }
  if (view == 12) {
    // A list that does not take the press lets it fall through to the general part, whereas the
    // pages above and the import overlay end it in every case.
    if (PressModelList(x, y)) return;
  } else if (IsListButtonView(view)) {
    if (PressListButtonList(view, x, y)) return;
  } else if (view >= 2035 && view <= 2037) {
    PressImportOverlay(view, x, y);
    return;
  }
  if (PressGeneral(x, y)) return;
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    ClickHitTestMainView(x, y);
  }
  EndOfClick();
}
