/*
 * Exercises WavFile along its two paths, with file images built in memory by MakeWav and then
 * patched, cut or extended. For impulse responses an image goes through LoadBytes or Load, and
 * ConvertIr then fills a buffer. Loading asks only for a chunk walk that reaches the data, so an
 * unsupported format shows up as a refusal by ConvertIr. For looper audio the image is written to
 * a scratch folder, and OpenForRead judges the format at once, before SeekAudio and ReadData can
 * work. Writing runs in the order SetPath, WriteHeader, AppendData, FinishWrite, and the result is
 * read back through both paths.
 */
#include "files/wav_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstring>

#include "files/wav_test_support.h"
#include "tests/support/file_test_support.h"

namespace {

// Four blocks of kIrBlockSize (4 x 512). The ConvertIr calls here ask for 4 blocks, so an output
// buffer must hold this many samples; change the two together.
constexpr uint32_t kIrSamples = 2048;

// Expects the top 8 bits to be zero, as ConvertIr leaves them. With bit 23 set, 2^24 is taken off:
// 0xFFFFFF gives -1 and 0x800000 gives -8388608.
int32_t SignExtend24(int32_t v) { return (v & 0x800000) ? v - 0x1000000 : v; }

// Loads an image and converts 4 blocks of it. The outcome of ConvertIr comes back through result,
// so a caller has to check that before it trusts the samples.
std::vector<int32_t> Convert(const std::vector<uint8_t>& wav, int* result) {
  WavFile w;
  // The filler has bits set above the low 24, so a sample the conversion failed to write cannot
  // pass for a converted one.
  std::vector<int32_t> out(kIrSamples, 0x7777777);
  // EXPECT and not ASSERT, because the ASSERT macros return without a value and so do not compile
  // in a function that returns one.
  EXPECT_EQ(w.LoadBytes(wav.data(), wav.size(), u"ir"), 1);
  *result = w.ConvertIr(out.data(), 4);
  return out;
}

TEST(WavIr, Pcm16Mono44k) {
  std::vector<int16_t> s(3000);
  // The cast wraps the ramp into 16 bits, so both signs occur: i = 0 gives -20000, and i = 1427
  // gives 32799, which becomes -32737. Of the 3000 samples only the first 2048 fit into the four
  // blocks.
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<int16_t>(i * 37 - 20000);
  int r = 0;
  auto out = Convert(MakeWav(WavShape{}, Pcm16(s, 1)), &r);
  ASSERT_EQ(r, 1);
  for (uint32_t i = 0; i < kIrSamples; ++i) {
    // 16-bit samples move to the top of the 24 bits, a factor of 256: -20000 becomes -5120000.
    ASSERT_EQ(SignExtend24(out[i]), s[i] * 256) << i;
    // A negative sample must not carry its sign into the top 8 bits, as the output is a 24-bit
    // pattern and not a signed 32-bit number.
    ASSERT_EQ(out[i] & ~0xFFFFFF, 0);
  }
}

TEST(WavIr, ShortFileIsPaddedWithSilence) {
  std::vector<int16_t> s(1000, 1234);
  int r = 0;
  auto out = Convert(MakeWav(WavShape{}, Pcm16(s, 1)), &r);
  ASSERT_EQ(r, 1);
  // Index 999 is the last sample the file has; from 1000 on the blocks are filled up with zeros
  // instead of repeating or keeping old values.
  EXPECT_EQ(out[999], 1234 * 256);
  for (uint32_t i = 1000; i < kIrSamples; ++i) ASSERT_EQ(out[i], 0) << i;
}

TEST(WavIr, EightBitSamples) {
  WavShape shape;
  shape.bits = 8;
  int r = 0;
  // 8-bit samples are unsigned with silence at 128, so the value is (byte - 128) x 65536: 255
  // gives 127 x 65536, 0 gives -128 x 65536 and 129 gives 65536.
  auto out = Convert(MakeWav(shape, {128, 255, 0, 129}), &r);
  ASSERT_EQ(r, 1);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 127 * 65536);
  EXPECT_EQ(out[2], 0x800000);  // -8388608 as a 24-bit pattern
  EXPECT_EQ(out[3], 65536);
}

TEST(WavIr, StereoUsesFirstChannel24Bit) {
  WavShape shape;
  shape.channels = 2;
  shape.bits = 24;
  // Two frames of 6 bytes, low byte first. The first three bytes of a frame are the first channel,
  // so 01 02 83 reads as 0x830201, while AA BB CC belongs to the second channel and must not show
  // up. A third frame does not exist and comes out as silence.
  std::vector<uint8_t> d = {0x01, 0x02, 0x83, 0xAA, 0xBB, 0xCC, 0x10, 0x20, 0x30, 0, 0, 0};
  int r = 0;
  auto out = Convert(MakeWav(shape, d), &r);
  ASSERT_EQ(r, 1);
  EXPECT_EQ(out[0], 0x830201);
  EXPECT_EQ(out[1], 0x302010);
  EXPECT_EQ(out[2], 0);
}

TEST(WavIr, FloatFullScaleAndBeyond) {
  WavShape shape;
  shape.bits = 32;
  std::vector<uint8_t> d;
  // Full scale, an ordinary value, values beyond full scale and NaN, which has no integer value
  // and must be caught before it is converted.
  for (float f : {1.0f, -1.0f, 0.5f, 2.0f, -3.0f, NAN}) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    WavPut(d, u, 4);
  }
  int r = 0;
  auto out = Convert(MakeWav(shape, d), &r);
  ASSERT_EQ(r, 1);
  // Full scale is held at 0.999999: times 8388608 that is about 8388599.6, of which the whole part
  // is kept. 2.0 and -3.0 end at the same limits, while 0.5 is scaled plainly to 4194304.
  EXPECT_EQ(out[0], 8388599);
  EXPECT_EQ(SignExtend24(out[1]), -8388599);
  EXPECT_EQ(out[2], 4194304);
  EXPECT_EQ(out[3], 8388599);
  EXPECT_EQ(SignExtend24(out[4]), -8388599);
  EXPECT_EQ(out[5], 0);
}

