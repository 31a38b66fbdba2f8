#include "launcher/firmware_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>

#include "catalogue/text_codec.h"
#include "launcher/launcher_test_support.h"
#include "sim/sim_firmware.h"

namespace {

SimFirmwareImage ThreeSections() {
  SimFirmwareImage image = MakeSimFirmwareImage({2, 3, 1});
  image.applyCommand = 0x41;
  image.applyReplyCode = 0xC2;
  image.applyWait = 0x01020304;
  image.sections[1].blockWait = 77;
  image.sections[2].firstBlock = 0xFFFF;
  return image;
}

// Reading what the writer wrote gives back every field and every byte.
TEST(FirmwareFile, ReadsBackWhatTheWriterLaidOut) {
  SimFirmwareImage image = ThreeSections();
  std::vector<uint8_t> bytes = BuildSimFirmware(image);
  FirmwareFile file;
  ASSERT_EQ(file.LoadBytes(bytes), static_cast<int>(bytes.size()));
  EXPECT_TRUE(file.CheckTag());

  FirmwareHeader header;
  ASSERT_EQ(file.GetFileHeader(reinterpret_cast<uint8_t*>(&header)), 128);
  EXPECT_EQ(std::memcmp(header.FileTag, "Tavel_TAG", 9), 0);
  EXPECT_STREQ(header.DeviceNameTag, "TAVEL_KV710LITE");
  EXPECT_EQ(header.ApplyCommand, 0x41);
  EXPECT_EQ(header.ApplyReplyCode, 0xC2);
  EXPECT_EQ(uint32_t{header.ApplyWait}, 0x01020304u);
  EXPECT_EQ(header.SectionCount, 3);
  EXPECT_EQ(std::memcmp(header.ApplyParameter, image.applyParameter, 4), 0);

  for (int n = 1; n <= 3; ++n) {
    const SimFirmwareSection& s = image.sections[static_cast<size_t>(n - 1)];
    SectionHeader h;
    ASSERT_EQ(file.GetSectionHeader(n, reinterpret_cast<uint8_t*>(&h)), 512) << n;
    EXPECT_EQ(uint32_t{h.DataLength}, s.data.size());
    EXPECT_EQ(h.BlockCommand, s.blockCommand);
    EXPECT_EQ(h.BlockAckCode, s.blockAckCode);
    EXPECT_EQ(uint32_t{h.BlockWait}, s.blockWait);
    EXPECT_EQ(uint16_t{h.FirstBlock}, s.firstBlock);
    std::vector<uint8_t> data(h.DataLength);
    ASSERT_EQ(file.GetSectionData(n, data.data()), static_cast<int>(s.data.size()));
    EXPECT_EQ(data, s.data) << n;
  }
  // And the bytes of each part are where the layout puts them.
  SectionHeader h1;
  file.GetSectionHeader(1, reinterpret_cast<uint8_t*>(&h1));
  EXPECT_EQ(std::memcmp(&h1, bytes.data() + 128, 512), 0);
  EXPECT_EQ(uint32_t{h1.NextHeaderOffset}, 640u + 1024u);
}

TEST(FirmwareFile, EveryShorterCutIsRefused) {
  std::vector<uint8_t> bytes = BuildSimFirmware(ThreeSections());
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    FirmwareFile file;
    std::vector<uint8_t> part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
    ASSERT_EQ(file.LoadBytes(part), 0) << "cut at " << cut;
    // The getters stay inside what is held.
    uint8_t header[128];
    std::vector<uint8_t> sink(4096);
    EXPECT_EQ(file.GetFileHeader(header), cut >= 128 ? 128 : 0);
    for (int n = 0; n <= 4; ++n) {
      file.GetSectionHeader(n, sink.data());
      file.GetSectionData(n, sink.data());
    }
  }
}

