#include "link/device_link.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "link/frame.h"
#include "link/frame_closing.h"
#include "platform/ending/frame_gate.h"

DeviceLink g_DeviceLink;
std::mutex g_SendMutex;
std::atomic<int> g_LateWriteWordMs{kLateWriteWordMs};
const uint8_t WakeUpBytes[10] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x00, 0x00, 0x00, 0x00};

hid::OpenFn g_DeviceLinkOpen = hid::OpenHidapiPort;

int DeviceLink::Open(const std::string& path, hid::OpenFailure* why) {
  return Attach(g_DeviceLinkOpen(path, why));
}

int DeviceLink::Attach(std::shared_ptr<hid::HidPort> port) {
  port_ = std::move(port);
  ForgetFraming();
  stopping_.store(false);
  lateSinceStop_ = false;
  connected = port_ != nullptr && port_->IsOpen() ? 1 : 0;
  return connected;
}

int DeviceLink::Close() {
  if (port_ != nullptr) port_->Close();
  return 1;
}

void DeviceLink::BeginStop() { stopping_.store(true); }

bool DeviceLink::Stopping() const { return stopping_.load(); }

void DeviceLink::CloseCutFrameAtStop() {
  if (lateSinceStop_) return;
  CloseCutFrame();
}

void DeviceLink::CloseCutFrame() {
  if (!PortOpen()) return;
  if (SettleCarriedReport()) WriteOwedClosing();
}

int DeviceLink::Read(uint8_t* dest) {
  if (port_ == nullptr) return 0;
  int n = port_->Read(inputReport_, hid::kInputReportSize, hid::kWaitForever);
  if (n == hid::kReadGone) return -1;
  if (n <= 0) return 0;
  int count = std::min<int>({inputReport_[0], hid::kReportDataSize, n - 1});
  if (count <= 0) return 0;
  std::memcpy(dest, inputReport_ + 1, static_cast<size_t>(count));
  return count;
}

DeviceLink::Reports DeviceLink::WriteReports(const uint8_t* bytes, int length, int* reached) {
  *reached = 0;
  outputReport_[0] = 0;
  for (int offset = 0; offset < length; offset += hid::kReportDataSize) {
    const int chunk = std::min(hid::kReportDataSize, length - offset);
    outputReport_[1] = static_cast<uint8_t>(chunk);
    std::memcpy(outputReport_ + 2, bytes + offset, static_cast<size_t>(chunk));
    if (port_->Write(outputReport_) != 1) {
      // A write given up at the port's limit may still end either way: the
      // next byte goes out only once the port has said how it ended.
      int word = port_->WrittenAfterAll(0);
      const bool late = word == hid::kWriteStillRunning;
      if (late) word = port_->WrittenAfterAll(g_LateWriteWordMs.load());
      if (late && word != hid::kWriteLanded && stopping_.load()) lateSinceStop_ = true;
      if (word == hid::kWriteStillRunning) return Reports::Unsettled;
      if (word != hid::kWriteLanded) return late ? Reports::FailedLate : Reports::FailedAtOnce;
    }
    *reached = offset + chunk;
  }
  return Reports::Whole;
}

void DeviceLink::OweClosing(const uint8_t* frame, int reached, int total) {
  if (reached <= 0 || reached >= total) return;  // nothing of it, or all of it, reached the unit
  const std::vector<uint8_t> closing = FrameClosingBytes(frame, reached);
  owedClosing_.insert(owedClosing_.end(), closing.begin(), closing.end());
}

bool DeviceLink::SettleCarriedReport() {
  if (!carried_) return true;
  const int word = port_->WrittenAfterAll(0);
  if (word == hid::kWriteStillRunning) return false;
  carried_ = false;
  const int reached = word == hid::kWriteLanded ? static_cast<int>(carriedBytes_.size()) : carriedBefore_;
  if (carriedFrameTotal_ > 0) {
    OweClosing(carriedBytes_.data(), reached, carriedFrameTotal_);
  } else if (!owedClosing_.empty()) {
    // Closing bytes: what reached the unit of them is owed no more.
    owedClosing_.erase(owedClosing_.begin(),
                       owedClosing_.begin() + std::min<std::ptrdiff_t>(reached, static_cast<std::ptrdiff_t>(owedClosing_.size())));
  }
  carriedBytes_.clear();
  return true;
}

