/*
 * Checks DSFile through real files in a scratch folder and through images in memory. One group
 * saves and looks at the raw bytes or loads them back; the other feeds images with one property
 * changed and expects a particular error code. Offsets are written out as numbers, so a change of
 * the layout shows up here even if reader and writer still agree with each other.
 */
#include "files/ds_file.h"

#include <gtest/gtest.h>

#include <cstring>

#include "files/format_test_images.h"
#include "tests/support/file_test_support.h"

namespace {

int LoadError(const ScratchFolder& dir, const std::vector<uint8_t>& bytes) {
  EXPECT_TRUE(WriteBytes(dir.Path("f.ds"), bytes));
  DSFile ds;
  // -1 is no DsFileError value, so a Load that left the code unset would not pass for DsOk.
  int error = -1;
  bool ok = ds.Load(dir.Path("f.ds"), &error);
  // The return value, the error code and IsLoaded must tell the same story for good and bad files
  // alike.
  EXPECT_EQ(ok, error == DsOk);
  EXPECT_EQ(ds.IsLoaded(), ok);
  return error;
}

TEST(DsFile, SaveThenLoadRoundTrip) {
  ScratchFolder dir;
  std::vector<uint8_t> data(kDsDataSize);
  // The values wrap at 256 and differ between neighbours, so data shifted by a byte would be
  // noticed.
  for (int i = 0; i < kDsDataSize; ++i) data[i] = static_cast<uint8_t>(i * 11);
  DSFile writer;
  int error = -1;
  ASSERT_TRUE(writer.Save(dir.Path("w.ds"), data.data(), kDsDataSize, &error));
  auto bytes = ReadBytes(dir.Path("w.ds"));
  ASSERT_EQ(bytes.size(), 1808u);
  EXPECT_EQ(GetU32(bytes, 0), 1808u);
  EXPECT_STREQ(reinterpret_cast<char*>(bytes.data() + 4), "DS/OD");
  EXPECT_STREQ(reinterpret_cast<char*>(bytes.data() + 36), "V1.0.0");

  DSFile reader;
  ASSERT_TRUE(reader.Load(dir.Path("w.ds"), &error));
  EXPECT_EQ(reader.DataSize(), kDsDataSize);
  std::vector<uint8_t> out(kDsDataSize);
  ASSERT_TRUE(reader.Read(out.data(), 1, kDsDataSize, &error));
  EXPECT_EQ(out, data);
  EXPECT_EQ(reader.GetExtension(), ".ds");
  std::string folder, name, ext;
  ASSERT_TRUE(reader.SplitPath(nullptr, &folder, &name, &ext));
  EXPECT_EQ(name, "w");
  EXPECT_EQ(ext, ".ds");
  // The scratch folder's name comes without the slash that SplitPath keeps.
  EXPECT_EQ(folder, dir.Folder() + "/");
}

TEST(DsFile, ShortSaveIsZeroPadded) {
  ScratchFolder dir;
  std::vector<uint8_t> data(100, 7);
  DSFile writer;
  int error = -1;
  ASSERT_TRUE(writer.Save(dir.Path("s.ds"), data.data(), 100, &error));
  auto b = ReadBytes(dir.Path("s.ds"));
  ASSERT_EQ(b.size(), 1808u);
  // 100 bytes of 7 sum to 700; the padding checked below starts at 512 + 100 = 612.
  EXPECT_EQ(GetU32(b, 508), 700u);
  for (size_t i = 612; i < b.size(); ++i) ASSERT_EQ(b[i], 0) << i;
  EXPECT_FALSE(writer.Save("", data.data(), 100, &error));
  EXPECT_EQ(error, DsNoPath);
  EXPECT_FALSE(writer.Save(dir.Path("n.ds"), nullptr, 100, &error));
  EXPECT_EQ(error, DsNoData);
}

TEST(DsFile, LoadChecks) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int error;
  };
  auto good = DsImage(1808);
  auto longer = good;
  longer.push_back(0);
  auto badSum = good;
  // The stored sum is changed and the data left alone, so size and version still pass and the sum
  // check alone can refuse.
  PutU32(badSum, 508, GetU32(badSum, 508) + 1);
  auto otherType = good;
  std::memcpy(otherType.data() + 4, "XXXXX", 5);
  // The longer file fails on its size before its sum is looked at. "V1.0" and "V0.9" sort below
  // "V1.0.0" and load; the file of 1000 bytes shows that a total other than 1808 is accepted when
  // it matches the file.
  std::vector<Case> cases = {
      {"valid", good, DsOk},
      {"512 bytes", std::vector<uint8_t>(512, 0), DsBadSize},
      {"header says 1808, file 1809", longer, DsBadSize},
      {"data sum off by one", badSum, DsBadSum},
      {"V1.0.1", DsImage(1808, "V1.0.1"), DsNewerVersion},
      {"V2.0", DsImage(1808, "V2.0"), DsNewerVersion},
      {"V1.0", DsImage(1808, "V1.0"), DsOk},
      {"V0.9", DsImage(1808, "V0.9"), DsOk},
      {"type text ignored", otherType, DsOk},
      {"1000 bytes", DsImage(1000), DsOk},
  };
  ScratchFolder dir;
  for (const Case& c : cases) EXPECT_EQ(LoadError(dir, c.bytes), c.error) << c.what;
  DSFile ds;
  int error = -1;
  EXPECT_FALSE(ds.Load("", &error));
  EXPECT_EQ(error, DsNoPath);
  EXPECT_FALSE(ds.Load(dir.Path("missing.ds"), &error));
  EXPECT_EQ(error, DsCannotOpen);
}

TEST(DsFile, ReadBounds) {
  ScratchFolder dir;
  DSFile ds;
  int error = -1;
  uint8_t out[kDsDataSize];
  // Before a Load, even a request for one byte gets DsCannotOpen, as loaded_ is tested ahead of
  // the range.
  EXPECT_FALSE(ds.Read(out, 1, 1, &error));
  EXPECT_EQ(error, DsCannotOpen);
  ASSERT_TRUE(WriteBytes(dir.Path("k.ds"), DsImage(1000)));
  ASSERT_TRUE(ds.Load(dir.Path("k.ds"), &error));
  // 1000 - 512 = 488 data bytes. The buffer out is larger, so the refusals below come from the
  // file's length; the last one would need byte 489.
  EXPECT_EQ(ds.DataSize(), 488);
  EXPECT_FALSE(ds.Read(out, 1, kDsDataSize, &error));
  EXPECT_EQ(error, DsOutOfRange);
  EXPECT_FALSE(ds.Read(out, 0, 1, &error));
  EXPECT_EQ(error, DsOutOfRange);
  EXPECT_TRUE(ds.Read(out, 1, 488, &error));
  EXPECT_FALSE(ds.Read(out, 2, 488, &error));
}

TEST(DsFile, EveryTruncationRefused) {
  auto good = DsImage(1808);
  // Up to 512 bytes the header check refuses; from 513 to 1807 the size disagrees with the
  // header's total of 1808. Both give DsBadSize.
  for (size_t n = 0; n < good.size(); ++n) {
    DSFile ds;
    int error = -1;
    EXPECT_FALSE(ds.LoadBytes(good.data(), n, &error)) << n;
    EXPECT_EQ(error, DsBadSize) << n;
    EXPECT_FALSE(ds.IsLoaded());
  }
  DSFile ds;
  int error = -1;
  EXPECT_TRUE(ds.LoadBytes(good.data(), good.size(), &error));
}

}  // namespace
