// The record writes of the sender's cycle (0x8F .. 0xA9 but 0xA5): each
// builder compares an edit copy with its device copy, copies what differs
// into the device copy and sends the new state once. A builder holds
// g_StateMutex from its first comparison until the payload is filled and
// releases it before the sender sends; the payload is filled from the
// device copy after the copy, so an edit leaves once whatever happens to
// the frame. A write of the current preset notes what it carries
// (unit_picture.h), so that a picture of the unit's edit buffer taken
// before the unit acts on it keeps it.

#include <algorithm>
#include <atomic>
#include <initializer_list>
#include <cstring>
#include <mutex>
#include <string>

#include "catalogue/change_signals.h"
#include "catalogue/merge_store.h"
#include "catalogue/model_catalogue.h"
#include "catalogue/preset_record.h"
#include "catalogue/settings_records.h"
#include "catalogue/state_mutex.h"
#include "catalogue/text_codec.h"
#include "link/frame.h"
#include "link/frame_handlers.h"
#include "link/link_state.h"
#include "link/link_ui_state.h"
#include "link/request_builders.h"
#include "link/device_rules.h"
#include "link/preset_changes.h"
#include "link/record_writes.h"
#include "link/request_answers.h"
#include "link/settings_reads.h"
#include "link/unit_picture.h"

namespace {

constexpr int kVolIndex = ModuleVol - 1;
constexpr int kToneCapIndex = ModuleToneCap - 1;
constexpr int kToneCapPage = 10;
constexpr int kVolPage = 15;
constexpr int kFxLoopPage = 16;
constexpr int kChainPage = 1;
constexpr int kToneCapNameBytes = 20;
constexpr int kToneCapWriteFlag = 19;

// Payload byte k of the outgoing frame.
uint8_t* Payload() { return g_SendFrame + kFrameHeaderSize; }

void PutU16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v & 0xFF);
  p[1] = static_cast<uint8_t>(v >> 8);
}

// Copies one byte from edit to device when they differ; true when it did.
bool CopyByte(const uint8_t& edit, uint8_t& device) {
  if (edit == device) return false;
  device = edit;
  return true;
}

bool CopyBlock(const void* edit, void* device, size_t size) {
  if (std::memcmp(edit, device, size) == 0) return false;
  std::memcpy(device, edit, size);
  return true;
}

// What a write of the current preset carries: a field of the device copy.
struct Carried {
  const void* field;
  size_t size;
};

// A write of the current preset's record goes out with payload length,
// carrying those fields. Caller holds g_StateMutex.
void SendPresetWrite(int code, int length, std::initializer_list<Carried> carried) {
  const uint32_t write = NoteUserWrite(code);
  for (const Carried& c : carried) NoteWriteCarries(write, c.field, c.size);
  SetSendPayloadLength(length);
}

bool Differ(const void* a, const void* b, size_t n) { return std::memcmp(a, b, n) != 0; }

// Whether module record index has an edit to write, as its write compares
// it (WriteModuleRecord, and TONE CAP's and VOL's own). Caller holds
// g_StateMutex.
bool ModuleWritePending(int index) {
  const ModuleRecord& e = g_EditPreset.modules[index];
  const ModuleRecord& d = g_DevicePreset.modules[index];
  if (index == kVolIndex) {
    return e.enabled != d.enabled || Differ(&e.words[1], &d.words[1], 3 * sizeof e.words[0]) ||
           g_CtrlSettings.volPosition != g_DeviceCtrlSettings.volPosition;
  }
  if (e.enabled != d.enabled || e.model != d.model || Differ(e.words, d.words, sizeof e.words)) return true;
  return index != kToneCapIndex && e.page != d.page;
}

// The FX LOOP record's switch and its five words at +2 .. +11. Caller holds
// g_StateMutex.
constexpr size_t kFxLoopWordsAt = 2;
bool FxLoopWritePending() {
  const FxLoopRecord& e = g_EditPreset.fxLoop;
  const FxLoopRecord& d = g_DevicePreset.fxLoop;
  return e.enabled != d.enabled || Differ(reinterpret_cast<const uint8_t*>(&e) + kFxLoopWordsAt,
                                          reinterpret_cast<const uint8_t*>(&d) + kFxLoopWordsAt,
                                          sizeof e - kFxLoopWordsAt);
}

}  // namespace

