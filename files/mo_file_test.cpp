/*
 * Saves small containers into a scratch folder, then checks the written bytes at fixed offsets and
 * what a second MoFile reads back. Refusals are tested by editing a saved image; where a check
 * other than the checksum is meant to decide, the image is resealed first so that the sum still
 * fits. The remaining cases cover the limits of the 52-slot offset table and the state of the
 * object after a save.
 */
#include "files/mo_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/support/file_test_support.h"

namespace {

// Saves a container of the given payload sizes and returns its bytes.
std::vector<uint8_t> BuildContainer(const ScratchFolder& dir, const std::vector<size_t>& sizes) {
  // Entry i gets name ENTRYi, label labeli, chunks 1 + i and 2 + i, and a payload from Pattern
  // seeded with i, so a test can work out what to expect. The file stays in dir as c.mo for tests
  // that load it.
  MoFile mo;
  for (size_t i = 0; i < sizes.size(); ++i) {
    std::string name = "ENTRY" + std::to_string(i);
    EXPECT_TRUE(mo.AddEntry(name.c_str(), ("label" + std::to_string(i)).c_str(), 1 + i, 2 + i));
    auto p = Pattern(sizes[i], static_cast<uint8_t>(i));
    mo.AppendPayload(p.data(), p.size());
  }
  EXPECT_TRUE(mo.Save(dir.Path("c.mo")));
  return ReadBytes(dir.Path("c.mo"));
}

// Recomputes the checksum of a container image after a test changed it.
void Reseal(std::vector<uint8_t>& b) {
  // The same two ranges as in Save: bytes 0 to 503 and everything from 512 on. The image must hold
  // at least the full header.
  uint64_t sum = MoByteSum(b.data(), kMoChecksumOffset) + MoByteSum(b.data() + 512, b.size() - 512);
  // Stored low byte first, as the container's integers are little-endian.
  for (int i = 0; i < 8; ++i) b[kMoChecksumOffset + i] = static_cast<uint8_t>(sum >> (8 * i));
}

TEST(MoFile, WrittenLayoutAndReadBack) {
  ScratchFolder dir;
  auto bytes = BuildContainer(dir, {2048, 2048, 4608});
  ASSERT_EQ(bytes.size(), 512u + 3 * 128 + 2048 + 2048 + 4608);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes.data())), "TAVEL");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes.data() + 8)), "TAVEL_KV710_LITE");
  // The three version fields lie back to back, so each comparison also shows that the NUL is
  // there; without it the text would run on into the next field.
  for (int v : {40, 47, 54}) EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes.data() + v)), "V1.0.0");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes.data() + 72)), "PRESET");
  EXPECT_EQ(GetU32(bytes, 80), 3u);
  EXPECT_EQ(GetU64(bytes, 88), 512u);
  EXPECT_EQ(GetU64(bytes, 96), 512u + 128 + 2048);
  // The third descriptor follows two descriptors and two payloads of 2048: 512 + 256 + 4096 =
  // 4864.
  EXPECT_EQ(GetU64(bytes, 104), 512u + 2 * 128 + 4096);
  // The first unused offset slot stays zero.
  EXPECT_EQ(GetU64(bytes, 112), 0u);
  uint64_t sum = MoByteSum(bytes.data(), 504) + MoByteSum(bytes.data() + 512, bytes.size() - 512);
  EXPECT_EQ(GetU64(bytes, 504), sum);
  // Second descriptor: chunks and payload length.
  size_t d = 512 + 128 + 2048;
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes.data() + d)), "ENTRY1");
  EXPECT_EQ(GetU32(bytes, d + 64), 2u);
  EXPECT_EQ(GetU32(bytes, d + 68), 3u);
  EXPECT_EQ(GetU32(bytes, d + 72), 2048u);

  MoFile in;
  ASSERT_TRUE(in.Load(dir.Path("c.mo")));
  ASSERT_EQ(in.EntryCount(), 3u);
  EXPECT_EQ(in.EntryName(2), "ENTRY2");
  std::vector<uint8_t> out(4608);
  ASSERT_TRUE(in.CopyPayload(2, out.data(), 4608));
  EXPECT_EQ(out, Pattern(4608, 2));
  uint8_t label[25];
  ASSERT_TRUE(in.EntryLabel(1, label));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(label)), "label1");
}

