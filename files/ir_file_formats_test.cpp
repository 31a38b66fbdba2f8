// Impulse responses in every sample format the converter (ffmpeg) writes,
// chosen on an IR slot's list: what the upload would send, or the notice.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "catalogue/notice_texts.h"
#include "files/files_entry.h"
#include "files/wav_test_support.h"
#include "link/transfer_state.h"
#include "platform/window/file_dialogs.h"
#include "platform/window/message_box.h"
#include "tests/support/file_test_support.h"

namespace {

bool FfmpegOnPath() { return std::system("command -v ffmpeg >/dev/null 2>&1") == 0; }

uint16_t GetU16(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

// A 441 Hz sine at half of full scale, 0.1 s (4410 frames) at 44.1 kHz,
// written by ffmpeg with codec; layout FL makes it write a mono file as
// WAVE_FORMAT_EXTENSIBLE. seconds 0 gives a file with an empty data chunk.
bool MakeSine(const std::string& path, const char* codec, bool extensible, const char* seconds = "0.1") {
  const std::string command = std::string("ffmpeg -hide_banner -loglevel error -f lavfi -i "
                                          "'aevalsrc=0.5*sin(2*PI*441*t):s=44100:d=") +
                              seconds + (extensible ? ":c=FL" : "") + "' -c:a " + codec + " -y '" + path +
                              "' >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

// ffmpeg writes every depth above 16 bits as WAVE_FORMAT_EXTENSIBLE; other
// programs write the same samples with a plain format chunk, tag 1 (PCM,
// 16 format bytes) or 3 (float, 18 with an empty extension). Empty when the
// file does not start with an extensible format chunk.
std::vector<uint8_t> WithPlainFormat(const std::vector<uint8_t>& wav) {
  if (wav.size() < 60 || std::memcmp(wav.data() + 12, "fmt ", 4) != 0 || GetU32(wav, 16) != 40 ||
      GetU16(wav, 20) != 0xFFFE) {
    return {};
  }
  const uint16_t code = GetU16(wav, 20 + 24);
  const uint32_t size = code == 3 ? 18 : 16;
  std::vector<uint8_t> out(wav.begin(), wav.begin() + 20 + 16);
  PutU32(out, 16, size);
  PutU16(out, 20, code);
  out.resize(20 + size, 0);
  out.insert(out.end(), wav.begin() + 20 + 40, wav.end());
  PutU32(out, 4, static_cast<uint32_t>(out.size() - 8));
  return out;
}

int32_t SignExtend24(int32_t v) { return (v & 0x800000) ? v - 0x1000000 : v; }

class IrFormats : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!FfmpegOnPath()) GTEST_SKIP() << "ffmpeg is not on PATH";
    ResetTransferState();
    platform::ScriptMessageAnswers({});
  }
  void TearDown() override {
    platform::StopChooserScript();
    platform::StopMessageScript();
    ResetTransferState();
  }
  // The file as the list click chooses it; its count (0 when refused).
  int Pick(const std::string& leaf) {
    platform::ScriptChooserAnswers({{dir_.WidePath(leaf)}});
    return PickUserFilesForUpload(UploadIr);
  }
  ScratchFolder dir_;
};