TEST(FirmwareFile, RefusesBadTagsCountsAndLengths) {
  struct Case {
    const char* name;
    void (*mutate)(SimFirmwareImage&);
    void (*patch)(std::vector<uint8_t>&);
  };
  const Case cases[] = {
      {"TagInOtherCase", [](SimFirmwareImage& i) { i.tag = "tavel_TAG"; }, nullptr},
      {"TagMissing", [](SimFirmwareImage& i) { i.tag = "Tavel_TAX"; }, nullptr},
      {"NegativeSectionCount", [](SimFirmwareImage& i) { i.sectionCount = 0x80; }, nullptr},
      {"MoreSectionsThanHeld", [](SimFirmwareImage& i) { i.sectionCount = 4; }, nullptr},
      {"LengthNotWholeBlocks", nullptr,
       [](std::vector<uint8_t>& b) { b[128 + 17] = 0x01; }},  // 1025 bytes instead of 1024
      {"NextHeaderPastTheEnd", nullptr,
       [](std::vector<uint8_t>& b) { b[128 + 13 + 3] = 0x7F; }},
      {"DataPositionZero", nullptr,
       [](std::vector<uint8_t>& b) {
         size_t second = 640 + 1024;
         std::memset(&b[second + 9], 0, 4);
       }},
      {"NoSections", [](SimFirmwareImage& i) { i.sections.clear(); }, nullptr},
      // Section 2 leads back to section 1's header, so "section 3" would
      // be section 1 again.
      {"ChainBackToAnEarlierSection", nullptr,
       [](std::vector<uint8_t>& b) {
         const uint32_t first = 128;
         std::memcpy(&b[640 + 1024 + 13], &first, 4);
       }},
      // One section whose chain points at itself, counted 127 times.
      {"ChainBackToItself",
       [](SimFirmwareImage& i) {
         i.sections.resize(1);
         i.sectionCount = 127;
       },
       [](std::vector<uint8_t>& b) {
         const uint32_t first = 128;
         std::memcpy(&b[128 + 13], &first, 4);
       }},
  };
  for (const Case& c : cases) {
    SimFirmwareImage image = ThreeSections();
    if (c.mutate) c.mutate(image);
    std::vector<uint8_t> bytes = BuildSimFirmware(image);
    if (c.patch) c.patch(bytes);
    FirmwareFile file;
    EXPECT_EQ(file.LoadBytes(bytes), 0) << c.name;
  }
}

TEST(FirmwareFile, SectionLookupRefusesOutsideTheCountAndBeforeLoading) {
  FirmwareFile none;
  uint8_t buf[1024];
  EXPECT_EQ(none.GetFileHeader(buf), 0);
  EXPECT_EQ(none.GetSectionHeader(1, buf), 0);
  EXPECT_EQ(none.GetSectionData(1, buf), 0);
  EXPECT_FALSE(none.CheckTag());

  FirmwareFile file;
  ASSERT_GT(file.LoadBytes(BuildSimFirmware(MakeSimFirmwareImage({1, 1}))), 0);
  EXPECT_EQ(file.GetSectionHeader(0, buf), 0);
  EXPECT_EQ(file.GetSectionHeader(3, buf), 0);
  EXPECT_EQ(file.GetSectionData(-1, buf), 0);
  EXPECT_EQ(file.GetSectionData(2, buf), 512);

  // A file without sections is refused, and nothing is found in it.
  FirmwareFile empty;
  SimFirmwareImage image;
  EXPECT_EQ(empty.LoadBytes(BuildSimFirmware(image)), 0);
  EXPECT_EQ(empty.GetSectionHeader(1, buf), 0);
}

// Section 1's data is always at 640 whatever its DataPosition says; later
// sections' data begins one byte before their DataPosition.
TEST(FirmwareFile, DataPositionCountsFromOneAfterTheFirstSection) {
  SimFirmwareImage image = MakeSimFirmwareImage({1, 1});
  std::vector<uint8_t> bytes = BuildSimFirmware(image);
  bytes[128 + 9] = 0x55;  // section 1's DataPosition is not read
  // Move section 2's data 512 bytes further, behind a gap.
  size_t second = 640 + 512;
  size_t oldData = second + 512;
  std::vector<uint8_t> data(bytes.begin() + static_cast<std::ptrdiff_t>(oldData), bytes.end());
  bytes.resize(oldData + 512, 0xEE);
  bytes.insert(bytes.end(), data.begin(), data.end());
  uint32_t position = static_cast<uint32_t>(oldData + 512 + 1);
  std::memcpy(&bytes[second + 9], &position, 4);
  FirmwareFile file;
  ASSERT_EQ(file.LoadBytes(bytes), static_cast<int>(bytes.size()));
  std::vector<uint8_t> out(512);
  ASSERT_EQ(file.GetSectionData(1, out.data()), 512);
  EXPECT_EQ(out, image.sections[0].data);
  ASSERT_EQ(file.GetSectionData(2, out.data()), 512);
  EXPECT_EQ(out, image.sections[1].data);
}