// 640 bytes is the smallest size that loads: header plus one descriptor. Copying one byte exceeds
// the payload length of 0, while copying none succeeds.
TEST(MoFile, EmptyPayloadGives640Bytes) {
  ScratchFolder dir;
  auto bytes = BuildContainer(dir, {0});
  ASSERT_EQ(bytes.size(), 640u);
  MoFile in;
  EXPECT_TRUE(in.Load(dir.Path("c.mo")));
  uint8_t one;
  EXPECT_FALSE(in.CopyPayload(0, &one, 1));
  EXPECT_TRUE(in.CopyPayload(0, &one, 0));
}

// The 52 offsets of 8 bytes fill header bytes 88 to 503, so a 53rd would land on the checksum at
// 504.
TEST(MoFile, FiftyThirdEntryRefused) {
  ScratchFolder dir;
  MoFile mo;
  for (int i = 0; i < 52; ++i) ASSERT_TRUE(mo.AddEntry("E", "L", 0, 0));
  EXPECT_FALSE(mo.AddEntry("X", "L", 0, 0));
  EXPECT_EQ(mo.BuildingCount(), 52u);
  ASSERT_TRUE(mo.Save(dir.Path("c.mo")));
  auto b = ReadBytes(dir.Path("c.mo"));
  EXPECT_EQ(GetU32(b, 80), 52u);
  // Without payloads the descriptors stand 128 bytes apart; the last offset is 512 + 128 * 51 =
  // 7040.
  for (int k = 0; k < 52; ++k) EXPECT_EQ(GetU64(b, 88 + 8 * k), 512u + 128u * k) << k;
}

TEST(MoFile, NamesAndLabelsCutTo31) {
  struct Case {
    size_t length;
    size_t stored;
  } cases[] = {{31, 31}, {32, 31}, {60, 31}, {0, 0}, {5, 5}};
  // 31 is the longest text kept whole and 32 the first one cut; 60 would overrun the field without
  // the limit.
  for (const Case& c : cases) {
    ScratchFolder dir;
    std::string text(c.length, 'n');
    MoFile mo;
    ASSERT_TRUE(mo.AddEntry(text.c_str(), text.c_str(), 0, 0));
    ASSERT_TRUE(mo.Save(dir.Path("c.mo")));
    auto b = ReadBytes(dir.Path("c.mo"));
    EXPECT_EQ(std::strlen(reinterpret_cast<char*>(b.data() + 512)), c.stored);
    EXPECT_EQ(std::strlen(reinterpret_cast<char*>(b.data() + 512 + 32)), c.stored);
    // The last byte of the name field is zero at each of these lengths.
    EXPECT_EQ(b[512 + 31], 0);
  }
}

TEST(MoFile, SavingTwiceWritesEmptyHeader) {
  ScratchFolder dir;
  MoFile mo;
  mo.AddEntry("A", "A", 1, 4);
  uint8_t x[3] = {1, 2, 3};
  mo.AppendPayload(x, 3);
  ASSERT_TRUE(mo.Save(dir.Path("a.mo")));
  // The first save emptied the object, so this one writes a bare header: count 0, no offsets, and
  // a checksum over the header alone.
  ASSERT_TRUE(mo.Save(dir.Path("b.mo")));
  auto b = ReadBytes(dir.Path("b.mo"));
  ASSERT_EQ(b.size(), 512u);
  EXPECT_EQ(GetU32(b, 80), 0u);
  for (int k = 0; k < 52; ++k) EXPECT_EQ(GetU64(b, 88 + 8 * k), 0u);
  EXPECT_EQ(GetU64(b, 504), MoByteSum(b.data(), 504));
}

