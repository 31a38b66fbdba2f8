/*
 * Builds and checks frames and cuts them out of a byte queue. A frame is built in a fixed order:
 * header, payload, then StoreFrameCrc, which reads the length back from the header. ScanFrames
 * moves through the queue by index and removes bytes only just before it returns, so the sink must
 * not change the queue during a call.
 */
#include "link/frame.h"

#include <algorithm>

#include "link/crc16.h"

int FramePayloadLength(const uint8_t* frame) { return frame[2] | frame[3] << 8; }

uint8_t FrameCode(const uint8_t* frame) { return frame[4]; }

// Only the low 16 bits of the length are kept; 520 (0x0208) is stored as 08 02.
void SetFrameHeader(uint8_t* frame, int payloadLength) {
  frame[0] = kFrameStart0;
  frame[1] = kFrameStart1;
  frame[2] = static_cast<uint8_t>(payloadLength & 0xFF);
  frame[3] = static_cast<uint8_t>((payloadLength >> 8) & 0xFF);
}

int StoreFrameCrc(uint8_t* frame) {
  int n = FramePayloadLength(frame);
  // The sum starts at the length, so AA 55 is not covered; the 2 added to n counts the length
  // bytes.
  uint16_t crc = Crc16(frame + 2, n + 2);
  frame[n + 4] = static_cast<uint8_t>(crc >> 8);
  frame[n + 5] = static_cast<uint8_t>(crc & 0xFF);
  return n + kFrameOverhead;
}

bool FrameCrcMatches(const uint8_t* frame) {
  int n = FramePayloadLength(frame);
  uint16_t crc = Crc16(frame + 2, n + 2);
  return (frame[n + 4] << 8 | frame[n + 5]) == crc;
}

std::vector<uint8_t> MakeFrame(const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> frame(payload.size() + kFrameOverhead);
  SetFrameHeader(frame.data(), static_cast<int>(payload.size()));
  std::copy(payload.begin(), payload.end(), frame.begin() + kFrameHeaderSize);
  StoreFrameCrc(frame.data());
  return frame;
}

namespace {

// Returns q.size() when no start is left; from may lie past the end.
size_t FindFrameStart(const std::vector<uint8_t>& q, size_t from) {
  auto it = std::find(q.begin() + static_cast<std::ptrdiff_t>(std::min(from, q.size())), q.end(),
                      kFrameStart0);
  return static_cast<size_t>(it - q.begin());
}

void DropFront(std::vector<uint8_t>& q, size_t count) {
  q.erase(q.begin(), q.begin() + static_cast<std::ptrdiff_t>(count));
}

}  // namespace

void ScanFrames(std::vector<uint8_t>& q, int maxPayload, const FrameSink& sink) {
  size_t i = FindFrameStart(q, 0);
  for (;;) {
    size_t size = q.size();
    if (i >= size) {  // no frame start left: nothing here can begin a frame
      q.clear();
      return;
    }
    if (i + 1 == size) {  // a lone AA: it may start the next frame
      DropFront(q, i);
      return;
    }
    if (q[i + 1] != kFrameStart1) {
      i = FindFrameStart(q, i + 1);
      continue;
    }
    if (size - i < static_cast<size_t>(kFrameHeaderSize)) {
      DropFront(q, i);
      return;
    }
    int n = FramePayloadLength(&q[i]);
    // Tested before waiting for the body, or a false length could hold up the frames behind it.
    if (n > maxPayload) {  // a corrupted length: look for the next start
      i = FindFrameStart(q, i + 1);
      continue;
    }
    if (size - i < static_cast<size_t>(n + kFrameOverhead)) {
      DropFront(q, i);
      return;
    }
    if (!FrameCrcMatches(&q[i])) {
      sink.onBadCrc(&q[i], sink.context);
      // Goes on one byte after this AA, not after the declared length, since a whole frame may lie
      // inside.
      i = FindFrameStart(q, i + 1);
      continue;
    }
    if (n > 0) sink.onFrame(&q[i], sink.context);
    // Skips the whole frame, so an AA 55 within its payload is not taken for a start.
    i = FindFrameStart(q, i + static_cast<size_t>(n + kFrameOverhead));
  }
}
