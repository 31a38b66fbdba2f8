#pragma once
// An in-memory HID port: the host end is a HidPort for the link, the device
// end is driven by a test or the simulated unit. Faults can be ordered: a
// write that fails, one that the device takes late (or never), a device
// that disappears.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/hid/hid_port.h"

namespace hid {

class MemoryPort final : public HidPort {
 public:
  MemoryPort() = default;
  ~MemoryPort() override;
  MemoryPort(const MemoryPort&) = delete;
  MemoryPort& operator=(const MemoryPort&) = delete;

  // Host end.
  int Read(uint8_t* dest, int size, int timeoutMs) override;
  int Write(const uint8_t* report) override;
  // The word on a held write (HoldWrite); kWriteNotWritten for any other
  // write that failed.
  int WrittenAfterAll(int timeoutMs) override;
  void Close() override;
  bool IsOpen() const override;

  // Device end. DeviceRead takes the next output report the host wrote
  // (kOutputReportSize bytes into report): 1; 0 when none came within
  // timeoutMs; -1 when the port is closed or gone and nothing is left.
  int DeviceRead(uint8_t* report, int timeoutMs);
  // Queues one input report: size bytes, count byte first (at most
  // kInputReportSize; the rest of the report is zero).
  void DeviceWrite(const uint8_t* bytes, int size);
  // The device is gone: the host's reads return kReadGone, writes fail.
  void Disappear();
  // The n-th host write from now fails (1 = the next one); 0 cancels.
  void FailWrite(int n);
  // While set, every host write fails (a device that takes no report within
  // the write's limit); the port stays open.
  void RefuseWrites(bool refuse);
  // The n-th host write from now (1 = the next one) is held ms
  // milliseconds (kHeldUntilEnded: until EndHeldWrite), as the kernel holds
  // a write the device does not take: the host's Write waits for it up to
  // kWriteTimeoutMs and returns 0 when the hold lasts longer, later writes
  // are refused (they fail at once and never arrive) while it lasts, and
  // then its report reaches the device when lands is set, else it never
  // does (the write failed). WrittenAfterAll tells what became of it. A
  // close or the device gone ends the hold, the report not arrived. 0
  // cancels one not begun.
  static constexpr int kHeldUntilEnded = -1;
  void HoldWrite(int n, int ms, bool lands);
  // Ends a held write now, as HoldWrite said (nothing when none is held).
  void EndHeldWrite();
  // Whether a held write has begun and not yet ended.
  bool WriteHeld() const;
  // The device is gone from the n-th host write from now on (1 = the next
  // one): that write fails, as every one after it, and the host's reads
  // report the device gone. 0 cancels.
  void DisappearAtWrite(int n);
  // Host writes so far, failed ones included.
  int WriteAttempts() const;
  // Output reports the host wrote and the device has not taken yet.
  int PendingOutputReports() const;
  // Output reports the device end has taken since the port was made.
  uint64_t OutputReportsTaken() const;
  // The host has taken every input report: a Read of the host end waits,
  // and nothing is queued for it. With one reader that handles each report
  // before it reads again, the host has handled all the device sent.
  bool HostWaitsOnEmpty() const;

 private:
  mutable std::mutex mu_;
  std::condition_variable cv_;
  std::deque<std::vector<uint8_t>> toHost_;
  std::deque<std::vector<uint8_t>> toDevice_;
  bool closed_ = false;
  bool gone_ = false;
  int failIn_ = 0;
  bool refusing_ = false;
  int goneIn_ = 0;
  int holdIn_ = 0;
  int holdMs_ = 0;
  bool holdLands_ = false;
  bool held_ = false;         // a held write runs
  bool endHeld_ = false;      // EndHeldWrite was called for it
  bool heldLanded_ = false;   // how the last held write ended
  bool lastWriteHeld_ = false;  // the last Write was the held one (not one refused by it)
  std::thread holdThread_;    // ends the held write
  int writeAttempts_ = 0;
  uint64_t outputTaken_ = 0;
  int hostWaiting_ = 0;  // host Reads blocked in their wait
};

}  // namespace hid
