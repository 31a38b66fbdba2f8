// The one-page lists of DS/OD, AMP, CAB, NS, TONE CAP, FX LOOP and VOL.
#include <cstddef>

#include "catalogue/model_catalogue.h"
#include "exp/param_lists.h"

namespace {

// Gives each of seven modules its one-page list of assignable parameters and connects that list to
// painting and picking. A lookup checks the model and returns rows from a constant table; the
// painter and the picker of a module both use that lookup, so they agree on what each row means.
// FX LOOP and VOL have no models, so their lookups take no argument and their painters draw the
// rows without a model label. CAB is the one module here whose layout changes with the model, and
// its painter may highlight a row that differs from the stored parameter.
template <size_t N>
constexpr AssignList L(const AssignListRow (&rows)[N]) {
  return AssignList{rows, static_cast<int>(N)};
}

constexpr AssignList kNoList = {nullptr, 0};

constexpr AssignListRow kDsOdRows[] = {
    {u"Gain", 0}, {u"Bass", 1}, {u"Mid", 2}, {u"Treble", 3}, {u"Output", 4}};

// Words 4 and 5 ("Mode", "Tube") have no row.
constexpr AssignListRow kAmpRows[] = {{u"Gain", 0},       {u"Bass", 1},     {u"Mid", 2},
                                      {u"Treble", 3},     {u"Preamp Out", 6}, {u"Presence", 7},
                                      {u"Bias", 8},       {u"Master", 9}};

// Words 0, 3 and 10 ("Mic1", "Mic2", "Points") have no row.
constexpr AssignListRow kCabCabinetRows[] = {
    {u"Center 1", 1},  {u"Distance 1", 2},      {u"Center 2", 4},
    {u"Distance 2", 5},    {u"Low Cut", 6},         {u"High Cut", 7},
    {u"Early Refletion", 8}, {u"Output", 9},        {u"Mic1 Mic2", 11}};
// Keeps the parameter indexes of the cabinet layout, so "Low Cut" is parameter 6 in both, though
// it is row 0 here and row 4 there.
constexpr AssignListRow kCabUserRows[] = {
    {u"Low Cut", 6}, {u"High Cut", 7}, {u"Early Refletion", 8}, {u"Output", 9}};
// This is a parameter index, not a row number.
constexpr int kCabUserHighlightDefault = 6;
// These bounds must follow kCabUserRows. A plain range check is enough because its indexes run
// from 6 to 9 without a gap.
constexpr int kCabUserFirstParam = 6;
constexpr int kCabUserLastParam = 9;

constexpr AssignListRow kNsKiller[] = {{u"Threshold", 0}, {u"Output", 1}};
constexpr AssignListRow kNsReducer[] = {{u"Sensitive", 0}, {u"Depth", 1}, {u"Output", 2}};
constexpr AssignListRow kNsGate[] = {
    {u"Attack", 0}, {u"Release", 1}, {u"Threshold", 2}, {u"Damp", 3}, {u"Output", 4}};
// Ordered by model number; NsAssignList indexes it directly.
constexpr AssignList kNsLists[kNsModelCount] = {L(kNsKiller), L(kNsReducer), L(kNsGate)};

constexpr AssignListRow kToneCapRows[] = {{u"Low", 0}, {u"Mid", 1}, {u"High", 2}, {u"Output", 3}};

// Send level, return level and mix of the FxLoopRecord.
constexpr AssignListRow kFxLoopRows[] = {
    {u"Send Level", 0}, {u"Retuen Level", 1}, {u"Dry Wet", 2}};

// VOL's curve is a choice among three curves, not a continuous value; like
// every other choice or switch word it has no row.
constexpr AssignListRow kVolRows[] = {{u"Position", 0}, {u"Min", 1}, {u"Max", 2}};

}  // namespace

// All models in range share one table. The returned list points into static storage, so it stays
// valid after the call.
AssignList DsOdAssignList(int model) {
  return (model >= 0 && model < kDriveModelCount) ? L(kDsOdRows) : kNoList;
}

AssignList AmpAssignList(int model) {
  return (model >= 0 && model < kAmpModelCount) ? L(kAmpRows) : kNoList;
}

