// Notifications that change the current preset: a preset change, a module
// record, the TONE CAP record, the VOL values, the FX LOOP record, the
// chain, a stored preset (assembled in its own record, g_StoredPresetParts),
// the pedal assignment, the CTRL module lists and a MERGE cell. Each writes
// the edit copy and the device copy under g_StateMutex, so that the sender
// finds no difference to send back, and acknowledges once it has let the
// lock go: the answer may wait for the port as long as a unit that takes
// no report keeps a frame (device_link.h), and the window's thread takes
// the lock to paint and to take the user's presses. An answer changes
// nothing in the unit, so a write the sender builds meanwhile may go out
// before it: the picture's moment of the report (unit_picture.h) was
// taken under the lock, and the unit acts on the writes in their order.

#include <cstring>
#include <mutex>

#include "catalogue/carry_over.h"
#include "catalogue/merge_store.h"
#include "catalogue/model_catalogue.h"
#include "catalogue/preset_record.h"
#include "catalogue/settings_records.h"
#include "catalogue/state_mutex.h"
#include "catalogue/text_codec.h"
#include "link/acknowledge.h"
#include "link/device_rules.h"
#include "link/frame.h"
#include "link/frame_handlers.h"
#include "link/link_hooks.h"
#include "link/link_state.h"
#include "link/link_ui_state.h"
#include "link/current_preset_read.h"
#include "link/preset_changes.h"
#include "link/preset_parts.h"
#include "link/slot_read.h"
#include "link/transfer_chain.h"
#include "link/unit_picture.h"

