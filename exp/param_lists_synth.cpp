// The lists of SYNTH, COMP and WAH.
#include <cstddef>

#include "catalogue/model_catalogue.h"
#include "catalogue/preset_record.h"
#include "exp/param_lists.h"

namespace {

// Supplies the assignable parameter lists of SYNTH, COMP and WAH and handles painting and picking
// for them. COMP and WAH look up constant tables by model and leave the rest to the one-page
// helpers. SYNTH ignores the model and keeps one changeable table, built on first use and shown as
// two pages. Before each SYNTH paint, three of its labels are rewritten from the mode words of the
// edited preset. Rows hold pointers to the label buffers, so new text shows up in lists that were
// fetched earlier.
template <size_t N>
constexpr AssignList L(const AssignListRow (&rows)[N]) {
  return AssignList{rows, static_cast<int>(N)};
}

// ---- SYNTH ----

constexpr int kSynthRows = 19;
// Includes the terminator, so a label can hold 15 characters; "Sensitivity1" needs 12.
constexpr int kSynthLabelSize = 16;
// The two page sizes must add up to kSynthRows. Page 1 starts at table row 10, "Reso2".
constexpr int kSynthPage0Rows = 10;
constexpr int kSynthPage1Rows = 9;
// Table rows of "Fc1", "Fc2" and "Fc3", the labels that change with the mode. They must move along
// with kSynthStartLabels.
constexpr int kSynthFilterEntry[3] = {3, 9, 15};
// Positions in the SYNTH record's words, not table rows. Entry v here selects the label for entry
// v of kSynthFilterEntry.
constexpr int kSynthModeWord[3] = {5, 15, 25};

constexpr const char16_t* kSynthStartLabels[kSynthRows] = {
    u"Pitch1", u"Attack1", u"Level1", u"Fc1",    u"Reso1",      u"Arp Speed1", u"Pitch2",
    u"Attack2", u"Level2", u"Fc2",    u"Reso2",  u"Arp Speed2", u"Pitch3",     u"Attack3",
    u"Level3",  u"Fc3",    u"Reso3",  u"Arp Speed3", u"Thru Level"};
// Runs parallel to kSynthStartLabels and has gaps: row 3 is parameter 6 and row 18 is parameter
// 30.
constexpr uint8_t kSynthParams[kSynthRows] = {1,  2,  3,  6,  7,  9,  11, 12, 13, 16,
                                              17, 19, 21, 22, 23, 26, 27, 29, 30};

// The label table the painter keeps; its rows point into it.
char16_t g_SynthLabels[kSynthRows][kSynthLabelSize] = {};
AssignListRow g_SynthRows[kSynthRows] = {};
bool g_SynthTableBuilt = false;

// Cuts off text that is too long and fills the rest with zeros, so writing "Fc1" over
// "Sensitivity1" leaves nothing of the old label behind.
void CopyLabel(char16_t* to, const char16_t* from) {
  int i = 0;
  for (; i < kSynthLabelSize - 1 && from[i] != u'\0'; ++i) to[i] = from[i];
  for (; i < kSynthLabelSize; ++i) to[i] = u'\0';
}

void BuildSynthTable() {
  // Building again would put back the start labels and lose those set from the mode words.
  if (g_SynthTableBuilt) return;
  for (int i = 0; i < kSynthRows; ++i) {
    CopyLabel(g_SynthLabels[i], kSynthStartLabels[i]);
    g_SynthRows[i] = AssignListRow{g_SynthLabels[i], kSynthParams[i]};
  }
  g_SynthTableBuilt = true;
}

// Rows of the SYNTH page shown (page 0, 1; nothing from 2 on).
AssignList SynthPage(uint8_t page) {
  BuildSynthTable();
  if (page == 0) return AssignList{g_SynthRows, kSynthPage0Rows};
  if (page == 1) return AssignList{g_SynthRows + kSynthPage0Rows, kSynthPage1Rows};
  return AssignList{nullptr, 0};
}

// ---- COMP ----

constexpr AssignListRow kCompSens[] = {{u"Sensitive", 0}, {u"Output", 1}};
constexpr AssignListRow kCompThreshRatio[] = {
    {u"Threshold", 0}, {u"Ratio", 1}, {u"Attack", 2}, {u"Output", 3}};
constexpr AssignListRow kCompBoost[] = {
    {u"Comp", 0}, {u"Low", 1}, {u"High", 2}, {u"Gain", 3}, {u"Output", 4}};
constexpr AssignListRow kCompStudio[] = {
    {u"Peak Reduction", 0}, {u"Gain", 1}, {u"Mix", 2}, {u"Output", 3}};
constexpr AssignListRow kCompDeluxe[] = {{u"Threshold", 0}, {u"Ratio", 1}, {u"Attack", 2},
                                         {u"Release", 3},   {u"Mix", 4},   {u"Output", 5}};
constexpr AssignListRow kComp3Band[] = {
    {u"Ratio", 0},         {u"Attack", 1},   {u"Release", 2},        {u"Low Threshold", 3},
    {u"Low Gain", 4},      {u"Mid Threshold", 5}, {u"Mid Gain", 6},  {u"High Threshold", 7},
    {u"High Gain", 8},     {u"Output", 9}};
constexpr AssignListRow kCompLimit[] = {{u"Threshold", 0}, {u"Output", 1}};
constexpr AssignListRow kCompBlood[] = {{u"Sustain", 0}, {u"Blend", 1}, {u"Output", 2}};

// Indexed by model number; models 0 and 1 share a list, as do 2 and 3.
constexpr AssignList kCompLists[kCompModelCount] = {
    L(kCompSens),   L(kCompSens),   L(kCompThreshRatio), L(kCompThreshRatio), L(kCompBoost),
    L(kCompStudio), L(kCompDeluxe), L(kComp3Band),       L(kCompLimit),       L(kCompBlood)};

// ---- WAH ----

constexpr AssignListRow kWahCry[] = {{u"Position", 0}, {u"Q", 1}, {u"Peak", 2}, {u"Output", 3}};
constexpr AssignListRow kWah847[] = {
    {u"Position", 0}, {u"Low Fc", 1}, {u"High Fc", 2}, {u"Peak", 3}, {u"Output", 4}};
constexpr AssignListRow kWahMae[] = {
    {u"Position", 0}, {u"Low Fc", 1}, {u"High Fc", 2}, {u"Output", 3}};
constexpr AssignListRow kWahCustom[] = {{u"Position", 0}, {u"Low Fc", 1}, {u"High Fc", 2},
                                        {u"Peak", 3},     {u"Q", 4},      {u"Mix", 5},
                                        {u"Output", 6}};
// Parameter 4 has no row, so row 4 ("Output") stands for parameter 5.
constexpr AssignListRow kWahAuto[] = {
    {u"Rate", 0}, {u"Range", 1}, {u"Peak", 2}, {u"Q", 3}, {u"Output", 5}};
constexpr AssignListRow kWahTouch[] = {
    {u"Attack", 0}, {u"Sends", 1}, {u"Peak", 2}, {u"Q", 3}, {u"Output", 5}};
constexpr AssignListRow kWahTalk[] = {{u"Rate", 0}, {u"Range", 1}, {u"Peak", 2}, {u"Output", 3}};

// Indexed by model number; models 0 to 2 share one list, and 8 and 9 another.
constexpr AssignList kWahLists[kWahModelCount] = {
    L(kWahCry),  L(kWahCry),  L(kWahCry),   L(kWah847),  L(kWahMae),
    L(kWahCustom), L(kWahAuto), L(kWahTouch), L(kWahTalk), L(kWahTalk)};

}  // namespace

