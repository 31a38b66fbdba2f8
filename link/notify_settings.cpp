// Notifications about the unit's global state: the page it shows, the
// tone-capture slot kinds and CRCs, the tempo, the output equaliser, the
// CTRL switches, the system settings and tables, the keep-alive and the
// looper's import failure. Each acknowledges with g_StateMutex let go, as
// the preset notifications do (notify_presets.cpp).

#include <algorithm>
#include <cstring>
#include <mutex>

#include "catalogue/preset_record.h"
#include "catalogue/settings_records.h"
#include "catalogue/state_mutex.h"
#include "catalogue/tone_capture.h"
#include "link/acknowledge.h"
#include "link/device_rules.h"
#include "link/frame.h"
#include "link/frame_handlers.h"
#include "link/link_hooks.h"
#include "link/link_ui_state.h"
#include "link/unit_picture.h"
#include "link/looper_transfer.h"
#include "link/current_preset_read.h"

namespace {

// The handlers below that read values take them from payload byte 1 on; byte 0 is not read here.
const uint8_t* Payload(const uint8_t* frame) { return frame + kFrameHeaderSize; }

// Low byte first: the bytes 0x2C, 0x01 give 0x012C, which is 300.
uint16_t Word(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

void OnPageChanged(const uint8_t* frame, int) {
  const uint8_t* p = Payload(frame);
  ApplyPageChange(p[1], p[2], p[3], p[4], p[5], 1);
  SendAck(frame);
}

void OnToneCapSlotKinds(const uint8_t* frame, int) {
  const uint8_t* p = Payload(frame);
  std::unique_lock<StateMutex> lock(g_StateMutex);
  // Every kind is set before the refresh, so that it runs once, over the complete set.
  for (int s = 0; s < kToneCaptureSlots; ++s) SetToneCapSlotKind(s, p[1 + s]);
  RefreshToneCapStates(0);
  lock.unlock();
  SendAck(frame);
}

void OnTempoChanged(const uint8_t* frame, int) {
  const uint8_t* p = Payload(frame);
  std::unique_lock<StateMutex> lock(g_StateMutex);
  CopiesBeforeReport before;
  // Must come before the SetTempo calls: KeepUserEditsOverReport gets this record at the end and
  // needs the state from before the report.
  NoteCopiesBeforeReport(&before);
  SetTempo(Word(p + 1), 1, 1);
  SetTempo(Word(p + 3), 0, 1);
  // The tempo comes from g_EditPreset and not from the frame, so this has to follow both SetTempo
  // calls.
  NoteUnitEdit([](PresetRecord& r) { r.tempo = g_EditPreset.tempo; });
  KeepUserEditsOverReport(before);
  lock.unlock();
  SendAck(frame);
}

void OnOutputEqBlock(const uint8_t* frame, int) {
  StoreOutputEqBlock(Payload(frame) + 1);
  std::unique_lock<StateMutex> lock(g_StateMutex);
  NoteUnitEditReported();
  lock.unlock();
  SendAck(frame);
}

void OnCtrlSwitchBlock(const uint8_t* frame, int) {
  const uint8_t* p = Payload(frame);
  std::unique_lock<StateMutex> lock(g_StateMutex);
  CopiesBeforeReport before;
  NoteCopiesBeforeReport(&before);
  // The block is five runs of eight bytes, one byte per switch in each: flags from 1, global
  // colours from 9, preset colours from 17, global functions from 25, preset functions from 33.
  // Switch 2 thus reads bytes 3, 11, 19, 27 and 35.
  for (int i = 0; i < kCtrlSwitchCount; ++i) {
    uint8_t flags = p[1 + i];
    uint8_t globalColour = std::min<uint8_t>(p[9 + i], 7);
    uint8_t presetColour = std::min<uint8_t>(p[17 + i], 7);
    uint8_t globalFunction = std::min<uint8_t>(p[25 + i], kMaxSwitchFunction);
    uint8_t presetFunction = std::min<uint8_t>(p[33 + i], kMaxSwitchFunction);
    // Bit 0 of the flags is the source, bit 1 the global option, bit 2 the preset's option: flags
    // 5 gives source 1, global option 0, preset option 1. The editor's and the device's copies get
    // the same values, so the report leaves no difference between them here.
    for (CtrlSettings* s : {&g_CtrlSettings, &g_DeviceCtrlSettings}) {
      s->switchSource[i] = flags & 1;
      s->switchOption[i] = (flags >> 1) & 1;
      s->switchColour[i] = globalColour;
      s->switchFunction[i] = globalFunction;
    }
    for (PresetRecord* preset : {&g_EditPreset, &g_DevicePreset}) {
      preset->ctrl.switchOption[i] = (flags >> 2) & 1;
      preset->ctrl.switchColour[i] = presetColour;
      preset->ctrl.switchFunction[i] = presetFunction;
    }
  }
  NoteUnitEditReported();
  NoteUnitEdit([p](PresetRecord& r) {
    for (int i = 0; i < kCtrlSwitchCount; ++i) {
      r.ctrl.switchOption[i] = (p[1 + i] >> 2) & 1;
      r.ctrl.switchColour[i] = p[17 + i];
      r.ctrl.switchFunction[i] = p[33 + i];
    }
  });
  KeepUserEditsOverReport(before);
  lock.unlock();
  SendAck(frame);
}

void OnSystemSettings(const uint8_t* frame, int) {
  std::unique_lock<StateMutex> lock(g_StateMutex);
  // Only the general block is replaced; the MIDI program tables in the same records change through
  // OnSettingsTables.
  std::memcpy(g_SystemSettings.general, Payload(frame) + 1, kSystemGeneralSize);
  std::memcpy(g_DeviceSystemSettings.general, Payload(frame) + 1, kSystemGeneralSize);
  lock.unlock();
  SendAck(frame);
}

void OnSettingsTables(const uint8_t* frame, int) {
  const uint8_t* p = Payload(frame);
  std::unique_lock<StateMutex> lock(g_StateMutex);
  NoteUnitEditReported();
  int table = p[1];
  int index = p[2];
  // The lock's destructor releases the mutex on this path.
  if (table != 0 && table != 1) return;  // no answer
  // One entry changes per frame, in both copies: table 1, index 5, value 20 sets
  // midiProgramTable[5] to 20.
  for (SystemSettings* s : {&g_SystemSettings, &g_DeviceSystemSettings}) {
    uint8_t* entries = table == 0 ? s->midiProgramMap : s->midiProgramTable;
    entries[index] = p[3];
  }
  lock.unlock();
  SendAck(frame);
}

void OnKeepAlive(const uint8_t* frame, int) { SendAck(frame); }

void OnToneCapWords(const uint8_t* frame, int) {
  std::unique_lock<StateMutex> lock(g_StateMutex);
  // The whole array is replaced under the lock, so a reader holding the mutex never sees old and
  // new CRCs mixed.
  std::memcpy(g_ToneCaptureCrcs, Payload(frame) + 1, sizeof g_ToneCaptureCrcs);
  lock.unlock();
  SendAck(frame);
}

void OnLooperImportAborted(const uint8_t* frame, int) {
  LooperImportAborted();
  SendAck(frame);
}
