// The DELAY lists. Every model has two: with "Tempo Sync" 0 the list holds
// the model's time rows, with "Tempo Sync" 1 they are left out and the rows
// below move up, each keeping its parameter index. "08:Dual Delay" and
// "09:Multi tap Delay" (models 7 and 8) carry the page arrows.
#include <cstddef>

#include "catalogue/model_catalogue.h"
#include "catalogue/preset_record.h"
#include "exp/param_lists.h"

namespace {

// A null row pointer is paired with count 0, so callers test the count before they touch the rows.
constexpr AssignList kNoList = {nullptr, 0};
// Row capacity of each synced list. It equals the length of kMultiTap, the longest table here; a
// longer table would need a larger value.
constexpr int kMaxDelayRows = 17;
constexpr int kDualDelayModel = 7;
constexpr int kMultiTapModel = 8;

constexpr AssignListRow kBasic[] = {
    {u"Feedback", 0}, {u"Mix", 1}, {u"Time", 2}, {u"Output", 3}};
constexpr AssignListRow kDynamic[] = {
    {u"Feedback", 0}, {u"Mix", 1}, {u"Threshold", 2}, {u"Time", 3}, {u"Output", 4}};
constexpr AssignListRow kTape[] = {{u"Feedback", 0},  {u"Mix", 1},       {u"Time", 2},
                                   {u"Mod Rate", 3},  {u"Mod Depth", 4}, {u"Output", 5}};
constexpr AssignListRow kReverse[] = {{u"Feedback", 0}, {u"Mix", 1},      {u"Time", 2},
                                      {u"Low Cut", 3},  {u"High Cut", 4}, {u"Output", 5}};
// Index 10 has no row, so "Output" is row 10 with parameter index 11. Row number and parameter
// index must not be used for each other.
constexpr AssignListRow kDual[] = {
    {u"Feedback", 0}, {u"Mix", 1},     {u"Low Cut", 2}, {u"High Cut", 3}, {u"Time 1", 4},
    {u"Pan 1", 5},    {u"Level 1", 6}, {u"Time 2", 7},  {u"Pan 2", 8},    {u"Level 2", 9},
    {u"Output", 11}};
// Index 16 has no row either: "Output" is row 16 and carries index 17.
constexpr AssignListRow kMultiTap[] = {
    {u"Feedback", 0}, {u"Mix", 1},      {u"Low Cut", 2}, {u"High Cut", 3}, {u"Time 1", 4},
    {u"Pan 1", 5},    {u"Level 1", 6},  {u"Time 2", 7},  {u"Pan 2", 8},    {u"Level 2", 9},
    {u"Time 3", 10},  {u"Pan 3", 11},   {u"Level 3", 12}, {u"Time 4", 13}, {u"Pan 4", 14},
    {u"Level 4", 15}, {u"Output", 17}};
constexpr AssignListRow kPingPong[] = {
    {u"Feedback", 0}, {u"Mix", 1}, {u"Time", 2}, {u"Output", 4}};
constexpr AssignListRow kVintage[] = {{u"Feedback", 0}, {u"Mix", 1}, {u"Time", 2},
                                      {u"Output", 3},   {u"Bit", 4}, {u"S-Rate", 5}};
constexpr AssignListRow kGalaxy[] = {{u"Feedback", 0}, {u"Mix", 1},    {u"Time", 2},
                                     {u"Mod Depth", 3}, {u"Rate", 4},  {u"Attack", 5},
                                     {u"Output", 7}};
constexpr AssignListRow kFuzz[] = {{u"Feedback", 0}, {u"Mix", 1},      {u"Time", 2},
                                   {u"Gain", 3},     {u"Fuzz lvl", 4}, {u"Tone", 5},
                                   {u"Output", 7}};
constexpr AssignListRow kCrystal[] = {{u"Feedback", 0},  {u"Mix", 1},        {u"Time", 2},
                                      {u"Mod Depth", 3}, {u"Rate", 4},       {u"Mod Output", 5},
                                      {u"Output", 7}};

// One model's unsynced rows plus what is needed to derive its synced list: the word that holds
// "Tempo Sync" and the indices of the time rows to drop.
struct DelayModel {
  const AssignListRow* rows;  // the "Tempo Sync" 0 list
  int count;
  int tempoSyncWord;
  int timeWords[4];  // -1 fills
};

// Takes the table by reference so that N, and with it the row count, comes from the array itself
// and cannot drift from it.
template <size_t N>
constexpr DelayModel M(const AssignListRow (&rows)[N], int syncWord, int t0, int t1 = -1,
                       int t2 = -1, int t3 = -1) {
  return DelayModel{rows, static_cast<int>(N), syncWord, {t0, t1, t2, t3}};
}

// Indexed by model number, so the order matters. In M(kDual, 12, 4, 7) word 12 holds "Tempo Sync",
// and rows with index 4 and 7 are the times.
constexpr DelayModel kDelayModels[kDelayModelCount] = {
    M(kBasic, 4, 2),    M(kBasic, 4, 2),   M(kDynamic, 5, 3), M(kBasic, 4, 2),
    M(kTape, 6, 2),     M(kTape, 6, 2),    M(kReverse, 6, 2), M(kDual, 12, 4, 7),
    M(kMultiTap, 18, 4, 7, 10, 13),        M(kPingPong, 5, 2), M(kVintage, 6, 2),
    M(kGalaxy, 8, 2),   M(kFuzz, 8, 2),    M(kCrystal, 8, 2)};

// Compares parameter indices, not row numbers; the -1 fills are skipped.
constexpr bool IsTimeWord(const DelayModel& m, int param) {
  for (int t : m.timeWords)
    if (t >= 0 && t == param) return true;
  return false;
}

// The "Tempo Sync" 1 lists: the "Tempo Sync" 0 lists without their time rows.
struct SyncedLists {
  AssignListRow rows[kDelayModelCount][kMaxDelayRows] = {};
  // Must start at zero, because BuildSyncedLists uses it as the write position as well as the
  // final count.
  int count[kDelayModelCount] = {};
};

constexpr SyncedLists BuildSyncedLists() {
  SyncedLists s;
  for (int m = 0; m < kDelayModelCount; ++m) {
    const DelayModel& d = kDelayModels[m];
    for (int r = 0; r < d.count; ++r) {
      if (IsTimeWord(d, d.rows[r].param)) continue;
      // Copies the row with its index and closes the gap. For kTape index 2 is skipped, so "Mod
      // Rate" lands in row 2 but still carries index 3.
      s.rows[m][s.count[m]++] = d.rows[r];
    }
  }
  return s;
}

// Built at compile time with static storage, so an AssignList may keep pointing into it.
constexpr SyncedLists kSyncedLists = BuildSyncedLists();

bool HasArrows(int model) { return model == kDualDelayModel || model == kMultiTapModel; }

// The page a two-page list shows: page 1 for any non-zero page byte, for
// the painter and the picker alike.
int ShownPage() { return EditedListPage(TargetDelay) != 0 ? 1 : 0; }

}  // namespace