TEST(WavIr, Resampling) {
  struct Case {
    uint32_t rate;
    double step;
  } cases[] = {{48000, 1.088}, {88200, 2.0}, {96000, 2.177}};
  for (const Case& c : cases) {
    WavShape shape;
    shape.rate = c.rate;
    shape.channels = 2;
    shape.bits = 24;
    // A ramp in the first channel: frame i holds 100 x i.
    std::vector<uint8_t> d;
    // 5000 frames are enough for the largest step: the last output lies near input frame 2047 x
    // 2.177 = 4456, so the ramp does not run out into silence.
    for (uint32_t i = 0; i < 5000; ++i) {
      WavPut(d, i * 100, 3);
      // Full scale in the second channel, so that any mixing of the channels would throw the ramp
      // far off.
      WavPut(d, 0x7FFFFF, 3);
    }
    int r = 0;
    auto out = Convert(MakeWav(shape, d), &r);
    ASSERT_EQ(r, 1) << c.rate;
    EXPECT_EQ(out[0], 0);
    // A stride of 97 samples the whole output thinly. The allowed error grows with i, since an
    // error in the step adds up along the output.
    for (uint32_t i = 1; i < kIrSamples; i += 97) {
      // Output i lies at input position i x step, on the ramp.
      EXPECT_NEAR(out[i], 100.0 * i * c.step, 100.0 * i * 1e-5 + 2) << c.rate << " " << i;
    }
    // With a step of exactly 2 each output falls on an input frame, so there is nothing to
    // interpolate and the values must match exactly: output i is frame 2 x i, which holds 200 x i.
    if (c.rate == 88200) {
      for (uint32_t i = 0; i < kIrSamples; ++i) ASSERT_EQ(out[i], static_cast<int32_t>(200 * i));
    }
  }
}

std::vector<uint8_t> Words32(const std::vector<uint32_t>& words) {
  std::vector<uint8_t> d;
  for (uint32_t w : words) WavPut(d, w, 4);
  return d;
}

// Copies the bits without converting the value, so 0.5f becomes 0x3F000000 and can stand in a list
// for Words32 beside integer samples.
uint32_t FloatBits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

// One file through the impulse-response conversion: the samples it gives,
// or, where out is empty, a refusal that leaves the output as it was.
struct IrCase {
  // Names the row in failure messages, as one loop runs all rows of a table.
  const char* what;
  WavShape shape;
  std::vector<uint8_t> data;
  std::vector<int32_t> out;  // empty: refused
};

// Runs one row. The ASSERTs here end only this function, so the caller's loop goes on with the
// next row.
void ExpectIrConversion(const IrCase& c) {
  WavFile w;
  auto wav = MakeWav(c.shape, c.data);
  // Loading succeeds for the refused rows too: the format is judged by ConvertIr, not by
  // LoadBytes.
  ASSERT_EQ(w.LoadBytes(wav.data(), wav.size(), u"x"), 1) << c.what;
  std::vector<int32_t> out(kIrSamples, 42);
  if (c.out.empty()) {
    EXPECT_EQ(w.ConvertIr(out.data(), 4), 0) << c.what;
    // Compares the whole buffer, so a conversion that wrote some samples before it gave up would
    // be noticed.
    EXPECT_EQ(out, std::vector<int32_t>(kIrSamples, 42)) << c.what;
    return;
  }
  ASSERT_EQ(w.ConvertIr(out.data(), 4), 1) << c.what;
  for (size_t i = 0; i < c.out.size(); ++i) EXPECT_EQ(out[i], c.out[i]) << c.what << " " << i;
  // Past the listed samples the output must be silence, so a row also fixes how many frames are
  // read, not just their values.
  for (size_t i = c.out.size(); i < kIrSamples; ++i) ASSERT_EQ(out[i], 0) << c.what << " " << i;
}

