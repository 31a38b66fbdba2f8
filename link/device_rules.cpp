/*
 * Carries page changes, tempo values, output EQ blocks and loaded presets into the shared edit and
 * device copies, and into the ids that decide which view and popup are open. Page changes enter at
 * ApplyPageChange, which handles many pages itself and hands codes 21 and 23 on to ApplyPageCode
 * and ApplyPageToggle. RefreshDerivedState takes a preset whose model and page bytes still count
 * from 1, brings them to 0, bounds the values used as indexes, and then derives tone-capture
 * states, list selection and panel pages from the result.
 */
#include "link/device_rules.h"

#include <cstring>
#include <mutex>

#include "catalogue/carry_over.h"
#include "catalogue/merge_store.h"
#include "catalogue/preset_record.h"
#include "catalogue/settings_records.h"
#include "catalogue/state_mutex.h"
#include "catalogue/tone_capture.h"
#include "link/link_hooks.h"
#include "link/link_state.h"
#include "link/link_ui_state.h"
#include "link/sync_state.h"

namespace {

// Module ids count from 1 and the records from 0, hence the minus 1.
ModuleRecord& ToneCap(PresetRecord& p) { return p.modules[ModuleToneCap - 1]; }

void SetState(int index, int state) { g_LinkHooks.setToneCaptureState(index, state); }

void SetRegister(int value) { SetPageRegister(value, 1); }

// Leaves g_OpenPopup alone, so a caller that wants the popup closed clears it itself.
void ShowView(int v) {
  g_OpenView = v;
  *g_LinkUiRefs.clickedControlId = v;
}

bool IsPanelControl(int id) {
  if (id == 52 || id == 53 || id == 323 || id == 390 || id == 399) return true;
  if (id >= 105 && id <= 109) return true;
  if (id >= 113 && id <= 147) return true;
  return id >= 372 && id <= 385;
}

}  // namespace

// The value is clamped first, so both copies get the bounded tempo. Kind 0 is the preset's tempo,
// kind 1 the global one, and another kind stores nothing. With alsoDevice 0 the device copy keeps
// its old value and may then differ from the edit copy.
void SetTempo(uint16_t value, uint8_t kind, uint8_t alsoDevice) {
  if (value < kMinTempo) value = kMinTempo;
  if (value > kMaxTempo) value = kMaxTempo;
  if (kind == 0) {
    g_EditPreset.tempo = value;
    if (alsoDevice != 0) g_DevicePreset.tempo = value;
  } else if (kind == 1) {
    g_CtrlSettings.globalTempo = value;
    if (alsoDevice != 0) g_DeviceCtrlSettings.globalTempo = value;
  }
}

// No length is passed: bytes must hold at least sizeof eqGroups. Both copies change under one
// lock, so a reader holding it never finds only one of them updated.
void StoreOutputEqBlock(const uint8_t* bytes) {
  std::lock_guard<StateMutex> lock(g_StateMutex);
  std::memcpy(g_OutputSettings.eqGroups, bytes, sizeof g_OutputSettings.eqGroups);
  std::memcpy(g_DeviceOutputSettings.eqGroups, g_OutputSettings.eqGroups,
              sizeof g_DeviceOutputSettings.eqGroups);
}