void WriteModuleRecord(int index) {
  if (index < 0 || index >= kModuleRecordCount || index == kToneCapIndex || index == kVolIndex) {
    return;
  }
  std::lock_guard<StateMutex> lock(g_StateMutex);
  if (PresetWritesHeld() || !ModuleWritePending(index)) return;
  const ModuleRecord& e = g_EditPreset.modules[index];
  ModuleRecord& d = g_DevicePreset.modules[index];
  const bool pageChanged = e.page != d.page;
  d = e;
  uint8_t* p = Payload();
  std::memcpy(p + 1, &d, sizeof d);
  p[2] = static_cast<uint8_t>(d.model + 1);
  p[3] = static_cast<uint8_t>(d.page + 1);
  if (!pageChanged) NoteUserEditWritten();
  SetPageRegister(g_SelectedModule + 1, 0);
  SendPresetWrite(0x90 + index, 1 + static_cast<int>(sizeof d), {{&d, sizeof d}});
}

void WriteToneCapRecord(int) {
  std::lock_guard<StateMutex> lock(g_StateMutex);
  if (PresetWritesHeld()) return;
  const bool asked = TakePendingRequest(kToneCapWriteFlag);
  if (!asked && !ModuleWritePending(kToneCapIndex)) return;
  const ModuleRecord& e = g_EditPreset.modules[kToneCapIndex];
  ModuleRecord& d = g_DevicePreset.modules[kToneCapIndex];
  d.model = e.model;
  d.enabled = e.enabled;
  std::memcpy(d.words, e.words, sizeof d.words);
  NoteUserEditWritten();
  SetPageRegister(kToneCapPage, 0);
  uint8_t* p = Payload();
  std::string name = WideToAnsi(ToneCapSlotName(d.model));
  std::memset(p + 1, 0, kToneCapNameBytes);
  std::memcpy(p + 1, name.data(), std::min<size_t>(name.size(), kToneCapNameBytes));
  p[21] = d.enabled;
  p[22] = static_cast<uint8_t>(d.model + 1);
  for (int w = 0; w < 16; ++w) PutU16(p + 23 + 2 * w, d.words[w]);
  SendPresetWrite(0x98, 55, {{&d.enabled, 2}, {d.words, 16 * sizeof d.words[0]}});
}

void WriteVolumeValues(int) {
  std::lock_guard<StateMutex> lock(g_StateMutex);
  if (PresetWritesHeld() || !ModuleWritePending(kVolIndex)) return;
  ModuleRecord& e = g_EditPreset.modules[kVolIndex];
  ModuleRecord& d = g_DevicePreset.modules[kVolIndex];
  d.enabled = e.enabled;
  CopyByte(g_CtrlSettings.volPosition, g_DeviceCtrlSettings.volPosition);
  // The write carries the position as word 0: the unit's VOL record holds
  // it there from now on, whatever the preset held.
  e.words[0] = g_DeviceCtrlSettings.volPosition;
  d.words[0] = g_DeviceCtrlSettings.volPosition;
  // One word a write.
  for (int w = 1; w <= 3; ++w) {
    if (e.words[w] != d.words[w]) {
      d.words[w] = e.words[w];
      break;
    }
  }
  uint8_t* p = Payload();
  p[1] = d.enabled;
  p[2] = g_DeviceCtrlSettings.volPosition;
  for (int w = 1; w <= 3; ++w) p[2 + w] = static_cast<uint8_t>(d.words[w] & 0xFF);
  NoteUserEditWritten();
  NoteSettingsWriteBuilt(0x9D);
  SetPageRegister(kVolPage, 0);
  SendPresetWrite(0x9D, 6, {{&d.enabled, 1}, {d.words, 4 * sizeof d.words[0]}});
}

void WriteFxLoopRecord(int) {
  std::lock_guard<StateMutex> lock(g_StateMutex);
  if (PresetWritesHeld() || !FxLoopWritePending()) return;
  const FxLoopRecord& e = g_EditPreset.fxLoop;
  FxLoopRecord& d = g_DevicePreset.fxLoop;
  d.enabled = e.enabled;
  std::memcpy(reinterpret_cast<uint8_t*>(&d) + kFxLoopWordsAt, reinterpret_cast<const uint8_t*>(&e) + kFxLoopWordsAt,
              sizeof e - kFxLoopWordsAt);
  std::memcpy(Payload() + 1, &d, sizeof d);
  SetPageRegister(kFxLoopPage, 0);
  NoteUserEditWritten();
  SendPresetWrite(0x9E, 1 + static_cast<int>(sizeof d), {{&d, sizeof d}});
}

