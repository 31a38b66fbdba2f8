/*
 * Writes small IR, NR and DS files to a scratch folder, loads them and checks the data and the
 * slot names, including refused files and names that need cutting or replacing. The last test
 * drives the looper through g_UserFileServices, writing a file and reading it back. The NR
 * buffers, the service table and g_WavFile are global, so these tests share state and the looper
 * test resets the services before and after itself.
 */
#include "files/user_file_loaders.h"

#include <gtest/gtest.h>

#include <cstring>

#include "catalogue/text_codec.h"

#include "files/ds_file.h"
#include "files/nr_file.h"
#include "files/wav_file.h"
#include "files/wav_test_support.h"
#include "link/transfer_state.h"
#include "link/user_file_services.h"
#include "tests/support/file_test_support.h"

namespace {

// Builds an NR file of 2055 bytes: 512 words holding 1 to 512, their sum at 2048 and the version
// text at 2052.
std::vector<uint8_t> NrBytes() {
  std::vector<uint8_t> b(2055, 0);
  uint32_t sum = 0;
  for (uint32_t j = 0; j < 512; ++j) {
    PutU32(b, j * 4, j + 1);
    sum += j + 1;
  }
  PutU32(b, 2048, sum);
  std::memcpy(b.data() + 2052, "2.0", 3);
  return b;
}

// The title as the upload sends it: the buffer's 25 bytes up to the first NUL.
std::string Title(const char (&name)[kUploadTitleSize]) { return std::string(name, strnlen(name, sizeof name)); }

TEST(Loaders, IrNamesAndRefusals) {
  ScratchFolder dir;
  const std::string base(30, 'r');
  ASSERT_TRUE(WriteBytes(dir.Path(base + ".wav"), MakeWav(WavShape{}, Pcm16({100, 200}, 1))));
  std::vector<int32_t> samples(2048, 9);
  char name[kUploadTitleSize] = {};  // the upload title buffer's size
  ASSERT_EQ(LoadIrWavFile(samples.data(), dir.WidePath(base + ".wav"), name), 1);
  EXPECT_EQ(Title(name), std::string(25, 'r'));
  // A 16-bit sample is widened to 24 bits, so 200 becomes 51200. The file has two samples, so the
  // rest of the buffer, filled with 9 beforehand, must turn to zero.
  EXPECT_EQ(samples[1], 200 * 256);
  EXPECT_EQ(samples[2], 0);

  WavShape slow;
  // This rate is not among those ConvertIr accepts, so the file loads but its conversion fails,
  // before the name is copied.
  slow.rate = 22050;
  ASSERT_TRUE(WriteBytes(dir.Path("slow.wav"), MakeWav(slow, Pcm16({1}, 1))));
  char untouched[kUploadTitleSize] = {};
  EXPECT_EQ(LoadIrWavFile(samples.data(), dir.WidePath("slow.wav"), untouched), 0);
  EXPECT_EQ(untouched[0], 0);
}

TEST(Loaders, NrFillsTheUploadBuffer) {
  ScratchFolder dir;
  const std::string title(40, 'n');
  ASSERT_TRUE(WriteBytes(dir.Path(title + ".amp"), NrBytes()));
  char name[kUploadTitleSize] = {};
  ASSERT_TRUE(LoadNrFile(dir.WidePath(title + ".amp"), name));
  EXPECT_EQ(Title(name), std::string(25, 'n'));
  // Word j holds j + 1, so a 7 at index 5 shows that the later words moved down by one.
  EXPECT_EQ(g_NrPackedWords[5], 7);  // word 5 (value 6) left out
  const uint8_t* sent = reinterpret_cast<const uint8_t*>(g_NrUploadWords);
  EXPECT_EQ(std::memcmp(sent, g_NrPackedWords, sizeof g_NrUploadWords), 0);
  auto bad = NrBytes();
  // Changes the version text from 2.0 to 2.1, which must be refused.
  bad[2054] = '1';
  ASSERT_TRUE(WriteBytes(dir.Path("bad.amp"), bad));
  EXPECT_FALSE(LoadNrFile(dir.WidePath("bad.amp"), name));
}

TEST(Loaders, DsReadsAllDataBytes) {
  ScratchFolder dir;
  std::vector<uint8_t> data(kDsDataSize);
  // Neighbouring bytes differ, so data read from a wrong offset would not match.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i ^ 0x5A);
  DSFile writer;
  int error = 0;
  const std::string title = std::string(40, 'd');
  ASSERT_TRUE(writer.Save(dir.Path(title + ".ds"), data.data(), kDsDataSize, &error));
  std::vector<uint8_t> out(kDsDataSize);
  char name[kUploadTitleSize] = {};
  ASSERT_TRUE(LoadDsFile(out.data(), dir.WidePath(title + ".ds"), name));
  EXPECT_EQ(out, data);
  EXPECT_EQ(Title(name), std::string(25, 'd'));

  // A 1000-byte file loads as a DS file but holds too few bytes.
  std::vector<uint8_t> small(1000, 0);
  PutU32(small, 0, 1000);
  std::memcpy(small.data() + 36, "V1.0.0", 6);
  ASSERT_TRUE(WriteBytes(dir.Path("small.ds"), small));
  EXPECT_FALSE(LoadDsFile(out.data(), dir.WidePath("small.ds"), name));
}

// Every loader over file names the unit may or may not show: each character
// without a Windows-1252 byte becomes '?', the file loads, and exactly the
// 25 bytes of the upload title buffer are written.
TEST(Loaders, TitlesFromFileNames) {
  ScratchFolder dir;
  std::vector<uint8_t> dsData(kDsDataSize, 0x21);
  struct Loader {
    const char* what;
    const char* extension;
    // The lambdas capture nothing and so convert to this plain function pointer; the IR and DS
    // ones supply their own data buffer, as just the name is checked here.
    bool (*load)(const std::u16string& path, char* name);
  } loaders[] = {
      {"IR", ".wav",
       [](const std::u16string& path, char* name) {
         static int32_t samples[2048];
         return LoadIrWavFile(samples, path, name) == 1;
       }},
      {"NR", ".amp", [](const std::u16string& path, char* name) { return LoadNrFile(path, name); }},
      {"DS", ".ds",
       [](const std::u16string& path, char* name) {
         static uint8_t data[kDsDataSize];
         return LoadDsFile(data, path, name);
       }},
  };
  // The cut at 25 counts converted characters: after 24 letters the replaced one still fits as the
  // last byte, after 25 it is dropped. A surrogate pair gives one question mark, not two.
  struct Case {
    std::u16string base;
    std::string title;
  } cases[] = {
      {u"Room", "Room"},
      {u"Caf\u00e9 \u20ac", "Caf\xe9 \x80"},                  // Windows-1252 characters
      {u"\u5927\u5385 hall", "?? hall"},                         // outside Windows-1252
      {u"\U0001F3B8 amp", "? amp"},                              // one character of two code units
      {std::u16string(24, u'x') + u"\u0416", std::string(24, 'x') + "?"},
      {std::u16string(25, u'y') + u"\u0416", std::string(25, 'y')},
      {std::u16string(40, u'z'), std::string(25, 'z')},
  };
  for (const Loader& l : loaders) {
    for (const Case& c : cases) {
      const std::u16string path = Utf8ToUtf16(dir.Folder()) + u"/" + c.base + Utf8ToUtf16(l.extension);
      const std::string file = Utf16ToUtf8(path);
      // Comparing with a std::string compares the text; two char pointers would compare addresses.
      if (l.extension == std::string(".wav")) {
        ASSERT_TRUE(WriteBytes(file, MakeWav(WavShape{}, Pcm16({1, 2, 3}, 1))));
      } else if (l.extension == std::string(".amp")) {
        ASSERT_TRUE(WriteBytes(file, NrBytes()));
      } else {
        DSFile writer;
        int error = 0;
        ASSERT_TRUE(writer.Save(file, dsData.data(), kDsDataSize, &error));
      }
      char name[kUploadTitleSize];
      // The nonzero fill proves that the loader itself writes the zeros after a short name. A
      // 25-byte name leaves no room for a terminator.
      std::memset(name, 0x7F, sizeof name);
      ASSERT_TRUE(l.load(path, name)) << l.what << " " << c.title;
      EXPECT_EQ(Title(name), c.title) << l.what;
      for (size_t i = c.title.size(); i < sizeof name; ++i) EXPECT_EQ(name[i], 0) << l.what << " " << i;
    }
  }
}

TEST(Loaders, ServicesReachTheLooperFile) {
  ScratchFolder dir;
  ResetUserFileServices();
  InstallUserFileServices();
  g_WavFile.SetPath(dir.Path("loop.wav"));
  // Six bytes are one stereo 24-bit frame, the least audio OpenForRead accepts.
  ASSERT_TRUE(g_UserFileServices.wavWriteHeader(16, 2, 44100, 24, 6));
  const uint8_t audio[6] = {1, 2, 3, 4, 5, 6};
  ASSERT_TRUE(g_UserFileServices.wavAppendData(audio, 6));
  ASSERT_TRUE(g_UserFileServices.wavFinishWrite());
  g_UserFileServices.wavCloseFiles();
  // Closing the files cleared the path, so it must be set again before reading.
  g_WavFile.SetPath(dir.Path("loop.wav"));
  ASSERT_EQ(g_WavFile.OpenForRead(), WavOpenOk);
  ASSERT_TRUE(g_UserFileServices.wavSeekData(2));
  uint8_t back[8] = {};
  // Seeking to 2 leaves 4 of the 6 audio bytes, so a request for 8 returns 4, starting with the
  // value 3.
  EXPECT_EQ(g_UserFileServices.wavReadData(back, 8), 4);
  EXPECT_EQ(back[0], 3);
  g_UserFileServices.wavCloseFiles();
  EXPECT_FALSE(g_WavFile.ReadFileOpen());
  ResetUserFileServices();
}

}  // namespace