// s picks the page and c to f refine it. With fromNotification 0 the save window, the value edit
// box and the button state are left alone, while page registers and most views are still set.
void ApplyPageChange(int s, int c, int d, int e, int f, int fromNotification) {
  const bool note = fromNotification != 0;
  ShownValue<int>& clicked = *g_LinkUiRefs.clickedControlId;
  auto closeSave = [&] {
    if (note && clicked == ControlSave) g_LinkHooks.postToSaveWindow(0x0010);  // WM_CLOSE
  };
  auto hide = [&] {
    if (note) g_LinkHooks.hideValueEditBox();
  };
  auto showModule = [&](int moduleId) {
    // Goes before ShowView, which overwrites the clicked id through the same reference: afterwards
    // closeSave would no longer find ControlSave there.
    closeSave();
    hide();
    if (note) *g_LinkUiRefs.buttonDown = 0;
    g_SelectedModule = moduleId;
    ShowView(moduleId + kModuleViewBase);
    g_OpenPopup = 0;
  };

  switch (s) {
    case 0:
      SetRegister(0);
      if (!note) break;
      // With the save window open, this only asks it to close and the view stays; otherwise the
      // selected module's view opens, with view, popup and clicked id all alike.
      if (clicked == ControlSave) {
        closeSave();
      } else {
        g_OpenPopup = g_OpenView = clicked = g_SelectedModule + kModuleViewBase;
      }
      break;
    case 1:
    case 17:
    case 18:
    case 25:
      SetRegister(s);
      break;
    case 10:
      // Any c shows the module, but only 0 and 1 set a register; with another c the register keeps
      // its value.
      showModule(ModuleToneCap);
      if (c == 0) SetRegister(10);
      if (c == 1) SetRegister(25);
      break;
    case 16:
      closeSave();
      hide();
      g_SelectedModule = ModuleFxLoop;
      ShowView(ControlFxLoopView);
      g_OpenPopup = 0;
      SetRegister(16);
      break;
    case 19: {
      closeSave();
      hide();
      ShowView(ControlGlobalEqPage);
      {
        std::lock_guard<StateMutex> lock(g_StateMutex);
        g_OutputSettings.eqOutput = static_cast<uint8_t>(c);
        g_DeviceOutputSettings.eqOutput = static_cast<uint8_t>(c);
      }
      // The register follows the output chosen: c = 2 gives 53. It is set after the inner block
      // has released the lock.
      SetRegister(c + 51);
      break;
    }
    case 20:
      closeSave();
      hide();
      ShowView(ControlCtrlPage);
      if (c == 1) SetRegister(20);
      // For c = 2 the register depends on the switch: d = 3 gives 46. The selected switch becomes
      // d whatever c is.
      if (c == 2) SetRegister(d + 43);
      g_SelectedCtrlSwitch = d;
      break;
    case 21:
      // Tested before ApplyPageCode, which replaces the clicked id at once.
      if (note && clicked == ControlSave) g_LinkHooks.postToSaveWindow(0x0002);  // WM_DESTROY
      hide();
      ApplyPageCode(c, d);
      break;
    case 22:
      SetRegister(22);
      if (note) g_OpenPopup = g_OpenView = clicked = g_SelectedModule + kModuleViewBase;
      break;
    case 23:
      closeSave();
      hide();
      ApplyPageToggle(c, d, e, f);
      break;
    default:
      // These codes are one above their module id: 2 shows module 1 and 15 shows module 14. The
      // register takes the code itself. Codes 10 and 16 fall in or next to these ranges but have
      // their own cases above.
      if ((s >= 2 && s <= 9) || (s >= 11 && s <= 15)) {
        showModule(s - 1);
        SetRegister(s);
      }
      break;  // 24, 26 .. 255: nothing
  }
}

