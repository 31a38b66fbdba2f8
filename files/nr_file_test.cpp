/*
 * Checks the NR reader on whole, damaged and cut images, both through files in a scratch folder
 * and straight from memory. The cases cover the order of the packed words, the sum and trailer
 * checks, the title's conversion to one byte a character, and the splitting of paths.
 */
#include "files/nr_file.h"

#include <gtest/gtest.h>

#include <cstring>

#include "files/format_test_images.h"
#include "tests/support/file_test_support.h"

namespace {

TEST(NrFile, AcceptedFilePacksWords) {
  ScratchFolder dir;
  ASSERT_TRUE(WriteBytes(dir.Path("Clean.amp"), NrImage()));
  NrFile nr;
  int32_t packed[kNrPackedCount] = {};
  ASSERT_EQ(nr.Load(dir.WidePath("Clean.amp"), packed), 1);
  EXPECT_EQ(nr.loaded, 1);
  EXPECT_STREQ(nr.name, "Clean");
  EXPECT_EQ(nr.raw.size(), 2055u);
  int k = 0;
  for (int j = 0; j < 512; ++j) {
    if (j % 6 == 5) continue;
    // The unsigned product wraps, so both signs occur: word 127 is 0xFF7F7F7F, word 128 is
    // 0x00808080.
    ASSERT_EQ(packed[k], static_cast<int32_t>(j * 0x01010101u + 0x80000000u)) << j;
    ++k;
  }
  EXPECT_EQ(k, kNrPackedCount);
}

TEST(NrFile, Checks) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int loaded;
  };
  auto badSum = NrImage();
  // Changes word 0 by one while the stored sum stays, so only the sum check can refuse it.
  badSum[0] ^= 1;
  std::vector<Case> cases = {
      {"valid", NrImage(), 1},
      {"trailer 2.1", NrImage("2.1"), 0},
      {"sum off", badSum, 0},
      {"bytes between sum and trailer", NrImage("2.0", 17), 1},
      {"empty", {}, 0},
      {"one byte", {'0'}, 0},
      {"two bytes", {'.', '0'}, 0},
  };
  ScratchFolder dir;
  for (const Case& c : cases) {
    ASSERT_TRUE(WriteBytes(dir.Path("n.amp"), c.bytes));
    NrFile nr;
    // Left unset, since a refused load does not write it.
    int32_t packed[kNrPackedCount];
    EXPECT_EQ(nr.Load(dir.WidePath("n.amp"), packed), c.loaded) << c.what;
  }
}

TEST(NrFile, TwelveByteFileNeedsZeroSum) {
  // Three words; the last one ends with the trailer "2.0".
  std::vector<uint8_t> b(12, 0);
  b[9] = '2';
  b[10] = '.';
  b[11] = '0';
  uint32_t w2 = GetU32(b, 8);
  // w2 is 0x302E3200; with word 1 at 1 the three words wrap to 0, which matches the stored sum of
  // a file too short to have one.
  PutU32(b, 0, 0u - w2 - 1);
  PutU32(b, 4, 1);
  NrFile nr;
  int32_t packed[kNrPackedCount] = {};
  EXPECT_EQ(nr.LoadBytes(b.data(), b.size(), u"x", packed), 1);
  // Word 3 lies past the 12 bytes and keeps the zero from the constructor.
  EXPECT_EQ(packed[3], 0);
  // The sum is now 1 against a stored 0.
  PutU32(b, 4, 2);
  NrFile other;
  EXPECT_EQ(other.LoadBytes(b.data(), b.size(), u"x", packed), 0);
}

TEST(NrFile, NameRules) {
  auto good = NrImage();
  struct Case {
    std::u16string title;
    std::string name;
  } cases[] = {
      {u"abcdefghijklmnopqrstuvwx\u0100z", "abcdefghijklmnopqrstuvwx?"},  // 25th character outside
      {u"abcdefghijklmnopqrstuvwxy\u0100", "abcdefghijklmnopqrstuvwxy"},  // 26th character outside
      {std::u16string(30, u'q'), std::string(25, 'q')},
      {u"\U0001F3B8 riff", "? riff"},  // one character, two code units: one '?'
      {u"\u00c9t\u00e9 \u2122", "\xc9t\xe9 \x99"},
  };
  for (const Case& c : cases) {
    NrFile nr;
    int32_t packed[kNrPackedCount] = {};
    EXPECT_EQ(nr.LoadBytes(good.data(), good.size(), c.title, packed), 1) << c.name;
    // The comparison reads up to the terminator, so the 25-character names also test the zero at
    // name[25].
    EXPECT_EQ(nr.name, c.name);
    EXPECT_EQ(nr.loaded, 1);
  }
}

TEST(NrFile, SplitFileNameTable) {
  struct Case {
    std::u16string path, name;
  } cases[] = {{u"C:\\x\\a.b.amp", u"a.b"}, {u"/home/u/readme", u"readme"}, {u"plain.amp", u"plain"},
               {u"/d.ir/name", u"name"}, {u"", u""}, {u"dir\\sub/file.wav", u"sub/file"}};
  for (const Case& c : cases) EXPECT_EQ(SplitFileName(c.path), c.name);
}

TEST(NrFile, EveryTruncationIsHandled) {
  auto good = NrImage();
  // Lengths that split a group are included: at 2050 only two bytes of the sum remain, and it
  // counts as absent.
  for (size_t n = 0; n < good.size(); ++n) {
    NrFile nr;
    int32_t packed[kNrPackedCount];
    EXPECT_EQ(nr.LoadBytes(good.data(), n, u"t", packed), 0) << n;
  }
}

}  // namespace