// Every sample format gives the same 24-bit sine: its peak is half of full
// scale (4194304) within the format's quantisation.
TEST_F(IrFormats, HalfScaleSineGivesTheSamePeakInEveryFormat) {
  struct Case {
    const char* codec;
    bool extensible;  // ffmpeg writes an extensible chunk
    bool plain;       // rewritten with a plain format chunk
    uint16_t tag;     // the format tag of the file read
    uint16_t bits;
    int32_t quantum;  // one step of the format, in 24-bit units
  } cases[] = {
      {"pcm_u8", false, false, 1, 8, 65536},
      {"pcm_u8", true, false, 0xFFFE, 8, 65536},
      {"pcm_s16le", false, false, 1, 16, 256},
      {"pcm_s16le", true, false, 0xFFFE, 16, 256},
      {"pcm_s24le", false, false, 0xFFFE, 24, 1},
      {"pcm_s24le", false, true, 1, 24, 1},
      {"pcm_s32le", false, false, 0xFFFE, 32, 1},
      {"pcm_s32le", false, true, 1, 32, 1},
      {"pcm_f32le", false, false, 0xFFFE, 32, 1},
      {"pcm_f32le", false, true, 3, 32, 1},
  };
  for (const Case& c : cases) {
    const std::string what = std::string(c.codec) + (c.extensible ? " extensible" : "") + (c.plain ? " plain" : "");
    ASSERT_TRUE(MakeSine(dir_.Path("made.wav"), c.codec, c.extensible)) << what;
    std::vector<uint8_t> wav = ReadBytes(dir_.Path("made.wav"));
    if (c.plain) wav = WithPlainFormat(wav);
    ASSERT_GE(wav.size(), 44u) << what;
    ASSERT_EQ(GetU16(wav, 20), c.tag) << what;
    ASSERT_EQ(GetU16(wav, 34), c.bits) << what;
    ASSERT_TRUE(WriteBytes(dir_.Path("ir.wav"), wav));

    std::fill(std::begin(g_UploadFileData), std::end(g_UploadFileData), 0x7777777);
    ASSERT_EQ(Pick("ir.wav"), 1) << what;
    EXPECT_TRUE(platform::TakeShownMessages().empty()) << what;
    EXPECT_EQ(g_UploadKind.load(), UploadIr) << what;
    int32_t peak = 0, trough = 0;
    for (int i = 0; i < kIrSampleCount; ++i) {
      const int32_t sent = g_UploadFileData[i];
      ASSERT_EQ(sent & ~0xFFFFFF, 0) << what << " " << i;
      const int32_t v = SignExtend24(sent);
      const double expected = 4194304.0 * std::sin(2.0 * M_PI * 441.0 * i / 44100.0);
      ASSERT_NEAR(v, expected, c.quantum + 1) << what << " " << i;
      peak = std::max(peak, v);
      trough = std::min(trough, v);
    }
    EXPECT_NEAR(peak, 4194304, c.quantum) << what;
    EXPECT_NEAR(trough, -4194304, c.quantum) << what;
  }
}

// Formats the conversion does not read, and files without a sample frame,
// are refused with the IR notice: nothing is left for an upload.
TEST_F(IrFormats, OtherFormatsAndEmptyFilesAreRefused) {
  struct Case {
    const char* codec;
    bool extensible;
    bool plain;
    const char* seconds;
    uint16_t tag;
  } cases[] = {
      {"pcm_alaw", false, false, "0.1", 6},
      {"pcm_mulaw", false, false, "0.1", 7},
      {"pcm_alaw", true, false, "0.1", 0xFFFE},  // a-law by its sub-format
      {"pcm_f64le", false, false, "0.1", 0xFFFE},
      {"pcm_f64le", false, true, "0.1", 3},      // float, but of 64 bits
      {"pcm_s16le", false, false, "0", 1},       // an empty data chunk
      {"pcm_s24le", false, false, "0", 0xFFFE},
      {"pcm_f32le", false, true, "0", 3},
  };
  for (const Case& c : cases) {
    const std::string what = std::string(c.codec) + (c.extensible ? " extensible" : "") +
                             (c.plain ? " plain" : "") + " " + c.seconds + " s";
    ASSERT_TRUE(MakeSine(dir_.Path("made.wav"), c.codec, c.extensible, c.seconds)) << what;
    std::vector<uint8_t> wav = ReadBytes(dir_.Path("made.wav"));
    if (c.plain) wav = WithPlainFormat(wav);
    ASSERT_GE(wav.size(), 44u) << what;
    ASSERT_EQ(GetU16(wav, 20), c.tag) << what;
    ASSERT_TRUE(WriteBytes(dir_.Path("ir.wav"), wav));

    std::fill(std::begin(g_UploadFileData), std::end(g_UploadFileData), 0x123456);
    EXPECT_EQ(Pick("ir.wav"), 0) << what;
    auto shown = platform::TakeShownMessages();
    ASSERT_EQ(shown.size(), 1u) << what;
    EXPECT_EQ(shown[0].text, kMsgWrongIrFile) << what;
    EXPECT_EQ(shown[0].caption, u"Warning") << what;
    EXPECT_EQ(g_UploadKind.load(), 0) << what;
    EXPECT_EQ(g_UploadFileCount.load(), 0) << what;
    for (int i = 0; i < kIrSampleCount; ++i) ASSERT_EQ(g_UploadFileData[i], 0x123456) << what << " " << i;
  }
}

