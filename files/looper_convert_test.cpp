#include "files/looper_convert.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>

#include "catalogue/notice_texts.h"
#include "files/wav_file.h"
#include "files/wav_test_support.h"
#include "link/link_state.h"
#include "link/transfer_state.h"
#include "link/link_reset.h"
#include "link/chain_starters.h"
#include "platform/fs/program_folder.h"
#include "platform/window/app.h"
#include "platform/window/end_signals.h"
#include "platform/window/file_dialogs.h"
#include "platform/window/message_box.h"
#include "tests/support/file_test_support.h"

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
      {"  Duration: 100:00:00.00, start: 0.000000", 1},
      {"  Duration: 00:10:00.00\nx.mp3: Invalid data found when processing input\n", -2},
      {"x.mp3: Invalid data found when processing input", -2},
      {"nothing of interest", 0},
      {"", 0},
      {"  Duration: N/A, bitrate", 0},
      {"  Duration: 00:3", 0},
      {"  Duration: 00:31:00.00, start: 0.0\n  Duration: 00:00:01.00", 1},  // the first line counts
      {"size=1kB\r  Duration: 00:31:00.00, start: 0.0", 1},                // after a progress line
  };
  for (const Case& c : cases) EXPECT_EQ(ConverterVerdictOf(c.output), c.verdict) << c.output;
}

// The converter's words for a write that found the disk full, on its own
// error lines; the same words in a tag it prints, or in the input's path,
// do not count.
TEST(ConverterVerdict, DiskFullOnlyFromItsOwnErrorLines) {
  struct Case {
    const char* what;
    const char* output;
    bool full;
  } const cases[] = {
      {"trailer and close",
       "size=     256kB time=00:00:01.99\r"
       "Error writing trailer of /x/LooperTemp.wav: No space left on device\n"
       "Error closing file /x/LooperTemp.wav: No space left on device\n",
       true},
      {"a frame", "av_interleaved_write_frame(): No space left on device\nConversion failed!\n", true},
      {"at the very end, no line break", "Error closing file /x/LooperTemp.wav: No space left on device", true},
      {"carriage return ends the line", "Error closing file /x/LooperTemp.wav: No space left on device\r\n",
       true},
      {"quota", "Error writing trailer of /x/LooperTemp.wav: Disk quota exceeded\n", true},
      {"nothing wrong", "size=     516kB time=00:00:02.00 bitrate=2116.8kbits/s speed= 103x\n", false},
      {"empty", "", false},
      {"another error", "Error writing trailer of /x/LooperTemp.wav: Input/output error\n", false},
      {"a tag", "  Metadata:\n    INAM            : No space left on device\n", false},
      {"the input's path",
       "Input #0, wav, from '/music/take: No space left on device':\n  Duration: 00:00:01.00\n", false},
      {"words inside a line", "x: No space left on device and more\n", false},
      {"words without the colon", "No space left on device\n", false},
  };
  for (const Case& c : cases) EXPECT_EQ(ConverterSaysDiskFull(c.output), c.full) << c.what;
}