TEST(MoFile, AppendWithoutEntryDoesNothing) {
  ScratchFolder dir;
  MoFile mo;
  uint8_t x[3] = {1, 2, 3};
  mo.AppendPayload(x, 3);
  ASSERT_TRUE(mo.Save(dir.Path("a.mo")));
  // Just the header: the bytes had no entry to go to.
  EXPECT_EQ(ReadBytes(dir.Path("a.mo")).size(), 512u);
}

TEST(MoFile, SaveToUncreatableFileKeepsEntries) {
  MoFile mo;
  mo.AddEntry("A", "A", 1, 4);
  // The folder is missing, so the file cannot be created, and this is the one failure that keeps
  // the entries.
  EXPECT_FALSE(mo.Save("/nonexistent-folder/x.mo"));
  EXPECT_EQ(mo.BuildingCount(), 1u);
}

// Unresealed changes must fail on the sum. Resealed ones have a fitting sum, so the text
// comparison decides: a changed file type, magic or device tag is refused, while a changed version
// text loads because it is not compared. Cutting the magic to "TAV" loads as a prefix.
TEST(MoFile, DamagedImagesRefused) {
  ScratchFolder dir;
  const auto good = BuildContainer(dir, {2048});
  struct Case {
    const char* what;
    void (*change)(std::vector<uint8_t>&);
    bool loads;
  } cases[] = {
      {"unchanged", [](std::vector<uint8_t>&) {}, true},
      {"checksum off by one", [](std::vector<uint8_t>& b) { b[504] += 1; }, false},
      {"payload byte changed", [](std::vector<uint8_t>& b) { b[700] ^= 1; }, false},
      {"file type last letter", [](std::vector<uint8_t>& b) { b[77] = 'S'; Reseal(b); }, false},
      {"magic changed", [](std::vector<uint8_t>& b) { b[0] = 'X'; Reseal(b); }, false},
      {"device tag changed", [](std::vector<uint8_t>& b) { b[20] = 'X'; Reseal(b); }, false},
      {"version text changed only", [](std::vector<uint8_t>& b) { b[41] = '2'; }, false},
      {"version text changed, resealed", [](std::vector<uint8_t>& b) { b[41] = '2'; Reseal(b); }, true},
      {"magic a prefix", [](std::vector<uint8_t>& b) { b[3] = 0; b[4] = 0; Reseal(b); }, true},
      {"magic empty", [](std::vector<uint8_t>& b) { std::memset(b.data(), 0, 8); Reseal(b); }, true},
      {"magic without NUL", [](std::vector<uint8_t>& b) { std::memcpy(b.data(), "TAVELXYZ", 8); Reseal(b); }, false},
      {"one byte short", [](std::vector<uint8_t>& b) { b.resize(639); }, false},
  };
  for (const Case& c : cases) {
    auto b = good;
    c.change(b);
    ASSERT_TRUE(WriteBytes(dir.Path("d.mo"), b));
    MoFile in;
    EXPECT_EQ(in.Load(dir.Path("d.mo")), c.loads) << c.what;
    // The file path and the in-memory path must give the same answer for each image.
    MoFile mem;
    EXPECT_EQ(mem.LoadBytes(b.data(), b.size()), c.loads) << c.what;
  }
}

TEST(MoFile, EveryTruncationRefusedCleanly) {
  ScratchFolder dir;
  const auto good = BuildContainer(dir, {100, 30});
  // The image has 512 + 2 * 128 + 130 = 898 bytes. Lengths below 640 fail the size check; from 640
  // to 897 only the checksum can refuse them.
  for (size_t n = 0; n < good.size(); ++n) {
    MoFile in;
    EXPECT_FALSE(in.LoadBytes(good.data(), n)) << n;
    // A refused load leaves no entry to read.
    EXPECT_EQ(in.EntryName(0), "");
  }
  // Through the file too, at a sample of lengths.
  for (size_t n : {size_t(0), size_t(1), size_t(511), size_t(512), size_t(639), size_t(640), good.size() - 1}) {
    ASSERT_TRUE(WriteBytes(dir.Path("t.mo"), std::vector<uint8_t>(good.begin(), good.begin() + n)));
    MoFile in;
    EXPECT_FALSE(in.Load(dir.Path("t.mo"))) << n;
  }
}