void ApplyPageCode(int code, int value) {
  ShownValue<int>& clicked = *g_LinkUiRefs.clickedControlId;
  // Set before the switch as the common starting point, which some codes then override. An
  // unhandled code therefore still shows the system page, with the register unchanged.
  clicked = g_OpenView = g_OpenPopup = ControlSystemPage;
  auto midi = [&](int click, int popup, int reg) {
    clicked = click;
    g_OpenView = ControlMidiPage;
    g_OpenPopup = popup;
    SetRegister(reg);
  };
  switch (code) {
    case 0: SetRegister(21); break;
    case 1: SetRegister(26); break;
    case 2: {
      {
        std::lock_guard<StateMutex> lock(g_StateMutex);
        g_SystemSettings.systemOutput = static_cast<uint8_t>(value);
        g_DeviceSystemSettings.systemOutput = static_cast<uint8_t>(value);
      }
      SetRegister(28 + value);
      break;
    }
    case 3: SetRegister(30); break;
    // Values 3 to 5 open a popup over the MIDI page. Only 1 and 2 move g_MidiPageTab; the others
    // leave the tab last chosen.
    case 4:
      switch (value) {
        case 0: midi(ControlMidiPage, 0, 37); break;
        case 1: midi(690, 0, 38); g_MidiPageTab = 690; break;
        case 2: midi(689, 0, 41); g_MidiPageTab = 689; break;
        case 3: midi(693, 695, 39); break;
        case 4: midi(693, 693, 42); break;
        case 5: midi(694, 694, 40); break;
        default: break;
      }
      break;
    case 6: {
      g_OpenPopup = 2000;
      {
        std::lock_guard<StateMutex> lock(g_StateMutex);
        g_CtrlSettings.systemSelector = static_cast<uint8_t>(value);
        g_DeviceCtrlSettings.systemSelector = static_cast<uint8_t>(value);
      }
      // Value 0 gives register 35, value 1 gives 36.
      SetRegister(35 + value);
      break;
    }
    case 7: SetRegister(32); break;
    case 10: SetRegister(31); break;
    default: break;  // 5, 8, 9, above 10
  }
}

// For kind 3, a names the pedal and the choice comes from b for pedal 0 but from c for pedal 1;
// the other one is ignored. Example: kind 3, a = 1, c = 3 stores pedal 1, opens popup 63 and sets
// register 59 + 2 = 61.
void ApplyPageToggle(int kind, int a, int b, int c) {
  ShownValue<int>& clicked = *g_LinkUiRefs.clickedControlId;
  // The edited pedal lives in a shared record: stored under the lock.
  auto setPedal = [](int p) {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    g_AssignViewState.editedPedal = static_cast<uint8_t>(p);
  };
  auto expView = [&] {
    clicked = g_OpenView = ControlExpPage;
    g_OpenPopup = 0;
  };
  if (kind == 1) {
    expView();
    SetRegister(23);
  } else if (kind == 2) {
    // Runs before a is tested, so the page opens for any a, while pedal and register change only
    // for 0 and 1.
    expView();
    if (a == 0) {
      setPedal(0);
      SetRegister(54);
    } else if (a == 1) {
      setPedal(1);
      SetRegister(58);
    }
  } else if (kind == 3 && (a == 0 || a == 1)) {
    setPedal(a);
    int which = a == 0 ? b : c;
    int base = a == 0 ? 55 : 59;
    if (which == 1) {
      g_OpenView = ControlExpPage;
      g_OpenPopup = 62;
      SetRegister(base);
    } else if (which == 2) {
      SetRegister(base + 1);
    } else if (which == 3) {
      g_OpenView = ControlExpPage;
      g_OpenPopup = 63;
      SetRegister(base + 2);
    } else {
      // A choice outside 1 to 3 closes the popup and keeps the register, but the pedal has already
      // been stored.
      g_OpenPopup = 0;
    }
  }
}

// words[5] picks the group of states written: 0 to 2, 4 to 7, or 8 and 9. The last of each group
// is 2 when words[6] is not zero, else 0. The other groups are not cleared, and mode 2 uses s2
// alone.
void SetToneCapStatesForMode(uint8_t s0, uint8_t s1, uint8_t s2) {
  const ModuleRecord& tc = ToneCap(g_EditPreset);
  int a = tc.words[6] != 0 ? 2 : 0;
  switch (tc.words[5]) {
    case 0: SetState(0, s0); SetState(1, s1); SetState(2, a); break;
    case 1: SetState(4, s0); SetState(5, s1); SetState(6, s2); SetState(7, a); break;
    case 2: SetState(8, s2); SetState(9, a); break;
    default: break;
  }
}

