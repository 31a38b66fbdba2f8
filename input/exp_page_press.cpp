// Presses on the EXP page: the edited pedal, its mode, and the FUNCTION
// and MERGE sub-pages.
#include <mutex>

#include "catalogue/module_ids.h"
#include "catalogue/settings_records.h"
#include "catalogue/state_mutex.h"
#include "input/hit_test.h"
#include "input/input_hooks.h"
#include "input/press_steps.h"
#include "link/link_state.h"
#include "link/link_ui_state.h"
#include "ui/ui_state.h"

namespace {

// The edited pedal, its page register and its assignment in the edit copy;
// like every helper here that reads a record, caller holds g_StateMutex.
int Pedal() { return g_AssignViewState.editedPedal != 0 ? 1 : 0; }
// Registers 54 and 58 are the main views of the two pedals; the FUNCTION sub-page uses the next
// number, 55 or 59.
int PedalPage() { return Pedal() == 0 ? 54 : 58; }
ExpAssignment& Assign() { return g_EditPreset.expAssign; }

// Back from a sub-page to the edited pedal's main view; takes g_StateMutex.
void LeaveSubPage() {
  // With the popup at 0, PressExpPage sends the next press to the main view. Since this function
  // takes the lock, callers call it before locking or after their locked block has ended.
  g_OpenPopup = 0;
  std::lock_guard<StateMutex> lock(g_StateMutex);
  SetPageRegister(PedalPage(), 0);
}

// The model byte of the module an AssignTarget names.
uint8_t TargetModel(int t) {
  // Targets 1 to 12 are one below their module id, so target 3 reads module 4. Targets without a
  // model of their own, such as 0 and 13, give 0.
  if (t >= 1 && t <= 12) return ModelByteOf(t + 1);
  if (t == 14) return ModelByteOf(ModuleVol);
  return 0;
}

uint16_t DelayWord(int w) {
  const ModuleRecord* d = ModuleRecordOf(&g_EditPreset, ModuleDelay);
  // A missing record reads as 0, so the page rules below treat it like a word that is 0.
  return d != nullptr ? d->words[w] : 0;
}

// The parameter and its highlighted row are written together, so that the list and the assignment
// agree.
void SetParam(int p, int param, int row) {
  Assign().param[p] = static_cast<uint8_t>(param);
  Assign().listRow[p] = static_cast<uint8_t>(row);
}

// ---- main view ----

void PressMainView(uint16_t x, uint16_t y) {
  if (!HitRect(x, y, 342, 166, 726, 453)) {
    CloseOpenPage();
    return;
  }
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    int p = Pedal();
    if (HitRect(x, y, 404, 219, 515, 256)) {
      g_AssignViewState.editedPedal = 0;
      g_ClickedControlId = 60;
      SetPageRegister(54, 0);
    } else if (HitRect(x, y, 547, 219, 658, 256)) {
      g_AssignViewState.editedPedal = 1;
      g_ClickedControlId = 61;
      SetPageRegister(58, 0);
    } else if (HitRect(x, y, 405, 331, 515, 367)) {
      // The two mode buttons respond only while the pedal's setting is 0; otherwise the press
      // leaves the mode and the clicked id as they were.
      if (g_CtrlSettings.pedalSetting[p] == 0) {
        g_ClickedControlId = 62;
        Assign().mode[p] = 0;
        SetPageRegister(p == 0 ? 55 : 59, 0);
      }
    } else if (HitRect(x, y, 548, 331, 658, 367)) {
      if (g_CtrlSettings.pedalSetting[p] == 0) {
        g_ClickedControlId = 63;
        Assign().mode[p] = 1;
      }
    } else if (HitRect(x, y, 495, 411, 572, 432)) {
      g_ClickedControlId = 66;
      g_OpenView = 0;
      SetPageRegister(0, 0);
    }
    // The pedal is read again because a branch above may have switched it.
    p = Pedal();
    if (HitRect(x, y, 523, 293, 538, 308) || HitRect(x, y, 601, 293, 616, 308)) {
      // One of the two boxes was hit and the left one ends at 538, so x alone tells them apart.
      const bool one = x >= 601;
      g_CtrlSettings.pedalSetting[p] = one ? 1 : 0;
      g_ClickedControlId = one ? 65 : 64;
      SetPageRegister(58, 0);
    }
  }
  // The clicked id becomes the popup: 62 opens the FUNCTION sub-page and 63 the MERGE sub-page on
  // the next press. A press that hit nothing stores 0, as the dispatcher cleared the id
  // beforehand, and the main view stays.
  g_OpenPopup = g_ClickedControlId.load();
}

// ---- FUNCTION sub-page ----