void WriteTempo(int) {
  std::lock_guard<StateMutex> lock(g_StateMutex);
  if (PresetWritesHeld()) return;
  bool changed = false;
  if (g_EditPreset.tempo != g_DevicePreset.tempo) {
    g_DevicePreset.tempo = g_EditPreset.tempo;
    // The preset's own tempo (the global one is no preset's).
    NoteUserEditWritten();
    changed = true;
  }
  if (g_CtrlSettings.globalTempo != g_DeviceCtrlSettings.globalTempo) {
    g_DeviceCtrlSettings.globalTempo = g_CtrlSettings.globalTempo;
    changed = true;
  }
  if (!changed) return;
  NoteSettingsWriteBuilt(0xA0);
  PutU16(Payload() + 1, g_DeviceCtrlSettings.globalTempo);
  PutU16(Payload() + 3, g_DevicePreset.tempo);
  SendPresetWrite(0xA0, 5, {{&g_DevicePreset.tempo, sizeof g_DevicePreset.tempo}});
}

void WriteChainOrder(int) {
  std::lock_guard<StateMutex> lock(g_StateMutex);
  if (PresetWritesHeld()) return;
  ChainOrder& e = g_EditPreset.chain;
  ChainOrder& d = g_DevicePreset.chain;
  bool changed = CopyBlock(e.positionState, d.positionState, sizeof e.positionState);
  if (CopyBlock(e.moduleAt, d.moduleAt, sizeof e.moduleAt)) changed = true;
  if (std::memcmp(e.marker, d.marker, sizeof e.marker) != 0) {
    SetPageRegister(kChainPage, 0);
    std::memcpy(d.marker, e.marker, sizeof e.marker);
    changed = true;
  }
  if (!changed) return;
  NoteUserEditWritten();
  uint8_t* p = Payload();
  std::memcpy(p + 1, d.positionState, kChainPositions);
  std::memcpy(p + 15, d.moduleAt, kChainPositions);
  std::memcpy(p + 29, d.marker, kChainMarkers);
  SendPresetWrite(0xA1, 33, {{&d, sizeof d}});
}

void WriteOutputEqBlock(int) {
  std::lock_guard<StateMutex> lock(g_StateMutex);
  bool changed = false;
  for (int g = 0; g < kEqGroupCount; ++g) {
    if (CopyBlock(g_OutputSettings.eqGroups[g], g_DeviceOutputSettings.eqGroups[g],
                  sizeof g_OutputSettings.eqGroups[g])) {
      changed = true;
    }
  }
  if (!changed) return;
  NoteSettingsWriteBuilt(0xA2);
  std::memcpy(Payload() + 1, reinterpret_cast<const uint8_t*>(&g_DeviceOutputSettings) + 2, 54);
  SetSendPayloadLength(55);
}

void WriteCtrlSwitchBlock(int) {
  std::lock_guard<StateMutex> lock(g_StateMutex);
  CtrlSettings& ge = g_CtrlSettings;
  CtrlSettings& gd = g_DeviceCtrlSettings;
  PresetCtrlBlock& pe = g_EditPreset.ctrl;
  PresetCtrlBlock& pd = g_DevicePreset.ctrl;
  if (PresetWritesHeld()) return;
  // One byte a write, in this order; whether it is the preset's or the
  // global settings'.
  const struct {
    const uint8_t* edit;
    uint8_t* device;
    bool preset;
  } bytes[] = {{ge.switchSource, gd.switchSource, false},     {ge.switchOption, gd.switchOption, false},
               {pe.switchOption, pd.switchOption, true},      {ge.switchColour, gd.switchColour, false},
               {pe.switchColour, pd.switchColour, true},      {ge.switchFunction, gd.switchFunction, false},
               {pe.switchFunction, pd.switchFunction, true}};
  bool changed = false;
  for (int i = 0; i < kCtrlSwitchCount && !changed; ++i) {
    for (const auto& b : bytes) {
      if (!CopyByte(b.edit[i], b.device[i])) continue;
      if (b.preset) NoteUserEditWritten();
      changed = true;
      break;
    }
  }
  if (!changed) return;
  NoteSettingsWriteBuilt(0xA3);
  uint8_t* p = Payload();
  for (int i = 0; i < kCtrlSwitchCount; ++i) {
    p[1 + i] = static_cast<uint8_t>((gd.switchSource[i] & 1) | (gd.switchOption[i] & 1) << 1 |
                                    (pd.switchOption[i] & 1) << 2);
    p[9 + i] = gd.switchColour[i];
    p[17 + i] = pd.switchColour[i];
    p[25 + i] = gd.switchFunction[i];
    p[33 + i] = pd.switchFunction[i];
  }
  SendPresetWrite(0xA3, 41,
                  {{pd.switchOption, sizeof pd.switchOption},
                   {pd.switchColour, sizeof pd.switchColour},
                   {pd.switchFunction, sizeof pd.switchFunction}});
}

