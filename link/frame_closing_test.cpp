// The bytes that close a frame the unit got cut short: after the cut bytes
// and them, the unit's scan holds nothing of a frame and has acted on
// none, and the next whole frame is acted on at once. The unit's scan is
// ScanFrames with the unit's longest payload (kUnitMaxPayload) or a
// shorter one, as the simulated unit's.

#include "link/frame_closing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "link/crc16.h"
#include "link/frame.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The simulated unit's longest payload (sim/sim_unit.h): the editor's
// longest frame fits.
constexpr int kShorterMaxPayload = 2094;
constexpr int kReport = 63;

struct Scanned {
  std::vector<Bytes> acted;
  int dropped = 0;
};

void OnActed(const uint8_t* f, void* ctx) {
  static_cast<Scanned*>(ctx)->acted.emplace_back(f, f + FramePayloadLength(f) + kFrameOverhead);
}
void OnDropped(const uint8_t*, void* ctx) { ++static_cast<Scanned*>(ctx)->dropped; }

// A frame of payload bytes (code 0xB0 first), each i * 7 + 3 but AA.
Bytes Payload(int n) {
  Bytes p(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    p[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 7 + 3);
    if (p[static_cast<size_t>(i)] == 0xAA) p[static_cast<size_t>(i)] = 0xAB;
  }
  p[0] = 0xB0;
  return p;
}

// Sets the two bytes at frame offset at (inside the cut) so that the CRC of
// the frame at frame offset start, its bytes past count made zero (the
// closing bytes' fill), is 0000: a zero fill would match it by chance.
void MatchByChance(Bytes& frame, int start, int count, int at) {
  const int n = FramePayloadLength(&frame[static_cast<size_t>(start)]);
  for (int v = 0; v < 0x10000; ++v) {
    frame[static_cast<size_t>(at)] = static_cast<uint8_t>(v & 0xFF);
    frame[static_cast<size_t>(at) + 1] = static_cast<uint8_t>(v >> 8);
    Bytes filled(frame.begin() + start, frame.begin() + count);
    filled.resize(static_cast<size_t>(n + kFrameOverhead), 0x00);
    if (Crc16(filled.data() + 2, n + 2) == 0) return;
  }
  ADD_FAILURE() << "no two bytes make the CRC match";
}

// A false frame start inside frame at offset at: AA 55 and a length.
void FalseStart(Bytes& frame, int at, int length) {
  frame[static_cast<size_t>(at)] = 0xAA;
  frame[static_cast<size_t>(at) + 1] = 0x55;
  frame[static_cast<size_t>(at) + 2] = static_cast<uint8_t>(length & 0xFF);
  frame[static_cast<size_t>(at) + 3] = static_cast<uint8_t>(length >> 8);
}

struct Case {
  std::string what;
  Bytes frame;  // the frame written
  int count;    // the bytes of it the unit got
};

// Each case's frame and cut, made by its own maker.
struct CaseMaker {
  const char* what;
  std::function<Case()> make;
};

Case Cut(const char* what, Bytes frame, int count) { return {what, std::move(frame), count}; }