// With fromRecord set, the states come from words 14 to 16 of the record and those outside the
// current group are zeroed; a kind above 2 changes nothing. Otherwise the slot kind of the model
// byte decides, and words[5] is brought into line with it in both copies.
void RefreshToneCapStates(int fromRecord) {
  ModuleRecord& tc = ToneCap(g_EditPreset);
  int a = tc.words[6] != 0 ? 2 : 0;
  int kind = tc.words[5];
  if (fromRecord != 0) {
    int w14 = tc.words[14], w15 = tc.words[15], w16 = tc.words[16];
    if (kind == 0) {
      SetState(0, w14); SetState(1, w15); SetState(2, a);
      for (int i = 3; i <= 9; ++i) SetState(i, 0);
    } else if (kind == 1) {
      for (int i = 0; i <= 3; ++i) SetState(i, 0);
      SetState(4, w14); SetState(5, w15); SetState(6, w16); SetState(7, a);
      SetState(8, 0); SetState(9, 0);
    } else if (kind == 2) {
      for (int i = 0; i <= 7; ++i) SetState(i, 0);
      SetState(8, w16); SetState(9, a);
    }
    return;
  }
  const bool active = tc.words[6] == 1;
  auto setKind = [](uint16_t k) {
    ToneCap(g_EditPreset).words[5] = k;
    ToneCap(g_DevicePreset).words[5] = k;
  };
  // A model byte of 50 or more is no user slot: it holds no capture.
  switch (ToneCapSlotKind(tc.model)) {
    case 0:
      setKind(0);
      SetState(0, 2); SetState(1, 2); SetState(2, active ? 2 : 0);
      break;
    case 1:
      setKind(1);
      SetState(4, 0); SetState(6, 2);
      // States 5 and 7 are opposites here: active gives 0 and 2, inactive gives 2 and 0.
      SetState(5, active ? 0 : 2); SetState(7, active ? 2 : 0);
      break;
    case 2:
      setKind(2);
      SetState(8, 2); SetState(9, active ? 2 : 0);
      break;
    default:
      // No capture kind is known for the slot, so words[5] stays and only its own group is reset.
      // Kind 1 rests with state 5 at 2, not with all at 0.
      if (kind == 0) {
        SetState(0, 0); SetState(1, 0); SetState(2, 0);
      } else if (kind == 1) {
        SetState(4, 0); SetState(5, 2); SetState(6, 0); SetState(7, 0);
      } else if (kind == 2) {
        SetState(8, 0); SetState(9, 0);
      }
      break;
  }
}

// Acts only while words[6] is 0. The first chain position holding TONE CAP is switched off
// together with the module, in both copies; if the chain does not hold it, the enabled flags stay
// too.
void ClearSlotState9() {
  if (ToneCap(g_EditPreset).words[6] != 0) return;
  for (int i = 0; i < kChainPositions; ++i) {
    if (g_EditPreset.chain.moduleAt[i] == ModuleToneCap) {
      g_EditPreset.chain.positionState[i] = 0;
      g_DevicePreset.chain.positionState[i] = 0;
      ToneCap(g_EditPreset).enabled = 0;
      ToneCap(g_DevicePreset).enabled = 0;
      return;
    }
  }
}

// A hovered control outside the panel ranges keeps its hover, whereas the open view and popup are
// closed in any case.
void DropUiFocusOnDeviceChange() {
  ShownValue<int>& hover = *g_LinkUiRefs.hoverControlId;
  if (IsPanelControl(hover)) hover = 0;
  g_OpenView = 0;
  g_OpenPopup = 0;
}