// "Duration" outside the converter's own duration line: in the input's
// path, in a tag, without the line's indent. Only the duration line counts.
TEST(ConverterVerdict, OnlyTheDurationLineCounts) {
  struct Case {
    const char* what;
    const char* output;
    int verdict;
  } cases[] = {
      {"path holds the word",
       "Input #0, flac, from '/music/Duration 01:02:03.04 take.flac':\n"
       "  Duration: 01:00:00.00, start: 0.000000, bitrate: 0 kb/s\n",
       1},
      {"path holds the word, short input",
       "Input #0, flac, from '/music/Duration 99:00:00.00.flac':\n"
       "  Duration: 00:00:10.00, start: 0.000000\n",
       0},
      {"tag holds a long duration",
       "  Metadata:\n    comment         : Duration: 99:00:00.00\n"
       "  Duration: 00:00:10.00, start: 0.000000\n",
       0},
      {"tag named Duration",
       "  Metadata:\n    Duration        : 99:00:00.00\n  Duration: 00:00:10.00, bitrate\n", 0},
      {"word at the start of the text, no indent", "Duration: 00:31:00.00", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ConverterVerdictOf(c.output), c.verdict) << c.what;
}

TEST(Converter, ArgumentsAndProgram) {
  auto args = ConverterArguments(u"/in put.mp3", u"/dir/LooperTemp.wav");
  std::vector<std::u16string> expected = {u"-i", u"/in put.mp3", u"-vn", u"-ac", u"2", u"-ar", u"44100",
                                          u"-acodec", u"pcm_s24le", u"-fs", u"1073741824",
                                          u"-y", u"/dir/LooperTemp.wav"};
  EXPECT_EQ(args, expected);
}

// The converter beside the editor wins over the one on PATH; a file there
// that may not be run does not.
TEST(Converter, ProgramBesideTheEditorFirst) {
  ScratchFolder dir;
  platform::SetProgramFolder(dir.Folder());
  EXPECT_EQ(ConverterProgram(), u"ffmpeg");
  const std::string beside = dir.Path("ffmpeg");
  ASSERT_TRUE(WriteBytes(beside, {'#', '!', '/', 'b', 'i', 'n', '/', 's', 'h', '\n'}));
  EXPECT_EQ(ConverterProgram(), u"ffmpeg");
  ASSERT_EQ(::chmod(beside.c_str(), 0755), 0);
  EXPECT_EQ(ConverterProgram(), Utf8ToUtf16(beside));
  platform::SetProgramFolder("");
}

TEST(Converter, MissingProgramIsNotStarted) {
  EXPECT_EQ(RunConverter(u"/nonexistent/ffmpeg-missing", {u"-version"}), ConverterNotStarted);
}

bool FfmpegOnPath() { return std::system("command -v ffmpeg >/dev/null 2>&1") == 0; }

// The path of the ffmpeg on PATH; empty when there is none.
std::string RealConverter() {
  FILE* p = ::popen("command -v ffmpeg", "r");
  if (!p) return std::string();
  char line[4096] = {};
  const bool got = std::fgets(line, sizeof line, p) != nullptr;
  ::pclose(p);
  std::string path = got ? line : "";
  while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
  return path;
}

const int kSilenceMs = g_ConverterSilenceMs;

class LooperImport : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ScriptMessageAnswers({});
    ResetLinkState();
    platform::SetProgramFolder(dir_.Folder());
  }
  void TearDown() override {
    platform::StopChooserScript();
    platform::StopMessageScript();
    g_WavFile.CloseFiles();
    platform::SetProgramFolder("");
    g_ConverterSilenceMs = kSilenceMs;
    if (pathChanged_) ::setenv("PATH", oldPath_.c_str(), 1);
  }
  // Puts a converter first on PATH that ends with success, writes nothing
  // and leaves "ffmpeg.ran" beside itself when it runs.
  void UseConverterThatWritesNothing() { UseConverter("touch \"$0.ran\"\n"); }
  // Puts a converter beside the stand-in editor (the scratch folder) and
  // first on PATH, for an import whose editor lives elsewhere, that runs
  // body (a shell script; $0 is the converter, the last argument its output
  // file) and ends with success.
  void UseConverter(const std::string& body) {
    const std::string script = "#!/bin/sh\n" + body + "exit 0\n";
    ASSERT_TRUE(WriteBytes(dir_.Path("ffmpeg"), std::vector<uint8_t>(script.begin(), script.end())));
    ASSERT_EQ(::chmod(dir_.Path("ffmpeg").c_str(), 0755), 0);
    ASSERT_EQ(ConverterProgram(), dir_.WidePath("ffmpeg"));
    oldPath_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    pathChanged_ = true;
    ::setenv("PATH", (dir_.Folder() + ":" + oldPath_).c_str(), 1);
  }
  // The real converter behind one first on PATH that keeps a copy of its
  // output as "ffmpeg.copy" and ends with the real one's exit code.
  void UseRealConverterKeepingACopy() {
    const std::string real = RealConverter();
    ASSERT_FALSE(real.empty());
    UseConverter("for out; do :; done\n'" + real + "' \"$@\"; rc=$?\ncp \"$out\" \"$0.copy\"\nexit $rc\n");
  }
  ScratchFolder dir_;
  std::string oldPath_;
  bool pathChanged_ = false;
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

// The converter copies the input's title into a LIST chunk before the
// audio; a title holding "data" must not move the upload's start. The
// samples go through unchanged (same rate, channels and depth), so the
// upload's first bytes are the input's first samples.
TEST_F(LooperImport, RealConverterTitleHoldingDataKeepsTheAudioStart) {
  if (!FfmpegOnPath()) GTEST_SKIP() << "ffmpeg is not on PATH";
  std::vector<uint8_t> audio;
  for (uint32_t i = 0; i < 1000; ++i) {
    WavPut(audio, (i * 4099u) & 0xFFFFFF, 3);
    WavPut(audio, (0x800000u - i * 31u) & 0xFFFFFF, 3);
  }
  std::vector<uint8_t> info = {'I', 'N', 'F', 'O'};
  const std::vector<uint8_t> title = {'m', 'y', ' ', 'd', 'a', 't', 'a', ' ', 't', 'a', 'k', 'e', 0, 0};
  const std::vector<uint8_t> inam = WavChunk("INAM", title);
  info.insert(info.end(), inam.begin(), inam.end());
  WavShape shape;
  shape.channels = 2;
  shape.bits = 24;
  shape.chunksBeforeData = {WavChunk("LIST", info)};
  ASSERT_TRUE(WriteBytes(dir_.Path("take.wav"), MakeWav(shape, audio)));
  platform::ScriptChooserAnswers({{dir_.WidePath("take.wav")}});
  RunLooperImport();
  EXPECT_TRUE(platform::TakeShownMessages().empty());
  ASSERT_EQ(GetPendingRequest(20), 1);
  // The converted file carries the title before its audio.
  const auto converted = ReadBytes(dir_.Path("LooperTemp.wav"));
  const std::string text(converted.begin(), converted.end());
  ASSERT_NE(text.find("my data take"), std::string::npos);
  EXPECT_EQ(g_LooperUploadSize.load(), audio.size());
  std::vector<uint8_t> sent(audio.size() + 6);
  ASSERT_EQ(g_WavFile.ReadData(sent.data(), static_cast<int32_t>(sent.size())),
            static_cast<int32_t>(audio.size()));
  sent.resize(audio.size());
  EXPECT_EQ(sent, audio);
}

