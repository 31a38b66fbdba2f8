/*
 * Tests the MERGE store: its row table, cell access, change detection, flat form and stored
 * records. Most tests build a store of their own on the heap, fill records or the flat buffer with
 * known or seeded bytes, run one operation and compare whole records. That way a write in the
 * wrong place fails as surely as a missing one. Out-of-range rows, columns, parts and indexes are
 * tried beside the valid ones and must leave the data unchanged.
 */
#include "catalogue/merge_store.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>

#include "catalogue/module_ids.h"

namespace {

MergeCell MakeCell(uint16_t seed) {
  MergeCell cell;
  // Different seeds give values that do not overlap: seed 21 gives 84 to 87 and seed 25 gives 100
  // to 103. The flags repeat every 16 seeds, so the values tell the cells apart.
  for (int k = 0; k < 4; ++k) cell.value[k] = static_cast<uint16_t>(seed * 4 + k);
  cell.flags = static_cast<uint16_t>(0xF000 | (seed & 0xF));
  return cell;
}

bool SameCell(const MergeCell& a, const MergeCell& b) {
  return std::memcmp(&a, &b, sizeof(MergeCell)) == 0;
}

bool SameRecord(const MergeRecord& a, const MergeRecord& b) {
  return std::memcmp(a.Bytes(), b.Bytes(), kMergeDataSize) == 0;
}

void FillRandom(uint8_t* bytes, size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  // A fresh record is zero, so a nonzero byte proves that it was copied. The fixed seed makes a
  // failure repeatable.
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(rng() | 1);  // never 0
}

std::unique_ptr<MergeStore> NewStore() { return std::make_unique<MergeStore>(); }

}  // namespace

// The numbers are written out again on purpose: a change that keeps sizes, cell counts and offsets
// consistent would pass the store's static_assert, yet it would move rows within the flat form and
// fail here.
TEST(MergeStoreTest, RowTable) {
  const uint16_t sizes[14] = {320, 100, 70, 150, 50, 100, 120, 50, 50, 180, 150, 190, 120, 50};
  const uint16_t offsets[14] = {0, 320, 420, 490, 640, 690, 790, 910, 960, 1010, 1190, 1340, 1530, 1650};
  int cells = 0;
  for (int r = 0; r < 14; ++r) {
    EXPECT_EQ(g_MergeRowSizes[r], sizes[r]) << r;
    EXPECT_EQ(g_MergeRowOffsets[r], offsets[r]) << r;
    EXPECT_EQ(g_MergeRowCells[r] * 10, sizes[r]) << r;
    cells += g_MergeRowCells[r];
  }
  EXPECT_EQ(cells, 170);

  MergeRecord record;
  for (int r = 0; r < 14; ++r) {
    EXPECT_EQ(reinterpret_cast<uint8_t*>(record.Row(r)) - record.Bytes(), offsets[r]) << r;
  }
  EXPECT_EQ(record.Row(-1), nullptr);
  EXPECT_EQ(record.Row(14), nullptr);
  // Row 13 has five cells, so column 4 is the last one and column 5 lies outside.
  EXPECT_EQ(record.Cell(13, 5), nullptr);
  EXPECT_NE(record.Cell(13, 4), nullptr);
  EXPECT_EQ(record.Cell(0, -1), nullptr);
}

TEST(MergeStoreTest, RowOfModule) {
  struct Case { int moduleId; int row; };
  const Case cases[] = {{ModuleSynth, 0}, {ModuleComp, 1}, {ModuleToneCap, 8}, {ModuleReverb, 12},
                        {ModuleVol, -1},  {ModuleFxLoop, 13}, {0, -1}, {16, -1}};
  for (const Case& c : cases) EXPECT_EQ(MergeRowOfModule(c.moduleId), c.row) << c.moduleId;
}