const CaseMaker kMakers[] = {
    {"a one-report frame cut after its header",
     [] { return Cut("", MakeFrame(Payload(40)), 4); }},
    {"a frame cut inside its checksum",
     [] {
       Bytes f = MakeFrame(Payload(120));
       return Cut("", f, static_cast<int>(f.size()) - 1);
     }},
    {"a false frame start that ends inside the cut",
     [] {
       Bytes f = MakeFrame(Payload(400));
       FalseStart(f, 20, 10);
       return Cut("", f, 2 * kReport);
     }},
    {"a false frame start that reaches past the frame's end",
     [] {
       Bytes f = MakeFrame(Payload(300));
       FalseStart(f, 70, 1500);
       return Cut("", f, 2 * kReport);
     }},
    {"a false frame start longer than the shorter scan takes",
     [] {
       Bytes f = MakeFrame(Payload(300));
       FalseStart(f, 70, 3000);
       return Cut("", f, 2 * kReport);
     }},
    {"a false frame start of the longest length",
     [] {
       Bytes f = MakeFrame(Payload(300));
       FalseStart(f, 30, 0xFFFF);
       return Cut("", f, kReport);
     }},
    {"false frame starts inside one another",
     [] {
       Bytes f = MakeFrame(Payload(600));
       FalseStart(f, 10, 900);
       FalseStart(f, 40, 200);
       FalseStart(f, 100, 2000);
       return Cut("", f, 3 * kReport);
     }},
    {"a lone AA last",
     [] {
       Bytes f = MakeFrame(Payload(300));
       f[kReport - 1] = 0xAA;
       return Cut("", f, kReport);
     }},
    {"AA 55 last",
     [] {
       Bytes f = MakeFrame(Payload(300));
       f[kReport - 2] = 0xAA;
       f[kReport - 1] = 0x55;
       return Cut("", f, kReport);
     }},
    {"AA 55 and half a length last",
     [] {
       Bytes f = MakeFrame(Payload(300));
       f[kReport - 3] = 0xAA;
       f[kReport - 2] = 0x55;
       f[kReport - 1] = 0x30;
       return Cut("", f, kReport);
     }},
    {"the cut frame's checksum would match a zero fill",
     [] {
       Bytes f = MakeFrame(Payload(200));
       MatchByChance(f, 0, kReport, 5);
       return Cut("", f, kReport);
     }},
    {"a false frame's checksum would match a zero fill",
     [] {
       Bytes f = MakeFrame(Payload(300));
       FalseStart(f, 70, 400);
       MatchByChance(f, 70, 2 * kReport, 80);
       return Cut("", f, 2 * kReport);
     }},
};

// The cases above, and an import chunk's frame cut after each of its
// reports.
std::vector<Case> Cases() {
  std::vector<Case> cases;
  for (const CaseMaker& m : kMakers) {
    Case c = m.make();
    c.what = m.what;
    cases.push_back(std::move(c));
  }
  const Bytes chunk = MakeFrame(Payload(2054));
  const int reports = (static_cast<int>(chunk.size()) + kReport - 1) / kReport;
  for (int r = 1; r < reports; ++r) {
    cases.push_back({"a chunk cut after report " + std::to_string(r), chunk, r * kReport});
  }
  return cases;
}

TEST(FrameClosing, TheUnitEndsAtAFrameBoundaryWithNothingActedOn) {
  const Bytes next = MakeFrame({0x90, 1, 2, 3});
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.what);
    ASSERT_GT(c.count, 0);
    ASSERT_LT(c.count, static_cast<int>(c.frame.size()));
    const Bytes closing = FrameClosingBytes(c.frame.data(), c.count);
    EXPECT_EQ(std::count(closing.begin(), closing.end(), kFrameStart0), 0) << "a closing byte is AA";
    for (int maxPayload : {kUnitMaxPayload, kShorterMaxPayload}) {
      SCOPED_TRACE(maxPayload);
      Bytes unit(c.frame.begin(), c.frame.begin() + c.count);
      unit.insert(unit.end(), closing.begin(), closing.end());
      Scanned scanned;
      ScanFrames(unit, maxPayload, FrameSink{OnActed, OnDropped, &scanned});
      EXPECT_TRUE(scanned.acted.empty()) << "a frame was acted on";
      EXPECT_TRUE(unit.empty()) << unit.size() << " bytes of a frame are held";
      EXPECT_GE(scanned.dropped, 1) << "the cut frame was not dropped";
      unit.insert(unit.end(), next.begin(), next.end());
      Scanned after;
      ScanFrames(unit, maxPayload, FrameSink{OnActed, OnDropped, &after});
      EXPECT_EQ(after.acted, std::vector<Bytes>{next}) << "the next frame";
    }
  }
}

// Without a false frame start in the cut bytes, the closing bytes of a cut
// past the frame's header are the rest of its length, no more.
TEST(FrameClosing, APlainCutIsClosedByTheRestOfItsLength) {
  const Bytes chunk = MakeFrame(Payload(2054));
  for (int count : {4, kReport, 10 * kReport, static_cast<int>(chunk.size()) - 1}) {
    SCOPED_TRACE(count);
    EXPECT_EQ(FrameClosingBytes(chunk.data(), count).size(), chunk.size() - static_cast<size_t>(count));
  }
}

}  // namespace
