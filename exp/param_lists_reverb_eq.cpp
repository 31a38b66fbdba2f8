// The lists of REVERB (one page each) and EQ ("06:Tavel G-10" and
// "08:Studio EQ Pro", models 5 and 7, take two pages).
#include <cstddef>

#include "catalogue/model_catalogue.h"
#include "exp/param_lists.h"

namespace {

// Maps a REVERB or EQ model number to the parameters a pedal can be assigned to, then paints that
// list or stores the row picked from it. Each row pairs a label with the parameter index it stands
// for, and the two lookups return a pointer and a count into constant tables. Painting and picking
// start from the same lookup, so a picked row means what the screen shows. One-page lists go to
// shared helpers, while two-page EQ lists are split here by the edited list page.
template <size_t N>
constexpr AssignList L(const AssignListRow (&rows)[N]) {
  return AssignList{rows, static_cast<int>(N)};
}

// With count 0 there is no row to read, so callers must check the count before they touch the null
// pointer.
constexpr AssignList kNoList = {nullptr, 0};

// ---- REVERB: "Output Mode", "Quality", "Trail" and "Cab" have no row ----

#define KV_REVERB_COMMON \
  {u"Pre Delay", 0}, {u"Decay", 1}, {u"Low Cut", 2}, {u"High Cut", 3}, {u"Mix", 4}

// A row's position is not its parameter index: "Output" is row 5 here but stands for parameter 6,
// because word 5 has no row.
constexpr AssignListRow kRoom[] = {KV_REVERB_COMMON, {u"Output", 6}};
constexpr AssignListRow kFilterReverb[] = {KV_REVERB_COMMON, {u"Rate", 5}, {u"Peak", 6},
                                           {u"Q", 7}, {u"Filter Output", 8}, {u"Output", 10}};
constexpr AssignListRow kFlReverb[] = {KV_REVERB_COMMON, {u"Rate", 5}, {u"Feedback", 6},
                                       {u"Mod Delay", 7}, {u"Mod Output", 8}, {u"Output", 10}};
constexpr AssignListRow kSwell[] = {KV_REVERB_COMMON, {u"Attack", 5}, {u"Output", 7}};
constexpr AssignListRow kSpring[] = {KV_REVERB_COMMON, {u"Spring Length", 5},
                                     {u"Spring Depth", 6}, {u"Output", 8}};
constexpr AssignListRow kModReverb[] = {KV_REVERB_COMMON, {u"Rate", 5}, {u"Depth", 6},
                                        {u"Mod Output", 7}, {u"Output", 9}};
constexpr AssignListRow kShimmer[] = {KV_REVERB_COMMON, {u"Shimmer", 5}, {u"Output", 7}};
// Parameters 8 and 9 are left out, so row 8 ("Output") stands for parameter 10.
constexpr AssignListRow kDistReverb[] = {KV_REVERB_COMMON, {u"Gain", 5}, {u"Dist lvl", 6},
                                         {u"Tone", 7}, {u"Output", 10}};

#undef KV_REVERB_COMMON

// The position in this array is the model number, so moving an entry gives models the wrong rows.
// Models 0, 1, 2 and 5 share the plain list.
constexpr AssignList kReverbLists[kReverbModelCount] = {
    L(kRoom),   L(kRoom),       L(kRoom),    L(kFilterReverb), L(kFlReverb), L(kRoom),
    L(kSwell),  L(kSpring),     L(kModReverb), L(kShimmer),    L(kDistReverb)};

// ---- EQ: no word skipped; parameter index = row over both pages ----

constexpr AssignListRow k3Band[] = {{u"Low", 0}, {u"Mid", 1}, {u"High", 2}, {u"Output", 3}};
constexpr AssignListRow kTavelG[] = {{u"100HZ", 0},  {u"250HZ", 1}, {u"630HZ", 2},
                                     {u"1.6KHZ", 3}, {u"4KHZ", 4},  {u"Output", 5}};
constexpr AssignListRow kTavelHm[] = {{u"80HZ", 0},   {u"240HZ", 1},  {u"750HZ", 2},
                                      {u"2.2KHZ", 3}, {u"6.6KHZ", 4}, {u"Output", 5}};
constexpr AssignListRow kTavelB[] = {{u"62.5HZ", 0}, {u"125HZ", 1}, {u"500HZ", 2},
                                     {u"1KHZ", 3},   {u"4KHZ", 4},  {u"Output", 5}};
constexpr AssignListRow kTavelG6[] = {{u"100HZ", 0}, {u"200HZ", 1},  {u"400HZ", 2},
                                      {u"800HZ", 3}, {u"1.6KHZ", 4}, {u"3.2KHZ", 5},
                                      {u"Output", 6}};
constexpr AssignListRow kTavelG10[] = {
    {u"31HZ", 0},  {u"62HZ", 1}, {u"126HZ", 2}, {u"250HZ", 3}, {u"500HZ", 4}, {u"1KHZ", 5},
    {u"2KHZ", 6},  {u"4KHZ", 7}, {u"8KHZ", 8},  {u"16KHZ", 9}, {u"Output", 10}};
constexpr AssignListRow kCustomEq[] = {{u"Low Gain", 0},  {u"Low Freq", 1},  {u"Mid Gain", 2},
                                       {u"Mid Freq", 3},  {u"High Gain", 4}, {u"High Freq", 5},
                                       {u"Output", 6}};
constexpr AssignListRow kStudioEqPro[] = {
    {u"Low Gain", 0},       {u"Low Freq", 1},       {u"Low Q", 2},         {u"Low Mid Gain", 3},
    {u"Low Mid Freq", 4},   {u"Low Mid Q", 5},      {u"Mid Gain", 6},      {u"Mid Freq", 7},
    {u"Mid Q", 8},          {u"Mid High Gain", 9},  {u"Mid High Freq", 10}, {u"Mid High Q", 11},
    {u"High Gain", 12},     {u"High Freq", 13},     {u"High Q", 14},       {u"Low Cut Freq", 15},
    {u"High Cut Freq", 16}, {u"Output", 17}};

constexpr AssignList kEqLists[kEqModelCount] = {L(k3Band),   L(kTavelG),   L(kTavelHm),
                                                L(kTavelB),  L(kTavelG6),  L(kTavelG10),
                                                L(kCustomEq), L(kStudioEqPro)};

}  // namespace