TEST(MergeStoreTest, NewStoreIsZeroAndHoldsAFlatBuffer) {
  auto store = NewStore();
  EXPECT_EQ(store->flatLength, 2048);
  ASSERT_NE(store->flat, nullptr);
  for (int i = 0; i < kMergeFlatSize; ++i) ASSERT_EQ(store->flat[i], 0) << i;
  MergeRecord zero;
  for (int i = 0; i < kMergeDataSize; ++i) ASSERT_EQ(zero.Bytes()[i], 0);
  EXPECT_TRUE(SameRecord(store->current, zero));
  EXPECT_TRUE(SameRecord(store->shadow, zero));
  for (const MergeRecord& r : store->stored) ASSERT_TRUE(SameRecord(r, zero));
  EXPECT_EQ(store->CurrentRecord(), &store->current);
  EXPECT_EQ(g_MergeCurrent, &g_MergeStore.current);
  EXPECT_FALSE(store->FindChangedCell(nullptr, nullptr, nullptr));
}

// The cells are changed through current alone, which leaves shadow behind. Each call must report
// one difference and settle it, so four edits take four calls and the fifth finds nothing.
TEST(MergeStoreTest, FindChangedCellReportsRowsAscendingHighestColumnFirst) {
  auto store = NewStore();
  *store->current.Cell(2, 1) = MakeCell(21);
  *store->current.Cell(2, 5) = MakeCell(25);
  *store->current.Cell(13, 0) = MakeCell(130);
  // Cell 31 is the last of row 0, so this also checks that the search starts at the row's end and
  // compares the flags as well as the values.
  store->current.Cell(0, 31)->flags = 1;  // only the flags differ

  struct Expect { int row; int column; uint16_t seed; };
  const Expect expected[] = {{0, 31, 0}, {2, 5, 25}, {2, 1, 21}, {13, 0, 130}};
  for (const Expect& e : expected) {
    int row = -1, column = -1;
    MergeCell cell{};
    ASSERT_TRUE(store->FindChangedCell(&row, &column, &cell));
    EXPECT_EQ(row, e.row);
    EXPECT_EQ(column, e.column);
    EXPECT_TRUE(SameCell(cell, *store->current.Cell(e.row, e.column)));
    // The row 0 cell was not built by MakeCell, so its seed in the table is a filler and is not
    // compared.
    if (e.row != 0) {
      EXPECT_TRUE(SameCell(cell, MakeCell(e.seed)));
    }
    EXPECT_TRUE(SameCell(*store->shadow.Cell(e.row, e.column), cell));  // settled
  }
  // 77 is a marker: the outputs must keep it when there is nothing to report.
  int row = 77, column = 77;
  EXPECT_FALSE(store->FindChangedCell(&row, &column, nullptr));
  EXPECT_EQ(row, 77);
  EXPECT_EQ(column, 77);
  EXPECT_TRUE(SameRecord(store->shadow, store->current));
}

TEST(MergeStoreTest, SetCellWritesCurrentAndShadowWithinTheRecordOnly) {
  struct Case { int row; int column; bool written; };
  // The rejected columns lie just past a row's end or before its start. Row 2 has seven cells, and
  // without the check column 7 would land on byte 420 + 70 = 490, the first cell of row 3.
  const Case cases[] = {
      {13, 4, true}, {0, 0, true}, {0, 31, true}, {11, 18, true},
      {13, 5, false}, {14, 0, false}, {-1, 0, false}, {0, 32, false}, {2, 7, false}, {3, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.row << "," << c.column);
    auto store = NewStore();
    MergeCell cell = MakeCell(9);
    store->SetCell(c.row, c.column, cell);
    MergeRecord expected;
    if (c.written) *expected.Cell(c.row, c.column) = cell;
    EXPECT_TRUE(SameRecord(store->current, expected));
    EXPECT_TRUE(SameRecord(store->shadow, expected));
    EXPECT_FALSE(store->FindChangedCell(nullptr, nullptr, nullptr));
  }
  // The last cell of the record is its last ten bytes.
  auto store = NewStore();
  store->SetCell(13, 4, MakeCell(3));
  // Row 13 starts at 1650, and four cells of ten bytes follow before this one.
  EXPECT_EQ(reinterpret_cast<uint8_t*>(store->current.Cell(13, 4)) - store->current.Bytes(), 1690);
}

