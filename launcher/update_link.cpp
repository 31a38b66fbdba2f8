#include "launcher/update_link.h"

#include <cstring>
#include <thread>

#include "launcher/hid_device.h"
#include "launcher/launcher_state.h"
#include "link/frame.h"
#include "platform/window/tick.h"

ReceiveFifo g_ReceiveFifo;
ReplyParser g_ReplyParser;
FirmwareHeader g_FirmwareHeader = {};
std::vector<SectionHeader> g_SectionHeaders;
std::unique_ptr<std::atomic<int>[]> g_SectionAcks;
std::atomic<int> g_SectionsReached{0};
std::atomic<int> g_ApplyReplyCode{-1};
std::atomic<int> g_IdentityReceived{0};
std::atomic<int> g_ApplyAccepted{0};
std::atomic<uint8_t> g_ApplyStatus{0};
std::atomic<int> g_ReceiveThreadRunning{0};
std::atomic<int> g_RepliesDelivered{0};
uint8_t g_UpdateFrame[kUpdateFrameSize] = {kFrameStart0, kFrameStart1};

bool ReceiveFifo::Push(const uint8_t* bytes, uint32_t n) {
  if (n > kReceiveFifoSize - count_) return false;
  for (uint32_t i = 0; i < n; ++i) {
    ring_[writePos_] = bytes[i];
    writePos_ = writePos_ + 1 == kReceiveFifoSize ? 0 : writePos_ + 1;
  }
  count_ += n;
  return true;
}

bool ReceiveFifo::Pop(uint32_t n, uint8_t* destination) {
  if (n > count_) return false;
  for (uint32_t i = 0; i < n; ++i) {
    destination[i] = ring_[readPos_];
    readPos_ = readPos_ + 1 == kReceiveFifoSize ? 0 : readPos_ + 1;
  }
  count_ -= n;
  return true;
}

void ReceiveFifo::Reset() {
  count_ = 0;
  writePos_ = 0;
  readPos_ = 0;
}

namespace {

int ParsedLength() { return g_ReplyParser.frame[2] | g_ReplyParser.frame[3] << 8; }

// Takes bytes from the ring until the frame buffer holds `want`; false,
// taking nothing, when the ring holds too few.
bool TakeUpTo(int want) {
  ReplyParser& p = g_ReplyParser;
  if (p.fill >= want) return true;
  uint32_t missing = static_cast<uint32_t>(want - p.fill);
  if (!g_ReceiveFifo.Pop(missing, p.frame + p.fill)) return false;
  p.fill = static_cast<uint16_t>(want);
  return true;
}

// Drops every byte ahead of the next 0xAA, not one per run: padding the
// unit sends behind a reply must not hold back the reply that follows it.
void ParseWaitSync() {
  ReplyParser& p = g_ReplyParser;
  while (g_ReceiveFifo.Pop(1, p.frame)) {
    if (p.frame[0] == kFrameStart0) {
      p.fill = 1;
      p.state = 1;
      return;
    }
  }
}

void ParseWaitSecondSync() {
  ReplyParser& p = g_ReplyParser;
  if (!TakeUpTo(2)) return;
  p.state = p.frame[1] == kFrameStart1 ? 2 : 6;
}

void ParseLength() {
  ReplyParser& p = g_ReplyParser;
  if (!TakeUpTo(4)) return;
  p.state = ParsedLength() > kMaxUpdateReplyPayload ? 6 : 3;
}

void ParseBody() {
  if (!TakeUpTo(ParsedLength() + kFrameOverhead)) return;
  g_ReplyParser.state = 4;
}

void ParseCheckCrc() { g_ReplyParser.state = FrameCrcMatches(g_ReplyParser.frame) ? 5 : 6; }

void ParseDeliver() {
  ReplyParser& p = g_ReplyParser;
  HandleReply(p.frame);
  g_RepliesDelivered.fetch_add(1);
  int whole = ParsedLength() + kFrameOverhead;
  if (p.fill == whole) {
    p.fill = 0;
    p.state = 0;
  } else {
    // Bytes behind the frame: the search starts with the first of them.
    p.resyncFrom = static_cast<uint16_t>(whole);
    p.state = 6;
  }
}

void ParseResync() {
  ReplyParser& p = g_ReplyParser;
  int from = p.resyncFrom;
  p.resyncFrom = 1;
  int at = from;
  while (at < p.fill && p.frame[at] != kFrameStart0) ++at;
  int remain = at < p.fill ? p.fill - at : 0;
  if (remain > 0) std::memmove(p.frame, p.frame + at, static_cast<size_t>(remain));
  p.fill = static_cast<uint16_t>(remain);
  p.state = remain > 0 ? 1 : 0;
}

using ParseHandler = void (*)();
const ParseHandler kParseHandlers[7] = {ParseWaitSync, ParseWaitSecondSync, ParseLength,
                                        ParseBody,     ParseCheckCrc,       ParseDeliver,
                                        ParseResync};

}  // namespace

