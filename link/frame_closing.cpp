#include "link/frame_closing.h"

#include <algorithm>

#include "link/frame.h"

namespace {

// The byte the closing bytes are made of; another is put where a frame's
// checksum would match by chance.
constexpr uint8_t kClosingFill = 0x00;
// Each round of the search either adds the bytes a frame still lacks or
// changes one closing byte: the frames found inside a cut frame and the
// byte values a checksum can match are few, so this bound is never met.
constexpr int kClosingRounds = 4096;

// What the unit's scan makes of the cut bytes and the closing bytes so far.
struct ClosingScan {
  const uint8_t* base = nullptr;  // the scanned bytes' first
  int count = 0;                  // the cut bytes among them
  int actedEnd = 0;               // end of the first frame acted on that ends among the closing bytes, 0: none
};

void OnActed(const uint8_t* frame, void* context) {
  ClosingScan* scan = static_cast<ClosingScan*>(context);
  const int end = static_cast<int>(frame - scan->base) + FramePayloadLength(frame) + kFrameOverhead;
  if (scan->actedEnd == 0 && end > scan->count) scan->actedEnd = end;
}

void OnDropped(const uint8_t*, void*) {}

// The bytes a scan left held of a frame still lack: 0 when it holds none.
int BytesLacking(const std::vector<uint8_t>& held) {
  if (held.empty()) return 0;
  if (held.size() < static_cast<size_t>(kFrameHeaderSize)) {
    return kFrameHeaderSize - static_cast<int>(held.size());
  }
  return FramePayloadLength(held.data()) + kFrameOverhead - static_cast<int>(held.size());
}

}  // namespace

std::vector<uint8_t> FrameClosingBytes(const uint8_t* cut, int count, int maxPayload) {
  std::vector<uint8_t> closing;
  for (int round = 0; round < kClosingRounds; ++round) {
    std::vector<uint8_t> queue(cut, cut + count);
    queue.insert(queue.end(), closing.begin(), closing.end());
    // ScanFrames moves no byte of the queue before it returns: a frame it
    // hands on lies at its place among the bytes scanned.
    ClosingScan scan{queue.data(), count, 0};
    ScanFrames(queue, maxPayload, FrameSink{OnActed, OnDropped, &scan});
    if (scan.actedEnd != 0) {
      // Its checksum matched by chance: its last byte, a closing one, is
      // made another, never 0xAA.
      uint8_t& last = closing[static_cast<size_t>(scan.actedEnd - 1 - count)];
      last = static_cast<uint8_t>(last + 1 == kFrameStart0 ? last + 2 : last + 1);
      continue;
    }
    const int lacking = BytesLacking(queue);
    if (lacking <= 0) return closing;
    closing.insert(closing.end(), static_cast<size_t>(lacking), kClosingFill);
  }
  return closing;
}