void WriteSystemSettings(int) {
  std::lock_guard<StateMutex> lock(g_StateMutex);
  if (!CopyBlock(g_SystemSettings.general, g_DeviceSystemSettings.general, kSystemGeneralSize)) {
    return;
  }
  NoteSettingsWriteBuilt(0xA4);
  std::memcpy(Payload() + 1, g_DeviceSystemSettings.general, kSystemGeneralSize);
  SetSendPayloadLength(1 + kSystemGeneralSize);
}

void WriteAssignTargets(int) {
  std::lock_guard<StateMutex> lock(g_StateMutex);
  if (PresetWritesHeld()) return;
  ExpAssignment& e = g_EditPreset.expAssign;
  ExpAssignment& d = g_DevicePreset.expAssign;
  bool changed = CopyBlock(&e, &d, sizeof e);
  const int pedal = g_AssignViewState.editedPedal & 1;
  if (CopyByte(g_CtrlSettings.pedalSetting[pedal], g_DeviceCtrlSettings.pedalSetting[pedal])) {
    changed = true;
  }
  if (!changed) return;
  NoteSettingsWriteBuilt(0xA6);
  uint8_t* p = Payload();
  p[1] = d.target[0];
  p[2] = d.param[0];
  p[3] = d.listRow[0];
  p[4] = d.target[1];
  p[5] = d.param[1];
  p[6] = d.listRow[1];
  p[7] = d.mode[0];
  p[8] = d.mode[1];
  p[9] = g_DeviceCtrlSettings.pedalSetting[0];
  p[10] = g_DeviceCtrlSettings.pedalSetting[1];
  NoteUserEditWritten();
  // A pedal put in MERGE mode shows MERGE data the editor may not have read.
  NoteMergeModeSeen();
  SendPresetWrite(0xA6, 11, {{&d, sizeof d}});
}

void WritePresetTable(int) {
  std::lock_guard<StateMutex> lock(g_StateMutex);
  PresetCtrlBlock& e = g_EditPreset.ctrl;
  PresetCtrlBlock& d = g_DevicePreset.ctrl;
  if (PresetWritesHeld() || !CopyBlock(e.moduleList, d.moduleList, sizeof e.moduleList)) return;
  NoteUserEditWritten();
  uint8_t* p = Payload();
  for (int i = 0; i < kCtrlSwitchCount; ++i) {
    const uint8_t* list = d.moduleList[i];
    for (int k = 0; k < 3; ++k) {
      p[1 + 4 * i + k] = static_cast<uint8_t>((list[2 * k] & 0x0F) | (list[2 * k + 1] & 0x0F) << 4);
    }
    p[4 + 4 * i] = static_cast<uint8_t>(list[6] & 0x0F);
  }
  SendPresetWrite(0xA7, 33, {{d.moduleList, sizeof d.moduleList}});
}

void WriteSettingsTables(int) {
  std::lock_guard<StateMutex> lock(g_StateMutex);
  SystemSettings& e = g_SystemSettings;
  SystemSettings& d = g_DeviceSystemSettings;
  for (int i = 0; i < kMidiTableSize; ++i) {
    int table = -1;
    uint8_t value = 0;
    if (CopyByte(e.midiProgramMap[i], d.midiProgramMap[i])) {
      table = 0;
      value = d.midiProgramMap[i];
    } else if (CopyByte(e.midiProgramTable[i], d.midiProgramTable[i])) {
      table = 1;
      value = d.midiProgramTable[i];
    }
    if (table < 0) continue;
    NoteUserEditWritten();
    NoteSettingsWriteBuilt(0xA8);
    uint8_t* p = Payload();
    p[1] = static_cast<uint8_t>(table);
    p[2] = static_cast<uint8_t>(i);
    p[3] = value;
    SetSendPayloadLength(4);
    return;
  }
}

