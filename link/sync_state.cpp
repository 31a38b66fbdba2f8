/*
 * Defines the state the link's threads share about the unit, puts it back to its starting values
 * on reset, and turns the firmware bytes into C text.
 */
#include "link/sync_state.h"

#include <cstring>

#include "link/time_limits.h"

DeviceInfo g_DeviceInfo = {};
std::atomic<uint8_t> g_DeviceIdentified{0};
const char* const g_ExpectedDeviceName = "TAVEL_KV710LITE";
std::atomic<uint8_t> g_ExportRequested{0};
std::atomic<uint8_t> g_CaptureFetchBusy{0};
std::atomic<int> g_NotIdentifiedDelayMs{kNotIdentifiedDelayMs};

const char* DeviceFirmwareVersion(char (&out)[kDeviceVersionSize + 1]) {
  std::memcpy(out, g_DeviceInfo.versionB, kDeviceVersionSize);
  // A version filling all 7 bytes brings no NUL, so the eighth byte ends it.
  out[kDeviceVersionSize] = 0;
  return out;
}

void ResetSyncState() {
  g_DeviceInfo = DeviceInfo{};
  g_DeviceIdentified.store(0);
  g_ExportRequested.store(0);
  g_CaptureFetchBusy.store(0);
  g_NotIdentifiedDelayMs.store(kNotIdentifiedDelayMs);
}
