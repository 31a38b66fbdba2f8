#pragma once

// The MERGE store: per-preset MERGE values of the expression pedals.
//
// A MergeRecord is fourteen rows of ten-byte MergeCells, one row per module
// (row r = ModuleId r + 1 for SYNTH .. REVERB, row 13 FX LOOP; VOL has no row)
// and one cell per parameter of the module's current model. The rows lie one
// after the other in the record's 170 cells (1700 bytes) at the offsets of
// g_MergeRowOffsets, which are also their offsets in the 2048-byte flat form.
//
// A record finds its rows from the offset table (Row), not from pointers
// into itself, so records may be copied whole as well as row by row.
//
// The flat form: the 1700 row bytes in row order, then 348 bytes the store
// neither reads nor writes. It travels in four 512-byte segments, segment k
// being flat bytes 512k .. 512k + 511 (rows 3, 9 and 12 straddle boundaries).
//
// Every caller holds g_StateMutex (catalogue/state_mutex.h) around an
// operation of the store or a change through g_MergeCurrent; the store itself
// takes no lock.

#include <cstddef>
#include <cstdint>

constexpr int kMergeRowCount = 14;
constexpr int kMergeCellSize = 10;
constexpr int kMergeDataSize = 1700;
constexpr int kMergeCellCount = 170;
constexpr int kMergeFlatSize = 2048;
constexpr int kMergeSegmentSize = 512;
constexpr int kMergeSegmentCount = 4;
constexpr int kMergeStoredCount = 256;  // slot 0 .. 254; entry 255 never used
constexpr int kMergeFxLoopRow = 13;

#pragma pack(push, 1)

// Four values (0, 1 for EXP1; 2, 3 for EXP2) and a flags word whose bit k
// enables value k; the other flag bits are carried.
struct alignas(2) MergeCell {
  uint16_t value[4];  // +0, +2, +4, +6
  uint16_t flags;     // +8
};

struct alignas(2) MergeRecord {
  MergeCell cells[kMergeCellCount];  // rows 0 .. 13 in row order

  constexpr MergeRecord() : cells{} {}  // all cells zero

  // The 1700 row bytes, laid out as in the flat form.
  uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(cells); }
  const uint8_t* Bytes() const { return reinterpret_cast<const uint8_t*>(cells); }

  // Cells of row 0 .. 13; null for any other row.
  MergeCell* Row(int row);
  const MergeCell* Row(int row) const;
  // One cell; null when row or column lies outside the record.
  MergeCell* Cell(int row, int column);
  const MergeCell* Cell(int row, int column) const;
};

#pragma pack(pop)

static_assert(sizeof(MergeCell) == 10);
static_assert(offsetof(MergeCell, flags) == 8);
static_assert(sizeof(MergeRecord) == kMergeDataSize);
static_assert(alignof(MergeRecord) == 2);

// Row sizes in bytes, cell counts and offsets in the record and flat form.
extern const uint16_t g_MergeRowSizes[kMergeRowCount];
extern const uint16_t g_MergeRowCells[kMergeRowCount];
extern const uint16_t g_MergeRowOffsets[kMergeRowCount];

// Merge row of a ModuleId (SYNTH .. REVERB -> 0 .. 12, FX LOOP -> 13);
// -1 for VOL and anything else.
int MergeRowOfModule(int moduleId);

class MergeStore {
 public:
  // flatLength 2048, the flat buffer zero-filled, every record zero. The
  // buffer lives inside the store, so g_MergeStore is complete before any
  // code runs.
  constexpr MergeStore()
      : flatLength(kMergeFlatSize), flat(flatStorage), current(), shadow(), stored(), flatStorage{} {}
  MergeStore(const MergeStore&) = delete;
  MergeStore& operator=(const MergeStore&) = delete;

  MergeRecord* CurrentRecord();

  // Scatters one 512-byte segment (part 0 .. 3) into the record's rows as the
  // flat form places it; part 3 takes segment bytes 0 .. 163 only. Another
  // part, or a null record or segment, changes nothing.
  static void ApplySegment(MergeRecord* record, const uint8_t* segment, uint8_t part);
  // The record that kMergeFlatSize bytes of flat form (segments 0 .. 3 in
  // order) hold.
  static MergeRecord FromFlat(const uint8_t* flat);
  // Into current, then into shadow.
  void ApplySegmentToCurrent(const uint8_t* segment, uint8_t part);
  // Into stored record index when index < 256; else nothing.
  void ApplySegmentToStored(const uint8_t* segment, uint8_t part, uint16_t index);
  // Parts 0 .. 3 from the flat buffer into current and shadow.
  void ApplyAllToCurrent();
  // Parts 0 .. 3 from the flat buffer into stored record index (< 256).
  void ApplyAllToStored(uint16_t index);

  // Copies the rows of record into flat bytes 0 .. 1699 and returns the flat
  // buffer; bytes 1700 .. 2047 keep what they held.
  uint8_t* Flatten(const MergeRecord& record);
  // Flatten(current); *outLength = 2048 when outLength is given.
  uint8_t* FlattenCurrent(int32_t* outLength);
  // Flatten(stored[index]) and *outLength = 2048 when given; null (length
  // untouched) when index >= 256.
  uint8_t* FlattenStored(int32_t* outLength, uint16_t index);

  // Writes the cell into current and shadow when 0 <= row <= 13 and column
  // is below the row's cell count; otherwise nothing.
  void SetCell(int row, int column, const MergeCell& cell);

  // Looks for the first cell where current differs from shadow (rows
  // ascending, within a row the highest column first), settles it into
  // shadow and reports it; false when nothing differs. Null outputs are
  // skipped.
  bool FindChangedCell(int* outRow, int* outColumn, MergeCell* outCell);

  // stored[index] -> current -> shadow, when index < 256.
  void LoadStored(uint16_t index);
  // current -> stored[index], when index < 256.
  void SaveStored(uint16_t index);

  int32_t flatLength;
  uint8_t* flat;  // the store's own kMergeFlatSize-byte buffer
  MergeRecord current;
  MergeRecord shadow;
  MergeRecord stored[kMergeStoredCount];

 private:
  uint8_t flatStorage[kMergeFlatSize];
};

// The store, and the current record through which the EXP page, the MERGE
// panel and the model-change carry-over edit it. A temporary store of one's
// own is large (about 440 KB): build it on the heap, not on a thread's stack.
extern MergeStore g_MergeStore;
extern MergeRecord* const g_MergeCurrent;