// The converter copies the input's tags before the audio: a FLAC whose
// comment is more than a megabyte long becomes a finished file whose audio
// starts beyond its first megabyte. It is imported and announced.
TEST_F(LooperImport, RealConverterLongTagsAreImported) {
  if (!FfmpegOnPath()) GTEST_SKIP() << "ffmpeg is not on PATH";
  const std::string metadata = ";FFMETADATA1\ncomment=" + std::string(1200000, 'c') + "\n";
  ASSERT_TRUE(WriteBytes(dir_.Path("tags.txt"), std::vector<uint8_t>(metadata.begin(), metadata.end())));
  const std::string made = dir_.Path("long tags.flac");
  const std::string command =
      "ffmpeg -hide_banner -loglevel error -f lavfi -i sine=frequency=440:duration=0.5:sample_rate=44100"
      " -f ffmetadata -i '" + dir_.Path("tags.txt") + "' -map_metadata 1 -c:a flac -y '" + made +
      "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  platform::ScriptChooserAnswers({{Utf8ToUtf16(made)}});
  RunLooperImport();
  EXPECT_TRUE(platform::TakeShownMessages().empty());
  EXPECT_EQ(GetPendingRequest(20), 1);
  // Half a second at 44.1 kHz, two channels of three bytes, behind more
  // than a megabyte of the converted file.
  EXPECT_EQ(g_LooperUploadSize.load(), 22050u * 6);
  EXPECT_GT(ReadBytes(dir_.Path("LooperTemp.wav")).size(), (size_t{1} << 20) + 22050 * 6);
  EXPECT_TRUE(g_WavFile.ReadFileOpen());
}

// An input whose path holds "Duration" and which lasts an hour: the
// converter's own duration line decides.
TEST_F(LooperImport, RealConverterDurationComesFromItsLineNotThePath) {
  if (!FfmpegOnPath()) GTEST_SKIP() << "ffmpeg is not on PATH";
  const std::string made = dir_.Path("short.flac");
  const std::string command =
      "ffmpeg -hide_banner -loglevel error -f lavfi -i sine=frequency=440:duration=0.2:sample_rate=8000"
      " -c:a flac -y '" + made + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  auto flac = ReadBytes(made);
  ASSERT_GT(flac.size(), 26u);
  ASSERT_EQ(std::string(flac.begin(), flac.begin() + 4), "fLaC");
  // STREAMINFO: the total sample count is the low 36 bits of the 64 bits
  // at 18 (big-endian); one hour at 8 kHz, though the file holds 0.2 s.
  uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits = bits << 8 | flac[18 + i];
  bits = (bits & ~((uint64_t{1} << 36) - 1)) | uint64_t{8000} * 3600;
  for (int i = 7; i >= 0; --i, bits >>= 8) flac[18 + i] = static_cast<uint8_t>(bits);
  ASSERT_TRUE(WriteBytes(dir_.Path("Duration take.flac"), flac));
  platform::ScriptChooserAnswers({{dir_.WidePath("Duration take.flac")}});
  RunLooperImport();
  auto shown = platform::TakeShownMessages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, kMsgAudioTooLong);
  EXPECT_EQ(GetPendingRequest(20), 0);
  EXPECT_FALSE(std::filesystem::exists(dir_.Path("LooperTemp.wav")));  // the converter's output is gone
}

// A converter that ends with success without writing its output: the
// previous run's file is not announced to the unit.
TEST_F(LooperImport, RunThatWritesNothingIsRefused) {
  ASSERT_NO_FATAL_FAILURE(UseConverterThatWritesNothing());
  WavShape shape;
  shape.channels = 2;
  shape.bits = 24;
  ASSERT_TRUE(WriteBytes(dir_.Path("LooperTemp.wav"), MakeWav(shape, std::vector<uint8_t>(600, 7))));
  ASSERT_TRUE(WriteBytes(dir_.Path("in.wav"), MakeWav(shape, std::vector<uint8_t>(60, 1))));
  platform::ScriptChooserAnswers({{dir_.WidePath("in.wav")}});
  RunLooperImport();
  EXPECT_TRUE(std::filesystem::exists(dir_.Path("ffmpeg.ran")));  // the run ended with success
  auto shown = platform::TakeShownMessages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, kMsgWrongLooperFile);
  EXPECT_EQ(GetPendingRequest(20), 0);
  EXPECT_FALSE(g_WavFile.ReadFileOpen());
  EXPECT_FALSE(std::filesystem::exists(dir_.Path("LooperTemp.wav")));
}

// Inputs refused before the converter runs: a path holding a control
// character (the converter echoes it, where a line break could fake its
// duration line), anything but a regular file (a named pipe would block
// the converter), and the converted file itself, reached by its name or a
// link. Each is refused at once with its notice; the converter does not
// run, the converted file stays, nothing is announced.
TEST_F(LooperImport, InputsRefusedBeforeTheConverterRuns) {
  ASSERT_NO_FATAL_FAILURE(UseConverterThatWritesNothing());
  WavShape shape;
  shape.channels = 2;
  shape.bits = 24;
  const std::vector<uint8_t> converted = MakeWav(shape, std::vector<uint8_t>(600, 7));
  ASSERT_TRUE(WriteBytes(dir_.Path("LooperTemp.wav"), converted));
  const std::vector<uint8_t> audio = MakeWav(shape, std::vector<uint8_t>(60, 1));
  ASSERT_EQ(::mkfifo(dir_.Path("pipe.wav").c_str(), 0644), 0);  // no writer: opening it would wait
  ASSERT_EQ(::symlink("LooperTemp.wav", dir_.Path("link.wav").c_str()), 0);
  ASSERT_EQ(::mkdir(dir_.Path("folder.wav").c_str(), 0755), 0);
  struct Case {
    const char* what;
    std::string path;
    const char16_t* notice;
  } const cases[] = {
      {"named pipe", dir_.Path("pipe.wav"), kMsgWrongLooperFile},
      {"device", "/dev/zero", kMsgWrongLooperFile},
      {"folder", dir_.Path("folder.wav"), kMsgWrongLooperFile},
      {"the converted file", dir_.Path("LooperTemp.wav"), kMsgWrongLooperFile},
      {"a link to the converted file", dir_.Path("link.wav"), kMsgWrongLooperFile},
      {"newline in the name", dir_.Path("take\n  Duration: 00:00:01.00.wav"), kMsgWrongFileName},
      {"carriage return in the name", dir_.Path("take\r.wav"), kMsgWrongFileName},
      {"tab in the name", dir_.Path("take\t.wav"), kMsgWrongFileName},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.notice == kMsgWrongFileName) {
      ASSERT_TRUE(WriteBytes(c.path, audio));
    }
    platform::ScriptChooserAnswers({{Utf8ToUtf16(c.path)}});
    RunLooperImport();
    auto shown = platform::TakeShownMessages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, c.notice);
    EXPECT_EQ(shown[0].caption, u"Warning");
    EXPECT_EQ(GetPendingRequest(20), 0);
    EXPECT_FALSE(g_WavFile.ReadFileOpen());
    EXPECT_FALSE(std::filesystem::exists(dir_.Path("ffmpeg.ran")));
    EXPECT_EQ(ReadBytes(dir_.Path("LooperTemp.wav")), converted);
  }
}

