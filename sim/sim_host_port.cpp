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

int SimHostPort::WrittenAfterAll(int timeoutMs) { return port_->WrittenAfterAll(timeoutMs); }

int SimHostPort::Write(const uint8_t* report) {
  // report: id 0, count, then the data; a frame begins in a report of its
  // own (the link writes one frame at a time, report by report).
  const int count = std::min<int>(report[1], hid::kReportDataSize);
  const uint8_t* data = report + 2;
  std::function<FirstReport()> action;
  {
    std::lock_guard<std::mutex> lock(mu_);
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
  if (written != 1) {
    std::lock_guard<std::mutex> lock(mu_);
    frameBytesLeft_ = 0;  // the link writes the frame again from its first report
  }
  return written;
}
