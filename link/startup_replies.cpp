// Replies to the first start-up reads: identification, page state, output
// equaliser, CTRL switches, system settings, settings tables, tempo. Each
// accepted reply stores its data and raises the next read of the chain.
// After the start-up the settings reads are asked again only for a block
// the editor does not know (settings_reads.h): their reply is taken as that
// read's picture, field by field, or not at all.

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

#include "catalogue/settings_records.h"
#include "catalogue/state_mutex.h"
#include "link/device_rules.h"
#include "link/frame.h"
#include "link/frame_handlers.h"
#include "link/link_hooks.h"
#include "link/link_state.h"
#include "link/link_ui_state.h"
#include "link/request_answers.h"
#include "link/settings_reads.h"
#include "link/sync_state.h"

namespace {

const uint8_t* Payload(const uint8_t* frame) { return frame + kFrameHeaderSize; }
bool StatusOk(const uint8_t* frame) { return Payload(frame)[1] == StatusAck; }

char LowerAscii(uint8_t c) {
  return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
}

// The name up to its first NUL or the field's end, compared without case.
bool NameMatches(const uint8_t* name) {
  size_t expected = std::strlen(g_ExpectedDeviceName);
  size_t n = 0;
  while (n < kDeviceNameSize && name[n] != 0) ++n;
  if (n != expected) return false;
  for (size_t i = 0; i < n; ++i) {
    if (LowerAscii(name[i]) != LowerAscii(static_cast<uint8_t>(g_ExpectedDeviceName[i]))) {
      return false;
    }
  }
  return true;
}

// The unit's bytes of a settings array into its edit and device copies, as
// a reply after the start-up takes them.
void TakeSettingsBytes(uint8_t* edit, uint8_t* device, const uint8_t* unit, size_t count) {
  for (size_t i = 0; i < count; ++i) TakeSettingsField(edit + i, device + i, unit + i, 1);
}

// A reply to a settings read after the start-up: what take writes into the
// copies is taken when it is the picture of the read on its way; the wait
// ends in every case. True when the reply was such a one (the start-up has
// ended).
template <typename Take>
bool TakenAfterStartup(int code, Take take) {
  if (g_SyncComplete.load() == 0) return false;
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    if (TakeSettingsReply(code)) take();
  }
  EndReplyWait();
  return true;
}

}  // namespace

void OnIdentificationReply(const uint8_t* frame, int) {
  if (!StatusOk(frame) || g_DeviceIdentified.load() != 0) return;
  const uint8_t* p = Payload(frame);
  g_DeviceInfo = DeviceInfo{};
  std::memcpy(g_DeviceInfo.deviceName, p + 2, kDeviceNameSize);
  std::memcpy(g_DeviceInfo.versionA, p + 34, kDeviceVersionSize);
  std::memcpy(g_DeviceInfo.versionB, p + 41, kDeviceVersionSize);
  std::memcpy(g_DeviceInfo.versionC, p + 48, kDeviceVersionSize);
  g_DeviceInfo.mode = static_cast<uint16_t>(p[55] | (p[56] << 8));
  if (NameMatches(g_DeviceInfo.deviceName)) {
    g_DeviceIdentified.store(1);
    RaisePendingRequest(2, 1);
    EndReplyWait();
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(g_NotIdentifiedDelayMs.load()));
  g_LinkRunning.store(0);
  g_LinkHooks.loadingNotIdentified();
}

void OnPageStateReply(const uint8_t* frame, int) {
  if (!StatusOk(frame)) return;
  const uint8_t* p = Payload(frame);
  MarkReplyReceived(3);
  int code = p[2];
  bool close = (g_OpenView == ControlSystemPage && code != 21) ||
               (g_OpenView == ControlCtrlPage && code != 20) ||
               (g_OpenView == ControlGlobalEqPage && code != 19) ||
               (g_OpenView == ControlExpPage && code != 23);
  if (close) {
    g_OpenView = 0;
    g_OpenPopup = 0;
    *g_LinkUiRefs.clickedControlId = 0;
  }
  ApplyPageChange(code, p[3], p[4], p[5], p[6], 0);
  g_LinkHooks.stepLoadingProgress();
}

void OnOutputEqReply(const uint8_t* frame, int) {
  if (!StatusOk(frame)) return;
  const uint8_t* unit = Payload(frame) + 2;
  auto take = [unit] {
    for (int g = 0; g < kEqGroupCount; ++g) {
      for (int w = 0; w < kEqGroupWords; ++w) {
        TakeSettingsField(&g_OutputSettings.eqGroups[g][w], &g_DeviceOutputSettings.eqGroups[g][w],
                          unit + 2 * (g * kEqGroupWords + w), 2);
      }
    }
  };
  if (TakenAfterStartup(0x82, take)) return;
  StoreOutputEqBlock(unit);
  MarkReplyReceived(4);
  g_LinkHooks.stepLoadingProgress();
}