namespace {

constexpr int kLastSlot = kPresetSlotCount - 1;
constexpr int kToneCapNameBytes = 20;

// The moment of the picture of the unit's edit buffer a store report
// brings: its first part arriving (receiver thread, under g_StateMutex).
PictureMoment g_StoredReportMoment;

const uint8_t* Payload(const uint8_t* frame) { return frame + kFrameHeaderSize; }

uint16_t Word(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

bool LooperPageOpen() { return *g_LinkUiRefs.clickedControlId == ControlLooperPage; }

// A read of the unit's current preset under way (the start-up's, the
// export's or the read of the edit buffer) must not take parts of two
// loads. A preset change, also of the preset already current (the unit
// loads that slot again, dropping what was edited in its edit buffer),
// drops the parts read so far; the start-up and the read of the edit
// buffer then read again from part 1, and the export ends with no file,
// its failure saying that the preset changed. A preset the unit stored and
// made current (0x25) ends the export when it is another than the current
// one; its parts drop the read's like any load of another preset, and of
// the same preset when they differ (DropPartsOfReplacedPreset). Called
// without g_StateMutex; takes it.
void EndReadOfCurrentPreset() {
  EndChainFailed(ChainExport, kChainPresetChanged);
  std::lock_guard<StateMutex> lock(g_StateMutex);
  ClearPresetParts(&g_CurrentPresetParts);
}

void EndExportOnAnotherPreset(int index) {
  if (index != g_CurrentPresetIndex.load()) EndChainFailed(ChainExport, kChainPresetChanged);
}

// x mod n with the sign of x.
int Mod(int x, int n) { return x % n; }

// The panel pages that follow a module record's model and page (counted
// from 1 as received). A page byte of 0 gives page 0.
void SetPanelPagesFromRecord(int m, int modelByte, int pageByte) {
  const int mo = modelByte - 1;
  const int pg = pageByte == 0 ? 0 : pageByte - 1;
  switch (m + 1) {
    case ModuleSynth: g_PanelPages[10] = Mod(pg, 4); break;
    case ModuleFxA: g_PanelPages[0] = mo == 2 ? Mod(pg, 2) : 0; break;
    case ModuleCab:
      g_PanelPages[11] = Mod(pg, 2);
      for (int& p : g_CabPanelPages) p = g_PanelPages[11];
      break;
    case ModuleEq:
      if (mo == 5) {
        g_PanelPages[1] = Mod(pg, 2);
      } else if (mo == 7) {
        g_PanelPages[2] = Mod(pg, 2);
      } else {
        g_PanelPages[2] = 0;
      }
      break;
    case ModuleFxB: g_PanelPages[3] = mo == 2 ? Mod(pg, 2) : 0; break;
    case ModuleDelay:
      if (mo == 7) {
        g_PanelPages[4] = Mod(pg, 2);
      } else if (mo == 8) {
        g_PanelPages[5] = Mod(pg, 2);
      } else {
        g_PanelPages[5] = 0;
      }
      break;
    case ModuleReverb:
      switch (mo) {
        case 3: g_PanelPages[6] = Mod(pg, 2); break;
        case 4: g_PanelPages[7] = Mod(pg, 2); break;
        case 7: g_PanelPages[12] = Mod(pg, 2); break;
        case 8: g_PanelPages[8] = Mod(pg, 2); break;
        case 10: g_PanelPages[9] = Mod(pg, 2); break;
        default: g_PanelPages[9] = 0; break;
      }
      break;
    default: break;
  }
}

}  // namespace

void OnPresetChanged(const uint8_t* frame, int) {
  int index = Payload(frame)[1];
  if (index > kLastSlot) return;  // 255: no preset, no answer
  g_CurrentPresetIndex = index;
  g_LoadedPresetIndex = index;
  g_PresetListTop = PresetListTopFor(index);
  EndReadOfCurrentPreset();
  std::unique_lock<StateMutex> lock(g_StateMutex);
  LoadPresetFromBank(index, MomentOfReport());
  // A save, a one-preset transfer or a selection running now took the
  // unit's edit buffer for another preset.
  NoteUnitPresetChange();
  lock.unlock();
  SendAck(frame);
}

void OnModuleRecord(const uint8_t* frame, int moduleIndex) {
  g_LinkHooks.hideValueEditBox();
  if (!NotificationLengthOk(frame)) return;
  if (moduleIndex < 0 || moduleIndex >= kModuleRecordCount) return;
  const uint8_t* p = Payload(frame);
  std::unique_lock<StateMutex> lock(g_StateMutex);
  CopiesBeforeReport before;
  NoteCopiesBeforeReport(&before);
  ModuleRecord& edit = g_EditPreset.modules[moduleIndex];
  ModuleRecord& device = g_DevicePreset.modules[moduleIndex];
  // The record as the unit sends it, model and page from 1.
  ModuleRecord reported;
  std::memcpy(&reported, p + 1, sizeof reported);
  if (reported.model != 0) --reported.model;
  if (reported.page != 0) --reported.page;
  // A report that only turns the page does not mark the preset; one that
  // changes the switch, the model or a word does, whatever its page byte
  // (a page byte of 0 is page 0).
  const bool changed = reported.enabled != edit.enabled || reported.model != edit.model ||
                       std::memcmp(reported.words, edit.words, sizeof edit.words) != 0;
  if (changed || p[3] == edit.page + 1) NoteUnitEditReported();
  edit = reported;
  if (device.model != edit.model) {
    LoadMergeRows();
    DropUiFocusOnDeviceChange();
  }
  device = edit;
  NoteUnitEdit([p, moduleIndex](PresetRecord& r) {
    std::memcpy(&r.modules[moduleIndex], p + 1, sizeof(ModuleRecord));
  });
  SetPanelPagesFromRecord(moduleIndex, p[2], p[3]);
  if (LooperPageOpen()) {
    g_SelectedModule = moduleIndex + 1;
    DropUiFocusOnDeviceChange();
  }
  KeepUserEditsOverReport(before);
  lock.unlock();
  SendAck(frame);
}

void OnToneCapRecord(const uint8_t* frame, int) {
  g_LinkHooks.hideValueEditBox();
  if (!NotificationLengthOk(frame)) return;
  const uint8_t* p = Payload(frame);
  int slotNumber = p[25];
  if (slotNumber < 1 || slotNumber > kToneCapSlotCount) return;  // no answer
  std::unique_lock<StateMutex> lock(g_StateMutex);
  CopiesBeforeReport before;
  NoteCopiesBeforeReport(&before);
  SetUserSlotLabel(ModuleToneCap, slotNumber - 1, ReadFixedName(p + 1, kToneCapNameBytes));
  ModuleRecord& edit = g_EditPreset.modules[ModuleToneCap - 1];
  ModuleRecord& device = g_DevicePreset.modules[ModuleToneCap - 1];
  uint16_t words[16];
  for (int w = 0; w < 16; ++w) words[w] = Word(p + 26 + 2 * w);
  bool changed = edit.enabled != p[24] || edit.model != slotNumber - 1;
  for (int w = 0; w < 5; ++w) changed = changed || edit.words[w] != words[w];
  if (changed) NoteUnitEditReported();
  edit.enabled = p[24];
  edit.model = static_cast<uint8_t>(slotNumber - 1);
  for (int w = 0; w < 16; ++w) edit.words[w] = words[w];
  SetToneCapStatesForMode(p[21], p[22], p[23]);
  if (device.model != edit.model) {
    LoadMergeRows();
    DropUiFocusOnDeviceChange();
  }
  device = edit;
  // The record as the unit holds it: its slot number from 1.
  NoteUnitEdit([&](PresetRecord& r) {
    ModuleRecord& unitForm = r.modules[ModuleToneCap - 1];
    unitForm.enabled = edit.enabled;
    unitForm.model = static_cast<uint8_t>(slotNumber);
    for (int w = 0; w < 16; ++w) unitForm.words[w] = words[w];
  });
  if (LooperPageOpen()) {
    g_SelectedModule = ModuleToneCap;
    DropUiFocusOnDeviceChange();
  }
  KeepUserEditsOverReport(before);
  lock.unlock();
  SendAck(frame);
}

void OnVolumeValues(const uint8_t* frame, int) {
  g_LinkHooks.hideValueEditBox();
  if (!NotificationLengthOk(frame)) return;
  const uint8_t* p = Payload(frame);
  std::unique_lock<StateMutex> lock(g_StateMutex);
  CopiesBeforeReport before;
  NoteCopiesBeforeReport(&before);
  for (PresetRecord* preset : {&g_EditPreset, &g_DevicePreset}) {
    ModuleRecord& vol = preset->modules[ModuleVol - 1];
    vol.enabled = p[1];
    for (int w = 0; w < 4; ++w) vol.words[w] = p[2 + w];
  }
  g_CtrlSettings.volPosition = p[2];
  g_DeviceCtrlSettings.volPosition = p[2];
  NoteUnitEditReported();
  // The report carries the switch and words 0 .. 3: those, and no other.
  NoteUnitEdit([p](PresetRecord& r) {
    ModuleRecord& vol = r.modules[ModuleVol - 1];
    vol.enabled = p[1];
    for (int w = 0; w < 4; ++w) vol.words[w] = p[2 + w];
  });
  if (LooperPageOpen()) g_SelectedModule = ModuleVol;
  DropUiFocusOnDeviceChange();
  KeepUserEditsOverReport(before);
  lock.unlock();
  SendAck(frame);
}

void OnFxLoopRecord(const uint8_t* frame, int) {
  std::unique_lock<StateMutex> lock(g_StateMutex);
  CopiesBeforeReport before;
  NoteCopiesBeforeReport(&before);
  std::memcpy(&g_EditPreset.fxLoop, Payload(frame) + 1, sizeof(FxLoopRecord));
  g_DevicePreset.fxLoop = g_EditPreset.fxLoop;
  NoteUnitEditReported();
  NoteUnitEdit([](PresetRecord& r) { r.fxLoop = g_EditPreset.fxLoop; });
  KeepUserEditsOverReport(before);
  lock.unlock();
  SendAck(frame);
}

void OnChainOrder(const uint8_t* frame, int) {
  const uint8_t* p = Payload(frame);
  SetPageRegister(1, 1);
  std::unique_lock<StateMutex> lock(g_StateMutex);
  CopiesBeforeReport before;
  NoteCopiesBeforeReport(&before);
  ChainOrder& chain = g_EditPreset.chain;
  std::memcpy(chain.positionState, p + 1, kChainPositions);
  std::memcpy(chain.moduleAt, p + 1 + kChainPositions, kChainPositions);
  std::memcpy(chain.marker, p + 1 + 2 * kChainPositions, kChainMarkers);
  g_DevicePreset.chain = chain;
  NoteUnitEditReported();
  NoteUnitEdit([](PresetRecord& r) { r.chain = g_EditPreset.chain; });
  KeepUserEditsOverReport(before);
  lock.unlock();
  SendAck(frame);
}

void OnPresetPart(const uint8_t* frame, int) {
  const uint8_t* p = Payload(frame);
  int part = p[3];
  // The preset travels in four parts: another part number stores nothing.
  if (part < 1 || part > kPresetPartCount) {
    SendPresetPartAnswer(frame, StatusBadLength);
    return;
  }
  const int slot = p[1] == 255 ? kLastSlot : p[1];
  EndExportOnAnotherPreset(slot);
  g_CurrentPresetIndex = slot;
  std::unique_lock<StateMutex> lock(g_StateMutex);
  // The report is assembled in its own record: no read or transfer that
  // runs meanwhile takes its parts, and it takes none of theirs. A part of
  // another slot, or out of order, drops what was assembled. The unit
  // stored before its first part left: the picture of its edit buffer
  // begins there.
  if (part == 1) g_StoredReportMoment = MomentOfReport();
  TakePresetPart(&g_StoredPresetParts, slot, part, p + 4);
  if (part == kPresetPartCount && PresetPartsComplete(g_StoredPresetParts)) {
    const PresetRecord& stored = g_StoredPresetParts.record;
    // The stored preset is the unit's current one, its edit buffer as it
    // was when stored: the list shows it loaded, so that a press on the
    // preset the unit left selects that preset again, and the edit copy
    // takes it with the user's edits the unit has not acknowledged (the
    // store did not change the edit buffer: they still apply there).
    g_LoadedPresetIndex = slot;
    TakeSlotRecord(slot, stored);
    TakeEditBufferRecord(stored, g_StoredReportMoment, 1, PictureLoad::Same);
    // The report carries no MERGE data: the slot keeps the edit buffer's as
    // the editor holds them as a first guess, and what the unit stored is
    // read from it (a read of that slot under way starts again).
    AssumeSlotMerge(slot, g_MergeStore.shadow, true);
    if (SlotReadSlot() == slot) RestartSlotRead();
    SettleModifiedMark(slot);
    // A job under way on this slot has read parts of the preset the slot
    // held before: the bank read and the start-up's current-preset read
    // read it again from its first part, the export's read and a save end
    // as failed (their next part is not taken), and the bulk transfer
    // writes the slot again from its first chunk unless the unit stored
    // the whole preset it sends. So no copy and no slot of the unit ends
    // with parts of two presets, record or MERGE data.
    DropPartsOfReplacedPreset(&g_BankPresetParts, slot, stored);
    // The bank read takes a slot's MERGE data after its record, and the
    // report carries none: where it has this slot's record whole, the MERGE
    // parts it read may be older than the store, so it reads the slot again.
    if (g_BankPresetParts.index == slot && PresetPartsComplete(g_BankPresetParts)) {
      ClearPresetParts(&g_BankPresetParts);
    }
    DropPartsOfReplacedPreset(&g_CurrentPresetParts, slot, stored);
    DropPartsOfReplacedPreset(&g_SavePresetParts, slot, stored);
    NoteSlotStoredByUnit(slot, stored, g_StoredReportMoment);
    // The stored preset is the unit's current one now, in its edit buffer.
    NoteUnitPresetChange();
    ClearPresetParts(&g_StoredPresetParts);
  }
  lock.unlock();
  SendPresetPartAnswer(frame, StatusAck);
}

void OnAssignTargets(const uint8_t* frame, int) {
  const uint8_t* p = Payload(frame);
  std::unique_lock<StateMutex> lock(g_StateMutex);
  CopiesBeforeReport before;
  NoteCopiesBeforeReport(&before);
  for (int pedal = 0; pedal < 2; ++pedal) {
    const uint8_t* v = p + 1 + 3 * pedal;  // target, param, list row
    // A target beyond VOL means none.
    uint8_t target = v[0] > kMaxAssignTarget ? 0 : v[0];
    for (PresetRecord* preset : {&g_EditPreset, &g_DevicePreset}) {
      preset->expAssign.target[pedal] = target;
      preset->expAssign.param[pedal] = v[1];
      preset->expAssign.mode[pedal] = p[7 + pedal];
    }
    g_EditPreset.expAssign.listRow[pedal] = v[2];
    g_CtrlSettings.pedalSetting[pedal] = p[9 + pedal];
    g_DeviceCtrlSettings.pedalSetting[pedal] = p[9 + pedal];
    // A target the list pages have no entry for writes no list page.
    if (v[0] <= kMaxAssignTarget) {
      g_AssignViewState.listPage[pedal][target] = static_cast<uint8_t>(v[2] / 10);
    }
  }
  NoteUnitEditReported();
  // As the unit holds it: its own target bytes.
  NoteUnitEdit([p](PresetRecord& r) {
    for (int pedal = 0; pedal < 2; ++pedal) {
      const uint8_t* v = p + 1 + 3 * pedal;
      r.expAssign.target[pedal] = v[0];
      r.expAssign.param[pedal] = v[1];
      r.expAssign.listRow[pedal] = v[2];
      r.expAssign.mode[pedal] = p[7 + pedal];
    }
  });
  KeepUserEditsOverReport(before);
  lock.unlock();
  SendAck(frame);
}

void OnPresetTable(const uint8_t* frame, int) {
  const uint8_t* p = Payload(frame);
  std::unique_lock<StateMutex> lock(g_StateMutex);
  CopiesBeforeReport before;
  NoteCopiesBeforeReport(&before);
  for (PresetRecord* preset : {&g_EditPreset, &g_DevicePreset}) {
    for (int i = 0; i < kCtrlSwitchCount; ++i) {
      uint8_t* list = preset->ctrl.moduleList[i];
      for (int j = 0; j < 3; ++j) {
        uint8_t b = p[1 + 4 * i + j];
        list[2 * j] = b & 0x0F;
        list[2 * j + 1] = b >> 4;
      }
      list[6] = p[4 + 4 * i] & 0x0F;
    }
  }
  NoteUnitEditReported();
  NoteUnitEdit([](PresetRecord& r) {
    std::memcpy(r.ctrl.moduleList, g_EditPreset.ctrl.moduleList, sizeof r.ctrl.moduleList);
  });
  KeepUserEditsOverReport(before);
  lock.unlock();
  SendAck(frame);
}

void OnMergeCell(const uint8_t* frame, int) {
  const uint8_t* p = Payload(frame);
  MergeCell cell;
  std::memcpy(&cell, p + 3, sizeof cell);
  std::unique_lock<StateMutex> lock(g_StateMutex);
  CopiesBeforeReport before;
  NoteCopiesBeforeReport(&before);
  g_MergeStore.SetCell(p[1], p[2], cell);
  LoadMergeRows();
  NoteUnitEditReported();
  NoteUnitMergeEdit(p[1], p[2], cell);
  KeepUserEditsOverReport(before);
  lock.unlock();
  SendAck(frame);
}