void ResetReplyParser() {
  g_ReplyParser.state = 0;
  g_ReplyParser.resyncFrom = 1;
}

void RunReplyParser() {
  for (;;) {
    uint8_t before = g_ReplyParser.state;
    kParseHandlers[before]();
    if (g_ReplyParser.state == before) return;
  }
}

void HandleReply(const uint8_t* frame) {
  int n = FramePayloadLength(frame);
  const uint8_t* payload = frame + kFrameHeaderSize;
  // A frame without payload has no command code: what lies there is its
  // CRC, which must not pass for a reply.
  if (n < 1) return;
  uint8_t code = payload[0];
  if (code == kIdentityReplyCode) {
    StoreIdentity(payload, n);
    if (IdentityNamesOwnDevice()) g_IdentityReceived.store(1);
    return;
  }
  // Apply replies and acknowledgements carry their status in the second
  // byte; one without it tells nothing (it must not take back an apply
  // that was accepted).
  if (n < 2) return;
  uint8_t status = payload[1];
  if (static_cast<int>(code) == g_ApplyReplyCode.load()) {
    g_ApplyStatus.store(status);
    if (status == kReplyAccepted) g_ApplyAccepted.store(1);
    return;
  }
  int reached = g_SectionsReached.load(std::memory_order_acquire);
  for (int i = 0; i < reached; ++i) {
    if (g_SectionHeaders[static_cast<size_t>(i)].BlockAckCode == code && status == kReplyAccepted) {
      g_SectionAcks[static_cast<size_t>(i)].store(1);
    }
  }
}

bool SendUpdateFrame(uint8_t* frame) {
  int n = FramePayloadLength(frame);
  if (n + kFrameOverhead > kUpdateFrameSize) return false;
  int whole = StoreFrameCrc(frame);
  return g_HidDevice.WritePacketized(frame, whole) == 1;
}

void DelayMs(uint32_t ms) {
  uint32_t start = platform::TickCount();
  while (static_cast<uint32_t>(platform::TickCount() - start) <= ms) {
    std::this_thread::yield();
  }
}

int ReceiveThread() {
  DelayMs(20);
  int waits = 0;
  while (g_HidDevice.connected.load() == 0) {
    if (++waits > 10) return 0;
    DelayMs(1);
  }
  g_ReceiveThreadRunning.store(1);
  ResetReplyParser();
  uint8_t report[hid::kReportDataSize];
  int count = 0;
  while (g_HidDevice.connected.load() == 1 && g_HidDevice.ReadReport(report, &count)) {
    // A report that does not fit the ring is lost.
    g_ReceiveFifo.Push(report, static_cast<uint32_t>(count));
    RunReplyParser();
    DelayMs(10);
  }
  g_ReceiveFifo.Reset();
  g_ReceiveThreadRunning.store(0);
  return kReceiveThreadDone;
}
