/*
 * Runs the preset loader on a well-formed image and on damaged copies of it. The first two tests
 * go through LoadFile with files in a scratch folder; the last calls LoadImage directly, so its
 * 4608 lengths need no file writes. Together they pin the copied ranges, the order of the checks
 * and the unchanged image after a refusal.
 */
#include "files/preset_file.h"

#include <gtest/gtest.h>

#include <memory>

#include "files/format_test_images.h"
#include "tests/support/file_test_support.h"

namespace {

TEST(PresetFile, LoadsAndCopiesRanges) {
  ScratchFolder dir;
  auto good = PresetFileImage();
  ASSERT_TRUE(WriteBytes(dir.Path("p.mo"), good));
  auto file = std::make_unique<KV710_PresetFile>();
  int32_t error = -1;
  ASSERT_EQ(file->LoadFile(dir.WidePath("p.mo"), &error), 1);
  EXPECT_EQ(error, PresetFileOk);
  std::vector<uint8_t> record(2048), merge(2048);
  ASSERT_EQ(file->CopyBytes(record.data(), 0, 2048), 1);
  ASSERT_EQ(file->CopyBytes(merge.data(), 2048, 2048), 1);
  EXPECT_TRUE(std::equal(record.begin(), record.end(), good.begin() + 512));
  // 2560 is the 512-byte header plus the 2048-byte record.
  EXPECT_TRUE(std::equal(merge.begin(), merge.end(), good.begin() + 2560));
  std::vector<uint8_t> untouched(2049, 0xAA);
  // 2048 + 2049 = 4097, one byte past the data area.
  EXPECT_EQ(file->CopyBytes(untouched.data(), 2048, 2049), 0);
  EXPECT_EQ(untouched, std::vector<uint8_t>(2049, 0xAA));
  EXPECT_EQ(file->CopyBytes(untouched.data(), 0xFFFFFFFFu, 2), 0);
}

// Cases with two faults fix which check comes first. Flipping a bit of byte 600, inside the data
// area, shifts the sum by one; the header edits leave the sum alone.
TEST(PresetFile, ErrorCodesInOrder) {
  struct Case {
    const char* what;
    void (*change)(std::vector<uint8_t>&);
    int32_t code;
  } cases[] = {
      {"valid", [](std::vector<uint8_t>&) {}, PresetFileOk},
      {"4607 bytes", [](std::vector<uint8_t>& b) { b.pop_back(); }, PresetFileBadSize},
      {"4609 bytes", [](std::vector<uint8_t>& b) { b.push_back(0); }, PresetFileBadSize},
      {"type 2 and bad sum", [](std::vector<uint8_t>& b) { PutU32(b, 4, 2); b[600] ^= 1; }, PresetFileBadType},
      {"bad sum and bad variant", [](std::vector<uint8_t>& b) { b[600] ^= 1; PutU32(b, 8, 0); }, PresetFileBadSum},
      {"variant 0", [](std::vector<uint8_t>& b) { PutU32(b, 8, 0); }, PresetFileBadVariant},
  };
  ScratchFolder dir;
  for (const Case& c : cases) {
    auto b = PresetFileImage();
    c.change(b);
    ASSERT_TRUE(WriteBytes(dir.Path("p.mo"), b));
    KV710_PresetFile file;
    // No error code is -1, so a load that never sets error fails the comparison, even in the valid
    // case.
    int32_t error = -1;
    EXPECT_EQ(file.LoadFile(dir.WidePath("p.mo"), &error), c.code == PresetFileOk ? 1 : 0) << c.what;
    EXPECT_EQ(error, c.code) << c.what;
  }
  KV710_PresetFile missing;
  int32_t error = -1;
  EXPECT_EQ(missing.LoadFile(dir.WidePath("none.mo"), &error), 0);
  EXPECT_EQ(error, PresetFileCannotOpen);
}

TEST(PresetFile, EveryTruncationRefused) {
  auto good = PresetFileImage();
  for (size_t n = 0; n < good.size(); ++n) {
    KV710_PresetFile file;
    int32_t error = -1;
    // The bytes stay intact and only the stated size shrinks.
    EXPECT_EQ(file.LoadImage(good.data(), n, &error), 0);
    EXPECT_EQ(error, PresetFileBadSize);
    // Starts nonzero so that the 0 below must come from the copy.
    uint8_t first = 1;
    ASSERT_EQ(file.CopyBytes(&first, 0, 1), 1);
    EXPECT_EQ(first, 0);  // the image stays as constructed
  }
}

}  // namespace