TEST(MergeStoreTest, FlatFormRoundTripsBothWays) {
  // Record -> flat -> segments -> record.
  auto store = NewStore();
  FillRandom(store->current.Bytes(), kMergeDataSize, 1);
  int32_t length = 0;
  uint8_t* flat = store->FlattenCurrent(&length);
  ASSERT_EQ(flat, store->flat);
  EXPECT_EQ(length, 2048);
  for (int r = 0; r < 14; ++r) {
    EXPECT_EQ(std::memcmp(flat + g_MergeRowOffsets[r], store->current.Row(r), g_MergeRowSizes[r]), 0);
  }
  MergeRecord rebuilt;
  for (uint8_t part = 0; part < 4; ++part) MergeStore::ApplySegment(&rebuilt, flat + 512 * part, part);
  EXPECT_TRUE(SameRecord(rebuilt, store->current));

  // Flat -> record -> flat; bytes 1700 .. 2047 are left alone by both.
  auto other = NewStore();
  FillRandom(other->flat, kMergeFlatSize, 2);
  uint8_t original[kMergeFlatSize];
  std::memcpy(original, other->flat, kMergeFlatSize);
  other->ApplyAllToStored(17);
  // Clears the row bytes and leaves the tail, so the final comparison passes only if FlattenStored
  // brings the rows back from record 17 and bytes 1700 to 2047 are still the random ones.
  std::memset(other->flat, 0, 1700);
  other->FlattenStored(nullptr, 17);
  EXPECT_EQ(std::memcmp(other->flat, original, kMergeFlatSize), 0);
}

TEST(MergeStoreTest, SegmentsScatterAcrossRowBoundaries) {
  // Cell 2 of row 3 sits at flat bytes 510 .. 519: two bytes in segment 0,
  // eight in segment 1.
  uint8_t segment0[512] = {};
  uint8_t segment1[512] = {};
  segment0[510] = 0x11;
  segment0[511] = 0x22;
  for (int i = 0; i < 8; ++i) segment1[i] = static_cast<uint8_t>(0x30 + i);
  MergeRecord record;
  MergeStore::ApplySegment(&record, segment0, 0);
  MergeStore::ApplySegment(&record, segment1, 1);
  const uint8_t* cell = reinterpret_cast<const uint8_t*>(record.Cell(3, 2));
  const uint8_t expected[10] = {0x11, 0x22, 0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37};
  EXPECT_EQ(std::memcmp(cell, expected, 10), 0);

  // Each part covers its 512 flat bytes; a straddling row gets its bytes from both segments.
  struct Case { uint8_t part; int firstByte; int byteCount; };
  // Part 3 has 512 random bytes to offer, but just the first 164 may arrive. Parts 4 and 255 lie
  // outside the range and must leave the target zero.
  const Case cases[] = {{0, 0, 512}, {1, 512, 512}, {2, 1024, 512}, {3, 1536, 164}, {4, 0, 0}, {255, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.part));
    uint8_t segment[512];
    FillRandom(segment, sizeof(segment), c.part + 10);
    MergeRecord target;
    MergeStore::ApplySegment(&target, segment, c.part);
    for (int i = 0; i < kMergeDataSize; ++i) {
      // Checking the uncovered bytes for zero catches a segment that writes beyond its share,
      // which a comparison of the covered range alone would miss.
      bool covered = i >= c.firstByte && i < c.firstByte + c.byteCount;
      ASSERT_EQ(target.Bytes()[i], covered ? segment[i - c.firstByte] : 0) << i;
    }
  }
  MergeStore::ApplySegment(nullptr, segment0, 0);  // no crash
  MergeStore::ApplySegment(&record, nullptr, 0);
}