// ---- SYNTH ----

void UpdateSynthAssignLabels(const uint16_t* synthWords) {
  // Comes before the null check so that the table exists even when no words are given, and before
  // the label writes so that a later first build can't undo them.
  BuildSynthTable();
  if (synthWords == nullptr) return;
  static const char16_t* const kForms[3][3] = {
      {u"Fc1", u"Sensitivity1", u"Rate1"},
      {u"Fc2", u"Sensitivity2", u"Rate2"},
      {u"Fc3", u"Sensitivity3", u"Rate3"}};
  for (int v = 0; v < 3; ++v) {
    const uint16_t mode = synthWords[kSynthModeWord[v]];
    // The mode picks a column of kForms, which has three. For example, word 15 holding 2 turns
    // table row 9 into "Rate2".
    if (mode > 2) continue;  // keeps what the entry showed
    CopyLabel(g_SynthLabels[kSynthFilterEntry[v]], kForms[v][mode]);
  }
}

void ResetSynthAssignLabels() {
  // Clearing the flag forces a full rebuild, which brings back "Fc1", "Fc2" and "Fc3".
  g_SynthTableBuilt = false;
  BuildSynthTable();
}

AssignList SynthAssignList() {
  BuildSynthTable();
  return AssignList{g_SynthRows, kSynthRows};
}