void WriteMergeCell(int) {
  if (g_SyncComplete.load() != 1) return;
  std::lock_guard<StateMutex> lock(g_StateMutex);
  if (PresetWritesHeld()) return;
  g_StoreMergeRowFlagsHook();
  int row = 0;
  int column = 0;
  MergeCell cell{};
  if (!g_MergeStore.FindChangedCell(&row, &column, &cell)) return;
  uint8_t* p = Payload();
  p[1] = static_cast<uint8_t>(row);
  p[2] = static_cast<uint8_t>(column);
  std::memcpy(p + 3, &cell, sizeof cell);
  NoteUserEditWritten();
  NoteWriteCarriesCell(NoteUserWrite(0xA9), g_MergeStore.shadow.Cell(row, column));
  SetSendPayloadLength(13);
}

bool PresetWritePending(int code) {
  const PresetRecord& e = g_EditPreset;
  const PresetRecord& d = g_DevicePreset;
  switch (code) {
    case 0x98: return GetPendingRequest(kToneCapWriteFlag) != 0 || ModuleWritePending(kToneCapIndex);
    case 0x9E: return FxLoopWritePending();
    case 0xA0: return e.tempo != d.tempo;
    case 0xA1: return Differ(&e.chain, &d.chain, sizeof e.chain);
    case 0xA3:
      return Differ(e.ctrl.switchOption, d.ctrl.switchOption, sizeof e.ctrl.switchOption) ||
             Differ(e.ctrl.switchColour, d.ctrl.switchColour, sizeof e.ctrl.switchColour) ||
             Differ(e.ctrl.switchFunction, d.ctrl.switchFunction, sizeof e.ctrl.switchFunction);
    case 0xA6: return Differ(&e.expAssign, &d.expAssign, sizeof e.expAssign);
    case 0xA7: return Differ(e.ctrl.moduleList, d.ctrl.moduleList, sizeof e.ctrl.moduleList);
    case 0xA9:
      // The EXP page's MERGE flags go into the current record first, as the
      // MERGE cell write takes them.
      g_StoreMergeRowFlagsHook();
      return Differ(&g_MergeStore.current, &g_MergeStore.shadow, sizeof g_MergeStore.current);
    default:
      return code >= 0x90 && code < 0x90 + kModuleRecordCount && ModuleWritePending(code - 0x90);
  }
}

bool SettingsWritePending() {
  const CtrlSettings& c = g_CtrlSettings;
  const CtrlSettings& dc = g_DeviceCtrlSettings;
  const int pedal = g_AssignViewState.editedPedal & 1;
  const SystemSettings& y = g_SystemSettings;
  const SystemSettings& dy = g_DeviceSystemSettings;
  return c.globalTempo != dc.globalTempo || c.pedalSetting[pedal] != dc.pedalSetting[pedal] ||
         Differ(c.switchFunction, dc.switchFunction, sizeof c.switchFunction) ||
         Differ(c.switchSource, dc.switchSource, sizeof c.switchSource) ||
         Differ(c.switchOption, dc.switchOption, sizeof c.switchOption) ||
         Differ(c.switchColour, dc.switchColour, sizeof c.switchColour) ||
         Differ(y.general, dy.general, sizeof y.general) ||
         Differ(y.midiProgramTable, dy.midiProgramTable, sizeof y.midiProgramTable) ||
         Differ(y.midiProgramMap, dy.midiProgramMap, sizeof y.midiProgramMap) ||
         Differ(g_OutputSettings.eqGroups, g_DeviceOutputSettings.eqGroups, sizeof g_OutputSettings.eqGroups);
}

