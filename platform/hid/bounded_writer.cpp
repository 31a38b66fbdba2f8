/*
 * Hands each report to a writer thread through a single slot guarded by mu_. Write fills the slot
 * under a new ticket and waits; Run copies it out, writes it unlocked and posts the result. busy_
 * stays set until that write returns, even when the caller has given up.
 */
#include "platform/hid/bounded_writer.h"

#include <chrono>
#include <cstring>

namespace hid {

BoundedWriter::BoundedWriter(std::function<int(const uint8_t* report)> write)
    : write_(std::move(write)), thread_([this] { Run(); }) {}

BoundedWriter::~BoundedWriter() { Stop(); }

int BoundedWriter::Write(const uint8_t* report, int timeoutMs) {
  // Held through the wait below, so a concurrent caller queues here instead of being refused.
  std::lock_guard<std::mutex> call(callMu_);
  std::unique_lock<std::mutex> lock(mu_);
  // A refusal keeps the ticket of the report still being written: its
  // word may still be asked for.
  lastRefused_ = stop_ || busy_;
  if (lastRefused_) return 0;
  std::memcpy(report_, report, kOutputReportSize);
  uint64_t ticket = ++queued_;
  lastCall_ = ticket;
  busy_ = true;
  cv_.notify_all();
  bool done = cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                           [&] { return done_ == ticket; });
  return done ? result_ : 0;
}

int BoundedWriter::WrittenAfterAll(int timeoutMs) {
  std::lock_guard<std::mutex> call(callMu_);
  std::unique_lock<std::mutex> lock(mu_);
  cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return stop_ || !busy_; });
  if (busy_) return kWriteStillRunning;
  if (lastRefused_ || lastCall_ == 0) return kWriteNotWritten;
  // Ticket 1 timed out, then returned 1: done_ and lastCall_ are both 1, so it landed.
  return done_ == lastCall_ && result_ == 1 ? kWriteLanded : kWriteNotWritten;
}

void BoundedWriter::Stop() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    stop_ = true;
    cv_.notify_all();
  }
  if (thread_.joinable()) thread_.join();
}

void BoundedWriter::Run() {
  std::unique_lock<std::mutex> lock(mu_);
  for (;;) {
    cv_.wait(lock, [&] { return stop_ || (busy_ && done_ != queued_); });
    if (stop_) return;
    uint8_t report[kOutputReportSize];
    std::memcpy(report, report_, sizeof report);
    uint64_t ticket = queued_;
    // wait_for must retake mu_ before it returns, so holding it across write_ would defeat the
    // caller's time limit.
    lock.unlock();
    int result = write_(report);
    lock.lock();
    result_ = result == 1 ? 1 : 0;
    done_ = ticket;
    busy_ = false;
    cv_.notify_all();
  }
}

}  // namespace hid
