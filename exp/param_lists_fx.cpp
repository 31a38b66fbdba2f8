// The lists of FX A and FX B. FX B's models are FX A's first 35 and use the
// same lists; FX A adds five drive models. "03:Studio EQ" (model 2) is the
// one list with two pages.
#include <cstddef>

#include "catalogue/model_catalogue.h"
#include "exp/param_lists.h"

namespace {

// Wraps a table with its deduced length. It keeps a pointer to the array, so the array must
// outlive the list, as the namespace-scope tables here do.
template <size_t N>
constexpr AssignList L(const AssignListRow (&rows)[N]) {
  return AssignList{rows, static_cast<int>(N)};
}

constexpr AssignList kNoList = {nullptr, 0};
// Index into kFxLists, and the value by which PaintFx and PickFx choose the paged path. Other
// models go through the one-page helpers, so a second list longer than a page would need this test
// widened.
constexpr int kStudioEqModel = 2;

constexpr AssignListRow k3BandEq[] = {{u"Low", 0}, {u"Mid", 1}, {u"High", 2}, {u"Output", 3}};
constexpr AssignListRow k5BandEq[] = {{u"Low", 0},      {u"Low Mid", 1}, {u"Mid", 2},
                                      {u"High Mid", 3}, {u"High", 4},    {u"Output", 5}};
// Parameter index and row number are equal all the way down, 0 to 14. PaintFx relies on that when
// it works out the highlighted row by division instead of searching, so a gap in the indices would
// put the highlight on the wrong row.
constexpr AssignListRow kStudioEq[] = {
    {u"Freq1", 0},   {u"Q1", 1},       {u"Gain1", 2},     {u"Freq2", 3},  {u"Q2", 4},
    {u"Gain2", 5},   {u"Freq3", 6},    {u"Q3", 7},        {u"Gain3", 8},  {u"Freq4", 9},
    {u"Q4", 10},     {u"Gain4", 11},   {u"Low Cut", 12},  {u"High Cut", 13}, {u"Output", 14}};
constexpr AssignListRow kSlowGear[] = {{u"Attack", 0}, {u"Output", 1}};
constexpr AssignListRow kOctave[] = {{u"Sub", 0},        {u"Sub Tone", 1}, {u"Upper", 2},
                                     {u"Upper Tone", 3}, {u"Dry", 4},      {u"Output", 5}};
constexpr AssignListRow kPhaser[] = {{u"Rate", 0}, {u"Tone", 1}, {u"Depth", 2}, {u"Output", 3}};
constexpr AssignListRow kAnalogPhaser[] = {
    {u"Rate", 0}, {u"Sweep", 1}, {u"Resonance", 2}, {u"Output", 3}};
constexpr AssignListRow kFlanger[] = {
    {u"Rate", 0}, {u"Feedback", 1}, {u"Tone", 2}, {u"Level", 3}, {u"Output", 4}};
constexpr AssignListRow kFlangerPro[] = {{u"Rate", 0}, {u"Feedback", 1}, {u"Delay", 2},
                                         {u"Tone", 3}, {u"Level", 4},    {u"Output", 5}};
constexpr AssignListRow kTripleFlanger[] = {
    {u"Manual", 0}, {u"Width", 1}, {u"Speed", 2}, {u"Intensity", 3}, {u"Output", 4}};
constexpr AssignListRow kOpticalTremolo[] = {
    {u"Speed", 0}, {u"Intensity", 1}, {u"Tone", 2}, {u"Output", 3}};
// Word 3 is the "Output Mode" switch.
constexpr AssignListRow kRotary[] = {{u"Rate", 0}, {u"Tone", 1}, {u"Level", 2}, {u"Output", 4}};
// Word 4 is the "Output Mode" switch.
constexpr AssignListRow kChorus[] = {
    {u"Rate", 0}, {u"Tone", 1}, {u"Depth", 2}, {u"Level", 3}, {u"Output", 5}};
// Word 7 is the "Output Mode" switch.
constexpr AssignListRow kTriChorus[] = {{u"Rate 1", 0}, {u"Depth 1", 1}, {u"Rate 2", 2},
                                        {u"Depth 2", 3}, {u"Rate 3", 4},  {u"Depth 3", 5},
                                        {u"Level", 6},   {u"Output", 8}};
constexpr AssignListRow kRingMod[] = {{u"Rate", 0}, {u"Tone", 1}, {u"Level", 2}, {u"Output", 3}};
constexpr AssignListRow kDelay[] = {{u"Time", 0},    {u"Feedback", 1}, {u"Mix", 2},
                                    {u"Low Cut", 3}, {u"High Cut", 4}, {u"Output", 5}};
constexpr AssignListRow kDetune[] = {{u"Pitch", 0}, {u"Tone", 1}, {u"Level", 2}, {u"Output", 3}};
constexpr AssignListRow kLofi[] = {
    {u"Sample", 0}, {u"Bit", 1}, {u"Tone", 2}, {u"Level", 3}, {u"Output", 4}};
constexpr AssignListRow kPassFilter[] = {
    {u"Rate", 0}, {u"Range", 1}, {u"Level", 2}, {u"Depth", 3}, {u"Output", 4}};
constexpr AssignListRow kQFilter[] = {{u"Rate", 0},  {u"Range", 1}, {u"Q", 2},
                                      {u"Depth", 3}, {u"Level", 4}, {u"Output", 5}};
constexpr AssignListRow kPitchShift[] = {{u"Pitch", 0}, {u"Tone", 1}, {u"Mix", 2}, {u"Output", 3}};
constexpr AssignListRow kDrive[] = {{u"Drive", 0}, {u"Tone", 1}, {u"Output", 2}};

// Indexed by model number, so the order is part of the data: entry 2 has to be kStudioEq. FX B
// reads the same array up to its own smaller limit, so models that belong to FX A alone must stay
// at the end.
constexpr AssignList kFxLists[kFxModelCount] = {
    L(k3BandEq),        L(k5BandEq),       L(kStudioEq),      L(kSlowGear),
    L(kOctave),         L(kPhaser),        L(kPhaser),        L(kPhaser),
    L(kAnalogPhaser),   L(kAnalogPhaser),  L(kPhaser),        L(kPhaser),
    L(kFlanger),        L(kFlanger),       L(kFlangerPro),    L(kTripleFlanger),
    L(kFlangerPro),     L(kPhaser),        L(kOpticalTremolo), L(kOpticalTremolo),
    L(kPhaser),         L(kPhaser),        L(kRotary),        L(kRotary),
    L(kChorus),         L(kChorus),        L(kTriChorus),     L(kRingMod),
    L(kDelay),          L(kDetune),        L(kLofi),          L(kPassFilter),
    L(kPassFilter),     L(kQFilter),       L(kPitchShift),    L(kDrive),
    L(kDrive),          L(kDrive),         L(kDrive),         L(kDrive)};

// The page "03:Studio EQ" shows: page 1 for any non-zero page byte. The
// painter and the picker read the byte the same way, so a click always
// lands on the row it was drawn for.
int StudioEqPage(int target) { return EditedListPage(target) != 0 ? 1 : 0; }

// Shared by both modules. The target selects the page byte and the pedal check, the module id
// selects the label text, and the list has already been limited to the models of that module.
void PaintFx(int target, int moduleId, const AssignList& list, uint8_t model, uint8_t param) {
  // An empty list takes the one-page path too, so the arithmetic below has real rows to point at.
  if (model != kStudioEqModel || list.count == 0) {
    PaintOnePageAssignList(target, ModelLabel(moduleId, model), list, param);
    return;
  }
  // Studio EQ: the page arrows stay visible.
  DrawAssignModelLabel(ModelLabel(moduleId, model));
  const int page = StudioEqPage(target);
  const int first = kAssignRowsPerPage * page;
  // Rows left from the top of this page: 15 on page 0, 5 on page 1.
  const int count = list.count - first;
  int highlight = -1;
  // Index 12 gives page 12 / 10 = 1 and row 12 % 10 = 2, so it is marked on page 1 and not on page
  // 0. The last test drops indices past the end: 16 would be row 6 of page 1, which has 5 rows.
  if (EditedPedalTargets(target) && param / kAssignRowsPerPage == page &&
      param % kAssignRowsPerPage < count)
    highlight = param % kAssignRowsPerPage;
  DrawAssignRowsPaged(list.rows + first, count, highlight);
}

// Mirrors the choice made in PaintFx; the two conditions must stay alike, or a click would be read
// against a layout that was not drawn.
bool PickFx(int target, const AssignList& list, uint8_t model, uint8_t row) {
  if (model != kStudioEqModel || list.count == 0) return PickOnePageAssignList(list, row);
  const int first = kAssignRowsPerPage * StudioEqPage(target);
  const int count = list.count - first;
  // On page 1 the count refuses row 5 and up. On page 0 it is 15, so the page size has to refuse
  // rows 10 to 14.
  if (row >= count || row >= kAssignRowsPerPage) return false;
  // Stores the parameter index and the row counted over both pages: row 4 on page 1 becomes list
  // row 14.
  return StoreAssignPick(list.rows[first + row].param, static_cast<uint8_t>(first + row));
}

}  // namespace

