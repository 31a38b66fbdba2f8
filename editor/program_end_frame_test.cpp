// The editor asked to end a second time (a second Ctrl-C, SIGTERM or
// SIGHUP once its window has gone: platform::EndAtOnceOnSignal) while the
// link writes a frame to the unit (SendFrame): the frame goes out whole,
// every report of it, and then the process ends, by that signal; with no
// frame being written it ends at once, by that signal. Each runs in a
// child process of this one, whose port hands every report it takes to
// this process, the unit's side, through a pipe (the wire); the report
// the port holds waits for this process's word.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "link/device_link.h"
#include "link/frame.h"
#include "platform/window/end_signals.h"
#include "tests/support/child_end.h"
#include "tests/support/poll_wait.h"
#include "tests/support/signal_pending.h"

namespace {

constexpr int kBoundMs = 60000;
// A frame the size of an import's chunk: 526 bytes, 9 reports.
constexpr int kPayloadBytes = 520;
// The port holds the fifth of them: four have reached the unit.
constexpr int kHeldReport = 5;
constexpr size_t kBytesBeforeTheHold = (kHeldReport - 1) * hid::kReportDataSize;

bool WriteAll(int fd, const uint8_t* bytes, size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, bytes, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    bytes += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// The child's port: each report it takes, its data bytes, into the wire;
// the heldReport-th waits for a byte on go before it is taken. Calls only
// what a signal handler may call (the child of a process with threads).
class WiredPort final : public hid::HidPort {
 public:
  WiredPort(int wire, int go, int heldReport) : wire_(wire), go_(go), held_(heldReport) {}
  int Read(uint8_t*, int, int) override { return 0; }
  int Write(const uint8_t* report) override {
    if (++taken_ == held_) {
      uint8_t byte = 0;
      while (::read(go_, &byte, 1) < 0 && errno == EINTR) {
      }
    }
    return WriteAll(wire_, report + 2, report[1]) ? 1 : 0;
  }
  void Close() override {}
  bool IsOpen() const override { return true; }

 private:
  int wire_;
  int go_;
  int held_;
  int taken_ = 0;
};

// This process's word to the child on go: false when it could not be
// given (a child that has ended: the write fails, without SIGPIPE).
bool GoOn(int go) {
  struct sigaction ignore {}, before {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, &before);
  const uint8_t byte = 1;
  const bool given = WriteAll(go, &byte, 1);
  ::sigaction(SIGPIPE, &before, nullptr);
  return given;
}

// Reads fd into into until it holds count bytes, or until its end with
// count 0; false when that did not come within the bound.
bool ReadWire(int fd, std::vector<uint8_t>* into, size_t count) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBoundMs);
  while (count == 0 || into->size() < count) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          end - std::chrono::steady_clock::now()).count();
    if (left <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    uint8_t bytes[512];
    const ssize_t r = ::read(fd, bytes, sizeof bytes);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return count == 0;
    into->insert(into->end(), bytes, bytes + r);
  }
  return true;
}

struct SecondEndCase {
  const char* name;
  int signal;
  bool frameInHand;  // the link writes a frame as the signal comes
};
void PrintTo(const SecondEndCase& c, std::ostream* os) { *os << c.name; }

const SecondEndCase kSecondEnds[] = {
    {"CtrlCAFrameWritten", SIGINT, true},   {"SigtermAFrameWritten", SIGTERM, true},
    {"SighupAFrameWritten", SIGHUP, true},  {"CtrlCNoFrame", SIGINT, false},
    {"SigtermNoFrame", SIGTERM, false},     {"SighupNoFrame", SIGHUP, false},
};

class SecondEndRequest : public ::testing::TestWithParam<SecondEndCase> {};

TEST_P(SecondEndRequest, EndsTheProcessByItsSignalOnceNoFrameIsBeingWritten) {
  const SecondEndCase& c = GetParam();
  platform::EndOnSignals();
  std::vector<uint8_t> payload(kPayloadBytes);
  for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<uint8_t>(0xB0 + i * 7);
  const std::vector<uint8_t> whole = MakeFrame(payload);
  std::vector<uint8_t> frame(whole.size());
  SetFrameHeader(frame.data(), kPayloadBytes);
  std::memcpy(frame.data() + kFrameHeaderSize, payload.data(), payload.size());

  int wire[2], go[2];
  ASSERT_EQ(::pipe2(wire, O_CLOEXEC), 0);
  ASSERT_EQ(::pipe2(go, O_CLOEXEC), 0);
  g_DeviceLink.Attach(std::make_shared<WiredPort>(wire[1], go[0], kHeldReport));
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The window has gone; the editor waits for its transfer.
    platform::EndAtOnceOnSignal(true);
    if (c.frameInHand) {
      SendFrame(frame.data());
    } else {
      const uint8_t waiting = 0;
      WriteAll(wire[1], &waiting, 1);
      uint8_t byte = 0;
      while (::read(go[0], &byte, 1) < 0 && errno == EINTR) {
      }
    }
    ::_exit(0);
  }
  g_DeviceLink.Attach(nullptr);
  ::close(wire[1]);
  ::close(go[0]);
  ASSERT_GT(pid, 0);

  std::vector<uint8_t> received;
  // The child waits: in the held report's write, or with no frame at all.
  const bool waits = ReadWire(wire[0], &received, c.frameInHand ? kBytesBeforeTheHold : 1);
  if (waits) {
    ::kill(pid, c.signal);
    if (c.frameInHand) {
      // Once the child has taken the signal, the held report goes on.
      EXPECT_TRUE(WaitUntil([&] { return !SignalPending(pid, c.signal); },
                            std::chrono::milliseconds(kBoundMs)));
      GoOn(go[1]);
    }
  }
  const std::string end = HowTheChildEnded(pid, kBoundMs);
  ReadWire(wire[0], &received, 0);
  ::close(wire[0]);
  ::close(go[1]);
  ASSERT_TRUE(waits) << "the child never came to its wait";

  EXPECT_EQ(end, "signal " + std::to_string(c.signal));
  if (c.frameInHand) {
    EXPECT_EQ(received.size(), whole.size()) << "the unit holds a cut frame";
    EXPECT_TRUE(received == whole) << "the unit got another frame";
  } else {
    EXPECT_EQ(received, std::vector<uint8_t>{0}) << "the child went on";
  }
}

INSTANTIATE_TEST_SUITE_P(Endings, SecondEndRequest, ::testing::ValuesIn(kSecondEnds),
                         [](const ::testing::TestParamInfo<SecondEndCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