// The format tag decides how samples are read: 1 integer PCM (8-bit
// unsigned, 16, 24, 32-bit signed, of which 32-bit keeps its top 24 bits),
// 3 IEEE float of 32 bits, 0xFFFE the one its sub-format names. Every other
// tag or combination, and a file without a whole sample frame, is refused
// by the conversion, which then leaves the output as it was.
TEST(WavIr, FormatTagDecidesHowSamplesAreRead) {
  auto tagged = [](uint16_t tag, uint16_t bits) {
    WavShape s;
    s.formatTag = tag;
    s.bits = bits;
    return s;
  };
  // The low byte of a 32-bit sample is dropped: 0x00000100 gives 1 and 0x000000FF gives 0.
  // 0x7FFFFFFF and 0x80000000 are the two ends of the range.
  const std::vector<uint8_t> ints32 = Words32({0x7FFFFFFFu, 0x80000000u, 0x00000100u, 0x000000FFu, 0x40000000u});
  const std::vector<int32_t> ints32Out = {0x7FFFFF, 0x800000, 1, 0, 0x400000};
  const std::vector<uint8_t> floats = Words32({FloatBits(0.5f), FloatBits(-0.25f), FloatBits(1.0f)});
  // -0.25 x 8388608 is -2097152, which as a 24-bit pattern is 0x1000000 - 0x200000 = 0xE00000.
  const std::vector<int32_t> floatsOut = {0x400000, 0xE00000, 8388599};
  WavShape shortFmt = ExtensibleShape(1, 16);
  shortFmt.fmtSize = 18;  // an extensible tag without its sub-format
  WavShape badGuid = ExtensibleShape(1, 16);
  // Only the last byte of the sub-format changes, so its leading format code still says PCM. The
  // code alone must not be enough; the rest of the GUID has to match as well.
  badGuid.formatExtension.back() ^= 1;
  // The same bytes serve accepted and refused rows, so a refusal comes from the tag or the bits
  // declared and not from the audio.
  std::vector<uint8_t> pcm16 = Pcm16({1000, -2000}, 1);
  // An empty list of samples means a refusal, so an accepted row has to list at least one sample,
  // even if it is zero.
  const IrCase cases[] = {
      {"PCM 32-bit integer", tagged(1, 32), ints32, ints32Out},
      {"extensible PCM 32-bit", ExtensibleShape(1, 32), ints32, ints32Out},
      {"IEEE float 32-bit", tagged(3, 32), floats, floatsOut},
      {"extensible float 32-bit", ExtensibleShape(3, 32), floats, floatsOut},
      {"extensible PCM 8-bit", ExtensibleShape(1, 8), {128, 192, 0}, {0, 0x400000, 0x800000}},
      {"extensible PCM 16-bit", ExtensibleShape(1, 16), pcm16, {1000 * 256, 0x1000000 - 2000 * 256}},
      {"extensible PCM 24-bit", ExtensibleShape(1, 24), {1, 2, 3, 0xFF, 0xFF, 0xFF}, {0x030201, 0xFFFFFF}},
      {"extensible stereo", ExtensibleShape(1, 16, 2), Pcm16({300}, 2), {300 * 256}},
      {"float of 16 bits", tagged(3, 16), pcm16, {}},
      {"float of 64 bits", tagged(3, 64), std::vector<uint8_t>(64, 1), {}},
      {"a-law", tagged(6, 8), std::vector<uint8_t>(64, 0xD5), {}},
      {"mu-law", tagged(7, 8), std::vector<uint8_t>(64, 0xFF), {}},
      {"ADPCM", tagged(2, 16), pcm16, {}},
      {"unknown tag 0xFFFF", tagged(0xFFFF, 16), pcm16, {}},
      {"extensible a-law", ExtensibleShape(6, 8), std::vector<uint8_t>(64, 0xD5), {}},
      {"extensible float of 24 bits", ExtensibleShape(3, 24), std::vector<uint8_t>(60, 1), {}},
      {"extensible without its sub-format", shortFmt, pcm16, {}},
      {"extensible of another GUID", badGuid, pcm16, {}},
      {"empty data chunk", WavShape{}, {}, {}},
      {"less than one frame", ExtensibleShape(1, 24), {1, 2}, {}},
  };
  for (const IrCase& c : cases) ExpectIrConversion(c);
}

// The block align (bytes per sample frame) must be channels x the bytes of
// the sample container: the bits per sample rounded up to whole bytes,
// which in an extensible chunk are the container's (its valid bits may be
// fewer). A file that declares other frames, such as 24-bit samples in
// 4-byte frames, is refused and the output left as it was, not read in
// steps of the sample size.
TEST(WavIr, BlockAlignMustBeTheFrameOfTheSampleContainer) {
  auto plain = [](uint16_t bits, uint16_t channels, uint16_t blockAlign) {
    WavShape s;
    s.bits = bits;
    s.channels = channels;
    s.blockAlign = blockAlign;
    return s;
  };
  auto extensible = [](uint16_t bits, uint16_t channels, uint16_t blockAlign, uint16_t validBits) {
    WavShape s = ExtensibleShape(1, bits, channels);
    s.blockAlign = blockAlign;
    // In an extensible chunk the bytes after the first 16 are the size of the extension (0 and 1)
    // and then the valid bits (2 and 3). Only the low byte is set here, which is enough for bit
    // counts below 256.
    s.formatExtension[2] = static_cast<uint8_t>(validBits);
    return s;
  };
  // 0.5 full scale, 24 bits in the top of 4-byte containers.
  const std::vector<uint8_t> padded24 = {0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x40};
  // 48 bytes hold whole frames of 2, 3 or 4 bytes, so those rows are refused for their block align
  // and not for want of a frame. In 65535-byte frames there is no whole frame either.
  const std::vector<uint8_t> any(48, 0x55);
  // The bytes of padded24 are refused as 24-bit samples in 4-byte frames but accepted as 32-bit
  // containers with 24 valid bits. There 0x40000000 loses its low byte and becomes 0x400000.
  const IrCase cases[] = {
      {"24-bit mono in 4-byte frames", plain(24, 1, 4), padded24, {}},
      {"24-bit stereo in 8-byte frames", plain(24, 2, 8), padded24, {}},
      {"extensible 24-bit mono in 4-byte frames", extensible(24, 1, 4, 24), padded24, {}},
      {"extensible 24-bit stereo in 8-byte frames", extensible(24, 2, 8, 24), padded24, {}},
      {"16-bit mono in 4-byte frames", plain(16, 1, 4), any, {}},
      {"16-bit stereo in 2-byte frames", plain(16, 2, 2), any, {}},
      {"8-bit mono in 2-byte frames", plain(8, 1, 2), any, {}},
      {"float mono in 3-byte frames", plain(32, 1, 3), any, {}},
      {"16-bit mono in 65535-byte frames", plain(16, 1, 0xFFFF), any, {}},
      {"24-bit mono in 3-byte frames", plain(24, 1, 3), {0x00, 0x00, 0x40, 0x00, 0x00, 0xC0}, {0x400000, 0xC00000}},
      {"extensible 24 valid bits in 4-byte containers", extensible(32, 1, 4, 24), padded24,
       {0x400000, 0xC00000, 0x400000}},
  };
  for (const IrCase& c : cases) ExpectIrConversion(c);
}