// The sine of a 24-bit file made by ffmpeg, each sample moved into the top
// of a 4-byte container, in a file that declares 24 bits per sample and
// 4-byte frames: with a plain format chunk (tag 1) or an extensible one
// whose bits per sample (the container) stay 24. Empty when made is not
// ffmpeg's extensible mono 24-bit file.
std::vector<uint8_t> WithFourByteFrames(const std::vector<uint8_t>& made, bool extensible) {
  if (made.size() < 68 || GetU32(made, 16) != 40 || GetU16(made, 20) != 0xFFFE || GetU16(made, 22) != 1 ||
      GetU16(made, 34) != 24) {
    return {};
  }
  size_t at = 60;  // the chunks after the format chunk, up to "data"
  while (at + 8 <= made.size() && std::memcmp(made.data() + at, "data", 4) != 0) at += 8 + GetU32(made, at + 4);
  if (at + 8 > made.size()) return {};
  const size_t first = at + 8;
  const size_t dataSize = std::min<size_t>(GetU32(made, at + 4), made.size() - first);
  std::vector<uint8_t> samples;
  for (size_t i = 0; i + 3 <= dataSize; i += 3) {
    samples.push_back(0);
    samples.insert(samples.end(), made.begin() + first + i, made.begin() + first + i + 3);
  }
  if (samples.size() < 4 * 4410) return {};
  WavShape shape = extensible ? ExtensibleShape(1, 24, 1) : WavShape{};
  shape.bits = 24;
  shape.blockAlign = 4;
  std::vector<uint8_t> wav = MakeWav(shape, samples);
  PutU32(wav, 28, 44100 * 4);  // bytes a second of 4-byte frames
  return wav;
}

// A 24-bit file with 4-byte frames was read 3 bytes at a time: a half-scale
// sine went to the unit as noise near full scale. Refused with the IR
// notice; the slot's upload data stays as it was and nothing is uploaded.
TEST_F(IrFormats, TwentyFourBitsInFourByteFramesAreRefused) {
  ASSERT_TRUE(MakeSine(dir_.Path("made.wav"), "pcm_s24le", false));
  const std::vector<uint8_t> made = ReadBytes(dir_.Path("made.wav"));
  for (bool extensible : {false, true}) {
    SCOPED_TRACE(extensible ? "extensible" : "plain");
    const std::vector<uint8_t> wav = WithFourByteFrames(made, extensible);
    ASSERT_FALSE(wav.empty());
    ASSERT_EQ(GetU16(wav, 20), extensible ? 0xFFFE : 1);
    ASSERT_EQ(GetU16(wav, 32), 4);  // block align
    ASSERT_EQ(GetU16(wav, 34), 24);
    ASSERT_TRUE(WriteBytes(dir_.Path("ir.wav"), wav));

    std::fill(std::begin(g_UploadFileData), std::end(g_UploadFileData), 0x123456);
    EXPECT_EQ(Pick("ir.wav"), 0);
    auto shown = platform::TakeShownMessages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, kMsgWrongIrFile);
    EXPECT_EQ(shown[0].caption, u"Warning");
    EXPECT_EQ(g_UploadKind.load(), 0);
    EXPECT_EQ(g_UploadFileCount.load(), 0);
    for (int i = 0; i < kIrSampleCount; ++i) ASSERT_EQ(g_UploadFileData[i], 0x123456) << i;
  }
}

}  // namespace
