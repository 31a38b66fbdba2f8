#pragma once
// The device link: one HID port, reports of 63 data bytes, whole frames
// sent under g_SendMutex.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/hid/hid_port.h"

// How the link opens the unit's device path: hid::OpenHidapiPort; tests put
// a stand-in unit behind a path.
extern hid::OpenFn g_DeviceLinkOpen;

class DeviceLink {
 public:
  // Opens the port on the device path with g_DeviceLinkOpen; sets connected
  // to the result and returns it; *why (when given) says why it failed.
  int Open(const std::string& path, hid::OpenFailure* why = nullptr);
  // Takes an open port (the in-memory port of the tests and the simulated
  // unit). Like Open, only while the link threads are not running.
  int Attach(std::shared_ptr<hid::HidPort> port);
  // Closes the port, which releases a reader waiting in Read. Returns 1.
  int Close();
  // Waits for one input report and copies its data bytes to dest (room for
  // 63). Returns the count (1 .. 63; a count byte above 63 is cut to 63), 0
  // when nothing was read (the port was closed, or an empty report), -1 when
  // the device is gone.
  int Read(uint8_t* dest);
  // Cuts the bytes into reports of 63 data bytes and writes them in order.
  // A report whose write failed but reached the device all the same (the
  // port's WrittenAfterAll, waited for up to a write's limit) counts as
  // written. Returns 0 at the first report that fails (the rest are not
  // written), else 1. A length of 0 writes nothing and returns 1.
  int Send(const uint8_t* bytes, int length);
  // Whether a port is attached and open.
  bool PortOpen() const;

  int connected = 0;

 private:
  std::shared_ptr<hid::HidPort> port_;
  uint8_t inputReport_[hid::kInputReportSize] = {};
  uint8_t outputReport_[hid::kOutputReportSize] = {};
};

extern DeviceLink g_DeviceLink;
// Keeps the reports of one frame together; taken only by SendFrame. Lock
// order: g_StateMutex, then g_SendMutex.
extern std::mutex g_SendMutex;

// The wake-up bytes the entry point sends unframed before the threads start.
extern const uint8_t WakeUpBytes[10];

// The writes of one frame at most: a frame whose write failed part way
// left the unit a cut frame, which it drops by its length and checksum, and
// is written again whole, from its first report.
constexpr int kWritesPerFrame = 3;

// Completes the CRC of a frame whose bytes 0 .. 3 and payload are filled and
// sends it whole on g_DeviceLink: a write that fails is made again whole, up
// to kWritesPerFrame writes, while the port is open (a closed port ends it
// at once; on a device gone each write fails at once). Returns 1 once one
// write went out whole, else 0: the unit got no whole frame of it.
int SendFrame(uint8_t* frame);