TEST(MoFile, EntryAccessStaysInsideTheFile) {
  ScratchFolder dir;
  auto b = BuildContainer(dir, {2047});
  MoFile in;
  ASSERT_TRUE(in.LoadBytes(b.data(), b.size()));
  std::vector<uint8_t> out(2048);
  // One byte more than the 2047 stored is refused as a whole, not shortened; asking for fewer is
  // allowed.
  EXPECT_FALSE(in.CopyPayload(0, out.data(), 2048));
  EXPECT_TRUE(in.CopyPayload(0, out.data(), 2000));
  EXPECT_FALSE(in.CopyPayload(0, nullptr, 10));
  EXPECT_EQ(in.EntryName(1), "");  // index equal to the count
  uint8_t label[25];
  EXPECT_FALSE(in.EntryLabel(1, label));

  // An offset past the end of the file.
  auto c = b;
  // Writing the low four bytes is enough, as the upper half of the offset 512 is already zero. The
  // new offset, 2687, leaves no room for a descriptor.
  PutU32(c, 88, static_cast<uint32_t>(c.size()));
  Reseal(c);
  MoFile off;
  // The load still succeeds, since offsets are checked only when an entry is read.
  ASSERT_TRUE(off.LoadBytes(c.data(), c.size()));
  EXPECT_EQ(off.EntryName(0), "");
  EXPECT_FALSE(off.CopyPayload(0, out.data(), 1));

  // A payload length that runs past the end.
  auto d = b;
  // The descriptor itself stays intact, so the name is readable, but 5000 bytes do not fit in the
  // file and even a copy of 10 is refused.
  PutU32(d, 512 + 72, 5000);
  Reseal(d);
  MoFile longer;
  ASSERT_TRUE(longer.LoadBytes(d.data(), d.size()));
  EXPECT_EQ(longer.EntryName(0), "ENTRY0");
  EXPECT_FALSE(longer.CopyPayload(0, out.data(), 10));
}

TEST(MoFile, ForeignEntryCountAbove52) {
  ScratchFolder dir;
  auto b = BuildContainer(dir, {10});
  PutU32(b, 80, 1000);
  // All other slots get the offset of the one real entry, so index 51 reads ENTRY0 and only the
  // table's end makes index 52 invalid, although the count says 1000.
  for (int k = 1; k < 52; ++k) {
    for (int i = 0; i < 8; ++i) b[88 + 8 * k + i] = b[88 + i];
  }
  Reseal(b);
  MoFile in;
  ASSERT_TRUE(in.LoadBytes(b.data(), b.size()));
  EXPECT_EQ(in.EntryCount(), 1000u);
  EXPECT_EQ(in.EntryName(51), "ENTRY0");
  EXPECT_EQ(in.EntryName(52), "");
  EXPECT_EQ(in.EntryName(999), "");
  EXPECT_EQ(in.EntriesToWalk(), 52u);
}

TEST(MoFile, EntriesToWalkStopsAtTheOffsetTable) {
  ScratchFolder dir;
  const struct {
    uint32_t count;
    uint32_t walk;
  } cases[] = {{0, 0}, {1, 1}, {51, 51}, {52, 52}, {53, 52}, {0xFFFFFFFFu, 52}};
  // The counts lie on both sides of 52, up to the largest 32-bit value. Each image loads although
  // it holds one entry, because the count is not compared with the contents.
  for (const auto& c : cases) {
    auto b = BuildContainer(dir, {10});
    PutU32(b, 80, c.count);
    Reseal(b);
    MoFile in;
    ASSERT_TRUE(in.LoadBytes(b.data(), b.size())) << c.count;
    EXPECT_EQ(in.EntryCount(), c.count);
    EXPECT_EQ(in.EntriesToWalk(), c.walk) << c.count;
  }
}

}  // namespace