TEST(WavIr, UnsupportedFormatsRefusedByConversion) {
  struct Case {
    const char* what;
    WavShape shape;
  } cases[] = {
      {"22.05 kHz", [] { WavShape s; s.rate = 22050; return s; }()},
      {"3 channels", [] { WavShape s; s.channels = 3; return s; }()},
      {"12 bits", [] { WavShape s; s.bits = 12; return s; }()},
      {"no channels", [] { WavShape s; s.channels = 0; return s; }()},
  };
  for (const Case& c : cases) {
    WavFile w;
    auto wav = MakeWav(c.shape, std::vector<uint8_t>(600, 1));
    // These files have sound chunks and so they load, even the one with no channels; a caller
    // cannot take a 1 from loading as a promise that the format converts.
    ASSERT_EQ(w.LoadBytes(wav.data(), wav.size(), u"x"), 1) << c.what;
    std::vector<int32_t> out(kIrSamples, 42);
    EXPECT_EQ(w.ConvertIr(out.data(), 4), 0) << c.what;
    EXPECT_EQ(out[0], 42) << c.what;
  }
  // Conversion before any load has to refuse by itself, with no earlier call having prepared the
  // object.
  WavFile notLoaded;
  int32_t out[kIrSamples];
  EXPECT_EQ(notLoaded.ConvertIr(out, 4), 0);
}

TEST(WavIr, LoadChecks) {
  auto good = MakeWav(WavShape{}, Pcm16({1, 2, 3}, 1));
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int loaded;
  };
  auto noRiff = good;
  noRiff[0] = 'X';
  auto noWave = good;
  noWave[8] = 'X';
  auto noFmt = good;
  // The chunk keeps its size under an unknown tag, so the walk steps over it and does reach
  // "data", but without a format chunk before it.
  noFmt[12] = 'X';
  auto noData = good;
  // Here the walk steps over the renamed chunk and arrives at the end of the file without having
  // met "data".
  noData[36] = 'X';
  std::vector<Case> cases = {
      {"valid", good, 1},
      {"31 bytes", std::vector<uint8_t>(good.begin(), good.begin() + 31), 0},
      {"no RIFF", noRiff, 0},
      {"no WAVE", noWave, 0},
      {"no fmt", noFmt, 0},
      {"no data", noData, 0},
  };
  ScratchFolder dir;
  for (const Case& c : cases) {
    ASSERT_TRUE(WriteBytes(dir.Path("x.wav"), c.bytes));
    WavFile w;
    EXPECT_EQ(w.Load(dir.WidePath("x.wav")), c.loaded) << c.what;
  }
  WavFile w;
  EXPECT_EQ(w.Load(dir.WidePath("missing.wav")), 0);
}

// The title buffer has 26 bytes including the closing zero, so 25 characters remain, one
// Windows-1252 byte each. Cutting leaves no trace: in the row of 25 letters and one more
// character, that last one is dropped and no '?' appears for it. The euro sign is 0x80 in that
// code page.
TEST(WavIr, TitleRules) {
  auto good = MakeWav(WavShape{}, Pcm16({1}, 1));
  struct Case {
    std::u16string title;
    std::string stored;
  } cases[] = {
      {std::u16string(40, u'k'), std::string(25, 'k')},
      {u"abc\u4e00", "abc?"},  // no Windows-1252 byte: '?'
      {std::u16string(25, u'k') + u"\u4e00", std::string(25, 'k')},
      {u"Caf\u00e9 \u20ac", "Caf\xe9 \x80"},
  };
  for (const Case& c : cases) {
    WavFile w;
    EXPECT_EQ(w.LoadBytes(good.data(), good.size(), c.title), 1) << c.stored;
    EXPECT_EQ(std::string(w.Title()), c.stored);
  }
}

// Chunks found by walking them by their sizes: a tag's text inside another
// chunk is not a chunk.
TEST(WavIr, ListChunkHoldingDataIsWalkedOver) {
  // Exactly as many samples as the four blocks hold, so audio taken from a wrong offset shows as a
  // shift or as a silent tail.
  std::vector<int16_t> s(2048);
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<int16_t>(i * 13 - 9000);
  // An INAM entry of 9 bytes, "raw data" with its closing zero, followed by a pad byte. A search
  // for the tag would stop at this "data" and read the title as audio.
  std::vector<uint8_t> info = {'I', 'N', 'F', 'O', 'I', 'N', 'A', 'M', 9, 0, 0, 0,
                               'r', 'a', 'w', ' ', 'd', 'a', 't', 'a', 0, 0};
  struct Case {
    const char* what;
    std::vector<std::vector<uint8_t>> chunks;
  } cases[] = {
      {"LIST titled raw data", {WavChunk("LIST", info)}},
      {"odd chunk holding fmt and data, then its pad byte",
       {[] {
         auto c = WavChunk("junk", {'f', 'm', 't', ' ', 'd', 'a', 't', 'a', '!'});
         // The 9-byte chunk needs its pad byte added by hand. The walk skips 8 + 9 + 1 bytes;
         // without the pad it would look for the next header one byte off.
         c.push_back(0);
         return c;
       }()}},
  };
  for (const Case& c : cases) {
    WavShape shape;
    shape.chunksBeforeData = c.chunks;
    int r = 0;
    auto out = Convert(MakeWav(shape, Pcm16(s, 1)), &r);
    ASSERT_EQ(r, 1) << c.what;
    for (uint32_t i = 0; i < kIrSamples; ++i) ASSERT_EQ(SignExtend24(out[i]), s[i] * 256) << c.what << " " << i;
  }
}

