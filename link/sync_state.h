#pragma once
// What the start-up reads learn about the unit, and the flags of the reads
// that run again after start-up (export, tone-capture fetch).

#include <atomic>
#include <cstddef>
#include <cstdint>

constexpr int kDeviceVersionSize = 7;
constexpr int kDeviceNameSize = 32;

#pragma pack(push, 1)
// Filled by the identification reply. Texts are NUL-padded 8-bit text; a
// text that fills its field has no terminator.
struct DeviceInfo {
  uint16_t mode;
  uint8_t versionA[kDeviceVersionSize];
  uint8_t versionB[kDeviceVersionSize];  // the unit's firmware version
  uint8_t versionC[kDeviceVersionSize];
  uint8_t deviceName[kDeviceNameSize];
};
#pragma pack(pop)
static_assert(sizeof(DeviceInfo) == 55);
static_assert(offsetof(DeviceInfo, versionA) == 2);
static_assert(offsetof(DeviceInfo, versionB) == 9);
static_assert(offsetof(DeviceInfo, versionC) == 16);
static_assert(offsetof(DeviceInfo, deviceName) == 23);

extern DeviceInfo g_DeviceInfo;
// 1 once a name matched; later identification replies are ignored.
extern std::atomic<uint8_t> g_DeviceIdentified;
// "TAVEL_KV710LITE".
extern const char* const g_ExpectedDeviceName;
// Set by the export before it raises flag 8: the 0x87 read then serves it.
extern std::atomic<uint8_t> g_ExportRequested;
// Set (kCaptureFetching) by the export before it raises flag 11; cleared
// when the last part of a tone capture has arrived (and when the export
// gives up its wait); kCaptureFetchUnfinished once the link ended the fetch
// before the capture arrived, so that the export stops waiting at once.
extern std::atomic<uint8_t> g_CaptureFetchBusy;
constexpr uint8_t kCaptureFetching = 1;
constexpr uint8_t kCaptureFetchUnfinished = 2;
// How long the receiver waits before it stops the link on a wrong name
// (kNotIdentifiedDelayMs).
extern std::atomic<int> g_NotIdentifiedDelayMs;

// The firmware version (version B) as text, bounded by its field.
const char* DeviceFirmwareVersion(char (&out)[kDeviceVersionSize + 1]);
// Everything above back to its state at program start.
void ResetSyncState();
