/*
 * Checks frame building and the scan that cuts frames out of a byte queue. The scan tests build
 * input with MakeFrame, run it through Scan and then compare what the two callbacks collected in a
 * Seen with what the scan left in the queue, which it changes in place.
 */
#include "link/frame.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

struct Seen {
  std::vector<Bytes> frames;
  std::vector<uint8_t> badCodes;
};

void OnFrame(const uint8_t* f, void* ctx) {
  // The payload length counts the code byte, so a frame with payload 1 is copied as 1 + 6 = 7
  // bytes. The copy stays valid when the queue changes.
  static_cast<Seen*>(ctx)->frames.emplace_back(f, f + FramePayloadLength(f) + kFrameOverhead);
}
void OnBad(const uint8_t* f, void* ctx) { static_cast<Seen*>(ctx)->badCodes.push_back(f[4]); }

Seen Scan(Bytes& q, int maxPayload = kMaxReplyPayload) {
  Seen seen;
  ScanFrames(q, maxPayload, FrameSink{OnFrame, OnBad, &seen});
  return seen;
}

TEST(Frame, BuildAndReadBack) {
  Bytes f = MakeFrame({0x80});
  EXPECT_EQ(f, (Bytes{0xAA, 0x55, 0x01, 0x00, 0x80, 0x59, 0x47}));
  EXPECT_EQ(FramePayloadLength(f.data()), 1);
  EXPECT_EQ(FrameCode(f.data()), 0x80);
  EXPECT_TRUE(FrameCrcMatches(f.data()));
  Bytes big(300, 0x5A);
  Bytes g = MakeFrame(big);
  // 300 is 0x012C: the low byte 0x2C goes first, then 0x01.
  EXPECT_EQ(g[2], 300 & 0xFF);
  EXPECT_EQ(g[3], 300 >> 8);
  EXPECT_TRUE(FrameCrcMatches(g.data()));
  // Byte 100 lies in the payload, so the length stays intact and the CRC has to show the damage.
  g[100] ^= 1;
  EXPECT_FALSE(FrameCrcMatches(g.data()));
}

TEST(Frame, EveryCutOfAFrameWaitsAndThenCompletes) {
  Bytes f = MakeFrame({0x21, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  // The frame is 11 + 6 = 17 bytes, so the cuts run from 0 (an empty queue) to 17 (the whole
  // frame).
  for (size_t cut = 0; cut <= f.size(); ++cut) {
    Bytes q(f.begin(), f.begin() + static_cast<std::ptrdiff_t>(cut));
    Seen first = Scan(q);
    EXPECT_TRUE(first.badCodes.empty()) << cut;
    if (cut < f.size()) {
      EXPECT_TRUE(first.frames.empty()) << cut;
      EXPECT_EQ(q.size(), cut) << "incomplete bytes are kept, cut " << cut;
      q.insert(q.end(), f.begin() + static_cast<std::ptrdiff_t>(cut), f.end());
      Seen second = Scan(q);
      ASSERT_EQ(second.frames.size(), 1u) << cut;
      EXPECT_EQ(second.frames[0], f) << cut;
    } else {
      ASSERT_EQ(first.frames.size(), 1u);
    }
    EXPECT_TRUE(q.empty()) << cut;
  }
}

TEST(Frame, MaxPayloadBoundsTheAnnouncedLength) {
  Bytes longest(kMaxReplyPayload, 1);
  longest[0] = 0x88;
  Bytes q = MakeFrame(longest);
  EXPECT_EQ(Scan(q).frames.size(), 1u);
  Bytes tooLong(kMaxReplyPayload + 1, 1);
  tooLong[0] = 0x88;
  q = MakeFrame(tooLong);
  Seen s = Scan(q);
  EXPECT_TRUE(s.frames.empty());
  EXPECT_TRUE(s.badCodes.empty());
  // A wider bound (the simulated unit's) accepts it.
  q = MakeFrame(tooLong);
  EXPECT_EQ(Scan(q, 2094).frames.size(), 1u);
}

}  // namespace
