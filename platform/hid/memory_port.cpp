/*
 * Two report queues, one for each direction, share one mutex and one condition variable with the
 * closed, gone and hold flags. Changes that can end a wait notify every waiter, and each waiter
 * tests its own condition again. Write runs the ordered faults as countdowns before it queues a
 * report; a held write is finished by a thread of its own, so that it can outlast the Write call
 * that began it.
 */
#include "platform/hid/memory_port.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace hid {
namespace {

// A negative timeout waits without limit, 0 only polls. The condition runs under the lock.
template <typename Pred>
bool WaitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, int timeoutMs,
             Pred pred) {
  if (timeoutMs < 0) {
    cv.wait(lock, pred);
    return true;
  }
  return cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), pred);
}

}  // namespace

MemoryPort::~MemoryPort() {
  {
    // The lock must be let go before the join: the hold thread needs mu_ to wake and finish.
    std::lock_guard<std::mutex> lock(mu_);
    closed_ = true;
    cv_.notify_all();
  }
  if (holdThread_.joinable()) holdThread_.join();
}

int MemoryPort::Read(uint8_t* dest, int size, int timeoutMs) {
  std::unique_lock<std::mutex> lock(mu_);
  ++hostWaiting_;
  WaitFor(cv_, lock, timeoutMs, [&] { return closed_ || gone_ || !toHost_.empty(); });
  --hostWaiting_;
  // Closed and gone come before the queue, so input reports still queued are not delivered then;
  // DeviceRead drains its queue first.
  if (closed_) return 0;
  if (gone_) return kReadGone;
  if (toHost_.empty()) return 0;
  std::vector<uint8_t> report = std::move(toHost_.front());
  toHost_.pop_front();
  // A report longer than size is cut and its rest lost, as it has already left the queue.
  int n = std::min<int>(size, static_cast<int>(report.size()));
  std::memcpy(dest, report.data(), static_cast<size_t>(n));
  return n;
}

int MemoryPort::Write(const uint8_t* report) {
  std::unique_lock<std::mutex> lock(mu_);
  ++writeAttempts_;
  lastWriteHeld_ = false;
  // Writes refused here count as attempts but leave the countdowns below untouched.
  if (closed_ || gone_ || held_) return 0;
  // With goneIn_ at 2, the first write lowers it to 1 and goes on, the second reaches 0 and fails.
  if (goneIn_ > 0 && --goneIn_ == 0) {
    gone_ = true;
    cv_.notify_all();
    return 0;
  }
  if (failIn_ > 0 && --failIn_ == 0) return 0;
  if (refusing_) return 0;
  if (holdIn_ > 0 && --holdIn_ == 0) {
    held_ = true;
    endHeld_ = false;
    heldLanded_ = false;
    lastWriteHeld_ = true;
    // held_ was false above, so that thread is done with mu_ and joining it under the lock cannot
    // deadlock.
    if (holdThread_.joinable()) holdThread_.join();  // the hold before this one has ended
    // Copied because Write may return, and the caller reuse its buffer, before the hold ends.
    std::vector<uint8_t> held(report, report + kOutputReportSize);
    const int ms = holdMs_;
    const bool lands = holdLands_;
    holdThread_ = std::thread([this, held = std::move(held), ms, lands] {
      std::unique_lock<std::mutex> hold(mu_);
      auto over = [&] { return endHeld_ || closed_ || gone_; };
      if (ms == kHeldUntilEnded) {
        cv_.wait(hold, over);
      } else {
        cv_.wait_for(hold, std::chrono::milliseconds(ms), over);
      }
      heldLanded_ = lands && !closed_ && !gone_;
      if (heldLanded_) toDevice_.push_back(held);
      held_ = false;
      cv_.notify_all();
    });
    // The wait frees mu_, which lets the hold thread start its own.
    const bool ended = cv_.wait_for(lock, std::chrono::milliseconds(kWriteTimeoutMs), [&] { return !held_; });
    return ended && heldLanded_ ? 1 : 0;
  }
  toDevice_.emplace_back(report, report + kOutputReportSize);
  cv_.notify_all();
  return 1;
}