void OnCtrlSwitchReply(const uint8_t* frame, int) {
  if (!StatusOk(frame)) return;
  const uint8_t* p = Payload(frame);
  auto take = [p] {
    CtrlSettings unit = g_DeviceCtrlSettings;
    for (int i = 0; i < kCtrlSwitchCount; ++i) {
      unit.switchSource[i] = std::min<uint8_t>(p[2 + i], 1);
      unit.switchOption[i] = std::min<uint8_t>(p[10 + i], 1);
      unit.switchColour[i] = std::min<uint8_t>(p[18 + i], 7);
      unit.switchFunction[i] = std::min<uint8_t>(p[26 + i], kMaxSwitchFunction);
    }
    CtrlSettings& e = g_CtrlSettings;
    CtrlSettings& d = g_DeviceCtrlSettings;
    TakeSettingsBytes(e.switchSource, d.switchSource, unit.switchSource, kCtrlSwitchCount);
    TakeSettingsBytes(e.switchOption, d.switchOption, unit.switchOption, kCtrlSwitchCount);
    TakeSettingsBytes(e.switchColour, d.switchColour, unit.switchColour, kCtrlSwitchCount);
    TakeSettingsBytes(e.switchFunction, d.switchFunction, unit.switchFunction, kCtrlSwitchCount);
  };
  if (TakenAfterStartup(0x83, take)) return;
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    for (CtrlSettings* s : {&g_CtrlSettings, &g_DeviceCtrlSettings}) {
      for (int i = 0; i < kCtrlSwitchCount; ++i) {
        s->switchSource[i] = std::min<uint8_t>(p[2 + i], 1);
        s->switchOption[i] = std::min<uint8_t>(p[10 + i], 1);
        s->switchColour[i] = std::min<uint8_t>(p[18 + i], 7);
        s->switchFunction[i] = std::min<uint8_t>(p[26 + i], kMaxSwitchFunction);
      }
    }
  }
  MarkReplyReceived(5);
  g_LinkHooks.stepLoadingProgress();
}

void OnSystemSettingsReply(const uint8_t* frame, int) {
  if (!StatusOk(frame)) return;
  auto take = [frame] {
    TakeSettingsBytes(g_SystemSettings.general, g_DeviceSystemSettings.general, Payload(frame) + 2,
                      kSystemGeneralSize);
  };
  if (TakenAfterStartup(0x84, take)) return;
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    std::memcpy(g_SystemSettings.general, Payload(frame) + 2, kSystemGeneralSize);
    std::memcpy(g_DeviceSystemSettings.general, Payload(frame) + 2, kSystemGeneralSize);
  }
  MarkReplyReceived(6);
  g_LinkHooks.stepLoadingProgress();
}

void OnSettingsTablesReply(const uint8_t* frame, int) {
  if (!StatusOk(frame)) return;
  const uint8_t* p = Payload(frame);
  auto take = [p] {
    SystemSettings& e = g_SystemSettings;
    SystemSettings& d = g_DeviceSystemSettings;
    TakeSettingsBytes(e.midiProgramMap, d.midiProgramMap, p + 2, kMidiTableSize);
    TakeSettingsBytes(e.midiProgramTable, d.midiProgramTable, p + 2 + kMidiTableSize, kMidiTableSize);
  };
  if (TakenAfterStartup(0x85, take)) return;
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    for (SystemSettings* s : {&g_SystemSettings, &g_DeviceSystemSettings}) {
      std::memcpy(s->midiProgramMap, p + 2, kMidiTableSize);
      std::memcpy(s->midiProgramTable, p + 2 + kMidiTableSize, kMidiTableSize);
    }
  }
  MarkReplyReceived(7);
  g_LinkHooks.stepLoadingProgress();
}

void OnTempoReply(const uint8_t* frame, int) {
  if (!StatusOk(frame)) return;
  const uint8_t* p = Payload(frame);
  auto take = [p] {
    const uint16_t tempo = std::clamp<uint16_t>(static_cast<uint16_t>(p[2] | (p[3] << 8)), kMinTempo, kMaxTempo);
    CtrlSettings& e = g_CtrlSettings;
    CtrlSettings& d = g_DeviceCtrlSettings;
    TakeSettingsField(&e.globalTempo, &d.globalTempo, &tempo, sizeof tempo);
    TakeSettingsField(&e.volPosition, &d.volPosition, p + 4, 1);
    TakeSettingsBytes(e.pedalSetting, d.pedalSetting, p + 5, 2);
  };
  if (TakenAfterStartup(0x86, take)) return;
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    SetTempo(static_cast<uint16_t>(p[2] | (p[3] << 8)), 1, 1);
    for (CtrlSettings* s : {&g_CtrlSettings, &g_DeviceCtrlSettings}) {
      s->volPosition = p[4];
      s->pedalSetting[0] = p[5];
      s->pedalSetting[1] = p[6];
    }
  }
  MarkReplyReceived(9);
  g_LinkHooks.stepLoadingProgress();
}