// Run it once per loaded record: step 1 counts down in place, so a second run would turn a model
// byte of 3 into 1 instead of 2. Step 1 also has to come first because the tone-capture and panel
// steps compare models counted from 0.
void RefreshDerivedState(int skipToneCapStates) {
  g_EditPresetLoads.fetch_add(1);
  // 1. Model and page bytes from 0 in the edit and device copies.
  for (int m = 0; m < kModuleRecordCount; ++m) {
    ModuleRecord& e = g_EditPreset.modules[m];
    ModuleRecord& d = g_DevicePreset.modules[m];
    // A 0 stays 0 rather than wrapping to 255, and the device copy is then left as it is.
    // Otherwise it takes the edit copy's result, not its own value less one.
    if (e.model != 0) d.model = --e.model;
    if (e.page != 0) d.page = --e.page;
  }
  // 2. Pedal targets beyond VOL mean none.
  ExpAssignment& ea = g_EditPreset.expAssign;
  for (int p = 0; p < 2; ++p) {
    // Has to precede step 3, where the target is an index into listPage.
    if (ea.target[p] > kMaxAssignTarget) {
      ea.target[p] = 0;
      g_DevicePreset.expAssign.target[p] = 0;
    }
  }
  // 3. The assignment list pages.
  for (int p = 0; p < 2; ++p) {
    // Ten rows make a page: row 23 is on page 2, counted from 0.
    g_AssignViewState.listPage[p][ea.target[p]] = static_cast<uint8_t>(ea.listRow[p] / 10);
  }
  // 4, 5. Tone-capture states and the TONE CAP slot state.
  if (skipToneCapStates == 0) RefreshToneCapStates(g_SyncComplete.load() == 0 ? 1 : 0);
  // Called even when skipToneCapStates held back the refresh before it.
  g_LinkHooks.syncToneCapState(1);
  // 6. CTRL functions within the nine the CTRL page offers.
  for (int i = 0; i < kCtrlSwitchCount; ++i) {
    if (g_EditPreset.ctrl.switchFunction[i] > kMaxSwitchFunction) {
      // Too high a function becomes the highest one, unlike a pedal target, which falls back to 0.
      g_EditPreset.ctrl.switchFunction[i] = kMaxSwitchFunction;
      g_DevicePreset.ctrl.switchFunction[i] = kMaxSwitchFunction;
    }
  }
  // 7. The preset list selects the current preset alone.
  if (g_ExportRequested.load() == 0) {
    uint8_t* flags = g_LinkUiRefs.presetSelectionFlags;
    for (int i = 0; i < kSelectionFlagCount; ++i) flags[i] = 0;
    // An index outside the list, such as -1, leaves nothing selected, since the flags were already
    // cleared.
    if (g_CurrentPresetIndex >= 0 && g_CurrentPresetIndex < kSelectionFlagCount) {
      flags[g_CurrentPresetIndex] = 1;
    }
  }
  // 8. Panel pages from the page bytes.
  auto mod = [](int id) -> const ModuleRecord& { return g_EditPreset.modules[id - 1]; };
  g_PanelPages[10] = mod(ModuleSynth).page;
  // A page is taken over only for the model tested; for other models the entry keeps its earlier
  // value. Models count from 0 by now, so 2 was 3 in the record as loaded.
  if (mod(ModuleFxA).model == 2) g_PanelPages[0] = mod(ModuleFxA).page;
  for (int& p : g_CabPanelPages) p = mod(ModuleCab).page;
  const ModuleRecord& eq = mod(ModuleEq);
  if (eq.model == 5) g_PanelPages[1] = eq.page;
  if (eq.model == 7) g_PanelPages[2] = eq.page;
  if (mod(ModuleFxB).model == 2) g_PanelPages[3] = mod(ModuleFxB).page;
  const ModuleRecord& dl = mod(ModuleDelay);
  if (dl.model == 7) g_PanelPages[4] = dl.page;
  if (dl.model == 8) g_PanelPages[5] = dl.page;
  const ModuleRecord& rv = mod(ModuleReverb);
  switch (rv.model) {
    case 3: g_PanelPages[6] = rv.page; break;
    case 4: g_PanelPages[7] = rv.page; break;
    case 7: g_PanelPages[12] = rv.page; break;
    case 8: g_PanelPages[8] = rv.page; break;
    case 10: g_PanelPages[9] = rv.page; break;
    default: break;
  }
}