// The range check comes before the indexing because callers pass a model byte that may hold any
// value up to 255.
AssignList FxAAssignList(int model) {
  return (model >= 0 && model < kFxModelCount) ? kFxLists[model] : kNoList;
}

// Uses the smaller FX B limit, so a drive model such as 35 gives the empty list here although
// kFxLists has an entry for it.
AssignList FxBAssignList(int model) {
  return (model >= 0 && model < kFxEffectModelCount) ? kFxLists[model] : kNoList;
}

// The list, target and module id passed on must belong to the same module; a mix would draw one
// module's rows with the other's page or label.
void PaintAssignParamFxA(uint8_t model, uint8_t param) {
  PaintFx(TargetFxA, ModuleFxA, FxAAssignList(model), model, param);
}

void PaintAssignParamFxB(uint8_t model, uint8_t param) {
  PaintFx(TargetFxB, ModuleFxB, FxBAssignList(model), model, param);
}

// The target matters only for the paged list, where it selects which page byte is read.
bool PickAssignParamFxA(uint8_t model, uint8_t row) {
  return PickFx(TargetFxA, FxAAssignList(model), model, row);
}

bool PickAssignParamFxB(uint8_t model, uint8_t row) {
  return PickFx(TargetFxB, FxBAssignList(model), model, row);
}
