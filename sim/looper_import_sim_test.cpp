// The looper import against the simulated unit, with a converter that ends
// with success whatever it left: the converted file decides. A file the
// converter did not finish (its sizes never written, or its audio cut
// short under a finished header, as a disk that fills while the converter
// ends its file leaves it) or one of another format is a failed
// conversion: the unit hears of no upload, the file is gone, and the user
// reads one notice, the one of a temporary file that could not be written
// when the converter said that the disk is full, else the looper's own.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/notice_texts.h"
#include "catalogue/text_codec.h"
#include "files/looper_convert.h"
#include "files/user_file_loaders.h"
#include "files/wav_file.h"
#include "files/wav_test_support.h"
#include "link/looper_transfer.h"
#include "platform/fs/program_folder.h"
#include "platform/window/file_dialogs.h"
#include "platform/window/message_box.h"
#include "sim/writes_fixture.h"
#include "tests/support/file_test_support.h"

namespace {

constexpr int kUploadAnnouncement = 0xFD;

// The converter's last words when the disk filled as it finished its file.
const std::string kDiskFullWords =
    "Error writing trailer of LooperTemp.wav: No space left on device\n"
    "Error closing file LooperTemp.wav: No space left on device\n";

class LooperImportSimTest : public WritesFixture {
 protected:
  void SetUp() override {
#if defined(__SANITIZE_THREAD__)
    // The converter is a process that Qt starts in a way ThreadSanitizer
    // takes for a fork of this many-threaded program: it ends the program
    // at the next thread started. The build with AddressSanitizer runs this.
    GTEST_SKIP() << "the converter process is not run under ThreadSanitizer";
#endif
    WritesFixture::SetUp();
    InstallUserFileServices();  // the real looper file, g_WavFile
    platform::ScriptMessageAnswers({});
    platform::SetProgramFolder(dir_.Folder());
    // The converter beside the editor: it prints ffmpeg.says, puts
    // ffmpeg.made in place of its output file (its last argument) and ends
    // with success.
    const std::string script =
        "#!/bin/sh\nfor out; do :; done\ncat \"$0.says\"\ncp \"$0.made\" \"$out\"\nexit 0\n";
    ASSERT_TRUE(WriteBytes(dir_.Path("ffmpeg"), std::vector<uint8_t>(script.begin(), script.end())));
    ASSERT_EQ(::chmod(dir_.Path("ffmpeg").c_str(), 0755), 0);
    ASSERT_EQ(ConverterProgram(), dir_.WidePath("ffmpeg"));
    WavShape input;
    ASSERT_TRUE(WriteBytes(dir_.Path("take.wav"), MakeWav(input, Pattern(600, 1))));
  }
  void TearDown() override {
#if defined(__SANITIZE_THREAD__)
    return;
#endif
    WritesFixture::TearDown();
    platform::StopChooserScript();
    platform::StopMessageScript();
    g_WavFile.CloseFiles();
    platform::SetProgramFolder("");
  }

  // The import of take.wav, the converter leaving made and printing says.
  std::vector<platform::ShownMessage> Import(const std::vector<uint8_t>& made, const std::string& says) {
    EXPECT_TRUE(WriteBytes(dir_.Path("ffmpeg.made"), made));
    EXPECT_TRUE(WriteBytes(dir_.Path("ffmpeg.says"), std::vector<uint8_t>(says.begin(), says.end())));
    platform::ScriptChooserAnswers({{dir_.WidePath("take.wav")}});
    RunLooperImport();
    return platform::TakeShownMessages();
  }