TEST(FirmwareFile, ChoosesTheGreatestVersionCharacters) {
  struct Case {
    const char* name;
    std::vector<std::u16string> names;
    int choice;
  };
  // Device name "DEV" (3 characters): versions at positions 5, 7 and 9.
  const Case cases[] = {
      {"None", {}, -1},
      {"One", {u"DEV_V1.0.0.mr"}, 0},
      {"GreaterPatch", {u"DEV_V1.0.0.mr", u"DEV_V1.0.1.mr"}, 1},
      {"MajorBeatsMinorAndPatch", {u"DEV_V2.0.0.mr", u"DEV_V1.9.9.mr"}, 0},
      {"MajorWinsLater", {u"DEV_V1.9.9.mr", u"DEV_V2.0.0.mr"}, 1},
      {"EqualKeepsTheFirstListed", {u"DEV_V1.2.3.mr", u"DEV_X1.2.3.mr"}, 0},
      {"OnlyTheFixedCharactersCount", {u"DEV_V1.9.0.mr", u"DEV_V1.10.0.mr"}, 0},
      {"SmallerMinorKeeps", {u"DEV_V1.5.0.mr", u"DEV_V1.4.9.mr", u"DEV_V1.5.1.mr"}, 2},
      {"TooShortLoses", {u"DEV.mr", u"DEV_V0.0.0.mr"}, 1},
      {"TooShortStaysAgainstShorter", {u"DEV_V1.mr", u"DEV.mr"}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ChooseFirmwareFile(c.names, 3), c.choice) << c.name;
}

// The files lie in Firmware/ beside the launcher; a Firmware/ folder in the
// working directory the launcher was started from is not looked at.
TEST(FirmwareFile, FindsTheNewestFileOfTheDeviceBesideTheProgramAndLoadsIt) {
  const std::filesystem::path started = std::filesystem::temp_directory_path() /
                                        ("kv_firmware_started_" + std::to_string(::getpid()));
  std::filesystem::create_directories(started / "Firmware");
  std::vector<uint8_t> bytes = BuildSimFirmware(MakeSimFirmwareImage({1}));
  {
    std::ofstream decoy(started / "Firmware/TAVEL_KV710LITE_V9.9.9.mr", std::ios::binary);
    decoy.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  ScratchDir dir("kv_firmware_find");
  std::filesystem::current_path(started);
  dir.Write("Firmware/TAVEL_KV710LITE_V1.2.3.mr", bytes);
  dir.Write("Firmware/TAVEL_KV710LITE_V1.3.0.mr", bytes);
  dir.Write("Firmware/TAVEL_KV710LITE_V9.9.9.txt", bytes);
  dir.Write("Firmware/OTHER_UNIT_V9.9.9.mr", bytes);
  EXPECT_EQ(FirmwareFolder(), Utf8ToUtf16((dir.Path() / "Firmware/").string()));
  uint8_t name[32] = "TAVEL_KV710LITE";
  std::u16string found;
  ASSERT_TRUE(FindFirmwareFile(name, &found));
  EXPECT_EQ(found, u"TAVEL_KV710LITE_V1.3.0.mr");
  FirmwareFile file;
  EXPECT_EQ(file.Load(FirmwareFolder() + found), static_cast<int>(bytes.size()));
  FirmwareFile missing;
  EXPECT_EQ(missing.Load(FirmwareFolder() + u"none.mr"), 0);

  uint8_t other[32] = "KV999";
  EXPECT_FALSE(FindFirmwareFile(other, &found));
  std::filesystem::remove_all(started);
}

// The size decides before anything is read: a file of the largest size
// is read whole, one byte more is refused, and a file of 2 TiB (sparse, so
// nothing of it is written) is refused at once without a buffer for it.
TEST(FirmwareFile, RefusesAFileFarLargerThanFirmwareFromItsSize) {
  ScratchDir dir("kv_firmware_size");
  const std::vector<uint8_t> bytes = BuildSimFirmware(MakeSimFirmwareImage({1}));
  struct Case {
    const char* name;
    uintmax_t size;
    int loaded;
  };
  const Case cases[] = {
      {"largest", static_cast<uintmax_t>(kMaxFirmwareFileSize), kMaxFirmwareFileSize},
      {"one byte more", static_cast<uintmax_t>(kMaxFirmwareFileSize) + 1, 0},
      {"two tebibytes", uintmax_t{2} << 40, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.Write("Firmware/big.mr", bytes);
    std::filesystem::resize_file(dir.Path() / "Firmware/big.mr", c.size);
    FirmwareFile file;
    EXPECT_EQ(file.Load(FirmwareFolder() + u"big.mr"), c.loaded);
    EXPECT_EQ(file.CheckTag(), c.loaded != 0);
  }
}

// A name that is no regular file is refused at once: a named pipe with no
// writer would hold the update window forever if the reader waited on it.
TEST(FirmwareFile, RefusesWhatIsNoRegularFile) {
  ScratchDir dir("kv_firmware_kind");
  std::filesystem::create_directories(dir.Path() / "Firmware/folder.mr");
  ASSERT_EQ(::mkfifo((dir.Path() / "Firmware/pipe.mr").c_str(), 0644), 0);
  for (const char16_t* name : {u"folder.mr", u"pipe.mr"}) {
    FirmwareFile file;
    EXPECT_EQ(file.Load(FirmwareFolder() + name), 0);
    EXPECT_FALSE(file.CheckTag());
  }
}

TEST(FirmwareFile, NoFolderFindsNothing) {
  ScratchDir dir("kv_firmware_none");
  std::filesystem::remove_all(dir.Path() / "Firmware");
  uint8_t name[32] = "TAVEL_KV710LITE";
  std::u16string found;
  EXPECT_FALSE(FindFirmwareFile(name, &found));
}

}  // namespace
