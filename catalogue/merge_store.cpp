/*
 * Keeps the MERGE records and moves them between presets, the flat buffer and its segments. Rows
 * are found through a checked offset table, and since a record has the same layout as the flat
 * form, segments copy straight in. Edits made directly in current leave shadow behind, and
 * FindChangedCell reports the difference one cell at a time. Operations that load or set data
 * write both records, so that data is not reported as an edit.
 */
#include "catalogue/merge_store.h"

#include <cstring>

#include "catalogue/module_ids.h"

// The extern declarations in the header give these constexpr arrays external linkage; without them
// they would be local to this file. Being constexpr lets the static_assert below stop the build
// when a table edit disagrees.
constexpr uint16_t g_MergeRowSizes[kMergeRowCount] = {
    320, 100, 70, 150, 50, 100, 120, 50, 50, 180, 150, 190, 120, 50,
};
constexpr uint16_t g_MergeRowCells[kMergeRowCount] = {
    32, 10, 7, 15, 5, 10, 12, 5, 5, 18, 15, 19, 12, 5,
};
constexpr uint16_t g_MergeRowOffsets[kMergeRowCount] = {
    0, 320, 420, 490, 640, 690, 790, 910, 960, 1010, 1190, 1340, 1530, 1650,
};

namespace {

// Sizes, cell counts and offsets agree, and the rows fill the data area.
constexpr bool RowTableConsistent() {
  int offset = 0;
  for (int r = 0; r < kMergeRowCount; ++r) {
    if (g_MergeRowOffsets[r] != offset) return false;
    if (g_MergeRowSizes[r] != g_MergeRowCells[r] * kMergeCellSize) return false;
    offset += g_MergeRowSizes[r];
  }
  return offset == kMergeDataSize;
}
static_assert(RowTableConsistent());

// Bytes of the flat form that segment k carries into the rows.
constexpr int SegmentRowBytes(int part) {
  int begin = part * kMergeSegmentSize;
  int end = begin + kMergeSegmentSize;
  // Part 3 would span 1536 to 2048 and is cut at 1700, leaving 164 bytes; a part that begins past
  // the data yields 0.
  if (end > kMergeDataSize) end = kMergeDataSize;
  return end > begin ? end - begin : 0;
}
static_assert(SegmentRowBytes(0) == 512 && SegmentRowBytes(2) == 512);
static_assert(SegmentRowBytes(3) == 164);

}  // namespace

int MergeRowOfModule(int moduleId) {
  if (moduleId >= ModuleSynth && moduleId <= ModuleReverb) return moduleId - 1;
  if (moduleId == ModuleFxLoop) return kMergeFxLoopRow;
  return -1;
}

MergeCell* MergeRecord::Row(int row) {
  if (row < 0 || row >= kMergeRowCount) return nullptr;
  // The table holds byte offsets, the pointer counts cells: row 3 at byte 490 starts at cell 49.
  return cells + g_MergeRowOffsets[row] / kMergeCellSize;
}

const MergeCell* MergeRecord::Row(int row) const {
  if (row < 0 || row >= kMergeRowCount) return nullptr;
  return cells + g_MergeRowOffsets[row] / kMergeCellSize;
}

MergeCell* MergeRecord::Cell(int row, int column) {
  MergeCell* cells = Row(row);
  // The null test has to come first: it keeps a bad row from being used as an index into
  // g_MergeRowCells.
  if (cells == nullptr || column < 0 || column >= g_MergeRowCells[row]) return nullptr;
  return cells + column;
}

const MergeCell* MergeRecord::Cell(int row, int column) const {
  const MergeCell* cells = Row(row);
  if (cells == nullptr || column < 0 || column >= g_MergeRowCells[row]) return nullptr;
  return cells + column;
}

namespace {

// Row-by-row copy of a whole record.
void CopyRows(MergeRecord* to, const MergeRecord& from) {
  for (int r = 0; r < kMergeRowCount; ++r) {
    std::memcpy(to->Row(r), from.Row(r), g_MergeRowSizes[r]);
  }
}

}  // namespace

MergeRecord* MergeStore::CurrentRecord() { return &current; }

