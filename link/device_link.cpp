#include "link/device_link.h"

#include <algorithm>
#include <cstring>

#include "link/frame.h"
#include "platform/ending/frame_gate.h"

DeviceLink g_DeviceLink;
std::mutex g_SendMutex;
const uint8_t WakeUpBytes[10] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x00, 0x00, 0x00, 0x00};

hid::OpenFn g_DeviceLinkOpen = hid::OpenHidapiPort;

int DeviceLink::Open(const std::string& path, hid::OpenFailure* why) {
  return Attach(g_DeviceLinkOpen(path, why));
}

int DeviceLink::Attach(std::shared_ptr<hid::HidPort> port) {
  port_ = std::move(port);
  connected = port_ != nullptr && port_->IsOpen() ? 1 : 0;
  return connected;
}

int DeviceLink::Close() {
  if (port_ != nullptr) port_->Close();
  return 1;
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

int DeviceLink::Send(const uint8_t* bytes, int length) {
  if (length <= 0) return 1;
  if (port_ == nullptr) return 0;
  outputReport_[0] = 0;
  for (int offset = 0; offset < length; offset += hid::kReportDataSize) {
    int chunk = std::min(hid::kReportDataSize, length - offset);
    outputReport_[1] = static_cast<uint8_t>(chunk);
    std::memcpy(outputReport_ + 2, bytes + offset, static_cast<size_t>(chunk));
    if (port_->Write(outputReport_) != 1 && port_->WrittenAfterAll(hid::kWriteTimeoutMs) != 1) return 0;
  }
  return 1;
}

bool DeviceLink::PortOpen() const { return port_ != nullptr && port_->IsOpen(); }

int SendFrame(uint8_t* frame) {
  // Held over the whole frame: an end a second signal asks for meanwhile
  // is made as the frame ends, never between two of its reports.
  const platform::FrameInHand frameInHand;
  std::lock_guard<std::mutex> lock(g_SendMutex);
  const int total = StoreFrameCrc(frame);
  for (int write = 1; write <= kWritesPerFrame; ++write) {
    if (g_DeviceLink.Send(frame, total) == 1) return 1;
    if (!g_DeviceLink.PortOpen()) break;
  }
  return 0;
}
