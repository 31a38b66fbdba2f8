// Replies to the first start-up reads: identification, page state, output
// equaliser, CTRL switches, system settings, settings tables, tempo. Each
// accepted reply stores its data and raises the next read of the chain.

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
  StoreOutputEqBlock(Payload(frame) + 2);
  MarkReplyReceived(4);
  g_LinkHooks.stepLoadingProgress();
}

void OnCtrlSwitchReply(const uint8_t* frame, int) {
  if (!StatusOk(frame)) return;
  const uint8_t* p = Payload(frame);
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