TEST(WavIr, ChunksThatDoNotWalkToDataAreRefused) {
  auto good = MakeWav(WavShape{}, Pcm16({1, 2, 3}, 1));
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  // The next header would stand at 12 + 8 + 0xFFFFFFF0 = 0x100000004. In 32 bits that wraps to 4,
  // back inside the file, so the walk needs its 64-bit offsets to see that this lies past the end.
  auto sizeBeyondFile = good;
  PutU32(sizeBeyondFile, 16, 0xFFFFFFF0u);  // the format chunk's size
  // "data" only inside the format chunk's trailing bytes.
  WavShape inside;
  // A 26-byte format chunk covers offsets 20 to 45, which puts the real data header at 46. Offset
  // 36 is then inside the format chunk, and renaming the header at 46 leaves no data chunk to be
  // found.
  inside.fmtSize = 26;
  auto dataInsideFmt = MakeWav(inside, {});
  std::memcpy(dataInsideFmt.data() + 36, "data", 4);
  std::memcpy(dataInsideFmt.data() + 46, "junk", 4);
  std::vector<Case> cases = {{"format size past the end", sizeBeyondFile}, {"data only inside fmt", dataInsideFmt}};
  for (const Case& c : cases) {
    WavFile w;
    EXPECT_EQ(w.LoadBytes(c.bytes.data(), c.bytes.size(), u"x"), 0) << c.what;
  }
}

TEST(WavIr, DataSizeClippedToFile) {
  WavShape shape;
  // The header promises 100008 bytes where 8 are present. Loading goes by what the file holds: 8 /
  // 2 = 4 frames.
  shape.dataSizeDelta = 100000;
  auto wav = MakeWav(shape, Pcm16({5, 6, 7, 8}, 1));
  WavFile w;
  ASSERT_EQ(w.LoadBytes(wav.data(), wav.size(), u"x"), 1);
  EXPECT_EQ(w.FrameCount(), 4u);
}

TEST(WavIr, EveryTruncationIsHandled) {
  std::vector<int16_t> s(600, 77);
  auto wav = MakeWav(WavShape{}, Pcm16(s, 1));
  for (size_t n = 0; n < wav.size(); ++n) {
    WavFile w;
    int loaded = w.LoadBytes(wav.data(), n, u"t");
    // The headers take 44 bytes, so a shorter image has no complete data header to walk to. At 44
    // and 45 bytes the file loads with 0 frames, and from 46 on there is at least one frame to
    // convert.
    if (n < 44) {
      EXPECT_EQ(loaded, 0) << n;
      continue;
    }
    ASSERT_EQ(loaded, 1) << n;
    EXPECT_EQ(w.FrameCount(), (n - 44) / 2) << n;
    std::vector<int32_t> out(kIrSamples);
    // Without a whole sample frame there is no impulse response to convert.
    ASSERT_EQ(w.ConvertIr(out.data(), 4), n >= 46 ? 1 : 0) << n;
  }
}

// ---- looper files ----------------------------------------------------------

struct OpenCase {
  const char* what;
  WavShape shape;
  size_t dataBytes;
  int result;
  // Where the first audio byte stands, past the 8-byte data header; compared only for rows that
  // open.
  uint32_t dataOffset;
};

