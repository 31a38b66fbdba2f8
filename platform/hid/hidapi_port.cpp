// The hidapi port: hidraw backend. Reads poll in short slices so that Close
// can release a waiting reader without closing the handle under it; writes
// go through a BoundedWriter so that a write that hangs is given up after
// kWriteTimeoutMs. The handle is closed only after reader and writer have
// left.

#include <fcntl.h>
#include <hidapi.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <condition_variable>
#include <mutex>

#include "platform/hid/bounded_writer.h"
#include "platform/hid/hid_port.h"
#include "platform/hid/hidraw_path.h"

namespace hid {
namespace {

constexpr int kReadSliceMs = 40;

std::atomic<int> g_injectedOpenErrno{0};

// hidapi keeps the reason of a failed open only as text: the node is
// opened once more here to learn it.
OpenFailure ProbeOpenFailure(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return OpenFailureOfErrno(errno);
  ::close(fd);
  return OpenFailure::Other;
}

void InitHidapiOnce() {
  static std::once_flag once;
  std::call_once(once, [] { hid_init(); });
}

class HidapiPort final : public HidPort {
 public:
  explicit HidapiPort(hid_device* dev)
      : dev_(dev), writer_([this](const uint8_t* report) { return WriteNow(report); }) {}
  ~HidapiPort() override { Close(); }

  int Read(uint8_t* dest, int size, int timeoutMs) override {
    {
      std::lock_guard<std::mutex> lock(mu_);
      if (closing_.load() || dev_ == nullptr) return 0;
      ++readers_;
    }
    int result = 0;
    auto start = std::chrono::steady_clock::now();
    while (!closing_.load()) {
      int slice = kReadSliceMs;
      if (timeoutMs >= 0) {
        auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::steady_clock::now() - start).count();
        if (spent >= timeoutMs) break;
        slice = std::min<int>(slice, timeoutMs - static_cast<int>(spent));
      }
      errno = 0;
      int n = hid_read_timeout(dev_, dest, static_cast<size_t>(size), slice);
      // A signal that landed in the wait (SIGTERM, SIGHUP, SIGINT: the
      // program ends through its window) is no device gone.
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        gone_.store(true);
        result = kReadGone;
        break;
      }
      if (n > 0) {
        result = n;
        break;
      }
    }
    std::lock_guard<std::mutex> lock(mu_);
    --readers_;
    cv_.notify_all();
    return result;
  }

  int Write(const uint8_t* report) override {
    const bool refused = closing_.load() || gone_.load();
    refusedHere_.store(refused);
    if (refused) return 0;
    return writer_.Write(report, kWriteTimeoutMs);
  }

  // A write refused here never reached the writer, whose word is on an
  // earlier report.
  int WrittenAfterAll(int timeoutMs) override {
    if (refusedHere_.load() || gone_.load()) return kWriteNotWritten;
    return writer_.WrittenAfterAll(timeoutMs);
  }

  void Close() override {
    std::lock_guard<std::mutex> one(closeMu_);
    std::unique_lock<std::mutex> lock(mu_);
    if (closed_) return;
    closing_.store(true);
    cv_.wait(lock, [&] { return readers_ == 0; });
    lock.unlock();
    writer_.Stop();
    lock.lock();
    hid_close(dev_);
    dev_ = nullptr;
    closed_ = true;
  }

  bool IsOpen() const override { return !closing_.load(); }

 private:
  int WriteNow(const uint8_t* report) {
    int n = hid_write(dev_, report, kOutputReportSize);
    if (n < 0) gone_.store(true);
    return n == kOutputReportSize ? 1 : 0;
  }

  hid_device* dev_;
  std::mutex closeMu_;
  std::mutex mu_;
  std::condition_variable cv_;
  std::atomic<bool> closing_{false};
  std::atomic<bool> gone_{false};
  std::atomic<bool> refusedHere_{false};  // the last Write was refused before the writer
  bool closed_ = false;
  int readers_ = 0;
  BoundedWriter writer_;  // last: its thread starts when the members above exist
};

std::u16string ToU16(const wchar_t* s) {
  std::u16string out;
  if (s == nullptr) return out;
  for (; *s != 0; ++s) {
    uint32_t c = static_cast<uint32_t>(*s);
    if (c >= 0x10000 && c <= 0x10FFFF) {
      c -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c <= 0xFFFF ? c : 0xFFFD));
    }
  }
  return out;
}

}  // namespace

OpenFailure OpenFailureOfErrno(int err) {
  switch (err) {
    case 0: return OpenFailure::None;
    case EACCES:
    case EPERM: return OpenFailure::AccessDenied;
    case ENOENT:
    case ENODEV:
    case ENXIO:
    case ENOTDIR: return OpenFailure::NoDevice;
    default: return OpenFailure::Other;
  }
}

void FailHidOpensWithErrno(int err) { g_injectedOpenErrno.store(err); }

std::unique_ptr<HidPort> OpenHidapiPort(const std::string& path, OpenFailure* why) {
  OpenFailure failure = OpenFailure::None;
  std::unique_ptr<HidPort> port;
  if (const int injected = g_injectedOpenErrno.load(); injected != 0) {
    failure = OpenFailureOfErrno(injected);
    if (failure == OpenFailure::None) failure = OpenFailure::Other;
  } else if (!IsHidrawDevicePath(path)) {
    // hidapi's hidraw open takes any file it can open and then fails hard
    // on one that is no HID device (/dev/null, a regular file): such a
    // path is refused before it gets there.
    failure = OpenFailure::NoDevice;
  } else {
    InitHidapiOnce();
    hid_device* dev = hid_open_path(path.c_str());
    if (dev != nullptr) {
      port = std::make_unique<HidapiPort>(dev);
    } else {
      failure = ProbeOpenFailure(path);
    }
  }
  if (why) *why = failure;
  return port;
}

std::vector<DeviceInfo> Enumerate(uint16_t vendorId, uint16_t productId) {
  InitHidapiOnce();
  std::vector<DeviceInfo> out;
  hid_device_info* list = hid_enumerate(vendorId, productId);
  for (hid_device_info* d = list; d != nullptr; d = d->next) {
    DeviceInfo info;
    info.path = d->path ? d->path : "";
    info.vendorId = d->vendor_id;
    info.productId = d->product_id;
    info.releaseNumber = d->release_number;
    info.interfaceNumber = d->interface_number;
    info.product = ToU16(d->product_string);
    out.push_back(std::move(info));
  }
  hid_free_enumeration(list);
  return out;
}

}  // namespace hid
