#pragma once
// One HID device interface that exchanges 65-byte output reports and
// 64-byte input reports. Implemented on hidapi (hidraw) and in memory.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace hid {

constexpr int kOutputReportSize = 65;  // report id 0, count, 63 data bytes
constexpr int kInputReportSize = 64;   // count, 63 data bytes (no report id)
constexpr int kReportDataSize = 63;
constexpr int kReadGone = -1;          // Read: the device is gone
constexpr int kWaitForever = -1;       // Read timeout: until a report or Close
constexpr int kWriteTimeoutMs = 100;   // a write not done by then fails
// What became of a report whose Write returned 0 (HidPort::WrittenAfterAll).
constexpr int kWriteLanded = 1;
constexpr int kWriteNotWritten = 0;
constexpr int kWriteStillRunning = -1;

class HidPort {
 public:
  virtual ~HidPort() = default;
  // Reads one input report (count byte first) into dest. Returns the number
  // of bytes stored (> 0); 0 when nothing came within timeoutMs or the port
  // was closed; kReadGone when the device is gone. kWaitForever waits until
  // a report comes, the port is closed or the device is gone.
  virtual int Read(uint8_t* dest, int size, int timeoutMs) = 0;
  // Writes one output report of kOutputReportSize bytes (byte 0 = report id
  // 0). Returns 1 when written, 0 when closed, gone, or not finished within
  // kWriteTimeoutMs.
  virtual int Write(const uint8_t* report) = 0;
  // After a Write that returned 0: waits up to timeoutMs until the port
  // writes nothing any more, and says what became of that Write's report:
  // kWriteLanded when it reached the device all the same (a write given up
  // at kWriteTimeoutMs that ended written later), kWriteNotWritten when it
  // did not and the port writes nothing now (it failed, or was refused
  // while an earlier report was still being written, which has ended),
  // kWriteStillRunning when the port still carries a report as the wait
  // ends (that Write's or the earlier one's): whether it lands is not known
  // yet, and a later call may tell. A port whose failed writes never reach
  // the device says kWriteNotWritten at once.
  virtual int WrittenAfterAll(int timeoutMs) {
    (void)timeoutMs;
    return kWriteNotWritten;
  }
  // Releases a waiting reader, waits until reader and writer have left and
  // closes the device. Safe from any thread and more than once.
  virtual void Close() = 0;
  // False once the port is closed (or closing).
  virtual bool IsOpen() const = 0;
};

// Why an open failed.
enum class OpenFailure {
  None,          // opened
  NoDevice,      // the path names no hidraw device (missing, another kind of file)
  AccessDenied,  // the node is there but refuses this user (EACCES, EPERM): no udev rule
  Other,         // anything else (the device went while it was opened, ...)
};
// The failure an open(2) of a present node reports with errno err.
OpenFailure OpenFailureOfErrno(int err);

// Opens the hidraw device at path (as hidapi enumerates it); null on failure
// and for a path that names no hidraw device. *why (when given) says why.
std::unique_ptr<HidPort> OpenHidapiPort(const std::string& path, OpenFailure* why = nullptr);
// How a program opens a unit by path: OpenHidapiPort, or in tests a
// stand-in unit behind a path.
using OpenFn = std::unique_ptr<HidPort> (*)(const std::string& path, OpenFailure* why);
// For tests: from now on every OpenHidapiPort fails as the node's open(2)
// would with errno err (EACCES: a unit without the udev rule); 0 ends it.
void FailHidOpensWithErrno(int err);

struct DeviceInfo {
  std::string path;
  uint16_t vendorId = 0;
  uint16_t productId = 0;
  uint16_t releaseNumber = 0;  // bcdDevice, the version number
  int interfaceNumber = -1;
  std::u16string product;
};

// Every present HID interface with this vendor and product id.
std::vector<DeviceInfo> Enumerate(uint16_t vendorId, uint16_t productId);

}  // namespace hid