// The converted audio counts, not only the duration line: a converter that
// shows no length ("N/A", as for a stream written without it) or a wrong
// one still may not hand the unit more than 30 minutes (and the 10 ms its
// duration line rounds away). The converted file is made sparse, so that it
// takes no disk space; the converter hands it over as its output.
TEST_F(LooperImport, ConvertedAudioLongerThanThirtyMinutesIsRefused) {
  ASSERT_NO_FATAL_FAILURE(UseConverter(
      "for out; do :; done\n"
      "printf '  Duration: %s, start: 0.000000, bitrate: N/A\\n' \"$(cat \"$0.shows\")\"\n"
      "ln \"$0.made\" \"$out\"\n"));
  constexpr uint32_t kThirtyMinutes = 30u * 60u * 44100u * 6u;
  struct Case {
    const char* shows;      // the duration line
    uint64_t audio;         // bytes of the converted audio
    uint64_t fileSize;      // 0: the header and the audio
    bool accepted;
  } const cases[] = {
      {"N/A", kThirtyMinutes, 0, true},
      {"N/A", kMaxLooperAudioBytes / 6 * 6, 0, true},
      {"N/A", kMaxLooperAudioBytes / 6 * 6 + 6, 0, false},
      {"N/A", kThirtyMinutes * 2, 0, false},
      {"00:00:01.00", kThirtyMinutes + 6 * 44100, 0, false},  // a wrong length
      {"N/A", uint64_t{1} << 31, 0, false},                   // larger than a looper file is read
      {"N/A", 0xFFFFFFFFu, (uint64_t{1} << 30) + 1, false},   // a header whose size says nothing
      {"N/A", 0xFFFFFFFFu, uint64_t{1} << 30, false},         // cut off at the converter's limit
  };
  WavShape shape;
  shape.channels = 2;
  shape.bits = 24;
  ASSERT_TRUE(WriteBytes(dir_.Path("in.wav"), MakeWav(shape, std::vector<uint8_t>(60, 1))));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.shows) + " " + std::to_string(c.audio));
    ResetLinkState();
    std::vector<uint8_t> head = MakeWav(shape, {});
    PutU32(head, head.size() - 4, static_cast<uint32_t>(std::min<uint64_t>(c.audio, 0xFFFFFFFFu)));
    PutU32(head, 4, static_cast<uint32_t>(std::min<uint64_t>(c.audio + head.size() - 8, 0xFFFFFFFFu)));
    const uint64_t size = c.fileSize ? c.fileSize : head.size() + c.audio;
    std::filesystem::remove(dir_.Path("ffmpeg.made"));
    ASSERT_TRUE(WriteSparse(dir_.Path("ffmpeg.made"), head, size));
    ASSERT_TRUE(WriteBytes(dir_.Path("ffmpeg.shows"), std::vector<uint8_t>(c.shows, c.shows + std::strlen(c.shows))));
    platform::ScriptChooserAnswers({{dir_.WidePath("in.wav")}});
    RunLooperImport();
    auto shown = platform::TakeShownMessages();
    if (c.accepted) {
      EXPECT_TRUE(shown.empty());
      EXPECT_EQ(GetPendingRequest(20), 1);
      EXPECT_EQ(g_LooperUploadSize.load(), c.audio);
      EXPECT_TRUE(g_WavFile.ReadFileOpen());
    } else {
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0].text, kMsgAudioTooLong);
      EXPECT_EQ(shown[0].caption, u"Warning");
      EXPECT_EQ(GetPendingRequest(20), 0);
      EXPECT_FALSE(g_WavFile.ReadFileOpen());
    }
    // Only an announced conversion stays (the converter's hard link to it
    // has the link count show it).
    EXPECT_EQ(std::filesystem::exists(dir_.Path("LooperTemp.wav")), c.accepted);
    EXPECT_EQ(std::filesystem::hard_link_count(dir_.Path("ffmpeg.made")), c.accepted ? 2u : 1u);
    g_WavFile.CloseFiles();
  }
}

// True while a process whose command line holds text runs.
bool ProcessWithArgumentRuns(const std::string& text) {
  for (const auto& e : std::filesystem::directory_iterator("/proc")) {
    std::vector<uint8_t> line = ReadBytes(e.path().string() + "/cmdline");
    std::replace(line.begin(), line.end(), uint8_t{0}, uint8_t{' '});
    if (std::string(line.begin(), line.end()).find(text) != std::string::npos) return true;
  }
  return false;
}