TEST(WavLooper, OpenForReadTable) {
  std::vector<uint8_t> list = WavChunk("LIST", std::vector<uint8_t>(26, 'l'));
  std::vector<uint8_t> fact = WavChunk("fact", std::vector<uint8_t>(4, 'f'));
  auto shape = [](uint32_t fmt, std::vector<std::vector<uint8_t>> chunks) {
    WavShape s;
    s.channels = 2;
    s.bits = 24;
    s.fmtSize = fmt;
    s.chunksBeforeData = std::move(chunks);
    return s;
  };
  // Pushes the data header to 36 + 24 + 1108 = 1168, so a reader that looked only at the first
  // 1024 bytes would miss it.
  std::vector<uint8_t> bigJunk = WavChunk("junk", std::vector<uint8_t>(1100, 0));
  // A LIST chunk of tags whose text holds "data" (as the converter writes
  // an input's title), and one of odd size followed by its pad byte.
  std::vector<uint8_t> titled = WavChunk("LIST", {'I', 'N', 'F', 'O', 'I', 'N', 'A', 'M', 13, 0, 0, 0, 'm', 'y',
                                                  ' ', 'd', 'a', 't', 'a', ' ', 't', 'a', 'k', 'e', 0, 0});
  std::vector<uint8_t> odd = WavChunk("junk", {'d', 'a', 't', 'a', 'x'});
  odd.push_back(0);
  // The offsets are sums. RIFF header and 16-byte format chunk end at 36, a 40-byte one ends 24
  // later, and the data header adds 8, giving 44 in the plain case. The LIST chunks take 8 + 26 =
  // 34 bytes, fact 8 + 4 = 12, and the odd junk chunk 8 + 5 + 1 = 14 with its pad.
  OpenCase cases[] = {
      {"fmt 16 then data", shape(16, {}), 60, WavOpenOk, 44},
      {"fmt 16, LIST, data", shape(16, {list}), 60, WavOpenOk, 44 + 34},
      {"fmt 16, two chunks", shape(16, {list, fact}), 60, WavOpenOk, 44 + 34 + 12},
      {"fmt 18 then data", shape(18, {}), 60, WavOpenOk, 46},
      {"fmt 18, LIST, data", shape(18, {list}), 60, WavOpenOk, 46 + 34},
      {"fmt 40, fact, data", shape(40, {fact}), 60, WavOpenOk, 36 + 24 + 12 + 8},
      {"fmt 40, data beyond 1024", shape(40, {bigJunk}), 60, WavOpenOk, 36 + 24 + 1108 + 8},
      {"fmt 40, LIST holding data", shape(40, {titled}), 60, WavOpenOk, 36 + 24 + 34 + 8},
      {"fmt 16, odd chunk and its pad", shape(16, {odd}), 60, WavOpenOk, 44 + 14},
  };
  ScratchFolder dir;
  for (const OpenCase& c : cases) {
    std::vector<uint8_t> data(c.dataBytes);
    // Each byte holds its own position in the audio, so a value read back tells where the file
    // stood.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i);
    ASSERT_TRUE(WriteBytes(dir.Path("l.wav"), MakeWav(c.shape, data)));
    WavFile w;
    w.SetPath(dir.Path("l.wav"));
    EXPECT_EQ(w.OpenForRead(), c.result) << c.what;
    EXPECT_EQ(w.ReadFileOpen(), c.result == WavOpenOk) << c.what;
    if (c.result != WavOpenOk) continue;
    EXPECT_EQ(w.DataOffset(), c.dataOffset) << c.what;
    EXPECT_EQ(w.GetDataSize(), c.dataBytes) << c.what;
    uint8_t first[4];
    ASSERT_EQ(w.ReadData(first, 4), 4);
    EXPECT_EQ(first[0], 0);
    EXPECT_EQ(first[3], 3);
    // Two bytes before the end of the 60, so asking for 4 returns 2.
    ASSERT_TRUE(w.SeekAudio(58));
    EXPECT_EQ(w.ReadData(first, 4), 2);  // never past the data
    // Goes back to the first audio byte after a read at the end, which is how playback can start
    // over.
    ASSERT_TRUE(w.SeekData(0));
    ASSERT_EQ(w.ReadData(first, 1), 1);
    EXPECT_EQ(first[0], 0);
  }
}

TEST(WavLooper, DataSizeCutToFile) {
  ScratchFolder dir;
  WavShape s;
  s.channels = 2;
  s.bits = 24;
  s.dataSizeDelta = 1000;
  ASSERT_TRUE(WriteBytes(dir.Path("c.wav"), MakeWav(s, std::vector<uint8_t>(10, 1))));
  WavFile w;
  w.SetPath(dir.Path("c.wav"));
  ASSERT_EQ(w.OpenForRead(), WavOpenOk);
  // The size is cut to the 10 bytes present and not rounded down to whole frames: one 6-byte frame
  // and 4 bytes of the next are counted.
  EXPECT_EQ(w.GetDataSize(), 10u);
}

// The looper's audio goes to the unit byte for byte: only the unit's own
// format (integer PCM, two channels, 44.1 kHz, 24 bits; plain or
// extensible, as the converter writes it) with at least one frame is opened.
TEST(WavLooper, OnlyTheUnitsFormatIsOpened) {
  auto stereo24 = [](WavShape s) {
    s.channels = 2;
    s.bits = 24;
    return s;
  };
  WavShape floatTag = stereo24({});
  floatTag.formatTag = 3;
  WavShape rate48 = stereo24({});
  rate48.rate = 48000;
  WavShape guidFloat = ExtensibleShape(3, 24, 2);
  WavShape shortExtensible = ExtensibleShape(1, 24, 2);
  shortExtensible.fmtSize = 18;
  // 64 bytes make 8 whole frames of 8 bytes, so only the block align is wrong in the two wide
  // rows.
  WavShape wideFrames = stereo24({});
  wideFrames.blockAlign = 8;
  WavShape wideExtensible = ExtensibleShape(1, 24, 2);
  wideExtensible.blockAlign = 8;
  struct Case {
    const char* what;
    WavShape shape;
    size_t dataBytes;
    int result;
  } cases[] = {
      {"PCM 24-bit stereo", stereo24({}), 60, WavOpenOk},
      {"extensible PCM 24-bit stereo", ExtensibleShape(1, 24, 2), 60, WavOpenOk},
      {"one frame", stereo24({}), 6, WavOpenOk},
      {"16-bit mono", WavShape{}, 60, WavOpenBadFormat},
      {"float tag", floatTag, 60, WavOpenBadFormat},
      {"48 kHz", rate48, 60, WavOpenBadFormat},
      {"extensible float", guidFloat, 60, WavOpenBadFormat},
      {"extensible without its sub-format", shortExtensible, 60, WavOpenBadFormat},
      {"24-bit stereo in 8-byte frames", wideFrames, 64, WavOpenBadFormat},
      {"extensible 24-bit stereo in 8-byte frames", wideExtensible, 64, WavOpenBadFormat},
      {"a-law", [] { WavShape s; s.formatTag = 6; s.bits = 8; return s; }(), 60, WavOpenBadFormat},
      {"empty data chunk", stereo24({}), 0, WavOpenBadFormat},
      {"less than one frame", stereo24({}), 5, WavOpenBadFormat},
  };
  // The rows with 6 and 5 bytes mark the limit of one whole frame. A refused file must not leave
  // the read file open, as ReadFileOpen is what tells that reading is possible.
  ScratchFolder dir;
  for (const Case& c : cases) {
    ASSERT_TRUE(WriteBytes(dir.Path("l.wav"), MakeWav(c.shape, std::vector<uint8_t>(c.dataBytes, 9))));
    WavFile w;
    w.SetPath(dir.Path("l.wav"));
    EXPECT_EQ(w.OpenForRead(), c.result) << c.what;
    EXPECT_EQ(w.ReadFileOpen(), c.result == WavOpenOk) << c.what;
    if (c.result == WavOpenOk) {
      EXPECT_EQ(w.GetDataSize(), c.dataBytes) << c.what;
    }
  }
}

