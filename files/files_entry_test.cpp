/*
 * Runs the upload picker from scripted file choice to the global upload buffers, with real files
 * in a temporary folder where a loader has to read them. Each test queues the chooser's answer,
 * calls PickUserFilesForUpload, and then looks at the return value, the upload globals and the
 * notices recorded in place of answered message boxes.
 */
#include "files/files_entry.h"

#include <gtest/gtest.h>

#include <cstring>

#include "files/ds_file.h"
#include "files/wav_test_support.h"
#include "link/transfer_state.h"
#include "platform/window/file_dialogs.h"
#include "platform/window/message_box.h"
#include "tests/support/file_test_support.h"

namespace {

class UserFilePick : public ::testing::Test {
 protected:
  // The picker works on globals, so each test starts and ends with them reset; otherwise a kind or
  // count from one test could satisfy the next.
  void SetUp() override {
    ResetTransferState();
    platform::ScriptMessageAnswers({});
  }
  void TearDown() override {
    platform::StopChooserScript();
    platform::StopMessageScript();
    ResetTransferState();
  }
  ScratchFolder dir_;
};

TEST_F(UserFilePick, SingleValidFileIsLoadedAtOnce) {
  std::vector<uint8_t> data(kDsDataSize, 0x33);
  DSFile writer;
  int error = 0;
  ASSERT_TRUE(writer.Save(dir_.Path("Fuzzy.ds"), data.data(), kDsDataSize, &error));
  // A single file fills only entry 0, so this leftover can vanish only if the picker empties the
  // whole array first.
  g_UploadNames[5] = u"stale";
  platform::ScriptChooserAnswers({{dir_.WidePath("Fuzzy.ds")}});
  EXPECT_EQ(PickUserFilesForUpload(UploadDs), 1);
  EXPECT_EQ(g_UploadNames[0], dir_.WidePath("Fuzzy.ds"));
  EXPECT_EQ(g_UploadNames[5], u"");
  EXPECT_EQ(g_DsUploadData[100], 0x33);
  EXPECT_STREQ(g_UploadFileTitle, "Fuzzy");
  EXPECT_EQ(g_UploadKind.load(), UploadDs);
  EXPECT_EQ(g_UploadFileCount.load(), 1);
  EXPECT_TRUE(platform::TakeShownMessages().empty());
}

// Names that fill the upload title buffer: its 25 bytes, nothing past them.
TEST_F(UserFilePick, TitleFillsTheUploadBufferExactly) {
  const std::string base(25, 't');
  std::vector<uint8_t> data(kDsDataSize, 0x44);
  DSFile writer;
  int error = 0;
  ASSERT_TRUE(writer.Save(dir_.Path(base + ".ds"), data.data(), kDsDataSize, &error));
  // 2055 bytes are 512 words (2048), a 4-byte sum and a 3-byte trailer. The words are all zero, so
  // the zero sum is already right and only the trailer at 2052 has to be written.
  std::vector<uint8_t> nr(2055, 0);
  std::memcpy(nr.data() + 2052, "2.0", 3);
  ASSERT_TRUE(WriteBytes(dir_.Path(base + ".amp"), nr));
  ASSERT_TRUE(WriteBytes(dir_.Path(base + ".wav"), MakeWav(WavShape{}, Pcm16({1, 2}, 1))));
  struct Case {
    int kind;
    const char* extension;
  } cases[] = {{UploadDs, ".ds"}, {UploadNr, ".amp"}, {UploadIr, ".wav"}};
  for (const Case& c : cases) {
    platform::ScriptChooserAnswers({{dir_.WidePath(base + c.extension)}});
    EXPECT_EQ(PickUserFilesForUpload(c.kind), 1) << c.extension;
    // A 25-character title leaves no room for a closing zero, so the string is built with an
    // explicit length; a C string comparison would read past the buffer.
    EXPECT_EQ(std::string(g_UploadFileTitle, sizeof g_UploadFileTitle), base) << c.extension;
    EXPECT_TRUE(platform::TakeShownMessages().empty());
  }
}

TEST_F(UserFilePick, SingleBadFileShowsTheKindsNotice) {
  // Forty bytes are too few for a DS header (512) or an NR file (2055), and they do not begin with
  // RIFF, so one file fails all three loaders.
  ASSERT_TRUE(WriteBytes(dir_.Path("bad.x"), std::vector<uint8_t>(40, 1)));
  struct Case {
    int kind;
    const char16_t* text;
  } cases[] = {
      {UploadDs, u"Wrong file format!\r\nPlease check compatibility of DS file"},
      {UploadNr, u"Wrong file format!\r\nPlease check compatibility of NR file"},
      {UploadIr, u"Wrong file format!\r\nPlease check compatibility of IR file"},
  };
  for (const Case& c : cases) {
    platform::ScriptChooserAnswers({{dir_.WidePath("bad.x")}});
    EXPECT_EQ(PickUserFilesForUpload(c.kind), 0);
    auto shown = platform::TakeShownMessages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, c.text);
    EXPECT_EQ(shown[0].caption, u"Warning");
    // Still 0 from the reset, as a refused file must not publish its kind.
    EXPECT_EQ(g_UploadKind.load(), 0);
  }
}

TEST_F(UserFilePick, SeveralFilesAreLeftForTheUpload) {
  // These paths need not exist, because no loader runs for more than one file.
  platform::ScriptChooserAnswers({{u"/ir/a.wav", u"/ir/b.wav", u"/ir/c.wav"}});
  EXPECT_EQ(PickUserFilesForUpload(UploadIr), 3);
  EXPECT_EQ(g_UploadNames[0], u"/ir");
  EXPECT_EQ(g_UploadNames[3], u"c.wav");
  EXPECT_EQ(g_UploadKind.load(), UploadIr);
  EXPECT_EQ(g_UploadFileCount.load(), 3);
  platform::ScriptChooserAnswers({{}});
  EXPECT_EQ(PickUserFilesForUpload(UploadNr), 0);
  // An unknown kind returns before any chooser is called, so it needs no scripted answer.
  EXPECT_EQ(PickUserFilesForUpload(7), 0);
}

}  // namespace
