// Presses on an open drop-down list of the module view (the model list and
// the lists of the panels' list buttons) and on the TONE CAP import
// overlays.
#include <cstring>
#include <mutex>

#include "catalogue/carry_over.h"
#include "catalogue/module_ids.h"
#include "catalogue/notice_texts.h"
#include "catalogue/state_mutex.h"
#include "catalogue/tone_capture.h"
#include "files/capture_import.h"
#include "input/hit_test.h"
#include "input/input_hooks.h"
#include "input/input_state.h"
#include "input/press_steps.h"
#include "link/crc16.h"
#include "link/link_state.h"
#include "link/link_ui_state.h"
#include "link/transfer_state.h"
#include "link/chain_starters.h"
#include "platform/window/message_box.h"
#include "ui/drop_down_list.h"
#include "ui/page_hooks.h"
#include "ui/ui_state.h"

namespace {

constexpr int kSlotListMemory = 7;

void LeaveOverlays() {
  g_OpenPopup = 0;
  g_OpenView = 0;
  g_ClickedControlId = 0;
}

void GoToSlotChoice() {
  g_OpenPopup = 2036;
  g_OpenView = 2036;
  g_ClickedControlId = 2036;
}

uint8_t* StagingSlotByte() { return &g_StagingPreset.modules[ModuleToneCap - 1].model; }

// The user slot the staging preset's TONE CAP selects (0 .. 49; another
// value when none).
int StagingSlot() {
  std::lock_guard<StateMutex> lock(g_StateMutex);
  return *StagingSlotByte() - 1;
}

// The user's answer: the imported preset goes to the unit with its capture
// in user slot s (0 .. 49). The slot the import put the capture in keeps it
// only when it is s; otherwise it gets back what it held, and the unit
// keeps its own capture there. A transfer the link refuses sends nothing:
// slot s gets back what it held too, so that no capture waits to go out
// with a later transfer.
void SendImportedCapture(int slot) {
  ToneCaptureRecord* source = g_InputHooks.importCaptureSource();
  const bool copy = source != nullptr && slot >= 0 && slot < kToneCaptureSlots;
  ToneCaptureRecord before{};
  if (copy) {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    before = g_ToneCaptureRecords[slot];
    if (source != &g_ToneCaptureRecords[slot]) {
      std::memcpy(&g_ToneCaptureRecords[slot], source, sizeof(ToneCaptureRecord));
    }
  }
  g_TransferSlotCount = 1;
  if (BeginBulkTransfer()) {
    if (copy) EndCaptureQuestion(slot);
    return;
  }
  if (copy) {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    g_ToneCaptureRecords[slot] = before;
  }
  EndCaptureQuestion(-1);
  platform::ShowMessage(kMsgImportLinkTaken, kCaptionWarning, platform::MessageOk, platform::MessageOwner::None);
}

void PressSlotList(uint16_t x, uint16_t y) {
  uint8_t* target = StagingSlotByte();
  uint8_t before;
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    before = *target;
  }
  // A pick stores the row counted from 0; mark the byte so that a press
  // that picks nothing is told apart from a pick.
  uint8_t marked = 0xFF;
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    *target = marked;
  }
  const bool inside = g_DropDownLists[125].OnClickByte(x, y, target);
  std::lock_guard<StateMutex> lock(g_StateMutex);
  const bool picked = *target != marked;
  if (!picked) *target = before;
  if (!inside) {
    g_OpenPopup = 0;
    return;
  }
  if (x >= 711 && x <= 731 && y >= 100 && y <= 448) {
    g_ListThumbPressed[kSlotListMemory] = 1;
    g_ListScrollMemory[kSlotListMemory] =
        StepThumb(g_ListScrollMemory[kSlotListMemory], y - 125.5, 8.485, 35, 0.0, false);
    g_ClickedControlId = 2041;
    return;
  }
  if (picked) *target = static_cast<uint8_t>(*target + 1);
  g_OpenPopup = 0;
}

void ConfirmSlot() {
  const int slot = StagingSlot();
  if (slot < 0 || slot >= kToneCaptureSlots) return;  // no slot chosen yet
  const ToneCaptureRecord* source = g_InputHooks.importCaptureSource();
  bool ask;
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    ask = g_ToneCapSlotKinds[slot] == 1 || g_ToneCapSlotKinds[kToneCaptureSlots + slot] == 1;
    if (!ask && g_ToneCapSlotKinds[2 * kToneCaptureSlots + slot] == 1) {
      const uint16_t crc =
          source != nullptr ? Crc16(source->data, kToneCaptureCrcBytes) : g_ToneCaptureCrcs[slot];
      ask = crc != g_ToneCaptureCrcs[slot];
    }
  }
  if (ask) {
    g_OpenPopup = 2037;
    g_OpenView = 2037;
    g_ClickedControlId = 2037;
    return;
  }
  LeaveOverlays();
  SendImportedCapture(slot);
}

}  // namespace