  ScratchFolder dir_;
};

TEST_F(LooperImportSimTest, AConversionTheConverterDidNotFinishIsNotAnnounced) {
  RunStartup();
  WavShape looper;
  looper.channels = 2;
  looper.bits = 24;
  const std::vector<uint8_t> audio = Pattern(264600, 5);  // one second
  const std::vector<uint8_t> whole = MakeWav(looper, audio);
  // The sizes still 0xFFFFFFFF, 2558 bytes of the audio missing.
  std::vector<uint8_t> unfinished(whole.begin(), whole.end() - 2558);
  PutU32(unfinished, 4, 0xFFFFFFFFu);
  PutU32(unfinished, 40, 0xFFFFFFFFu);
  // A finished header over audio cut short.
  const std::vector<uint8_t> cut(whole.begin(), whole.end() - 2558);
  const std::vector<uint8_t> otherFormat = MakeWav(WavShape{}, audio);  // 16-bit mono
  const std::u16string notWritten = kMsgLooperTempNotWritten;
  const std::u16string looperNotice = kMsgWrongLooperFile;
  struct Case {
    const char* what;
    const std::vector<uint8_t>& made;
    std::string says;
    std::u16string notice;
  } const cases[] = {
      {"sizes never written", unfinished, "", looperNotice},
      {"sizes never written, the disk full", unfinished, kDiskFullWords, notWritten},
      {"finished header over cut audio", cut, "", looperNotice},
      {"finished header over cut audio, the disk full", cut, kDiskFullWords, notWritten},
      {"another format", otherFormat, "", looperNotice},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<platform::ShownMessage> shown = Import(c.made, c.says);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, c.notice);
    EXPECT_EQ(shown[0].caption, u"Warning");
    EXPECT_FALSE(std::filesystem::exists(dir_.Path("LooperTemp.wav")));
    // Every request the sender had waiting has gone out by now.
    ASSERT_NO_FATAL_FAILURE(LetCyclesPass());
    EXPECT_EQ(unit_.CountFrames(kUploadAnnouncement), 0);
    EXPECT_TRUE(writes_.LooperUploaded().empty());
  }
  // The whole file, with the same converter, reaches the unit byte for byte.
  EXPECT_TRUE(Import(whole, "").empty());
  ASSERT_TRUE(WaitForPost({LinkMsgLooperNotice, 1, kLooperImportDone}, 60000));
  EXPECT_EQ(unit_.CountFrames(kUploadAnnouncement), 1);
  EXPECT_EQ(writes_.LooperUploaded(), audio);
  EXPECT_TRUE(writes_.LooperUploadComplete());
}

// The converter copies its input's tags before the audio: a long comment
// (here 1228848 bytes of a LIST chunk) puts the audio beyond the first
// megabyte of a finished file. It is announced to the unit with its
// audio's size and chunk count, and the audio reaches the unit byte for
// byte.
TEST_F(LooperImportSimTest, AFinishedConversionWithLongTagsIsAnnounced) {
  RunStartup();
  WavShape looper;
  looper.channels = 2;
  looper.bits = 24;
  std::vector<uint8_t> info = {'I', 'N', 'F', 'O'};
  const std::vector<uint8_t> comment = WavChunk("ICMT", std::vector<uint8_t>(1228836, 'c'));
  info.insert(info.end(), comment.begin(), comment.end());
  looper.chunksBeforeData = {WavChunk("LIST", info)};
  ASSERT_EQ(looper.chunksBeforeData[0].size(), 8u + 1228848u);
  const std::vector<uint8_t> audio = Pattern(264600, 7);  // one second
  const std::vector<uint8_t> made = MakeWav(looper, audio);
  ASSERT_GT(made.size() - audio.size(), size_t{1} << 20);  // the audio starts beyond the first MiB
  const std::vector<platform::ShownMessage> shown = Import(made, "");
  ASSERT_TRUE(shown.empty()) << Utf16ToUtf8(shown[0].text);
  ASSERT_TRUE(WaitForPost({LinkMsgLooperNotice, 1, kLooperImportDone}, 60000));
  std::vector<SimBytes> announcements;
  for (const SimBytes& p : unit_.Payloads()) {
    if (!p.empty() && p[0] == kUploadAnnouncement) announcements.push_back(p);
  }
  ASSERT_EQ(announcements.size(), 1u);
  ASSERT_GE(announcements[0].size(), 9u);
  auto u32 = [](const SimBytes& b, size_t at) {
    return static_cast<uint32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24);
  };
  EXPECT_EQ(u32(announcements[0], 1), 264600u);  // the audio's size
  EXPECT_EQ(u32(announcements[0], 5), 11u);      // in chunks of 24576 bytes
  EXPECT_EQ(writes_.LooperUploaded(), audio);
  EXPECT_TRUE(writes_.LooperUploadComplete());
}

}  // namespace