AssignList ReverbAssignList(int model) {
  return (model >= 0 && model < kReverbModelCount) ? kReverbLists[model] : kNoList;
}

AssignList EqAssignList(int model) {
  return (model >= 0 && model < kEqModelCount) ? kEqLists[model] : kNoList;
}

void PaintAssignParamReverb(uint8_t model, uint8_t param) {
  PaintOnePageAssignList(TargetReverb, ModelLabel(ModuleReverb, model), ReverbAssignList(model),
                         param);
}

bool PickAssignParamReverb(uint8_t model, uint8_t row) {
  return PickOnePageAssignList(ReverbAssignList(model), row);
}

// A two-page EQ list shows page 1 only for page byte 1; any other byte shows
// page 0, and the highlight needs the byte to equal the parameter's page.
void PaintAssignParamEq(uint8_t model, uint8_t param) {
  const AssignList list = EqAssignList(model);
  if (AssignListPageCount(list) != 2) {
    PaintOnePageAssignList(TargetEq, ModelLabel(ModuleEq, model), list, param);
    return;
  }
  DrawAssignModelLabel(ModelLabel(ModuleEq, model));
  const uint8_t pageByte = EditedListPage(TargetEq);
  const int first = pageByte == 1 ? kAssignRowsPerPage : 0;
  // Counts all rows from the first one shown to the end of the list, so on page 0 it also includes
  // the rows of page 1.
  const int count = list.count - first;
  int highlight = -1;
  // Division and remainder find the page and row only because EQ parameter indexes equal list
  // rows. With ten rows to a page, parameter 12 would be row 2 of page 1. Otherwise the highlight
  // stays -1, meaning no row.
  if (EditedPedalTargets(TargetEq) && param < list.count && pageByte == param / kAssignRowsPerPage)
    highlight = param % kAssignRowsPerPage;
  DrawAssignRowsPaged(list.rows + first, count, highlight);
}

bool PickAssignParamEq(uint8_t model, uint8_t row) {
  const AssignList list = EqAssignList(model);
  if (AssignListPageCount(list) != 2) return PickOnePageAssignList(list, row);
  // Must choose the page by the same rule as PaintAssignParamEq, or a pick would store a row other
  // than the one shown.
  const int first = EditedListPage(TargetEq) == 1 ? kAssignRowsPerPage : 0;
  const int count = list.count - first;
  // Both limits are needed: on page 0 the count covers the whole list, so only the page limit
  // keeps a pick off page 1's rows; on page 1 the count stops rows past the end.
  if (row >= count || row >= kAssignRowsPerPage) return false;
  // The second value is the row counted over both pages, not the row on the visible page.
  return StoreAssignPick(list.rows[first + row].param, static_cast<uint8_t>(first + row));
}