void PaintAssignParamSynth(uint8_t /*model*/, uint8_t param) {
  // SYNTH's page and pedal target are kept under TargetNone.
  const uint8_t page = EditedListPage(TargetNone);
  const AssignList list = SynthPage(page);
  if (list.count == 0) return;
  // Has to run before drawing. The list fetched above needs no refresh, because its rows point to
  // the buffers changed here.
  UpdateSynthAssignLabels(ModuleRecordOf(&g_EditPreset, ModuleSynth)->words);
  int highlight = -1;
  if (EditedPedalTargets(TargetNone)) {
    // The gaps in the parameter indexes call for a search. Parameter 17 is row 0 of page 1; on
    // page 0 it finds no match and the highlight stays -1.
    for (int r = 0; r < list.count; ++r)
      if (list.rows[r].param == param) highlight = r;
  }
  DrawAssignRowsPaged(list.rows, list.count, highlight);
}

bool PickAssignParamSynth(uint8_t /*model*/, uint8_t row) {
  const uint8_t page = EditedListPage(TargetNone);
  const AssignList list = SynthPage(page);
  // Also refuses every row from page 2 on, where the list is empty.
  if (row >= list.count) return false;
  // The parameter comes from the row on this page, while the stored list row counts over both
  // pages. That number names the right table row on page 1 only if kAssignRowsPerPage equals
  // kSynthPage0Rows.
  return StoreAssignPick(list.rows[row].param,
                         static_cast<uint8_t>(kAssignRowsPerPage * page + row));
}

// ---- COMP ----

AssignList CompAssignList(int model) {
  // Checked before indexing, as the table has entries only for models in range.
  if (model < 0 || model >= kCompModelCount) return AssignList{nullptr, 0};
  return kCompLists[model];
}

void PaintAssignParamComp(uint8_t model, uint8_t param) {
  PaintOnePageAssignList(TargetComp, ModelLabel(ModuleComp, model), CompAssignList(model), param);
}

bool PickAssignParamComp(uint8_t model, uint8_t row) {
  return PickOnePageAssignList(CompAssignList(model), row);
}

// ---- WAH ----

AssignList WahAssignList(int model) {
  if (model < 0 || model >= kWahModelCount) return AssignList{nullptr, 0};
  return kWahLists[model];
}

void PaintAssignParamWah(uint8_t model, uint8_t param) {
  PaintOnePageAssignList(TargetWah, ModelLabel(ModuleWah, model), WahAssignList(model), param);
}

// Passes a row position; for models 6 and 7 it differs from the parameter index at "Output".
bool PickAssignParamWah(uint8_t model, uint8_t row) {
  return PickOnePageAssignList(WahAssignList(model), row);
}