bool PressModelList(uint16_t x, uint16_t y) {
  const int module = g_SelectedModule;
  ModuleRecord* record = SelectedModuleRecord();
  if (record == nullptr || ListTableOf(module - 1) == nullptr) return false;
  uint8_t oldModel;
  uint16_t oldWords[kModuleWordCount];
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    oldModel = record->model;
    std::memcpy(oldWords, record->words, sizeof oldWords);
  }
  if (!g_DropDownLists[module - 1].OnClickByte(x, y, &record->model)) return false;

  const int scrolling = ScrollingListIndex(module);
  if (scrolling >= 0 && x >= 695 && x <= 715 && y >= 170 && y <= 748) {
    if (g_ListScrollbarEnabled == 0) return true;
    const ScrollingModelList& s = kScrollingModelLists[scrolling];
    g_ListThumbPressed[scrolling] = 1;
    const int p = StepThumb(g_ListScroll, y - 195.5, s.pitch, s.lastFirstRow, 0.0, false);
    g_ListScroll = static_cast<int8_t>(p);
    g_ListScrollMemory[scrolling] = p;
    if (module == ModuleToneCap) g_ModelListTop = p;
    return true;
  }
  if (module == ModuleToneCap) {
    if (!(g_ClickedControlId >= 324 && g_ClickedControlId <= 348)) {
      g_OpenView = 255;
      g_ClickedControlId = 255;
    }
  } else {
    g_OpenView = 0;
  }
  uint8_t newModel;
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    newModel = record->model;
  }
  if (newModel != oldModel) {
    // The carry-over rewrites the edit copy, the pedal assignment and the
    // MERGE row; the sender must not see them half done.
    std::lock_guard<StateMutex> lock(g_StateMutex);
    CarryParamsToNewModel(module, newModel, oldModel, oldWords);
    CarryExpAssignmentToNewModel(module, newModel, oldModel);
    CarryMergeCellsToNewModel(module, newModel, oldModel);
  }
  if (newModel != g_SyncedModel) {
    g_SyncedModel = newModel;
    std::lock_guard<StateMutex> lock(g_StateMutex);
    CallPanelSync(module, newModel);
  }
  return true;
}

bool PressListButtonList(int view, uint16_t x, uint16_t y) {
  int list;
  uint16_t* target;
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    // SYNTH's lists follow the voice page; on the common page (3), or a
    // page byte beyond it that names no voice, no list runs.
    const bool voicePage = g_PanelPages[10] >= 0 && g_PanelPages[10] <= 2;
    if (view >= 100 && view <= 102 && !voicePage) return false;
    list = ListOfButton(view);
    if (list < 0 || list >= kDropDownListCount) return false;
    if (view == 116) {
      if (ModuleRecord* fx = ModuleRecordOf(&g_EditPreset, ModuleFxA)) {
        if (fx->words[3] > 1) fx->words[3] = 1;
      }
    }
    target = ListWordTarget(list);
  }
  if (!g_DropDownLists[list].OnClick(x, y, target)) return false;
  if (view == 101) {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    const int v = g_PanelPages[10];
    ModuleRecord* synth = ModuleRecordOf(&g_EditPreset, ModuleSynth);
    if (synth && v >= 0 && v <= 2) {
      const uint16_t mode = synth->words[10 * v + 5];
      const uint16_t limit = mode == 0 ? 10000 : mode == 1 ? 100 : mode == 2 ? 1016 : 0xFFFF;
      uint16_t& w = synth->words[10 * v + 6];
      if (w > limit) w = limit;
    }
  }
  g_OpenView = 0;
  return true;
}

void PressImportOverlay(int view, uint16_t x, uint16_t y) {
  switch (view) {
    case 2035:
      if (HitRect(x, y, 407, 319, 500, 344)) {
        LeaveOverlays();
        // The capture goes into the slot the import put it in.
        SendImportedCapture(StagingSlot());
      } else if (HitRect(x, y, 582, 319, 675, 344)) {
        GoToSlotChoice();
      }
      return;
    case 2036:
      if (g_OpenPopup == 2041) {
        PressSlotList(x, y);
      } else if (HitRect(x, y, 494, 229, 709, 253)) {
        g_OpenPopup = 2041;
        g_ClickedControlId = 2041;
      } else if (HitRect(x, y, 497, 319, 589, 345)) {
        ConfirmSlot();
      }
      return;
    case 2037:
      if (HitRect(x, y, 407, 319, 500, 344)) {
        LeaveOverlays();
        SendImportedCapture(StagingSlot());
      } else if (HitRect(x, y, 582, 319, 675, 344)) {
        GoToSlotChoice();
      }
      return;
    default: return;
  }
}
