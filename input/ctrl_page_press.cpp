// Presses on the CTRL page: one CTRL switch at a time, its mode, function,
// option, list value and module slots, kept in the preset (mode 0) or in
// the global CTRL settings (mode 1).
#include <mutex>

#include "catalogue/settings_records.h"
#include "catalogue/state_mutex.h"
#include "input/hit_test.h"
#include "input/press_steps.h"
#include "link/link_state.h"
#include "link/link_ui_state.h"
#include "ui/drop_down_list.h"
#include "ui/ui_state.h"

namespace {

int Switch() {
  const int s = g_SelectedCtrlSwitch;
  return s >= 0 && s < kCtrlSwitchCount ? s : 0;
}
// The switch's mode and, below, its bytes in the store of that mode: they
// read the settings and the edit copy, so caller holds g_StateMutex.
int Mode(int s) { return g_CtrlSettings.switchSource[s]; }

// The function, option and list-value bytes of switch s in the store of
// its mode; null for a mode that names no store.
uint8_t* FunctionByte(int s) {
  const int m = Mode(s);
  return m == 0 ? &g_EditPreset.ctrl.switchFunction[s] : m == 1 ? &g_CtrlSettings.switchFunction[s] : nullptr;
}
uint8_t* OptionByte(int s) {
  const int m = Mode(s);
  return m == 0 ? &g_EditPreset.ctrl.switchOption[s] : m == 1 ? &g_CtrlSettings.switchOption[s] : nullptr;
}
uint8_t* ValueByte(int s) {
  const int m = Mode(s);
  return m == 0 ? &g_EditPreset.ctrl.switchColour[s] : m == 1 ? &g_CtrlSettings.switchColour[s] : nullptr;
}
int FunctionOf(int s) {
  const uint8_t* f = FunctionByte(s);
  return f != nullptr ? *f : -1;
}

bool InCtrlRow(uint16_t x, uint16_t y, int row) { return HitRect(x, y, g_CtrlPageRects[row]); }

}  // namespace

void PressCtrlPage(uint16_t x, uint16_t y) {
  int s = Switch();
  // The lists store under the lock themselves: look up what they edit first.
  int function;
  uint8_t* value;
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    function = FunctionOf(s);
    value = ValueByte(s);
  }
  if (function == 2) {
    for (int l = 0; l < kCtrlModuleListCount; ++l) {
      if (g_OpenPopup == 416 + l && g_CtrlModuleListState[l] == kListStateOpen) {
        g_DropDownLists[102 + l].OnClickByte(x, y, &g_EditPreset.ctrl.moduleList[s][l]);
        g_CtrlModuleListState[l] = kListStateClosed;
        return;
      }
    }
  }
  if (g_ColourListState[14] == kListStateOpen) {
    g_DropDownLists[100].OnClickByte(x, y, value);
    g_ColourListState[14] = kListStateClosed;
    return;
  }
  if (!HitRow(x, y, 171)) {
    CloseOpenPage();
    return;
  }
  if (InCtrlRow(x, y, 53)) {
    g_ClickedControlId = 2016;
    if (g_ColourListState[14] == kListStateClosed) g_ColourListState[14] = 0;
  }
  std::unique_lock<StateMutex> lock(g_StateMutex);
  if (FunctionOf(s) == 2) {
    for (int l = 0; l < kCtrlModuleListCount; ++l) {
      if (InCtrlRow(x, y, 54 + l)) {
        *FunctionByte(s) = 2;
        g_ClickedControlId = 416 + l;
        g_OpenPopup = 416 + l;
        if (g_CtrlModuleListState[l] == kListStateClosed) g_CtrlModuleListState[l] = 0;
        break;
      }
    }
  }
  const int tabsOffered = g_SystemSettings.general[14];
  for (int row = 16; row <= 22; ++row) {
    const bool counted = (tabsOffered == 1 && row != 19) || (tabsOffered == 0 && row <= 18);
    if (counted && InCtrlRow(x, y, row)) {
      g_SelectedCtrlSwitch = row - 16;
      g_ClickedControlId = row + 384;
      break;
    }
  }
  s = Switch();
  for (int b = 0; b < 2; ++b) {
    if (InCtrlRow(x, y, 49 + b)) {
      g_CtrlSettings.switchSource[s] = static_cast<uint8_t>(b);
      g_ClickedControlId = 496 + b;
      break;
    }
  }
  const int f = FunctionOf(s);
  for (int b = 0; b < 2; ++b) {
    if (InCtrlRow(x, y, 51 + b)) {
      if (f == 1 || f == 2 || f == 4 || f == 6 || f == 7) {
        *OptionByte(s) = static_cast<uint8_t>(b);
        g_ClickedControlId = 498 + b;
      }
      break;
    }
  }
  if (FunctionByte(s) != nullptr) {
    for (int row = 24; row <= 32; ++row) {
      const int r = row == 32 ? 64 : row;
      if (!InCtrlRow(x, y, r)) continue;
      const int function = r == 64 ? 8 : r - 24;
      *FunctionByte(s) = static_cast<uint8_t>(function);
      if (function == 0 || function == 3 || function == 5) *OptionByte(s) = 0;
      g_ClickedControlId = r == 64 ? 2045 : r + 384;
      break;
    }
  }
  lock.unlock();
  if (InCtrlRow(x, y, 48)) {
    CloseOpenPage();
    return;
  }
  SetPageRegister(43 + g_SelectedCtrlSwitch, 0);
}