void MergeStore::ApplySegment(MergeRecord* record, const uint8_t* segment, uint8_t part) {
  if (record == nullptr || segment == nullptr || part >= kMergeSegmentCount) return;
  // The rows lie in the record at their flat-form offsets, so segment k is a
  // straight copy into record bytes 512k onwards, stopping at the last row.
  std::memcpy(record->Bytes() + part * kMergeSegmentSize, segment, SegmentRowBytes(part));
}

MergeRecord MergeStore::FromFlat(const uint8_t* flat) {
  MergeRecord record;
  for (uint8_t part = 0; part < kMergeSegmentCount; ++part) {
    ApplySegment(&record, flat + part * kMergeSegmentSize, part);
  }
  return record;
}

void MergeStore::ApplySegmentToCurrent(const uint8_t* segment, uint8_t part) {
  // Writing both records keeps the segment from being reported as an edit. A cell outside the
  // segment that already differed still counts as changed.
  ApplySegment(&current, segment, part);
  ApplySegment(&shadow, segment, part);
}

void MergeStore::ApplySegmentToStored(const uint8_t* segment, uint8_t part, uint16_t index) {
  if (index >= kMergeStoredCount) return;
  ApplySegment(&stored[index], segment, part);
}

void MergeStore::ApplyAllToCurrent() {
  current = FromFlat(flat);
  shadow = current;
}

void MergeStore::ApplyAllToStored(uint16_t index) {
  if (index >= kMergeStoredCount) return;
  stored[index] = FromFlat(flat);
}

// The returned buffer is the one that ApplyAllToCurrent and ApplyAllToStored read from, and the
// next flatten overwrites its rows, so use or copy the result before then.
uint8_t* MergeStore::Flatten(const MergeRecord& record) {
  for (int r = 0; r < kMergeRowCount; ++r) {
    std::memcpy(flat + g_MergeRowOffsets[r], record.Row(r), g_MergeRowSizes[r]);
  }
  return flat;
}

uint8_t* MergeStore::FlattenCurrent(int32_t* outLength) {
  Flatten(current);
  if (outLength != nullptr) *outLength = kMergeFlatSize;
  return flat;
}

uint8_t* MergeStore::FlattenStored(int32_t* outLength, uint16_t index) {
  if (index >= kMergeStoredCount) return nullptr;
  Flatten(stored[index]);
  if (outLength != nullptr) *outLength = kMergeFlatSize;
  return flat;
}

void MergeStore::SetCell(int row, int column, const MergeCell& cell) {
  MergeCell* to = current.Cell(row, column);
  MergeCell* toShadow = shadow.Cell(row, column);
  if (to == nullptr || toShadow == nullptr) return;
  std::memcpy(to, &cell, sizeof(MergeCell));
  std::memcpy(toShadow, &cell, sizeof(MergeCell));
}

bool MergeStore::FindChangedCell(int* outRow, int* outColumn, MergeCell* outCell) {
  for (int r = 0; r < kMergeRowCount; ++r) {
    MergeCell* edited = current.Row(r);
    MergeCell* held = shadow.Row(r);
    for (int c = g_MergeRowCells[r] - 1; c >= 0; --c) {
      if (std::memcmp(&edited[c], &held[c], sizeof(MergeCell)) == 0) continue;
      // Settling the cell here lets the next call move on to the next difference. Each change is
      // reported once, so a caller that drops the result loses it.
      std::memcpy(&held[c], &edited[c], sizeof(MergeCell));
      if (outRow != nullptr) *outRow = r;
      if (outColumn != nullptr) *outColumn = c;
      if (outCell != nullptr) std::memcpy(outCell, &edited[c], sizeof(MergeCell));
      return true;
    }
  }
  return false;
}

void MergeStore::LoadStored(uint16_t index) {
  if (index >= kMergeStoredCount) return;
  CopyRows(&current, stored[index]);
  // Edits not yet reported are dropped, as shadow now equals the loaded record.
  CopyRows(&shadow, current);
}

void MergeStore::SaveStored(uint16_t index) {
  if (index >= kMergeStoredCount) return;
  // shadow stays as it is, so saving does not hide pending changes from FindChangedCell.
  CopyRows(&stored[index], current);
}

constinit MergeStore g_MergeStore;
MergeRecord* const g_MergeCurrent = &g_MergeStore.current;