TEST(MergeStoreTest, ApplyToCurrentAndStored) {
  auto store = NewStore();
  FillRandom(store->flat, kMergeFlatSize, 3);
  store->ApplyAllToCurrent();
  EXPECT_EQ(std::memcmp(store->current.Bytes(), store->flat, kMergeDataSize), 0);
  EXPECT_TRUE(SameRecord(store->shadow, store->current));
  EXPECT_FALSE(store->FindChangedCell(nullptr, nullptr, nullptr));

  uint8_t segment[512];
  FillRandom(segment, sizeof(segment), 4);
  store->ApplySegmentToCurrent(segment, 2);
  EXPECT_EQ(std::memcmp(store->current.Bytes() + 1024, segment, 512), 0);
  EXPECT_TRUE(SameRecord(store->shadow, store->current));

  store->ApplySegmentToStored(segment, 3, 254);
  EXPECT_EQ(std::memcmp(store->stored[254].Bytes() + 1536, segment, 164), 0);
  // Index 255 passes the store's range check and is written like the others; 256 below is the
  // first one refused.
  store->ApplySegmentToStored(segment, 0, 255);
  EXPECT_EQ(std::memcmp(store->stored[255].Bytes(), segment, 512), 0);

  // Indexes past the store change nothing.
  auto untouched = NewStore();
  FillRandom(untouched->flat, kMergeFlatSize, 5);
  untouched->ApplySegmentToStored(segment, 0, 256);
  untouched->ApplyAllToStored(256);
  untouched->ApplyAllToStored(65535);
  MergeRecord zero;
  for (const MergeRecord& r : untouched->stored) ASSERT_TRUE(SameRecord(r, zero));
  EXPECT_TRUE(SameRecord(untouched->current, zero));
}

TEST(MergeStoreTest, FlattenStoredOutOfRangeGivesNoBuffer) {
  auto store = NewStore();
  FillRandom(store->flat, kMergeFlatSize, 6);
  uint8_t before[kMergeFlatSize];
  std::memcpy(before, store->flat, kMergeFlatSize);
  for (uint16_t index : {uint16_t(256), uint16_t(300), uint16_t(65535)}) {
    // A marker that no successful call would leave, since those set 2048. It must survive when the
    // index is refused.
    int32_t length = -5;
    EXPECT_EQ(store->FlattenStored(&length, index), nullptr);
    EXPECT_EQ(length, -5);
  }
  EXPECT_EQ(std::memcmp(before, store->flat, kMergeFlatSize), 0);
  int32_t length = 0;
  EXPECT_EQ(store->FlattenStored(&length, 0), store->flat);
  EXPECT_EQ(length, 2048);
  // Stored record 0 is zero: the rows went out, the tail stayed.
  for (int i = 0; i < kMergeDataSize; ++i) ASSERT_EQ(store->flat[i], 0);
  EXPECT_EQ(std::memcmp(before + 1700, store->flat + 1700, 348), 0);
}

TEST(MergeStoreTest, LoadAndSaveStored) {
  auto store = NewStore();
  FillRandom(store->stored[42].Bytes(), kMergeDataSize, 7);
  store->LoadStored(42);
  EXPECT_TRUE(SameRecord(store->current, store->stored[42]));
  EXPECT_TRUE(SameRecord(store->shadow, store->stored[42]));
  EXPECT_FALSE(store->FindChangedCell(nullptr, nullptr, nullptr));

  // Cell 9 is the last of row 5. The edit makes current differ from record 42, so the checks below
  // show that saving to 100 leaves 42 alone.
  store->current.Cell(5, 9)->value[3] = 0x7777;
  store->SaveStored(100);
  EXPECT_TRUE(SameRecord(store->stored[100], store->current));
  EXPECT_FALSE(SameRecord(store->stored[42], store->current));

  MergeRecord current = store->current;  // records copy whole
  MergeRecord shadow = store->shadow;
  MergeRecord stored255 = store->stored[255];
  store->LoadStored(256);
  store->SaveStored(256);
  // 65535 cut to a byte would be 255, which is why entry 255 is compared below along with current
  // and shadow.
  store->SaveStored(65535);
  EXPECT_TRUE(SameRecord(store->current, current));
  EXPECT_TRUE(SameRecord(store->shadow, shadow));
  EXPECT_TRUE(SameRecord(store->stored[255], stored255));
  // Row works from the address of the record it is called on, so the copy's row 1 must lie inside
  // the copy and not in the store.
  EXPECT_EQ(current.Row(1), reinterpret_cast<MergeCell*>(current.Bytes() + 320));
}
