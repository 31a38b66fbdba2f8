// The general part of a press before the module view: toolbar, page tabs,
// tempo label, MIDI tab, FX LOOP button, preset list and its scrollbar
// thumb, chain blocks and chain markers.
#include <cstring>
#include <mutex>
#include <string>

#include "catalogue/module_ids.h"
#include "catalogue/notice_texts.h"
#include "catalogue/state_mutex.h"
#include "files/capture_import.h"
#include "files/preset_import.h"
#include "input/hit_test.h"
#include "input/input_hooks.h"
#include "input/input_state.h"
#include "input/press_steps.h"
#include "link/chain_flags.h"
#include "link/link_state.h"
#include "link/link_ui_state.h"
#include "link/preset_selection.h"
#include "link/sync_state.h"
#include "link/transfer_state.h"
#include "link/unit_picture.h"
#include "link/save_preset.h"
#include "link/chain_starters.h"
#include "platform/window/message_box.h"
#include "ui/chain_view.h"
#include "ui/pointer_state.h"
#include "ui/preset_list.h"
#include "ui/ui_state.h"

namespace {

constexpr int kLastPreset = kPresetSlotCount - 1;

void ShowWarning(const char16_t* text, platform::MessageOwner owner, uint32_t kind, int* answer) {
  int a = platform::ShowMessage(text, kCaptionWarning, kind, owner);
  if (answer) *answer = a;
}

void PressToolbar(uint16_t x, uint16_t y, bool* ends) {
  if (y < 42 || y > 70) return;
  if (x >= 502 && x <= 642) {
    g_ClickedControlId = 1;
    {
      std::lock_guard<StateMutex> lock(g_StateMutex);
      g_InputHooks.syncToneCapState(0);
    }
    g_InputHooks.showSavePresetDialog();
  } else if (x >= 691 && x <= 830) {
    g_ClickedControlId = 2;
    g_TransferPercent = 0;
    std::memset(g_TransferSlotList, 0xFF, 256);
    const int n = g_InputHooks.importPresetFiles();
    // A failed import leaves no slot count behind.
    g_TransferSlotCount = n > 0 ? n : 0;
    if (n >= 1) {
      // The link is taken (a chain runs): said, not dropped.
      if (!BeginBulkTransfer()) {
        EndCaptureImport(false);
        ShowWarning(kMsgImportLinkTaken, platform::MessageOwner::None, platform::MessageOk, nullptr);
      }
    } else if (const char16_t* message = ImportResultMessage(n)) {
      ShowWarning(message, platform::MessageOwner::None, platform::MessageOk, nullptr);
    }
  } else if (x >= 876 && x <= 1011) {
    g_ClickedControlId = 3;
    {
      std::lock_guard<StateMutex> lock(g_StateMutex);
      g_InputHooks.syncToneCapState(0);
    }
    if (!BeginPresetExport()) {
      ShowWarning(kMsgExportLinkTaken, platform::MessageOwner::None, platform::MessageOk, nullptr);
    }
  } else if (x >= 1062 && x <= 1200) {
    g_ClickedControlId = 4;
    g_InputHooks.openFirmwarePage();
    g_OpenView = 0;
    *ends = true;
  }
}

struct TabRow {
  int id;
  int left, top, right, bottom;
  int pageRegister;
};
constexpr TabRow kTabs[] = {
    {5, 209, 120, 333, 156, 21},
    {6, 459, 119, 579, 155, 20},
    {7, 584, 120, 702, 155, 19},
    {8, 709, 120, 829, 155, 23},
};

void SelectOnly(int i) {
  std::memset(g_PresetSelectionFlags, 0, sizeof g_PresetSelectionFlags);
  g_PresetSelectionFlags[i] = 1;
}

void PressPresetRow(int i, int k) {
  if (g_InputHooks.keyHeld(kVirtualKeyControl)) {
    if (i != g_CurrentPresetIndex) {
      std::lock_guard<StateMutex> lock(g_StateMutex);
      g_PresetSelectionFlags[i] = g_PresetSelectionFlags[i] ? 0 : 1;
    }
    return;
  }
  if (g_InputHooks.keyHeld(kVirtualKeyShift)) {
    // The range runs to the row hovered at the last move; with no row
    // hovered then, to the pressed row. Both ends stay inside the bank.
    int h = g_PresetListTop + (g_HoverPresetRow == kNoHover ? k : g_HoverPresetRow);
    int a = g_PresetSelectionAnchor;
    if (h > kLastPreset) h = kLastPreset;
    if (a < 0) a = 0;
    if (a > kLastPreset) a = kLastPreset;
    const int from = a < h ? a : h;
    const int to = a < h ? h : a;
    std::lock_guard<StateMutex> lock(g_StateMutex);
    std::memset(g_PresetSelectionFlags, 0, sizeof g_PresetSelectionFlags);
    for (int n = from; n <= to; ++n) g_PresetSelectionFlags[n] = 1;
    return;
  }
  g_CurrentPresetIndex = i;
  g_PresetSelectionAnchor = i;
  if (i == g_LoadedPresetIndex) {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    SelectOnly(i);
    return;
  }
  // The question covers every edit made on the loaded preset, also one the
  // sender has not written yet (which the load would drop unasked).
  bool modified = g_PresetModified == 1;
  if (!modified) {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    modified = UserEditsUnsent();
  }
  if (modified) {
    int answer = 0;
    ShowWarning(kMsgAskSaveModified, platform::MessageOwner::MainWindow, platform::MessageYesNo, &answer);
    if (answer == platform::AnswerYes) {
      g_SaveTargetSlot = g_LoadedPresetIndex.load();
      if (!BeginPresetSave(g_SaveTargetSlot.load())) {
        // The save did not start: the selection does not go on, the list
        // stays on the preset that is loaded, with its unsaved edits.
        {
          std::lock_guard<StateMutex> lock(g_StateMutex);
          ListShowsTheLoadedPreset();
        }
        ShowWarning(kMsgSaveLinkTaken, platform::MessageOwner::None, platform::MessageOk, nullptr);
        return;
      }
      // The save's end goes on with the selection (save_preset.cpp).
      std::lock_guard<StateMutex> lock(g_StateMutex);
      SelectOnly(i);
    } else {
      {
        std::lock_guard<StateMutex> lock(g_StateMutex);
        NoteEditsDiscarded();
        g_LoadedPresetIndex = i;
        SelectOnly(i);
      }
      RequestPresetSelection(i);
    }
    return;
  }
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    g_LoadedPresetIndex = i;
    SelectOnly(i);
  }
  RequestPresetSelection(i);
}

