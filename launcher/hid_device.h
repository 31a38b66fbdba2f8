#pragma once
// The launcher's HID device: the search for the unit among the present HID
// interfaces, its identification exchange, and the report reads and writes
// of the firmware update.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "launcher/launcher_state.h"
#include "platform/hid/hid_port.h"
#include "platform/hid/unit_lock.h"

constexpr int kReportSize = 65;  // report id, count, 63 data bytes

// The system's services, replaceable by tests: the interfaces with a vendor
// and product id, and opening one interface by path (saying why it failed).
using HidEnumerateFn = std::vector<hid::DeviceInfo> (*)(uint16_t vendorId, uint16_t productId);
extern HidEnumerateFn g_HidEnumerate;  // hid::Enumerate
extern hid::OpenFn g_HidOpen;          // hid::OpenHidapiPort

// Waits of the identification exchange.
constexpr int kIdentityFirstWriteWaitMs = 500;
constexpr int kIdentityReplyWaitMs = 200;

// How the last search ended.
enum class SearchOutcome {
  Found,
  NotFound,      // no interface whose reply names the unit
  InUse,         // not found, but a matching interface is held by another of our programs
  AccessDenied,  // not found, but a matching interface refused this user
};

class HidDevice {
 public:
  // Searches the present interfaces; true when the unit was found. Its path
  // is then g_DevicePaths[0] and its identity in g_IdentityName and
  // g_IdentityVersions, and this program holds the unit (UnitLock) until
  // ReleaseUnit. An interface another of our programs holds is not asked.
  bool FindDevice();
  // Lets the unit go (before the editor is started, at the end).
  void ReleaseUnit();
  // The identification exchange on g_DevicePaths[pathIndex], on a handle of
  // its own; true when the reply names the unit.
  bool QueryIdentity(int pathIndex);
  // Opens the device for the update (clearing gone); 1, or 0 with nothing
  // left open.
  int OpenReadWrite(int pathIndex);
  // Reads one input report and copies its data bytes (at most 63) into
  // dest; blocks until a report comes or the device is closed. 1 with
  // *count set, or 0 (not open, closed, gone; gone also sets gone).
  int ReadReport(uint8_t* dest, int* count);
  // Writes a byte run as consecutive output reports of up to 63 bytes; 1,
  // or 0 at the first report that was not written.
  int WritePacketized(const uint8_t* source, int length);
  // Writes one 65-byte report; 1 or 0.
  int WriteReport(const uint8_t* report);
  // Closes the device and releases a waiting ReadReport; returns 1.
  int Close();

  // 1 while the update may use the device (set by the entry point after
  // opening, cleared by the update sequence before it closes the device).
  std::atomic<int> connected{0};
  // 1 once a read has reported the device gone (unplugged, or its handle
  // failed); the update's waits end at once on it.
  std::atomic<int> gone{0};
  std::string devicePath;  // the interface being examined by the search
  uint32_t vendorId = kUnitVendorId;
  uint32_t productId = kUnitProductId;
  uint32_t versionNumber = kUnitVersionNumber;  // release number of the device
  SearchOutcome searchOutcome = SearchOutcome::NotFound;  // of the last FindDevice
  // Why the last open of QueryIdentity failed (the search tells a unit
  // that refuses the user from one that is not there).
  hid::OpenFailure lastOpenFailure = hid::OpenFailure::None;

 private:
  std::shared_ptr<hid::HidPort> Port();

  std::mutex portMu_;  // guards the pointer only, never a read or a write
  std::shared_ptr<hid::HidPort> port_;
  hid::UnitLock unitLock_;  // held from the search that found the unit on
  uint8_t outputReport_[kReportSize] = {};
  uint8_t inputReport_[kReportSize] = {};
};

extern HidDevice g_HidDevice;