bool DeviceLink::WriteOwedClosing() {
  for (int write = 1; write <= kWritesPerFrame && !owedClosing_.empty(); ++write) {
    int reached = 0;
    const Reports r = WriteReports(owedClosing_.data(), static_cast<int>(owedClosing_.size()), &reached);
    if (r == Reports::Unsettled) {
      // The closing bytes stay owed until the port's word on the report
      // it carries says how many reached the unit.
      carried_ = true;
      carriedBytes_.assign(owedClosing_.begin(),
                           owedClosing_.begin() + std::min<int>(reached + hid::kReportDataSize,
                                                                static_cast<int>(owedClosing_.size())));
      carriedBefore_ = reached;
      carriedFrameTotal_ = 0;
      return false;
    }
    owedClosing_.erase(owedClosing_.begin(), owedClosing_.begin() + reached);
    if (r != Reports::FailedAtOnce || !PortOpen()) break;
  }
  return owedClosing_.empty();
}

void DeviceLink::ForgetFraming() {
  owedClosing_.clear();
  carried_ = false;
  carriedBytes_.clear();
  carriedBefore_ = 0;
  carriedFrameTotal_ = 0;
}

int DeviceLink::Send(const uint8_t* bytes, int length) {
  if (length <= 0) return 1;
  if (port_ == nullptr || !SettleCarriedReport() || !WriteOwedClosing()) return 0;
  int reached = 0;
  const Reports r = WriteReports(bytes, length, &reached);
  if (r == Reports::Unsettled) {
    // Bytes of no frame: what becomes of them leaves the unit's framing
    // as it was, but nothing more goes out until the port has said.
    carried_ = true;
    carriedBytes_.clear();
    carriedBefore_ = 0;
    carriedFrameTotal_ = 0;
  }
  return r == Reports::Whole ? 1 : 0;
}

int DeviceLink::WriteWholeFrame(const uint8_t* frame, int total) {
  if (port_ == nullptr) return 0;
  for (int write = 1;; ++write) {
    if (!SettleCarriedReport() || !WriteOwedClosing()) return 0;
    int reached = 0;
    const Reports r = WriteReports(frame, total, &reached);
    if (r == Reports::Whole) return 1;
    if (r == Reports::Unsettled) {
      carried_ = true;
      carriedBytes_.assign(frame, frame + std::min(reached + hid::kReportDataSize, total));
      carriedBefore_ = reached;
      carriedFrameTotal_ = total;
      return 0;
    }
    OweClosing(frame, reached, total);
    // The unit took nothing for as long as a write may wait: the closing
    // bytes go first with whatever goes out next, once the sender has
    // nothing to send, or as the link stops.
    if (r == Reports::FailedLate) return 0;
    if (write == kWritesPerFrame || !PortOpen() || stopping_.load()) {
      // The cut frame is closed now, if the port lets it be; else before
      // whatever goes out next.
      WriteOwedClosing();
      return 0;
    }
  }
}

bool DeviceLink::PortOpen() const { return port_ != nullptr && port_->IsOpen(); }

bool DeviceLink::AtFrameBoundary() const { return !carried_ && owedClosing_.empty(); }

int SendFrame(uint8_t* frame) {
  std::lock_guard<std::mutex> lock(g_SendMutex);
  // A frame that waited for the lock while the link began to stop is not
  // begun: the port closes once the frame in hand has ended.
  if (g_DeviceLink.Stopping()) return 0;
  // Held over the whole frame, from under the lock: an end a second signal
  // asks for meanwhile is made as the frame ends, never between two of its
  // reports, and a frame that waited for the lock is not begun then.
  const platform::FrameInHand frameInHand;
  const int total = StoreFrameCrc(frame);
  return g_DeviceLink.WriteWholeFrame(frame, total);
}

void CloseCutFrameWhileIdle() {
  // A frame being written meanwhile closes the cut itself, first.
  std::unique_lock<std::mutex> lock(g_SendMutex, std::try_to_lock);
  if (!lock.owns_lock() || g_DeviceLink.Stopping() || g_DeviceLink.AtFrameBoundary()) return;
  const platform::FrameInHand frameInHand;
  g_DeviceLink.CloseCutFrame();
}

bool LinkAtFrameBoundary() {
  std::unique_lock<std::mutex> lock(g_SendMutex, std::try_to_lock);
  return lock.owns_lock() && g_DeviceLink.AtFrameBoundary();
}