void PressPresetList(uint16_t x, uint16_t y) {
  if (!HitRect(x, y, 990, 170, 1182, 629)) return;
  g_ClickedControlId = 11;
  for (int k = 0; k < kPresetListRows; ++k) {
    if (170 + 23 * k <= y && y <= 190 + 23 * k) {
      const int i = g_PresetListTop + k;
      if (i >= 0 && i <= kLastPreset) PressPresetRow(i, k);
      return;
    }
  }
}

void PressPresetThumb(uint16_t x, uint16_t y) {
  const float y0 = 184.0f + static_cast<float>(g_PresetListTop) * 1.527426f;
  if (x >= 1181 && x <= 1204 && y0 <= static_cast<float>(y) &&
      static_cast<float>(y) <= y0 + 50.0f) {
    g_ClickedControlId = 33;
    g_PresetDragStartY = y;
    g_PresetDragStartTop = g_PresetListTop;
  }
}

void PressChainBlocks(uint16_t x, uint16_t y) {
  for (int row = 0; row < kChainPositions; ++row) {
    const LayoutRect& r = g_ButtonRects[row];
    if (HitRect(x, y, r)) {
      g_ClickedControlId = kChainSlotFirst + row;
      g_ChainGrabOffsetX = static_cast<uint16_t>(g_MouseX - r.left);
      g_ChainGrabOffsetY = static_cast<uint16_t>(g_MouseY - r.top);
      return;
    }
  }
}