// A converter that says nothing for the silence bound is stuck (here
// waiting to open a named pipe, as the converter does for an input that
// names one, after it began its output): it is stopped, the import ends
// with the looper notice and announces nothing, and neither the converter
// nor its output is left behind.
TEST_F(LooperImport, SilentConverterIsStopped) {
  ASSERT_EQ(::mkfifo(dir_.Path("ffmpeg.fifo").c_str(), 0644), 0);
  ASSERT_NO_FATAL_FAILURE(UseConverter(
      "for out; do :; done\nprintf RIFF > \"$out\" && touch \"$0.wrote\"\n"
      "echo $$ > \"$0.pid\"\nexec cat \"$0.fifo\"\n"));
  WavShape shape;
  ASSERT_TRUE(WriteBytes(dir_.Path("in.wav"), MakeWav(shape, std::vector<uint8_t>(60, 1))));
  g_ConverterSilenceMs = 300;
  platform::ScriptChooserAnswers({{dir_.WidePath("in.wav")}});
  RunLooperImport();
  auto shown = platform::TakeShownMessages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, kMsgWrongLooperFile);
  EXPECT_EQ(GetPendingRequest(20), 0);
  EXPECT_FALSE(g_WavFile.ReadFileOpen());
  const auto pid = ReadBytes(dir_.Path("ffmpeg.pid"));
  ASSERT_FALSE(pid.empty());
  EXPECT_NE(::kill(std::atoi(std::string(pid.begin(), pid.end()).c_str()), 0), 0);
  EXPECT_TRUE(std::filesystem::exists(dir_.Path("ffmpeg.wrote")));
  EXPECT_FALSE(std::filesystem::exists(dir_.Path("LooperTemp.wav")));
}

// A converter that reports its progress runs as long as it needs, far
// beyond the silence bound.
TEST_F(LooperImport, ConverterReportingProgressRunsOn) {
  ASSERT_NO_FATAL_FAILURE(UseConverter(
      "for out; do :; done\n"
      "i=0; while [ $i -lt 12 ]; do echo \"size= $i\"; sleep 0.1; i=$((i + 1)); done\n"
      "ln \"$0.made\" \"$out\"\n"));
  WavShape shape;
  shape.channels = 2;
  shape.bits = 24;
  ASSERT_TRUE(WriteBytes(dir_.Path("ffmpeg.made"), MakeWav(shape, std::vector<uint8_t>(600, 7))));
  ASSERT_TRUE(WriteBytes(dir_.Path("in.wav"), MakeWav(shape, std::vector<uint8_t>(60, 1))));
  g_ConverterSilenceMs = 800;
  platform::ScriptChooserAnswers({{dir_.WidePath("in.wav")}});
  RunLooperImport();
  EXPECT_TRUE(platform::TakeShownMessages().empty());
  EXPECT_EQ(GetPendingRequest(20), 1);
  EXPECT_EQ(g_LooperUploadSize.load(), 600u);
}

// The session ends while the converter runs (SIGTERM at a logout, SIGHUP
// when the terminal closes, SIGINT at a Ctrl-C in it): the converter
// shares the session and ends by the same signal, with a failure, having begun its output. The program is
// ending: the import says nothing (no box, no line on standard error),
// announces nothing and leaves no converted file.
TEST_F(LooperImport, AConversionTheSessionsEndStoppedSaysNothing) {
  platform::EndOnSignals();
  ASSERT_NO_FATAL_FAILURE(UseConverter(
      "for out; do :; done\nprintf RIFF > \"$out\" && touch \"$0.wrote\"\n"
      "kill -\"$(cat \"$0.signal\")\" $PPID\nexit 255\n"));
  WavShape shape;
  ASSERT_TRUE(WriteBytes(dir_.Path("in.wav"), MakeWav(shape, std::vector<uint8_t>(60, 1))));
  for (const char* sig : {"TERM", "HUP", "INT"}) {
    SCOPED_TRACE(sig);
    ASSERT_TRUE(WriteBytes(dir_.Path("ffmpeg.signal"), std::vector<uint8_t>(sig, sig + std::strlen(sig))));
    std::filesystem::remove(dir_.Path("ffmpeg.wrote"));
    platform::ScriptChooserAnswers({{dir_.WidePath("in.wav")}});
    ::testing::internal::CaptureStderr();
    RunLooperImport();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(platform::TakeShownMessages().empty());
    EXPECT_EQ(GetPendingRequest(20), 0);
    EXPECT_FALSE(g_WavFile.ReadFileOpen());
    EXPECT_TRUE(std::filesystem::exists(dir_.Path("ffmpeg.wrote")));  // it ran and began its output
    EXPECT_FALSE(std::filesystem::exists(dir_.Path("LooperTemp.wav")));
    EXPECT_EQ(platform::RunMessageLoop(), 0) << "the signal ended the loop";
  }
}

// A conversion the link does not take (another transfer runs) is not
// announced: nothing is kept open and the converted file goes.
TEST_F(LooperImport, ConversionTheLinkRefusesLeavesNothing) {
  ASSERT_NO_FATAL_FAILURE(UseConverter("for out; do :; done\nln \"$0.made\" \"$out\" && touch \"$0.linked\"\n"));
  WavShape shape;
  shape.channels = 2;
  shape.bits = 24;
  ASSERT_TRUE(WriteBytes(dir_.Path("ffmpeg.made"), MakeWav(shape, std::vector<uint8_t>(600, 7))));
  ASSERT_TRUE(WriteBytes(dir_.Path("in.wav"), MakeWav(shape, std::vector<uint8_t>(60, 1))));
  ASSERT_TRUE(BeginLooperDownload());  // the other transfer
  platform::ScriptChooserAnswers({{dir_.WidePath("in.wav")}});
  RunLooperImport();
  EXPECT_TRUE(platform::TakeShownMessages().empty());
  EXPECT_EQ(GetPendingRequest(20), 0);
  EXPECT_FALSE(g_WavFile.ReadFileOpen());
  EXPECT_TRUE(std::filesystem::exists(dir_.Path("ffmpeg.linked")));  // the converter's output was made
  EXPECT_EQ(std::filesystem::hard_link_count(dir_.Path("ffmpeg.made")), 1u);
  EXPECT_FALSE(std::filesystem::exists(dir_.Path("LooperTemp.wav")));
}