AssignList CabAssignList(int model) {
  // Models outside the range must be turned away first, since the next test would give a negative
  // model the cabinet rows and one past the end the user rows.
  if (model < 0 || model >= kCabModelCount) return kNoList;
  return model < kCabFactoryModelCount ? L(kCabCabinetRows) : L(kCabUserRows);
}

AssignList NsAssignList(int model) {
  return (model >= 0 && model < kNsModelCount) ? kNsLists[model] : kNoList;
}

AssignList ToneCapAssignList(int model) {
  return (model >= 0 && model < kToneCapSlotCount) ? L(kToneCapRows) : kNoList;
}

AssignList FxLoopAssignList() { return L(kFxLoopRows); }

AssignList VolAssignList() { return L(kVolRows); }

void PaintAssignParamDsOd(uint8_t model, uint8_t param) {
  PaintOnePageAssignList(TargetDsOd, ModelLabel(ModuleDsOd, model), DsOdAssignList(model), param);
}

void PaintAssignParamAmp(uint8_t model, uint8_t param) {
  PaintOnePageAssignList(TargetAmp, ModelLabel(ModuleAmp, model), AmpAssignList(model), param);
}

void PaintAssignParamCab(uint8_t model, uint8_t param) {
  // The user layout shows "Low Cut" highlighted for any parameter index it
  // has no row for; the assignment itself stays as it is.
  uint8_t shown = param;
  // On a user model, parameters 2 and 11 are both shown as 6, while 8 lies within 6 to 9 and is
  // shown as itself. Factory models skip this step.
  if (model >= kCabFactoryModelCount && (param < kCabUserFirstParam || param > kCabUserLastParam))
    shown = kCabUserHighlightDefault;
  PaintOnePageAssignList(TargetCab, ModelLabel(ModuleCab, model), CabAssignList(model), shown);
}

void PaintAssignParamNs(uint8_t model, uint8_t param) {
  PaintOnePageAssignList(TargetNs, ModelLabel(ModuleNs, model), NsAssignList(model), param);
}

void PaintAssignParamToneCap(uint8_t model, uint8_t param) {
  PaintOnePageAssignList(TargetToneCap, ModelLabel(ModuleToneCap, model), ToneCapAssignList(model),
                         param);
}

void PaintAssignParamFxLoop(uint8_t /*model*/, uint8_t param) {
  const AssignList list = FxLoopAssignList();
  DrawAssignArrowCover();
  // Parameter indexes equal row numbers in this list, so param can be passed directly. The
  // conditional has type int, which lets -1 through as "no highlight" when the edited pedal has
  // another target.
  DrawAssignRowsOnePage(list.rows, list.count, EditedPedalTargets(TargetFxLoop) ? param : -1);
}

void PaintAssignParamVol(uint8_t /*model*/, uint8_t param) {
  const AssignList list = VolAssignList();
  DrawAssignArrowCover();
  // As in FX LOOP, the indexes 0 to 2 match the rows, and -1 leaves them without a highlight.
  DrawAssignRowsOnePage(list.rows, list.count, EditedPedalTargets(TargetVol) ? param : -1);
}

bool PickAssignParamDsOd(uint8_t model, uint8_t row) {
  return PickOnePageAssignList(DsOdAssignList(model), row);
}
bool PickAssignParamAmp(uint8_t model, uint8_t row) {
  return PickOnePageAssignList(AmpAssignList(model), row);
}
// The same row means different parameters by model: row 0 is parameter 1 in the cabinet layout and
// 6 in the user layout.
bool PickAssignParamCab(uint8_t model, uint8_t row) {
  return PickOnePageAssignList(CabAssignList(model), row);
}
bool PickAssignParamNs(uint8_t model, uint8_t row) {
  return PickOnePageAssignList(NsAssignList(model), row);
}
bool PickAssignParamToneCap(uint8_t model, uint8_t row) {
  return PickOnePageAssignList(ToneCapAssignList(model), row);
}
bool PickAssignParamFxLoop(uint8_t /*model*/, uint8_t row) {
  return PickOnePageAssignList(FxLoopAssignList(), row);
}
// Takes a row number, not a parameter index; the list turns one into the other.
bool PickAssignParamVol(uint8_t /*model*/, uint8_t row) {
  return PickOnePageAssignList(VolAssignList(), row);
}
