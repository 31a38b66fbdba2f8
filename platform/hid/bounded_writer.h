#pragma once
// Runs blocking report writes on a thread of their own so that the caller
// can give a write up after a time limit. A write that has not finished by
// then fails (and may still reach the device: WrittenAfterAll tells); until
// it finishes, further writes are refused: they fail at once, never reach
// the device, and leave the word on the report still being written to be
// asked for.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/hid/hid_port.h"

namespace hid {

class BoundedWriter {
 public:
  // write: the blocking write of one output report; returns 1 when written.
  explicit BoundedWriter(std::function<int(const uint8_t* report)> write);
  ~BoundedWriter();
  BoundedWriter(const BoundedWriter&) = delete;
  BoundedWriter& operator=(const BoundedWriter&) = delete;

  // Hands the report (kOutputReportSize bytes) to the writer thread and
  // waits up to timeoutMs. Returns 1 when it was written, 0 when the write
  // failed, did not finish in time, an earlier write is still hanging, or
  // the writer is stopped.
  int Write(const uint8_t* report, int timeoutMs);
  // After a Write that returned 0: waits up to timeoutMs until no write
  // runs (or the writer is stopped), and says what became of that Write's
  // report (hid_port.h): kWriteLanded when it ran past its limit and then
  // succeeded; kWriteNotWritten when it failed, or was refused and the
  // report that refused it has ended; kWriteStillRunning when a write
  // still runs as the wait ends (a later call may tell).
  int WrittenAfterAll(int timeoutMs);
  // Ends the writer thread; waits for a write in progress to return.
  void Stop();

 private:
  void Run();

  std::function<int(const uint8_t*)> write_;
  std::mutex callMu_;  // one Write at a time
  std::mutex mu_;
  std::condition_variable cv_;
  bool stop_ = false;
  bool busy_ = false;
  uint64_t queued_ = 0;
  uint64_t done_ = 0;
  int result_ = 0;
  uint64_t lastCall_ = 0;  // the ticket of the last report handed to the thread
  bool lastRefused_ = false;  // the last Write was refused (its report never goes)
  uint8_t report_[kOutputReportSize] = {};
  std::thread thread_;  // last: starts when the members above exist
};

}  // namespace hid