int DelayTempoSyncWord(int model) {
  if (model < 0 || model >= kDelayModelCount) return -1;
  return kDelayModels[model].tempoSyncWord;
}

// Reads the edited preset at call time. The -1 for an unknown model leads DelayAssignList to the
// empty list.
int DelayTempoSyncValue(int model) {
  const int word = DelayTempoSyncWord(model);
  if (word < 0) return -1;
  return ModuleRecordOf(&g_EditPreset, ModuleDelay)->words[word];
}

// Any sync value other than 0 and 1 gives the empty list, so the painter draws no rows and the
// picker refuses.
AssignList DelayAssignList(int model, int tempoSync) {
  if (model < 0 || model >= kDelayModelCount) return kNoList;
  if (tempoSync == 0) return AssignList{kDelayModels[model].rows, kDelayModels[model].count};
  if (tempoSync == 1) return AssignList{kSyncedLists.rows[model], kSyncedLists.count[model]};
  return kNoList;
}

void PaintAssignParamDelay(uint8_t model, uint8_t param) {
  // Decided by model, not by page count: a synced Dual Delay has 9 rows on one page and still
  // keeps its arrows.
  if (!HasArrows(model)) DrawAssignArrowCover();
  DrawAssignModelLabel(ModelLabel(ModuleDelay, model));
  const AssignList list = DelayAssignList(model, DelayTempoSyncValue(model));
  if (list.count == 0) return;
  // Row indices are not negative, so -1 matches no row when the edited pedal targets another list.
  const int highlightParam = EditedPedalTargets(TargetDelay) ? param : -1;
  if (AssignListPageCount(list) == 1) {
    DrawAssignRowsOnePage(list.rows, list.count, highlightParam);
    return;
  }
  const int first = kAssignRowsPerPage * ShownPage();
  // Rows from here to the end of the list, which on page 0 can exceed a page: 17 for Multi tap.
  // The loop below therefore checks the page size too.
  const int count = list.count - first;
  // Counted from the top of the page: index 17 of Multi tap is list row 16, so row 6 on page 1.
  int highlight = -1;
  for (int r = 0; r < count && r < kAssignRowsPerPage; ++r)
    if (list.rows[first + r].param == highlightParam) highlight = r;
  DrawAssignRowsPaged(list.rows + first, count, highlight);
}

bool PickAssignParamDelay(uint8_t model, uint8_t row) {
  // Looks the list up exactly as the painter does, so a row number means the same in both.
  const AssignList list = DelayAssignList(model, DelayTempoSyncValue(model));
  if (list.count == 0) return false;
  if (AssignListPageCount(list) == 1) return PickOnePageAssignList(list, row);
  const int first = kAssignRowsPerPage * ShownPage();
  const int count = list.count - first;
  // Both limits are needed. On page 1 of Multi tap the count is 7 and refuses row 7; on page 0 it
  // is 17, and the page size refuses rows 10 and up.
  if (row >= count || row >= kAssignRowsPerPage) return false;
  return StoreAssignPick(list.rows[first + row].param, static_cast<uint8_t>(first + row));
}