// A looper file whole as its writer finished it, judged over the whole
// file however far its audio stands from the start: the sizes written and
// matching the file, the unit's format, whole frames inside the file; only
// a regular file.
TEST(WavLooper, FinishedFileTable) {
  WavShape stereo24;
  stereo24.channels = 2;
  stereo24.bits = 24;
  const std::vector<uint8_t> audio = Pattern(600, 3);
  // 644 bytes with a RIFF size of 636 and a data size of 600, or 100 frames. Most rows spoil one
  // thing in this image; the size fields stand at 4 and 40.
  const std::vector<uint8_t> whole = MakeWav(stereo24, audio);  // data chunk at 36
  auto withU32 = [](std::vector<uint8_t> b, size_t at, uint32_t v) {
    PutU32(b, at, v);
    return b;
  };
  // Shortens the file and leaves its sizes alone, as a full disk would. n must not exceed the size
  // of the file.
  auto cut = [](std::vector<uint8_t> b, size_t n) {
    b.resize(b.size() - n);
    return b;
  };
  // With inRiff the RIFF size is set to cover the added bytes and the file stays whole; without it
  // the bytes lie after the end of the RIFF chunk and the file does not count as finished.
  auto appended = [](std::vector<uint8_t> b, const std::vector<uint8_t>& tail, bool inRiff) {
    b.insert(b.end(), tail.begin(), tail.end());
    if (inRiff) PutU32(b, 4, static_cast<uint32_t>(b.size() - 8));
    return b;
  };
  WavShape tagged = ExtensibleShape(1, 24, 2);
  tagged.chunksBeforeData = {WavChunk("LIST", std::vector<uint8_t>(26, 'l'))};
  const std::vector<uint8_t> extensible = MakeWav(tagged, audio);
  // Tags of more than a megabyte before the audio, as the converter copies
  // a long comment of its input: a LIST chunk of 1228848 bytes.
  WavShape longTags = stereo24;
  longTags.chunksBeforeData = {WavChunk("LIST", Pattern(1228848, 5))};
  const std::vector<uint8_t> farAudio = MakeWav(longTags, audio);
  // The format chunk ends at 36, followed by the LIST header and body; the size field to patch is
  // 4 bytes further on.
  const size_t farData = 36 + 8 + 1228848;  // where its data chunk's header stands
  // As the converter leaves a file it did not finish: its sizes still 0xFFFFFFFF.
  const std::vector<uint8_t> unfinished = withU32(withU32(whole, 4, 0xFFFFFFFFu), 40, 0xFFFFFFFFu);
  const std::vector<uint8_t> farUnfinished =
      withU32(withU32(farAudio, 4, 0xFFFFFFFFu), farData + 4, 0xFFFFFFFFu);
  // Rows that cut 2 x 6 bytes leave whole frames, so only comparing sizes with the file can tell.
  // A data size of 606 likewise counts whole frames, 101 of them, but one more than is there. A
  // file with no audio counts as finished, although OpenForRead refuses it for having no frame.
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    bool finished;
  } const cases[] = {
      {"whole", whole, true},
      {"whole, extensible with tags", extensible, true},
      {"whole, tags beyond the first megabyte", farAudio, true},
      {"whole, no audio", MakeWav(stereo24, {}), true},
      {"a chunk after the data inside the RIFF chunk", appended(whole, WavChunk("junk", {1, 2}), true), true},
      {"sizes never written", unfinished, false},
      {"sizes never written, cut short", cut(unfinished, 100), false},
      {"sizes never written, tags beyond the first megabyte", farUnfinished, false},
      {"RIFF size never written", withU32(whole, 4, 0xFFFFFFFFu), false},
      {"data size never written", withU32(whole, 40, 0xFFFFFFFFu), false},
      {"data size never written, tags beyond the first megabyte", withU32(farAudio, farData + 4, 0xFFFFFFFFu),
       false},
      {"finished header over cut data", cut(whole, 2 * 6), false},
      {"finished header over cut data, tags beyond the first megabyte", cut(farAudio, 2 * 6), false},
      {"finished header over data cut mid-frame", cut(whole, 1), false},
      {"RIFF size one short", withU32(whole, 4, static_cast<uint32_t>(whole.size() - 9)), false},
      {"bytes after the RIFF chunk", appended(whole, {0, 0}, false), false},
      {"data chunk beyond the RIFF chunk", withU32(whole, 40, 606), false},
      {"data chunk longer than the file, tags beyond the first megabyte",
       withU32(farAudio, farData + 4, 606), false},
      {"data of part of a frame", MakeWav(stereo24, Pattern(599, 3)), false},
      {"16-bit mono", MakeWav(WavShape{}, audio), false},
      {"cut before the data chunk", cut(whole, whole.size() - 30), false},
      {"cut inside the tags", cut(farAudio, farAudio.size() - 600000), false},
      {"extensible, cut inside its format", cut(extensible, extensible.size() - (12 + 8 + 20)), false},
      {"not RIFF", withU32(whole, 0, 0x58464952u), false},
      {"eleven bytes", cut(whole, whole.size() - 11), false},
      {"empty", {}, false},
  };
  ScratchFolder dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(WriteBytes(dir.Path("t.wav"), c.file));
    EXPECT_EQ(LooperFileFinished(dir.Path("t.wav")), c.finished);
  }
  // Only a regular file: not a missing one, a folder or a named pipe (which
  // would block a reader waiting for a writer).
  ASSERT_EQ(::mkdir(dir.Path("folder").c_str(), 0755), 0);
  ASSERT_EQ(::mkfifo(dir.Path("pipe").c_str(), 0644), 0);
  // All three must give false without hanging. Opening the pipe for reading in the ordinary way
  // would wait for a writer that never comes.
  for (const char* name : {"missing", "folder", "pipe"}) EXPECT_FALSE(LooperFileFinished(dir.Path(name))) << name;
}