// Hit box of marker k relative to its gap: x from left + dx0 (or the gap's
// left) to left + dx1 (or its right), y from top + a to below top + b.
struct MarkerBox {
  int id;
  int marker;
  bool narrow;
  int a, b;
};
constexpr MarkerBox kMarkerBoxes[] = {
    {29, 2, true, 45, 60},
    {30, 3, false, 60, 75},
    {31, 0, false, 11, 26},
    {32, 1, false, 25, 40},
};

void PressChainMarkers(uint16_t x, uint16_t y) {
  std::lock_guard<StateMutex> lock(g_StateMutex);  // the markers are the edit copy's
  for (const MarkerBox& m : kMarkerBoxes) {
    const int gap = g_EditPreset.chain.marker[m.marker];
    if (gap < 0 || gap >= kChainGapCount) continue;  // a marker off every gap
    const LayoutRect& g = g_ChainGapRects[gap];
    const int left = m.narrow ? g.left + 3 : g.left;
    const int right = m.narrow ? g.left + 18 : g.right;
    if (left <= x && x <= right && g.top + m.a <= y && y < g.top + m.b) {
      g_ClickedControlId = m.id;
      g_MarkerPressX = static_cast<int16_t>(g_MouseX);
      g_MarkerPressY = static_cast<int16_t>(g_MouseY);
      return;
    }
  }
}

}  // namespace

bool PressChangesNoPreset(int x, int y) {
  const int view = g_OpenView;
  // The TONE CAP import overlays: the answer to an import's question.
  if (view >= 2035 && view <= 2037) return true;
  // A page, a popup or an open list takes the press first.
  if (view == ControlSystemPage || view == ControlCtrlPage || view == ControlMidiPage ||
      view == ControlGlobalEqPage || view == ControlExpPage || view == 12 || IsListButtonView(view) ||
      g_OpenPopup != 0) {
    return false;
  }
  // The toolbar's buttons (Save, Import, Export, the firmware page), the
  // preset list and its scrollbar.
  for (int row : {1, 2, 3, 4, 16, 17}) {
    if (HitRow(x, y, row)) return true;
  }
  return false;
}

bool PressGeneral(uint16_t x, uint16_t y) {
  bool ends = false;
  PressToolbar(x, y, &ends);
  if (ends) return true;
  for (const TabRow& t : kTabs) {
    if (HitRect(x, y, t.left, t.top, t.right, t.bottom)) {
      g_ClickedControlId = t.id;
      SetPageRegister(t.pageRegister, 0);
    }
  }
  if (HitRect(x, y, 889, 128, 941, 147)) g_ClickedControlId = 10;
  if (HitRect(x, y, 334, 120, 454, 155)) {
    g_ClickedControlId = ControlMidiPage;
    SetPageRegister(g_MidiPageTab == 689 ? 41 : 38, 0);
  }
  if (HitRect(x, y, 84, 119, 205, 156)) {
    g_ClickedControlId = ControlFxLoopView;
    SetPageRegister(16, 0);
    std::lock_guard<StateMutex> lock(g_StateMutex);
    if (g_SelectedModule != ModuleFxLoop) {
      g_SelectedModule = ModuleFxLoop;
      g_EditPreset.fxLoop.enabled = 1;
    } else {
      g_EditPreset.fxLoop.enabled = g_EditPreset.fxLoop.enabled == 0 ? 1 : 0;
    }
  }
  PressPresetList(x, y);
  PressPresetThumb(x, y);
  PressChainBlocks(x, y);
  PressChainMarkers(x, y);
  return false;
}
