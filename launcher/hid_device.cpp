#include "launcher/hid_device.h"

#include <algorithm>
#include <cstring>

#include "launcher/launcher_state.h"

HidEnumerateFn g_HidEnumerate = hid::Enumerate;
hid::OpenFn g_HidOpen = hid::OpenHidapiPort;
HidDevice g_HidDevice;

namespace {

// The identification reply's fields in the report (report id at 0, count
// at 1, the frame from 2: AA 55, length, code, then the fields).
constexpr int kReplyNameAt = 7;

void EnsurePathSlot() {
  if (g_DevicePaths.empty()) g_DevicePaths.resize(1);
}

}  // namespace

bool HidDevice::FindDevice() {
  EnsurePathSlot();
  ReleaseUnit();
  bool inUse = false;
  bool denied = false;
  std::vector<hid::DeviceInfo> interfaces =
      g_HidEnumerate(static_cast<uint16_t>(vendorId), static_cast<uint16_t>(productId));
  for (const hid::DeviceInfo& info : interfaces) {
    devicePath = info.path;
    if (info.vendorId != vendorId) continue;
    g_DevicePaths[0] = info.path;
    if (info.productId != productId || info.releaseNumber != versionNumber) continue;
    // The identification writes to the unit and reads its replies: not on
    // a unit that another of our programs uses.
    hid::UnitLock lock;
    if (lock.Take(info.path) == hid::UnitLockResult::InUse) {
      inUse = true;
      continue;
    }
    if (QueryIdentity(0)) {
      unitLock_ = std::move(lock);
      searchOutcome = SearchOutcome::Found;
      return true;
    }
    if (lastOpenFailure == hid::OpenFailure::AccessDenied) denied = true;
  }
  searchOutcome = inUse    ? SearchOutcome::InUse
                  : denied ? SearchOutcome::AccessDenied
                           : SearchOutcome::NotFound;
  return false;
}

void HidDevice::ReleaseUnit() { unitLock_.Release(); }

bool HidDevice::QueryIdentity(int pathIndex) {
  if (pathIndex < 0 || pathIndex >= static_cast<int>(g_DevicePaths.size())) return false;
  lastOpenFailure = hid::OpenFailure::None;
  std::unique_ptr<hid::HidPort> port =
      g_HidOpen(g_DevicePaths[static_cast<size_t>(pathIndex)], &lastOpenFailure);
  if (!port) return false;
  uint8_t buffer[kReportSize] = {};
  // A wake-up report of eight zero bytes; its outcome does not matter.
  buffer[1] = 8;
  port->Write(buffer);
  // The identification query frame: AA 55, length 2, payload 00 00, CRC.
  const uint8_t query[8] = {0xAA, 0x55, 0x02, 0x00, 0x00, 0x00, 0x12, 0x97};
  std::memcpy(buffer + 2, query, sizeof(query));
  if (!port->Write(buffer)) {
    port->Close();
    return false;
  }
  // hid reads deliver the report without its id: count first.
  int r = port->Read(buffer + 1, kReportSize - 1, kIdentityReplyWaitMs);
  port->Close();
  if (r <= 0) return false;
  std::memcpy(g_IdentityName, buffer + kReplyNameAt, kIdentityNameSize);
  std::memcpy(&g_IdentityVersions, buffer + kReplyNameAt + kIdentityNameSize,
              sizeof(g_IdentityVersions));
  return IdentityNamesOwnDevice();
}

std::shared_ptr<hid::HidPort> HidDevice::Port() {
  std::lock_guard<std::mutex> lock(portMu_);
  return port_;
}

int HidDevice::OpenReadWrite(int pathIndex) {
  if (pathIndex < 0 || pathIndex >= static_cast<int>(g_DevicePaths.size())) return 0;
  hid::OpenFailure why = hid::OpenFailure::None;
  std::unique_ptr<hid::HidPort> port =
      g_HidOpen(g_DevicePaths[static_cast<size_t>(pathIndex)], &why);
  if (!port) return 0;
  std::lock_guard<std::mutex> lock(portMu_);
  port_ = std::move(port);
  gone.store(0);
  return 1;
}

int HidDevice::ReadReport(uint8_t* dest, int* count) {
  std::shared_ptr<hid::HidPort> port = Port();
  if (!port) return 0;
  int r = port->Read(inputReport_ + 1, kReportSize - 1, hid::kWaitForever);
  if (r == hid::kReadGone) gone.store(1);
  if (r <= 0) return 0;  // closed or gone
  int n = std::min<int>({inputReport_[1], hid::kReportDataSize, r - 1});
  if (n < 0) n = 0;
  std::memcpy(dest, inputReport_ + 2, static_cast<size_t>(n));
  *count = n;
  return 1;
}

int HidDevice::WriteReport(const uint8_t* report) {
  std::shared_ptr<hid::HidPort> port = Port();
  if (!port) return 0;
  return port->Write(report) == 1 ? 1 : 0;
}

int HidDevice::WritePacketized(const uint8_t* source, int length) {
  outputReport_[0] = 0;
  int offset = 0;
  while (length - offset >= hid::kReportDataSize) {
    outputReport_[1] = hid::kReportDataSize;
    std::memcpy(outputReport_ + 2, source + offset, hid::kReportDataSize);
    if (!WriteReport(outputReport_)) return 0;
    offset += hid::kReportDataSize;
  }
  int rest = length - offset;
  if (rest > 0) {
    // The bytes behind the remainder keep what the previous report left.
    outputReport_[1] = static_cast<uint8_t>(rest);
    std::memcpy(outputReport_ + 2, source + offset, static_cast<size_t>(rest));
    if (!WriteReport(outputReport_)) return 0;
  }
  return 1;
}

int HidDevice::Close() {
  std::shared_ptr<hid::HidPort> port;
  {
    std::lock_guard<std::mutex> lock(portMu_);
    port.swap(port_);
  }
  // Closing releases a reader that waits; the reader keeps its own
  // reference until it has left.
  if (port) port->Close();
  return 1;
}