int MemoryPort::WrittenAfterAll(int timeoutMs) {
  std::unique_lock<std::mutex> lock(mu_);
  WaitFor(cv_, lock, timeoutMs, [&] { return !held_; });
  if (held_) return kWriteStillRunning;
  // A later Write clears lastWriteHeld_, so the held report's landing is not credited to a refused
  // write.
  return lastWriteHeld_ && heldLanded_ ? kWriteLanded : kWriteNotWritten;
}

void MemoryPort::HoldWrite(int n, int ms, bool lands) {
  std::lock_guard<std::mutex> lock(mu_);
  holdIn_ = n;
  holdMs_ = ms;
  holdLands_ = lands;
}

void MemoryPort::EndHeldWrite() {
  std::lock_guard<std::mutex> lock(mu_);
  if (held_) endHeld_ = true;
  cv_.notify_all();
}

bool MemoryPort::WriteHeld() const {
  std::lock_guard<std::mutex> lock(mu_);
  return held_;
}

void MemoryPort::Close() {
  std::lock_guard<std::mutex> lock(mu_);
  closed_ = true;
  cv_.notify_all();
}

bool MemoryPort::IsOpen() const {
  std::lock_guard<std::mutex> lock(mu_);
  return !closed_;
}

int MemoryPort::DeviceRead(uint8_t* report, int timeoutMs) {
  std::unique_lock<std::mutex> lock(mu_);
  WaitFor(cv_, lock, timeoutMs, [&] { return closed_ || gone_ || !toDevice_.empty(); });
  if (toDevice_.empty()) return closed_ || gone_ ? -1 : 0;
  std::memcpy(report, toDevice_.front().data(), kOutputReportSize);
  toDevice_.pop_front();
  ++outputTaken_;
  return 1;
}

void MemoryPort::DeviceWrite(const uint8_t* bytes, int size) {
  // The host gets a full-size report: 4 bytes sent arrive as kInputReportSize bytes, zeros after
  // the fourth.
  std::vector<uint8_t> report(kInputReportSize, 0);
  std::memcpy(report.data(), bytes, static_cast<size_t>(std::clamp(size, 0, kInputReportSize)));
  std::lock_guard<std::mutex> lock(mu_);
  toHost_.push_back(std::move(report));
  cv_.notify_all();
}

void MemoryPort::Disappear() {
  std::lock_guard<std::mutex> lock(mu_);
  gone_ = true;
  cv_.notify_all();
}

void MemoryPort::FailWrite(int n) {
  std::lock_guard<std::mutex> lock(mu_);
  failIn_ = n;
}

void MemoryPort::RefuseWrites(bool refuse) {
  std::lock_guard<std::mutex> lock(mu_);
  refusing_ = refuse;
}

void MemoryPort::DisappearAtWrite(int n) {
  std::lock_guard<std::mutex> lock(mu_);
  goneIn_ = n;
}

int MemoryPort::WriteAttempts() const {
  std::lock_guard<std::mutex> lock(mu_);
  return writeAttempts_;
}

int MemoryPort::PendingOutputReports() const {
  std::lock_guard<std::mutex> lock(mu_);
  // A held report counts only once it has landed.
  return static_cast<int>(toDevice_.size());
}

uint64_t MemoryPort::OutputReportsTaken() const {
  std::lock_guard<std::mutex> lock(mu_);
  return outputTaken_;
}

bool MemoryPort::HostWaitsOnEmpty() const {
  std::lock_guard<std::mutex> lock(mu_);
  // A queued report makes this false at once, even before the waiting Read wakes to take it.
  return hostWaiting_ > 0 && toHost_.empty();
}

}  // namespace hid