void ListPageBack(int p, int t, uint8_t model) {
  uint8_t& page = g_AssignViewState.listPage[p][t];
  // Back from page 0 wraps to page 1, but only for targets and models that have a second page. Row
  // 10 goes with page 1 and row 0 with page 0, since a page shows ten rows.
  if (page == 0) {
    switch (t) {
      case 0:
        page = 1;
        SetParam(p, 17, 10);
        break;
      case 3:
      case 10:
        if (model == 2) {
          page = 1;
          SetParam(p, 10, 10);
        }
        break;
      case 9:
        if (model == 5 || model == 7) {
          page = 1;
          SetParam(p, 10, 10);
        }
        break;
      case 11:
        // Model 7 has its second page only while word 12 is 0. Model 8 turns the page in any case,
        // and word 18 picks parameter 10 or 14; another value leaves the parameter and row
        // unchanged.
        if (model == 7 && DelayWord(12) == 0) {
          page = 1;
          SetParam(p, 11, 10);
        } else if (model == 8) {
          page = 1;
          if (DelayWord(18) == 0) SetParam(p, 10, 10);
          else if (DelayWord(18) == 1) SetParam(p, 14, 10);
        }
        break;
      case 6:
      // These two targets turn the page without touching the assigned parameter.
      case 12: page = 1; break;
      default: break;
    }
    return;
  }
  page = static_cast<uint8_t>(page - 1);
  // Returning to the first page selects its starting parameter, which is 1 for target 0 and 0 for
  // the other targets handled here. ListPageForward uses the same numbers.
  if (t == 0) {
    if (page == 0) SetParam(p, 1, 0);
  } else if (t == 3 || t == 9 || t == 10 || t == 11) {
    SetParam(p, 0, 0);
  }
}

void ListPageForward(int p, int t, uint8_t model) {
  uint8_t& page = g_AssignViewState.listPage[p][t];
  page = static_cast<uint8_t>(page + 1);
  // Wraps the page that was already stepped and selects the parameter that goes with it: 0 becomes
  // 1 and takes param1, while 1 becomes 2, wraps to 0 and takes param0.
  auto twoPages = [&](int param1, int param0) {
    page = static_cast<uint8_t>(page % 2);
    if (page == 1) SetParam(p, param1, 10);
    else SetParam(p, param0, 0);
  };
  switch (t) {
    case 0: twoPages(17, 1); break;
    case 3:
    case 10:
      if (model == 2) twoPages(10, 0);
      break;
    case 9:
      if (model == 5 || model == 7) twoPages(10, 0);
      break;
    case 11:
      page = static_cast<uint8_t>(page % 2);
      // With word 12 at 1, model 7 is held on its first page, so the parameter of the second one
      // cannot be chosen.
      if (model == 7 && DelayWord(12) == 1) page = 0;
      if (page == 1) {
        if (model == 7) SetParam(p, 11, 10);
        else if (model == 8) SetParam(p, DelayWord(18) == 0 ? 10 : DelayWord(18) == 1 ? 14 : Assign().param[p], 10);
      } else if (p == 0 || DelayWord(12) == 0) {
        SetParam(p, 0, 0);
      }
      break;
    case 6:
    case 12: page = static_cast<uint8_t>(page % 2); break;
    // Targets with a single page undo the step made at the top.
    case 1: case 2: case 4: case 5: case 7: case 8: case 13: page = 0; break;
    default: break;
  }
}

void PressFunctionPage(uint16_t x, uint16_t y) {
  // Both ways out are handled before the lock is taken, because LeaveSubPage locks for itself.
  if (!HitRect(x, y, 296, 20, 815, 720) || HitRect(x, y, 518, 678, 594, 701)) {
    LeaveSubPage();
    return;
  }
  std::lock_guard<StateMutex> lock(g_StateMutex);
  const int p = Pedal();
  const int t = Assign().target[p];
  // The target indexes listPage, so the arrows and the parameter rows act only on one inside the
  // table.
  const bool known = t >= 0 && t < kAssignTargetCount;
  if (HitRect(x, y, 333, 389, 350, 402) || HitRect(x, y, 762, 389, 779, 402)) {
    const bool forward = x >= 762;
    g_ClickedControlId = forward ? 86 : 85;
    if (known) {
      if (forward) ListPageForward(p, t, TargetModel(t));
      else ListPageBack(p, t, TargetModel(t));
    }
    return;
  }
  // Rectangles 10 to 22 stand for targets 1 to 13. A new target starts on its first page and row
  // with parameter 0, except rectangle 15, which is target 6 and starts with parameter 1.
  for (int i = 10; i <= 22; ++i) {
    if (!HitRect(x, y, g_ExpPageRects[i])) continue;
    g_ClickedControlId = 61 + i;
    Assign().param[p] = i == 15 ? 1 : 0;
    g_AssignViewState.listPage[p][i - 9] = 0;
    Assign().target[p] = static_cast<uint8_t>(i - 9);
    Assign().listRow[p] = 0;
    return;
  }
  for (int r = 0; r < 10; ++r) {
    if (!HitRect(x, y, g_ExpPageRects[24 + r])) continue;
    g_ClickedControlId = 87 + r;
    // The picker gets the row within the visible page, 0 to 9. If it returns false, the remaining
    // rows are still tested.
    if (known && g_InputHooks.assignParamPicker(t, TargetModel(t), r)) return;
  }
}

// ---- MERGE sub-page ----