// The real converter reads a list of files ("ffconcat") whatever its name;
// one that names a named pipe would keep it waiting for a writer.
TEST_F(LooperImport, RealConverterWaitingOnANamedPipeIsStopped) {
  if (!FfmpegOnPath()) GTEST_SKIP() << "ffmpeg is not on PATH";
  ASSERT_EQ(::mkfifo(dir_.Path("pipe.wav").c_str(), 0644), 0);
  const std::string list = "ffconcat version 1.0\nfile pipe.wav\n";
  ASSERT_TRUE(WriteBytes(dir_.Path("list.wav"), std::vector<uint8_t>(list.begin(), list.end())));
  g_ConverterSilenceMs = 1000;
  platform::ScriptChooserAnswers({{dir_.WidePath("list.wav")}});
  RunLooperImport();
  auto shown = platform::TakeShownMessages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, kMsgWrongLooperFile);
  EXPECT_EQ(GetPendingRequest(20), 0);
  EXPECT_FALSE(g_WavFile.ReadFileOpen());
  EXPECT_FALSE(ProcessWithArgumentRuns(dir_.Path("list.wav")));
}

// An input the converter turns into no audio frame (0 s of audio) has
// nothing to import: the looper notice, nothing announced, and the
// converted file (a header without audio, which the converter did write:
// its copy shows it) is gone.
TEST_F(LooperImport, RealConverterWithoutAudioFramesIsRefused) {
  if (!FfmpegOnPath()) GTEST_SKIP() << "ffmpeg is not on PATH";
  ASSERT_NO_FATAL_FAILURE(UseRealConverterKeepingACopy());
  ASSERT_TRUE(WriteBytes(dir_.Path("empty.wav"), MakeWav(WavShape{}, {})));
  platform::ScriptChooserAnswers({{dir_.WidePath("empty.wav")}});
  RunLooperImport();
  auto shown = platform::TakeShownMessages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, kMsgWrongLooperFile);
  EXPECT_EQ(GetPendingRequest(20), 0);
  EXPECT_FALSE(g_WavFile.ReadFileOpen());
  const auto copy = ReadBytes(dir_.Path("ffmpeg.copy"));
  ASSERT_GE(copy.size(), 44u);  // the converter did write its output
  EXPECT_EQ(std::string(copy.begin(), copy.begin() + 4), "RIFF");
  EXPECT_FALSE(std::filesystem::exists(dir_.Path("LooperTemp.wav")));
}

// Where the converted file cannot be written, and how.
enum class WriteFault {
  FileSizeLimit,             // the file-size limit ends the converter (its default for the signal)
  FileSizeLimitSignalIgnored,  // the converter's writes fail with "File too large"
  FullDisk,                  // a small disk (tmpfs) that the conversion fills
  FolderOfOthers,            // as a user whom the folder's modes stop (below)
};

// What a looper import in a child process showed: its notice, whether the
// converted file is left, whether the upload was announced; or why the
// child could not set the fault up.
struct ChildImport {
  std::string report;
  bool setUp = false;
};

// Runs the import of input, converting into folder, in a child process
// under the fault, so that a file-size limit, a mount or another user are
// the child's alone.
ChildImport ImportInChild(const std::string& input, const std::string& folder, WriteFault fault,
                          const ScratchFolder& dir) {
  int fds[2];
  if (::pipe(fds) != 0) return {"pipe", false};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    auto reply = [&](const std::string& text) {
      (void)!::write(fds[1], text.data(), text.size());
      ::_exit(0);
    };
    if (fault == WriteFault::FileSizeLimit || fault == WriteFault::FileSizeLimitSignalIgnored) {
      if (fault == WriteFault::FileSizeLimitSignalIgnored) ::signal(SIGXFSZ, SIG_IGN);
      struct rlimit r {};
      ::getrlimit(RLIMIT_FSIZE, &r);
      r.rlim_cur = 64 * 1024;
      if (::setrlimit(RLIMIT_FSIZE, &r) != 0) reply("no file-size limit");
    } else if (fault == WriteFault::FullDisk) {
      if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
          ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=256k") != 0) {
        reply("no disk of our own");
      }
    }
    std::unique_ptr<ReadOnlyAccess> readOnly;
    if (fault == WriteFault::FolderOfOthers) readOnly = std::make_unique<ReadOnlyAccess>(dir);
    platform::ScriptMessageAnswers({});
    platform::SetProgramFolder(folder);
    platform::ScriptChooserAnswers({{Utf8ToUtf16(input)}});
    RunLooperImport();
    auto shown = platform::TakeShownMessages();
    std::string report = shown.size() == 1 ? Utf16ToUtf8(shown[0].text) : std::to_string(shown.size()) + " notices";
    report += std::filesystem::exists(folder + "/LooperTemp.wav") ? " | converted file left" : " | no converted file";
    report += GetPendingRequest(20) ? " | announced" : " | not announced";
    report += g_WavFile.ReadFileOpen() ? " | read file open" : "";
    reply(report);
  }
  ::close(fds[1]);
  std::string report;
  char buffer[512];
  ssize_t n;
  while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) report.append(buffer, static_cast<size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  const bool setUp = report.find(" | ") != std::string::npos;
  return {report, setUp};
}

