#include "sim/sim_host_port.h"

#include <algorithm>

#include "link/frame.h"

SimHostPort::SimHostPort(std::shared_ptr<hid::MemoryPort> port) : port_(std::move(port)) {}

int SimHostPort::Read(uint8_t* dest, int size, int timeoutMs) {
  return port_->Read(dest, size, timeoutMs);
}

void SimHostPort::Close() { port_->Close(); }

bool SimHostPort::IsOpen() const { return port_->IsOpen(); }

void SimHostPort::BeforeFrame(std::function<bool(const SimBytes& payload)> when,
                              std::function<FirstReport()> action) {
  std::lock_guard<std::mutex> lock(mu_);
  pending_.push_back({std::move(when), std::move(action)});
}

void SimHostPort::FailFrames(std::function<bool(const SimBytes& payload)> which, int report) {
  std::lock_guard<std::mutex> lock(mu_);
  standing_.push_back({std::move(which), report, false, 0, false});
}

void SimHostPort::HoldFrames(std::function<bool(const SimBytes& payload)> which, int report, int ms, bool lands) {
  std::lock_guard<std::mutex> lock(mu_);
  standing_.push_back({std::move(which), report, true, ms, lands});
}

void SimHostPort::ClearFrameFaults() {
  std::lock_guard<std::mutex> lock(mu_);
  standing_.clear();
}

int SimHostPort::WrittenAfterAll(int timeoutMs) {
  const int word = port_->WrittenAfterAll(timeoutMs);
  std::lock_guard<std::mutex> lock(mu_);
  if (unsure_ && word != hid::kWriteStillRunning) {
    unsure_ = false;
    // A report that arrived goes on with its frame; after one that did
    // not, the editor closes the frame or writes it again from its start.
    if (word != hid::kWriteLanded) frameBytesLeft_ = 0;
  }
  return word;
}

int SimHostPort::Write(const uint8_t* report) {
  // report: id 0, count, then the data; a frame begins in a report of its
  // own (the link writes one frame at a time, report by report).
  const int count = std::min<int>(report[1], hid::kReportDataSize);
  const uint8_t* data = report + 2;
  std::function<FirstReport()> action;
  {
    std::lock_guard<std::mutex> lock(mu_);
    // A writer that did not ask what became of its failed write: it went
    // on, so the report did not arrive or the port has said so.
    if (unsure_ && port_->WrittenAfterAll(0) != hid::kWriteLanded) frameBytesLeft_ = 0;
    unsure_ = false;
    if (frameBytesLeft_ > 0) {
      frameBytesLeft_ = std::max(0, frameBytesLeft_ - count);
      if (losing_) {
        losing_ = frameBytesLeft_ > 0;
        return 1;  // the rest of a frame lost on its way
      }
    } else if (count >= kFrameHeaderSize && data[0] == 0xAA && data[1] == 0x55) {
      const int whole = FramePayloadLength(data) + kFrameOverhead;
      frameBytesLeft_ = std::max(0, whole - count);
      const SimBytes payload(data + kFrameHeaderSize, data + std::min(count, whole - 2));
      for (const Standing& f : standing_) {
        if (!f.which(payload)) continue;
        if (f.hold) {
          port_->HoldWrite(f.report, f.ms, f.lands);
        } else {
          port_->FailWrite(f.report);
        }
        break;
      }
      for (auto it = pending_.begin(); it != pending_.end(); ++it) {
        if (it->when(payload)) {
          action = std::move(it->action);
          pending_.erase(it);
          break;
        }
      }
    }
  }
  if (action && action() == FirstReport::Lost) {
    std::lock_guard<std::mutex> lock(mu_);
    losing_ = frameBytesLeft_ > 0;
    return 1;
  }
  const int written = port_->Write(report);
  std::lock_guard<std::mutex> lock(mu_);
  unsure_ = written != 1;
  return written;
}