struct MergeButton {
  int id;
  int left, top, right, bottom;
  int module;
};
// The rectangles do not overlap, so at most one button matches a press even though the loop over
// them does not stop at a hit.
constexpr MergeButton kMergeModuleButtons[] = {
    {352, 110, 563, 220, 600, ModuleComp}, {353, 246, 563, 353, 600, ModuleWah},
    {354, 383, 563, 493, 600, ModuleFxA},  {355, 520, 563, 635, 600, ModuleDsOd},
    {356, 656, 563, 766, 600, ModuleAmp},  {357, 793, 563, 903, 600, ModuleCab},
    {358, 930, 563, 1040, 600, ModuleNs},  {359, 110, 617, 220, 653, ModuleToneCap},
    {360, 246, 617, 353, 653, ModuleEq},   {361, 383, 617, 493, 653, ModuleFxB},
    {362, 520, 617, 635, 653, ModuleDelay}, {363, 656, 617, 766, 653, ModuleReverb},
    {364, 793, 617, 903, 653, ModuleFxLoop},
};
// The module is 0 here and is not read; a hit only sets the clicked id.
constexpr MergeButton kMergeStoreButtons[] = {
    {365, 333, 281, 433, 311, 0}, {366, 461, 281, 561, 311, 0},
    {367, 588, 281, 689, 311, 0}, {368, 715, 281, 816, 311, 0},
};

// The page arrows of the MERGE panel for module and model; caller holds
// g_StateMutex.
void StepMergePage(int module, uint8_t model, bool forward) {
  // A slot of -1 means that this module and model have no pages to step; the function then returns
  // without writing the record.
  int slot = -1;
  ModuleRecord* record = ModuleRecordOf(&g_EditPreset, module);
  int page = 0;
  if (module == ModuleSynth) {
    page = StepSynthPage(g_PanelPages[10], forward);
    g_PanelPages[10] = page;
  } else if (module == ModuleCab) {
    // A model beyond the table uses the last entry.
    const int entry = model < kCabPanelPageCount ? model : kCabPanelPageCount - 1;
    page = StepTwoPages(g_CabPanelPages[entry], forward);
    // The new page is copied to every entry, so changing the cab model keeps the same page.
    for (int& e : g_CabPanelPages) e = page;
    g_PanelPages[11] = page;
  } else {
    if (module == ModuleFxA && model == 2) slot = 0;
    if (module == ModuleEq && model == 5) slot = 1;
    if (module == ModuleEq && model == 7) slot = 2;
    if (module == ModuleFxB && model == 2) slot = 3;
    if (module == ModuleDelay && model == 7) slot = 4;
    if (module == ModuleDelay && model == 8) slot = 5;
    if (module == ModuleReverb && model == 3) slot = 6;
    if (module == ModuleReverb && model == 4) slot = 7;
    if (module == ModuleReverb && model == 10) slot = 9;
    if (slot < 0) return;
    page = StepTwoPages(g_PanelPages[slot], forward);
    g_PanelPages[slot] = page;
  }
  // The page is also kept in the module's record in the edit copy, alongside the panel's own
  // state.
  if (record != nullptr) record->page = static_cast<uint8_t>(page);
}

void PressMergePage(uint16_t x, uint16_t y) {
  // A press outside the panel hides the value edit box before leaving, so it does not stay over
  // the main view.
  if (!HitRect(x, y, 50, 160, 1101, 740)) {
    g_InputHooks.hideValueEditBox();
    LeaveSubPage();
    return;
  }
  g_InputHooks.hitTestMergeValueLabels(x, y);
  // The module is read once, before the buttons below can change the selection, so the panel and
  // the arrows work on the module that was shown when the press came.
  const int module = g_SelectedModule;
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    // Only valid module ids reach the panel handler, which runs with the lock held.
    if (module >= 1 && module <= kModuleCount) {
      g_InputHooks.mergePanelPress(module, x, y, ModelByteOf(module));
    }
  }
  if (HitRect(x, y, 538, 699, 615, 722)) {
    LeaveSubPage();
    return;
  }
  for (const MergeButton& b : kMergeModuleButtons) {
    if (HitRect(x, y, b.left, b.top, b.right, b.bottom)) {
      g_SelectedModule = b.module;
      g_ClickedControlId = b.id;
    }
  }
  for (const MergeButton& b : kMergeStoreButtons) {
    if (HitRect(x, y, b.left, b.top, b.right, b.bottom)) g_ClickedControlId = b.id;
  }
  if (HitRect(x, y, 170, 248, 190, 269) || HitRect(x, y, 960, 248, 980, 269)) {
    const bool forward = x >= 960;
    g_ClickedControlId = forward ? 370 : 369;
    // The lock is taken again only for the page step, which reads the model and writes the record.
    std::lock_guard<StateMutex> lock(g_StateMutex);
    StepMergePage(module, ModelByteOf(module), forward);
  }
}

}  // namespace

void PressExpPage(uint16_t x, uint16_t y) {
  if (g_OpenPopup == 62) {
    PressFunctionPage(x, y);
  } else if (g_OpenPopup == 63) {
    PressMergePage(x, y);
  } else {
    PressMainView(x, y);
  }
}
