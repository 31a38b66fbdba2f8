#include "files/user_file_loaders.h"

#include <gtest/gtest.h>

#include <cstring>

#include "files/ds_file.h"
#include "files/file_test_support.h"
#include "files/nr_file.h"
#include "files/wav_file.h"
#include "files/wav_test_support.h"
#include "link/transfer_state.h"
#include "link/user_file_services.h"

namespace {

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

TEST(Loaders, IrNamesAndRefusals) {
  ScratchFolder dir;
  const std::string base(30, 'r');
  ASSERT_TRUE(WriteBytes(dir.Path(base + ".wav"), MakeWav(WavShape{}, Pcm16({100, 200}, 1))));
  std::vector<int32_t> samples(2048, 9);
  char name[26] = {};
  ASSERT_EQ(LoadIrWavFile(samples.data(), dir.WidePath(base + ".wav"), name), 1);
  EXPECT_EQ(std::string(name), std::string(25, 'r'));
  EXPECT_EQ(samples[1], 200 * 256);
  EXPECT_EQ(samples[2], 0);

  WavShape slow;
  slow.rate = 22050;
  ASSERT_TRUE(WriteBytes(dir.Path("slow.wav"), MakeWav(slow, Pcm16({1}, 1))));
  char untouched[26] = {};
  EXPECT_EQ(LoadIrWavFile(samples.data(), dir.WidePath("slow.wav"), untouched), 0);
  EXPECT_EQ(untouched[0], 0);
}

TEST(Loaders, NrFillsTheUploadBuffer) {
  ScratchFolder dir;
  const std::string title(40, 'n');
  ASSERT_TRUE(WriteBytes(dir.Path(title + ".amp"), NrBytes()));
  char name[26] = {};
  ASSERT_TRUE(LoadNrFile(dir.WidePath(title + ".amp"), name));
  EXPECT_EQ(std::string(name), std::string(25, 'n'));
  EXPECT_EQ(g_NrPackedWords[5], 7);  // word 5 (value 6) left out
  const uint8_t* sent = reinterpret_cast<const uint8_t*>(g_NrUploadWords);
  EXPECT_EQ(std::memcmp(sent, g_NrPackedWords, sizeof g_NrUploadWords), 0);
  auto bad = NrBytes();
  bad[2054] = '1';
  ASSERT_TRUE(WriteBytes(dir.Path("bad.amp"), bad));
  EXPECT_FALSE(LoadNrFile(dir.WidePath("bad.amp"), name));
}

TEST(Loaders, DsReadsAllDataBytes) {
  ScratchFolder dir;
  std::vector<uint8_t> data(kDsDataSize);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i ^ 0x5A);
  DSFile writer;
  int error = 0;
  const std::string title = std::string(40, 'd');
  ASSERT_TRUE(writer.Save(dir.Path(title + ".ds"), data.data(), kDsDataSize, &error));
  std::vector<uint8_t> out(kDsDataSize);
  char name[26] = {};
  ASSERT_TRUE(LoadDsFile(out.data(), dir.WidePath(title + ".ds"), name));
  EXPECT_EQ(out, data);
  EXPECT_EQ(std::string(name), std::string(25, 'd'));

  // A 1000-byte file loads as a DS file but holds too few bytes.
  std::vector<uint8_t> small(1000, 0);
  PutU32(small, 0, 1000);
  std::memcpy(small.data() + 36, "V1.0.0", 6);
  ASSERT_TRUE(WriteBytes(dir.Path("small.ds"), small));
  EXPECT_FALSE(LoadDsFile(out.data(), dir.WidePath("small.ds"), name));
}

TEST(Loaders, ServicesReachTheLooperFile) {
  ScratchFolder dir;
  ResetUserFileServices();
  InstallUserFileServices();
  g_WavFile.SetPath(dir.Path("loop.wav"));
  ASSERT_TRUE(g_UserFileServices.wavWriteHeader(16, 2, 44100, 24, 6));
  const uint8_t audio[6] = {1, 2, 3, 4, 5, 6};
  ASSERT_TRUE(g_UserFileServices.wavAppendData(audio, 6));
  g_UserFileServices.wavCloseFiles();
  g_WavFile.SetPath(dir.Path("loop.wav"));
  ASSERT_EQ(g_WavFile.OpenForRead(), WavOpenOk);
  ASSERT_TRUE(g_UserFileServices.wavSeekData(2));
  uint8_t back[8] = {};
  EXPECT_EQ(g_UserFileServices.wavReadData(back, 8), 4);
  EXPECT_EQ(back[0], 3);
  g_UserFileServices.wavCloseFiles();
  EXPECT_FALSE(g_WavFile.ReadFileOpen());
  ResetUserFileServices();
}

}  // namespace