// A conversion that cannot write the converted file (a file-size limit,
// with the converter ended by its signal or failing its writes; a full
// disk; a folder that may not be written; an earlier conversion that may
// not be replaced) says so: the editor could not write its temporary audio
// file, not that the user's file is of a wrong format. No converted file
// is left and nothing is announced; a folder that may not be written is
// not touched, and the converter does not run.
TEST_F(LooperImport, ConvertedFileThatCannotBeWrittenSaysSo) {
  if (!FfmpegOnPath()) GTEST_SKIP() << "ffmpeg is not on PATH";
  // Marks that the converter ran, in a folder every user may write.
  ASSERT_EQ(::mkdir(dir_.Path("marks").c_str(), 0777), 0);
  ASSERT_EQ(::chmod(dir_.Path("marks").c_str(), 0777), 0);
  const std::string real = RealConverter();
  ASSERT_NO_FATAL_FAILURE(UseConverter("touch \"${0%/*}/marks/ran\"\nexec '" + real + "' \"$@\"\n"));
  // Two seconds: 529200 bytes converted, beyond the limit and the disk.
  std::vector<int16_t> tone(2 * 44100);
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<int16_t>((i % 100) * 300 - 15000);
  ASSERT_TRUE(WriteBytes(dir_.Path("in.wav"), MakeWav(WavShape{}, Pcm16(tone, 1))));
  WavShape earlierShape;
  earlierShape.channels = 2;
  earlierShape.bits = 24;
  const std::vector<uint8_t> earlier = MakeWav(earlierShape, std::vector<uint8_t>(600, 7));
  const std::string notWritten = Utf16ToUtf8(kMsgLooperTempNotWritten);
  struct Case {
    const char* what;
    WriteFault fault;
    mode_t folderMode;
    mode_t earlierMode;  // 0: no earlier conversion in the folder
    bool runs;
    const char* left;  // the converted file after the import
  } const cases[] = {
      {"file-size limit", WriteFault::FileSizeLimit, 0755, 0, true, "no converted file"},
      {"file-size limit, signal ignored", WriteFault::FileSizeLimitSignalIgnored, 0755, 0, true,
       "no converted file"},
      {"full disk", WriteFault::FullDisk, 0755, 0, true, "no converted file"},
      {"read-only folder", WriteFault::FolderOfOthers, 0555, 0, false, "no converted file"},
      {"read-only folder with an earlier conversion", WriteFault::FolderOfOthers, 0555, 0644, false,
       "converted file left"},  // the earlier one, as it was
      {"shared folder, another user's earlier conversion", WriteFault::FolderOfOthers, 01777, 0666, false,
       "converted file left"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Another user's file needs a test run as root, which acts as "nobody".
    if ((c.folderMode & 01000) != 0 && ::geteuid() != 0) continue;
    const std::string folder = dir_.Path("to" + std::to_string(n++));
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    if (c.earlierMode != 0) {
      ASSERT_TRUE(WriteBytes(folder + "/LooperTemp.wav", earlier));
      ASSERT_EQ(::chmod((folder + "/LooperTemp.wav").c_str(), c.earlierMode), 0);
    }
    ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
    std::filesystem::remove(dir_.Path("marks/ran"));
    const ChildImport child = ImportInChild(dir_.Path("in.wav"), folder, c.fault, dir_);
    // A disk of its own (a mount in a namespace of its own) needs root.
    if (!child.setUp && c.fault == WriteFault::FullDisk && ::geteuid() != 0) continue;
    ASSERT_TRUE(child.setUp) << child.report;
    EXPECT_EQ(child.report, notWritten + " | " + c.left + " | not announced");
    EXPECT_EQ(std::filesystem::exists(dir_.Path("marks/ran")), c.runs);
    if (c.earlierMode != 0) {
      EXPECT_EQ(FolderNames(folder), std::vector<std::string>{"LooperTemp.wav"});
      EXPECT_EQ(ReadBytes(folder + "/LooperTemp.wav"), earlier);
    }
    ::chmod(folder.c_str(), 0755);
  }
  // The notice is the editor's own, in the manner of its others.
  EXPECT_EQ(notWritten.rfind("Looper import failed!\r\n", 0), 0u);
}

// The user's file is at fault, whatever room the disk has left: an input
// the converter cannot read (it never begins its output), one without an
// audio frame (converted whole, and the converter ends with success) and
// one whose data the converter says is invalid though it converted some
// of it get the looper notice on a nearly full disk too, not the notice
// that the temporary audio file could not be written.
TEST_F(LooperImport, UnreadableInputOnANearlyFullDiskIsTheInputsFault) {
  if (!FfmpegOnPath()) GTEST_SKIP() << "ffmpeg is not on PATH";
  ASSERT_TRUE(WriteBytes(dir_.Path("bad.wav"), std::vector<uint8_t>(500, 'z')));
  ASSERT_TRUE(WriteBytes(dir_.Path("empty.wav"), MakeWav(WavShape{}, {})));
  ASSERT_TRUE(WriteBytes(dir_.Path("damaged.wav"), MakeWav(WavShape{}, std::vector<uint8_t>(60, 1))));
  WavShape converted;
  converted.channels = 2;
  converted.bits = 24;
  ASSERT_TRUE(WriteBytes(dir_.Path("ffmpeg.made"), MakeWav(converted, std::vector<uint8_t>(600, 7))));
  // The real converter, but for the damaged input: its output and its words
  // for a stream it could decode only in part.
  const std::string real = RealConverter();
  ASSERT_NO_FATAL_FAILURE(UseConverter(
      "case \"$2\" in *damaged.wav) for out; do :; done; cp \"$0.made\" \"$out\"\n"
      "  echo 'Error while decoding stream #0:0: Invalid data found when processing input'; exit 0;; esac\n"
      "exec '" + real + "' \"$@\"\n"));
  const std::string wrongFormat = Utf16ToUtf8(kMsgWrongLooperFile);
  int n = 0;
  for (const char* input : {"bad.wav", "empty.wav", "damaged.wav"}) {
    SCOPED_TRACE(input);
    const std::string folder = dir_.Path("disk" + std::to_string(n++));
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    // A disk of its own (a mount in a namespace of its own, 256 KiB) needs root.
    const ChildImport child = ImportInChild(dir_.Path(input), folder, WriteFault::FullDisk, dir_);
    if (!child.setUp && ::geteuid() != 0) GTEST_SKIP() << child.report;
    ASSERT_TRUE(child.setUp) << child.report;
    EXPECT_EQ(child.report, wrongFormat + " | no converted file | not announced");
  }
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
  EXPECT_FALSE(std::filesystem::exists(dir_.Path("LooperTemp.wav")));
}

TEST_F(LooperImport, CancelDoesNothing) {
  platform::ScriptChooserAnswers({{}});
  RunLooperImport();
  EXPECT_TRUE(platform::TakeShownMessages().empty());
  EXPECT_EQ(GetPendingRequest(20), 0);
}

// A chosen file that cannot be written gets the export's failure notice at
// once; the unit is not asked for its audio and nothing on disk changes.
// Files that can be written (new, replaced, through a link naming no file
// yet) raise the download.
TEST_F(LooperImport, ExportToAFileThatCannotBeWrittenAsksNothing) {
  ASSERT_EQ(::mkdir(dir_.Path("folder.wav").c_str(), 0755), 0);
  ASSERT_EQ(::mkfifo(dir_.Path("pipe.wav").c_str(), 0644), 0);
  ASSERT_EQ(::mkdir(dir_.Path("shut").c_str(), 0755), 0);  // the user may not write it (below)
  ASSERT_EQ(::mkdir(dir_.Path("open").c_str(), 0777), 0);
  ASSERT_EQ(::chmod(dir_.Path("open").c_str(), 0777), 0);
  const std::vector<uint8_t> old = Pattern(300, 9);
  for (const char* leaf : {"shut/old.wav", "open/kept.wav", "open/old.wav"}) {
    ASSERT_TRUE(WriteBytes(dir_.Path(leaf), old));
  }
  ASSERT_EQ(::chmod(dir_.Path("shut").c_str(), 0555), 0);
  ASSERT_EQ(::chmod(dir_.Path("open/kept.wav").c_str(), 0444), 0);
  ASSERT_EQ(::chmod(dir_.Path("open/old.wav").c_str(), 0666), 0);
  ASSERT_EQ(::symlink("new.wav", dir_.Path("open/link.wav").c_str()), 0);
  struct Case {
    std::string path;
    bool asked;
  } const cases[] = {
      {dir_.Path("folder.wav"), false},   {dir_.Path("pipe.wav"), false},
      {"/dev/full", false},               {dir_.Path("none/take.wav"), false},
      {dir_.Path("shut/old.wav"), false}, {dir_.Path("shut/new.wav"), false},
      {dir_.Path("open/kept.wav"), false}, {dir_.Path("open/old.wav"), true},
      {dir_.Path("open/new.wav"), true},  {dir_.Path("open/link.wav"), true},
  };
  const auto before = FolderNames(dir_.Path("open"));
  ReadOnlyAccess readOnly(dir_);  // as a user whom the modes stop, also when run as root
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ResetLinkState();
    g_WavFile.CloseFiles();
    platform::ScriptChooserAnswers({{Utf8ToUtf16(c.path)}});
    RunLooperExport();
    auto shown = platform::TakeShownMessages();
    EXPECT_EQ(GetPendingRequest(21), c.asked ? 1 : 0);
    if (c.asked) {
      EXPECT_TRUE(shown.empty());
      EXPECT_EQ(g_WavFile.Path(), c.path);
    } else {
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0].text, std::u16string(u"Looper export failed!\r\nPlease try again."));
      EXPECT_EQ(shown[0].caption, u"Notice");
      EXPECT_TRUE(g_WavFile.Path().empty());
    }
  }
  EXPECT_EQ(FolderNames(dir_.Path("open")), before);
  EXPECT_EQ(ReadBytes(dir_.Path("shut/old.wav")), old);
  EXPECT_EQ(ReadBytes(dir_.Path("open/kept.wav")), old);
  EXPECT_EQ(ReadBytes(dir_.Path("open/old.wav")), old);
  g_WavFile.CloseFiles();
}

TEST_F(LooperImport, ExportSetsPathAndRaisesDownload) {
  platform::ScriptChooserAnswers({{}, {dir_.WidePath("take")}});
  RunLooperExport();
  EXPECT_EQ(GetPendingRequest(21), 0);
  RunLooperExport();
  EXPECT_EQ(GetPendingRequest(21), 1);
  EXPECT_EQ(g_WavFile.Path(), dir_.Path("take.wav"));
  ASSERT_TRUE(g_WavFile.WriteHeader(16, 2, 44100, 24, 12));
  ASSERT_TRUE(g_WavFile.FinishWrite());
  EXPECT_EQ(ReadBytes(dir_.Path("take.wav")).size(), 44u);
}

}  // namespace
