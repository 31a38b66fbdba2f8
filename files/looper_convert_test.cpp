#include "files/looper_convert.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "files/file_messages.h"
#include "files/file_test_support.h"
#include "files/wav_file.h"
#include "files/wav_test_support.h"
#include "link/link_state.h"
#include "link/transfer_state.h"
#include "platform/window/file_dialogs.h"
#include "platform/window/message_box.h"

namespace {

TEST(ConverterVerdict, Table) {
  struct Case {
    const char* output;
    int verdict;
  } cases[] = {
      {"  Duration: 00:30:00.00, start: 0.000000, bitrate: 1411 kb/s", 0},
      {"  Duration: 00:30:00.01, start: 0.000000", 1},
      {"  Duration: 01:00:00.00, start: 0.000000", 1},
      {"  Duration: 00:29:59.99", 0},
      {"Duration: 00:10:00.00\nx.mp3: Invalid data found when processing input\n", -2},
      {"x.mp3: Invalid data found when processing input", -2},
      {"nothing of interest", 0},
      {"", 0},
      {"Duration: N/A, bitrate", 0},
      {"Duration: 00:3", 0},
      {"Duration: 00:31:00.00 ... Duration: 00:00:01.00", 1},  // the first one counts
  };
  for (const Case& c : cases) EXPECT_EQ(ConverterVerdictOf(c.output), c.verdict) << c.output;
}

TEST(Converter, ArgumentsAndProgram) {
  auto args = ConverterArguments(u"/in put.mp3", u"/dir/LooperTemp.wav");
  std::vector<std::u16string> expected = {u"-i", u"/in put.mp3", u"-vn", u"-ac", u"2", u"-ar", u"44100",
                                          u"-acodec", u"pcm_s24le", u"-y", u"/dir/LooperTemp.wav"};
  EXPECT_EQ(args, expected);
  EXPECT_FALSE(EditorFolder().empty());
  EXPECT_EQ(EditorFolder().back(), u'/');
  EXPECT_TRUE(ConverterProgram() == u"ffmpeg" || ConverterProgram() == EditorFolder() + u"ffmpeg");
}

TEST(Converter, MissingProgramIsNotStarted) {
  EXPECT_EQ(RunConverter(u"/nonexistent/ffmpeg-missing", {u"-version"}), ConverterNotStarted);
}

bool FfmpegOnPath() { return std::system("command -v ffmpeg >/dev/null 2>&1") == 0; }

class LooperImport : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ScriptMessageAnswers({});
    ResetLinkState();
    g_LooperTempFolder = Utf8ToUtf16(dir_.Folder());
  }
  void TearDown() override {
    platform::StopChooserScript();
    platform::StopMessageScript();
    g_WavFile.CloseFiles();
    g_LooperTempFolder.clear();
  }
  ScratchFolder dir_;
};

TEST_F(LooperImport, RealConverterConvertsAGeneratedWav) {
  if (!FfmpegOnPath()) GTEST_SKIP() << "ffmpeg is not on PATH";
  WavShape shape;
  shape.rate = 22050;
  std::vector<int16_t> tone(22050);
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<int16_t>((i % 100) * 300 - 15000);
  ASSERT_TRUE(WriteBytes(dir_.Path("in put.wav"), MakeWav(shape, Pcm16(tone, 1))));
  platform::ScriptChooserAnswers({{dir_.WidePath("in put.wav")}});
  RunLooperImport();
  EXPECT_TRUE(platform::TakeShownMessages().empty());
  EXPECT_EQ(GetPendingRequest(20), 1);
  // One second at 44.1 kHz, two channels of three bytes.
  EXPECT_NEAR(static_cast<double>(g_LooperUploadSize.load()), 44100.0 * 6, 6 * 200);
  EXPECT_EQ(g_LooperUploadSize.load() % 6, 0u);
  EXPECT_TRUE(g_WavFile.ReadFileOpen());
  WavFile check;
  ASSERT_EQ(check.Load(dir_.WidePath("LooperTemp.wav")), 1);
}

TEST_F(LooperImport, UnreadableInputGivesNotice) {
  if (!FfmpegOnPath()) GTEST_SKIP() << "ffmpeg is not on PATH";
  ASSERT_TRUE(WriteBytes(dir_.Path("bad.wav"), std::vector<uint8_t>(500, 'z')));
  platform::ScriptChooserAnswers({{dir_.WidePath("bad.wav")}});
  RunLooperImport();
  auto shown = platform::TakeShownMessages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, kMsgWrongLooperFile);
  EXPECT_EQ(shown[0].caption, u"Warning");
  EXPECT_EQ(GetPendingRequest(20), 0);
}

TEST_F(LooperImport, CancelDoesNothing) {
  platform::ScriptChooserAnswers({{}});
  RunLooperImport();
  EXPECT_TRUE(platform::TakeShownMessages().empty());
  EXPECT_EQ(GetPendingRequest(20), 0);
}

TEST_F(LooperImport, ExportSetsPathAndRaisesDownload) {
  platform::ScriptChooserAnswers({{}, {dir_.WidePath("take")}});
  RunLooperExport();
  EXPECT_EQ(GetPendingRequest(21), 0);
  RunLooperExport();
  EXPECT_EQ(GetPendingRequest(21), 1);
  EXPECT_EQ(g_WavFile.Path(), dir_.Path("take.wav"));
  ASSERT_TRUE(g_WavFile.WriteHeader(16, 2, 44100, 24, 12));
  EXPECT_EQ(ReadBytes(dir_.Path("take.wav")).size(), 44u);
}

}  // namespace