TEST(WavLooper, OpenFailures) {
  ScratchFolder dir;
  WavFile w;
  EXPECT_EQ(w.OpenForRead(), WavOpenNoPath);
  w.SetPath(dir.Path("missing.wav"));
  EXPECT_EQ(w.OpenForRead(), WavOpenCannotOpen);
  auto good = MakeWav(WavShape{}, std::vector<uint8_t>(20, 1));
  // Every cut inside the 44 header bytes, down to an empty file, is a bad format and not a failure
  // to open: the file is there but does not walk to its data.
  for (size_t n = 0; n < 44; ++n) {
    ASSERT_TRUE(WriteBytes(dir.Path("t.wav"), std::vector<uint8_t>(good.begin(), good.begin() + n)));
    WavFile t;
    t.SetPath(dir.Path("t.wav"));
    EXPECT_EQ(t.OpenForRead(), WavOpenBadFormat) << n;
    EXPECT_FALSE(t.ReadFileOpen());
  }
}

TEST(WavLooper, WriteHeaderAndAppend) {
  ScratchFolder dir;
  WavFile w;
  EXPECT_FALSE(w.WriteHeader(16, 2, 44100, 24, 1000));  // no path
  w.SetPath(dir.Path("out.wav"));
  // WriteHeader opens the write file by itself. The data length goes into the header before any
  // audio exists, so the appended parts have to add up to it: 600 + 400.
  ASSERT_TRUE(w.WriteHeader(16, 2, 44100, 24, 1000));
  std::vector<uint8_t> audio(1000);
  for (size_t i = 0; i < audio.size(); ++i) audio[i] = static_cast<uint8_t>(i);
  ASSERT_TRUE(w.AppendData(audio.data(), 600));
  ASSERT_TRUE(w.AppendData(audio.data() + 600, 400));
  // A refused header must leave the write under way intact; the file read back below still has the
  // first header and all of the audio.
  EXPECT_FALSE(w.WriteHeader(40, 2, 44100, 24, 1000));
  EXPECT_FALSE(std::filesystem::exists(dir.Path("out.wav")));  // not before it is finished
  ASSERT_TRUE(w.FinishWrite());
  EXPECT_FALSE(w.WriteFileOpen());
  w.CloseFiles();
  EXPECT_TRUE(w.Path().empty());
  // The temporary file was beside the path while writing, and nothing of it may remain after
  // FinishWrite.
  EXPECT_EQ(FolderNames(dir.Folder()), std::vector<std::string>{"out.wav"});
  auto b = ReadBytes(dir.Path("out.wav"));
  ASSERT_EQ(b.size(), 1044u);
  EXPECT_EQ(std::memcmp(b.data(), "RIFF", 4), 0);
  // The RIFF size leaves out the tag and the size field themselves: 44 + 1000 - 8 = 1036. The byte
  // rate below it is 44100 x 6, and the block align 2 x 3.
  EXPECT_EQ(GetU32(b, 4), 1036u);
  EXPECT_EQ(GetU32(b, 16), 16u);
  EXPECT_EQ(GetU32(b, 28), 264600u);
  EXPECT_EQ(b[32], 6);
  EXPECT_EQ(b[34], 24);
  EXPECT_EQ(std::memcmp(b.data() + 36, "data", 4), 0);
  EXPECT_EQ(GetU32(b, 40), 1000u);
  EXPECT_TRUE(std::equal(audio.begin(), audio.end(), b.begin() + 44));

  // What was written reads back through the looper reader.
  WavFile r;
  r.SetPath(dir.Path("out.wav"));
  ASSERT_EQ(r.OpenForRead(), WavOpenOk);
  EXPECT_EQ(r.GetDataSize(), 1000u);
  std::vector<uint8_t> back(1000);
  EXPECT_EQ(r.ReadData(back.data(), 1000), 1000);
  EXPECT_EQ(back, audio);
  // And through the impulse-response reader.
  WavFile ir;
  ASSERT_EQ(ir.Load(dir.WidePath("out.wav")), 1);
  // 166 whole frames; the last 4 of the 1000 bytes are no frame and are not counted, although the
  // looper reader above hands them out.
  EXPECT_EQ(ir.FrameCount(), 1000u / 6);
}

TEST(WavLooper, ClosedFilesRefuseStreamOperations) {
  WavFile w;
  uint8_t b[4];
  EXPECT_FALSE(w.SeekData(0));
  EXPECT_FALSE(w.SeekData(1));
  EXPECT_FALSE(w.SeekAudio(0));
  // -1 sets a file that is not open apart from 0 bytes read, so a caller has to test for a
  // negative count before using it as a length.
  EXPECT_EQ(w.ReadData(b, 4), -1);
  EXPECT_FALSE(w.AppendData(b, 4));
  EXPECT_EQ(DefaultWavHeader().bytesPerSecond, 264600u);
}

}  // namespace