namespace {

// The bytes [1 .. 5] of a page-change request for register value v; false
// when the value is one the unit is not told (17, 18, 22, 24, 25, above 61).
bool PageChangeBytes(int v, uint8_t* p) {
  std::memset(p + 1, 0, 5);
  static constexpr uint8_t kSystemViews[6] = {0, 1, 3, 5, 2, 4};  // values 37 .. 42
  if ((v >= 0 && v <= 16) || v == 56 || v == 60) {
    p[1] = static_cast<uint8_t>(v);
  } else if (v == 19 || (v >= 51 && v <= 53)) {
    p[1] = 0x13;
    p[2] = g_OutputSettings.eqOutput;
  } else if (v == 20) {
    p[1] = 0x14;
    p[2] = 1;
  } else if (v >= 43 && v <= 50) {
    p[1] = 0x14;
    p[2] = 2;
    p[3] = static_cast<uint8_t>(g_SelectedCtrlSwitch);
  } else if (v == 21) {
    p[1] = 0x15;
  } else if (v == 26) {
    p[1] = 0x15;
    p[2] = 1;
  } else if (v >= 27 && v <= 29) {
    p[1] = 0x15;
    p[2] = 2;
    p[3] = g_SystemSettings.systemOutput;
  } else if (v == 30 || v == 31 || v == 32 || v == 33) {
    static constexpr uint8_t kArg[4] = {3, 10, 7, 9};
    p[1] = 0x15;
    p[2] = kArg[v - 30];
  } else if (v >= 34 && v <= 36) {
    p[1] = 0x15;
    p[2] = 6;
    p[3] = g_CtrlSettings.systemSelector;
  } else if (v >= 37 && v <= 42) {
    p[1] = 0x15;
    p[2] = 4;
    p[3] = kSystemViews[v - 37];
  } else if (v == 23) {
    p[1] = 0x17;
    p[2] = 1;
  } else if (v == 54 || v == 58) {
    p[1] = 0x17;
    p[2] = 2;
    p[3] = g_AssignViewState.editedPedal;
  } else if (v == 55 || v == 57) {
    p[1] = 0x17;
    p[2] = 3;
    p[4] = v == 55 ? 1 : 3;
  } else if (v == 59 || v == 61) {
    p[1] = 0x17;
    p[2] = 3;
    p[3] = 1;
    p[5] = v == 59 ? 1 : 3;
  } else {
    return false;
  }
  return true;
}

// The writes that change the current preset in the unit's edit buffer
// (record_writes.h).
bool WritesThePresetRecord(int code) {
  for (int c : kPresetWriteCodes) {
    if (c == code) return true;
  }
  return false;
}

// An answer of code in doubt (request_answers.h), the awaited one's or
// one no frame waited for: the unit may hold what the write of code wrote
// or not, so the preset's record (for a write of it) or the settings'
// block (settings_reads.h) is unknown and read from the unit. Caller holds
// g_StateMutex.
void NoteWriteInDoubt(int code, bool awaited) {
  if (awaited) NoteWriteAnswered(code);  // nothing of it is on its way any longer
  if (WritesThePresetRecord(code)) {
    NoteReadForDoubt(code);  // before the read is asked for: it waits for the doubt
    NoteRecordWriteUnordered();
    MarkEditBufferUnknown(kPictureWhole);
  }
  NoteSettingsWriteDropped(code);
}

}  // namespace

void WritePageChange(int) {
  if (!PageRegisterChanged()) return;
  const int v = GetPageRegister();
  std::lock_guard<StateMutex> lock(g_StateMutex);
  if (v != kToneCapPage) ClearSlotState9();
  // The sender's releases give no signal, and a value the unit is not told
  // sends no frame: the TONE CAP block switched off shows through this.
  NoteShownChange();
  SetPageRegister(v, 1);
  if (PageChangeBytes(v, Payload())) SetSendPayloadLength(6);
}

// The reply to a record write or a command: payload code and status. Only
// the answer the sender waits for confirms its write, and only where it is
// not in doubt (request_answers.h): an answer that may be another frame's
// ends the sender's wait all the same, but leaves what the write wrote
// unknown, as a write the sender gave up does, so that the editor reads it
// from the unit; so does an answer no frame of its code waited for, since
// an earlier answer of the code may have been taken for the wrong frame. A
// write of the current preset's
// record whose frame the unit acted on after it loaded another preset (its
// report came first) went into that preset in its edit buffer, which the
// edit copy then does not hold: the edit buffer is not known. So it is for
// an earlier frame of the code the unit answers after the sender stopped
// waiting for it (a repeat, or a write the sender gave up), acted on after
// the unit edited its edit buffer: it wrote that write's record over the
// edit. Both are counted from the request whose frame the answer took. (A
// picture of the edit buffer taken while the write was on its way keeps
// what it carried: unit_picture.h.)
void OnWriteReply(const uint8_t* frame, int) {
  if (FramePayloadLength(frame) != 2 || frame[5] != StatusAck) return;
  const int code = FrameCode(frame);
  const bool awaited = TakeAwaitedAnswer();
  const bool doubt = AnswerInDoubt();
  if (WritesThePresetRecord(code)) {
    const bool loaded = UnitPresetChanges() != PresetChangesBeforeAnsweredRequest();
    const bool edited = !awaited && UnitBufferEdits() != BufferEditsBeforeAnsweredRequest();
    if (loaded || edited) MarkEditBufferUnknown(kPictureWhole);
  }
  if (doubt) {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    NoteWriteInDoubt(code, awaited);
  } else if (awaited) {
    NoteWriteAnswered(code);
  }
  if (awaited) EndReplyWait();
}
