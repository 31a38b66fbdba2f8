/*
 * Works out which merge words a panel shows for a module and model, and gives each slider its
 * slot, caption, range, unit and flags. Most panels come from constant Spec tables that point at
 * shared Kinds; SYNTH, the graphic EQs and REVERB are put together in code. MergeLayoutOf clears
 * the caller's layout, then picks a table or builder, and Add appends the rows. Page bytes, and
 * for SYNTH a mode word of g_EditPreset, are read at each call, so a layout is out of date once
 * one of them changes. MergeWordOf leads from a module and word number to the storage in
 * g_MergeModuleArea.
 */
#include "exp/merge_panel_layout.h"

#include <cstring>

#include "catalogue/module_ids.h"
#include "catalogue/preset_record.h"
#include "link/link_ui_state.h"

namespace {

// A kind of slider: range, clamp bound and unit label.
struct Kind {
  // Displayed values at the two ends of the slider. min may be the larger one, as in kHighCut, so
  // code that uses them must not assume min < max.
  float min;
  float max;
  // Number of steps the range is divided into: kOut3 spans 63 dB in 126 steps, which is 0.5 dB a
  // step.
  float steps;
  // Kept apart from steps because the two can differ: kFc has 9940 steps and bound 10000, kPattern
  // 50 steps and bound 100.
  uint16_t bound;
  // Null for a kind without a unit label. Add hands the pointer on unchanged, so whoever reads a
  // row's unit has to allow for null.
  const char16_t* unit;
  // Offsets of the unit label, copied to the row. 85, 0 is the usual pair; only the ratio kinds
  // (80, -3) and kCent (93, 0) differ.
  int8_t dx;
  int8_t dy;
};

// 0 .. 100 and the common output levels.
constexpr Kind kAmount{0, 100, 100, 100, nullptr, 85, 0};
// The output kinds all move by 0.5 dB: 63 / 126 here, then 66 / 132, 92 / 184 and 110 / 220.
// Changing a limit without changing steps and bound would change the step size too.
constexpr Kind kOut3{-60, 3, 126, 126, u"dB", 85, 0};
constexpr Kind kOut6{-60, 6, 132, 132, u"dB", 85, 0};
// COMP.
constexpr Kind kOut12{-80, 12, 184, 184, u"dB", 85, 0};
constexpr Kind kOut30{-80, 30, 220, 220, u"dB", 85, 0};
constexpr Kind kThreshold{-60, 0, 120, 120, u"dB", 85, 0};
// 9 / 45 gives 0.2 a step, and kRatio20 keeps that with 19 / 95. Both start at 1, so the longer
// kind only adds steps at the top.
constexpr Kind kRatio10{1, 10, 45, 45, u":1", 80, -3};
constexpr Kind kRatio20{1, 20, 95, 95, u":1", 80, -3};
constexpr Kind kBand8{-8, 8, 32, 32, u"dB", 85, 0};
// WAH.
constexpr Kind kQ37{0.3f, 4, 37, 37, nullptr, 85, 0};
constexpr Kind kLowFc{100, 500, 400, 400, u"Hz", 85, 0};
constexpr Kind kHighFc{500, 5000, 4500, 4500, u"Hz", 85, 0};
// Same numbers as kAmount; only the dB label sets it apart.
constexpr Kind kPeakDb{0, 100, 100, 100, u"dB", 85, 0};
// FX A / FX B, EQ, CAB, DELAY, REVERB.
constexpr Kind kBand12{-12, 12, 48, 48, u"dB", 85, 0};
constexpr Kind kFreq{30, 18000, 17970, 17970, u"Hz", 85, 0};
// 4.7 / 47 is 0.1 a step, as in kQ37 with 3.7 / 37, but the bound is 47 instead of 37. The two
// kinds are not interchangeable for a word that must stay within 37.
constexpr Kind kQ47{0.3f, 5, 47, 47, nullptr, 85, 0};
constexpr Kind kGain16{-16, 16, 64, 64, u"dB", 85, 0};
constexpr Kind kLowCut{0, 800, 800, 800, u"Hz", 85, 0};
// Runs backwards: the display falls from 20001 to 1000 as the step rises. The distance is 19001,
// so a step is 1 Hz down, while steps and bound stay positive.
constexpr Kind kHighCut{20001, 1000, 19001, 19001, u"Hz", 85, 0};
constexpr Kind kTime2000{0, 2000, 2000, 2000, u"ms", 85, 0};
constexpr Kind kCent{-100, 100, 200, 200, u"Cent", 93, 0};
constexpr Kind kSample{1500, 44100, 42600, 42600, u"Hz", 85, 0};
constexpr Kind kBit{1, 16, 15, 15, u"bit", 85, 0};
// 24 / 240 is 0.1 a step; kPitch24 has the same step over twice the range, 48 / 480.
constexpr Kind kPitch12{-12, 12, 240, 240, nullptr, 85, 0};
constexpr Kind kDelayTime{20, 2000, 1980, 1980, u"ms", 85, 0};
constexpr Kind kPan{-100, 100, 200, 200, nullptr, 85, 0};
constexpr Kind kPreDelay{0, 200, 200, 200, u"ms", 85, 0};
// SYNTH.
constexpr Kind kPitch24{-24, 24, 480, 480, nullptr, 85, 0};
constexpr Kind kFc{60, 10000, 9940, 10000, u"Hz", 85, 0};
constexpr Kind kSens{0, 100, 100, 100, u"Hz", 85, 0};
// The 1000 in the name is the step count, not the top of the display: 0 .. 100 in 1000 steps is
// 0.1 Hz a step.
constexpr Kind kRate1000{0, 100, 1000, 1000, u"Hz", 85, 0};
constexpr Kind kPattern{0, 50, 50, 100, nullptr, 85, 0};
constexpr Kind kArpSpeed{0.2f, 20, 198, 198, u"Hz", 85, 0};

// One slider as a constant table entry. kind is a pointer so that many entries share one Kind;
// this works in constexpr tables because the Kinds are namespace constants with static storage.
struct Spec {
  // Lists of up to five sliders use slots 26 .. 30, longer ones start at 16 and reach 25 at most.
  // TONE CAP is the exception with 16, 17, 18 and 21.
  uint8_t slot;
  // Word index within the module, independent of the slot. Several tables skip a word that has no
  // slider, so it cannot be computed from the slot number.
  uint8_t word;
  const char16_t* caption;
  const Kind* kind;
  uint8_t flags;
};

// A view of a table, not a copy. It owns nothing, so specs must point at an array that outlives
// it; the tables here are namespace constants.
struct SpecList {
  const Spec* specs;
  int count;
};

// N is deduced from the array, so a table can gain or lose entries without a count to update
// elsewhere.
template <int N>
constexpr SpecList List(const Spec (&specs)[N]) {
  return SpecList{specs, N};
}

// Appends one row by copying the kind's values into it, so a reader of the row needs no Kind.
// Relies on count having been zeroed by MergeLayoutOf. slot and word are narrowed to a byte and
// must fit in 0 .. 255.
void Add(MergeLayout* l, int slot, int word, const char16_t* caption, const Kind& k, uint8_t flags = 0) {
  // A full layout drops further rows without telling the caller. The longest layouts here add ten
  // rows, for example COMP model 7 and EQ model 5 on its first page.
  if (l->count >= kMergeRowsMax) return;
  MergeSliderRow& r = l->rows[l->count++];
  r.slot = static_cast<uint8_t>(slot);
  r.word = static_cast<uint8_t>(word);
  // Only the pointer is kept, so a caption must outlive the layout. String literals do; text in a
  // local buffer would not. It is null for the rows flagged kMergeRowNoText.
  r.caption = caption;
  r.displayMin = k.min;
  r.displayMax = k.max;
  r.steps = k.steps;
  r.bound = k.bound;
  r.unit = k.unit;
  r.unitDx = k.dx;
  r.unitDy = k.dy;
  r.flags = flags;
}

// Appends in table order, so the order of the Specs is the order of the rows. Rows already in the
// layout stay in front.
bool AddList(MergeLayout* l, const SpecList& list) {
  for (int i = 0; i < list.count; ++i) {
    const Spec& s = list.specs[i];
    Add(l, s.slot, s.word, s.caption, *s.kind, s.flags);
  }
  // Tests the whole layout, not just this list: true as soon as there is a row to show. Clamps are
  // counted separately and do not make it true.
  return l->count > 0;
}

// Records a limit for a word that has no slider in the layout, since a word with a slider already
// gets its bound through its row. Entries beyond kMergeExtraClampsMax are dropped silently.
void AddClamp(MergeLayout* l, int word, int bound) {
  if (l->clampCount >= kMergeExtraClampsMax) return;
  l->clamps[l->clampCount++] = MergeClamp{static_cast<uint8_t>(word), static_cast<uint16_t>(bound)};
}

// ---- SYNTH -------------------------------------------------------------------

const char16_t* const kPitch[3] = {u"Pitch1", u"Pitch2", u"Pitch3"};
// The caption triples are indexed by page 0 .. 2; SynthLayout turns away other pages before it
// indexes them.
const char16_t* const kAttack[3] = {u"Attack1", u"Attack2", u"Attack3"};
const char16_t* const kLevel[3] = {u"Level1", u"Level2", u"Level3"};
const char16_t* const kFcName[3] = {u"Fc1", u"Fc2", u"Fc3"};
const char16_t* const kSensName[3] = {u"Sensitivity1", u"Sensitivity2", u"Sensitivity3"};
const char16_t* const kRateName[3] = {u"Rate1", u"Rate2", u"Rate3"};
const char16_t* const kReso[3] = {u"Reso1", u"Reso2", u"Reso3"};
const char16_t* const kPatternName[3] = {u"Pattern1", u"Pattern2", u"Pattern3"};
const char16_t* const kArp[3] = {u"Arp Speed1", u"Arp Speed2", u"Arp Speed3"};

// Takes no model: the layout depends on the page byte and on a mode word. Pages 0 .. 2 show three
// groups of the same seven sliders, page 3 a single slider.
bool SynthLayout(MergeLayout* l) {
  const int page = MergePageByte(10);
  if (page == 3) {
    Add(l, 26, 30, u"Thru Level", kAmount);
    // Word 31 has no slider on this page, so its limit of 12 is passed as an extra clamp next to
    // the Thru Level row for word 30.
    AddClamp(l, 31, 12);
    return true;
  }
  // MergePageByte is signed, so a byte of 0xFF arrives as -1 and ends here. Without this test it
  // would index the caption arrays out of range.
  if (page < 0 || page > 2) return false;
  const int p = page;
  // Each page owns ten words. Page 1 has base 10: its mode is word 15, Pitch2 is word 11 and Arp
  // Speed2 word 19. The slots 16 .. 22 are the same on all three pages.
  const int base = 10 * p;
  // The mode is taken from the preset being edited, not from g_MergeModuleArea, where MergeWordOf
  // finds the words behind the sliders. Changing the preset's mode therefore changes the layout
  // with no merge word touched.
  const uint16_t mode = g_EditPreset.modules[ModuleSynth - 1].words[base + 5];
  Add(l, 16, base + 1, kPitch[p], kPitch24);
  Add(l, 17, base + 2, kAttack[p], kAmount);
  Add(l, 18, base + 3, kLevel[p], kAmount);
  // Slot 19 and word base + 6 are the same in all modes; only caption and range change. The same
  // stored number is thus shown and clamped differently, up to 10000 as Fc but only up to 100 as
  // Sensitivity.
  switch (mode) {
    case 0: Add(l, 19, base + 6, kFcName[p], kFc); break;
    case 1: Add(l, 19, base + 6, kSensName[p], kSens); break;
    case 2: Add(l, 19, base + 6, kRateName[p], kRate1000); break;
    // Any other mode still gets a row, so slot 19 is never left out; it borrows the Fc caption and
    // range and carries kMergeRowNoSync.
    default: Add(l, 19, base + 6, kFcName[p], kFc, kMergeRowNoSync); break;
  }
  Add(l, 20, base + 7, kReso[p], kAmount);
  Add(l, 21, base + 8, kPatternName[p], kPattern);
  Add(l, 22, base + 9, kArp[p], kArpSpeed);
  return true;
}

// ---- COMP --------------------------------------------------------------------

constexpr Spec kComp01[] = {{26, 0, u"Sensitvity", &kAmount, 0}, {27, 1, u"Output", &kOut12, 0}};
constexpr Spec kComp23[] = {{26, 0, u"Thresdold", &kThreshold, 0},
                            {27, 1, u"Retio", &kRatio10, 0},
                            {28, 2, u"Attack", &kAmount, 0},
                            {29, 3, u"Output", &kOut30, 0}};
constexpr Spec kComp4[] = {{26, 0, u"Comp", &kAmount, 0},
                           {27, 1, u"Low", &kBand8, 0},
                           {28, 2, u"High", &kBand8, 0},
                           {29, 3, u"Gain", &kAmount, 0},
                           {30, 4, u"Output", &kOut12, 0}};
constexpr Spec kComp5[] = {{26, 0, u"Peak Reduction", &kAmount, 0},
                           {27, 1, u"Gain", &kAmount, 0},
                           {28, 2, u"Mix", &kAmount, 0},
                           {29, 3, u"Output", &kOut12, 0}};
constexpr Spec kComp6[] = {{16, 0, u"Threshold", &kThreshold, 0}, {17, 1, u"Ratio", &kRatio20, 0},
                           {18, 2, u"Attack", &kAmount, 0},       {19, 3, u"Release", &kAmount, 0},
                           {20, 4, u"Mix", &kAmount, 0},          {21, 5, u"Output", &kOut30, 0}};
// Ten rows fill slots 16 .. 25 completely, so this panel has no free slot left in that group. The
// caption with a line break is the one that carries kMergeRowTwoLines; flag and \n belong
// together.
constexpr Spec kComp7[] = {{16, 0, u"Ratio", &kRatio20, 0},
                           {17, 1, u"Attack", &kAmount, 0},
                           {18, 2, u"Release", &kAmount, 0},
                           {19, 3, u"Low\nThreshold", &kThreshold, kMergeRowTwoLines},
                           {20, 4, u"Low Gain", &kOut30, 0},
                           {21, 5, u"Mid Threshold", &kThreshold, 0},
                           {22, 6, u"Mid Gain", &kOut30, 0},
                           {23, 7, u"High Threshold", &kThreshold, 0},
                           {24, 8, u"High Gain", &kOut30, 0},
                           {25, 9, u"Output", &kOut12, 0}};
constexpr Spec kComp8[] = {{26, 0, u"Threshold", &kThreshold, 0}, {27, 1, u"Output", &kOut30, 0}};
constexpr Spec kComp9[] = {
    {26, 0, u"Sustain", &kAmount, 0}, {27, 1, u"Blend", &kAmount, 0}, {28, 2, u"Output", &kOut12, 0}};

// Indexed by model; models 0 and 1 share a table, as do 2 and 3. There is no range check here:
// MergeLayoutOf tests model < 10 first.
const SpecList kCompModels[10] = {List(kComp01), List(kComp01), List(kComp23), List(kComp23), List(kComp4),
                                  List(kComp5),  List(kComp6),  List(kComp7),  List(kComp8),  List(kComp9)};

// ---- WAH ---------------------------------------------------------------------

constexpr Spec kWah012[] = {{26, 0, u"Position", &kAmount, 0},
                            {27, 1, u"Q", &kQ37, 0},
                            {28, 2, u"Peak", &kAmount, 0},
                            {29, 3, u"Output", &kOut3, 0}};
constexpr Spec kWah3[] = {{26, 0, u"Position", &kAmount, 0},
                          {27, 1, u"Low Fc", &kLowFc, 0},
                          {28, 2, u"High Fc", &kHighFc, 0},
                          {29, 3, u"Peak", &kAmount, 0},
                          {30, 4, u"Output", &kOut3, 0}};
constexpr Spec kWah4[] = {{26, 0, u"Position", &kAmount, 0},
                          {27, 1, u"Low Fc", &kLowFc, 0},
                          {28, 2, u"High Fc", &kHighFc, 0},
                          {29, 3, u"Output", &kOut3, 0}};
constexpr Spec kWah5[] = {{16, 0, u"Position", &kAmount, 0}, {17, 1, u"Low Fc", &kLowFc, 0},
                          {18, 2, u"High Fc", &kHighFc, 0},  {19, 3, u"Peak", &kPeakDb, 0},
                          {20, 4, u"Q", &kQ37, 0},           {21, 5, u"Mix", &kAmount, 0},
                          {22, 6, u"Output", &kOut3, 0}};
// Output sits in slot 30 but reads word 5; word 4 has no slider. kWah7 has the same gap.
constexpr Spec kWah6[] = {{26, 0, u"Rate", &kAmount, 0},
                          {27, 1, u"Range", &kAmount, 0},
                          {28, 2, u"Peak", &kAmount, 0},
                          {29, 3, u"Q", &kQ37, 0},
                          {30, 5, u"Output", &kOut3, 0}};
constexpr Spec kWah7[] = {{26, 0, u"Attack", &kAmount, 0},
                          {27, 1, u"Sens", &kAmount, 0},
                          {28, 2, u"Peak", &kAmount, 0},
                          {29, 3, u"Q", &kQ37, 0},
                          {30, 5, u"Output", &kOut3, 0}};
constexpr Spec kWah89[] = {{26, 0, u"Rate", &kAmount, 0},
                           {27, 1, u"Range", &kAmount, 0},
                           {28, 2, u"Peak", &kAmount, 0},
                           {29, 3, u"Output", &kOut3, 0}};

const SpecList kWahModels[10] = {List(kWah012), List(kWah012), List(kWah012), List(kWah3), List(kWah4),
                                 List(kWah5),   List(kWah6),   List(kWah7),   List(kWah89), List(kWah89)};

// ---- FX A / FX B ---------------------------------------------------------------

constexpr Spec kFx0[] = {{26, 0, u"Low", &kBand12, 0},
                         {27, 1, u"Mid", &kBand12, 0},
                         {28, 2, u"High", &kBand12, 0},
                         {29, 3, u"Output", &kOut3, 0}};
constexpr Spec kFx1[] = {{16, 0, u"Low", &kBand12, 0},      {17, 1, u"Low Mid", &kBand12, 0},
                         {18, 2, u"Mid", &kBand12, 0},      {19, 3, u"High Mid", &kBand12, 0},
                         {20, 4, u"High", &kBand12, 0},     {21, 5, u"Output", &kOut3, 0}};
// Fifteen words do not fit the ten slots 16 .. 25, so the list is cut after word 9. The fourth
// band is split by this: Freq4 ends this page, Q4 and its gain (words 10 and 11) open the next.
constexpr Spec kFx2Page1[] = {{16, 0, u"Freq1", &kFreq, 0}, {17, 1, u"Q1", &kQ47, 0},
                              {18, 2, u"Gain1", &kGain16, 0}, {19, 3, u"Freq2", &kFreq, 0},
                              {20, 4, u"Q2", &kQ47, 0},     {21, 5, u"Gain2", &kGain16, 0},
                              {22, 6, u"Freq3", &kFreq, 0}, {23, 7, u"Q3", &kQ47, 0},
                              {24, 8, u"Gain3", &kGain16, 0}, {25, 9, u"Freq4", &kFreq, 0}};
constexpr Spec kFx2Page2[] = {{26, 10, u"Q4", &kQ47, 0},
                              {27, 11, u"Gain", &kGain16, 0},
                              {28, 12, u"Low Cut", &kLowCut, 0},
                              {29, 13, u"High Cut", &kHighCut, 0},
                              {30, 14, u"Output", &kOut3, 0}};
constexpr Spec kFx3[] = {{26, 0, u"Attack", &kAmount, 0}, {27, 1, u"Output", &kOut3, 0}};
constexpr Spec kFx4[] = {{16, 0, u"Sub", &kAmount, 0},        {17, 1, u"Sub Tone", &kAmount, 0},
                         {18, 2, u"Upper", &kAmount, 0},      {19, 3, u"Upper Tone", &kAmount, 0},
                         {20, 4, u"Dry", &kAmount, 0},        {21, 5, u"Output", &kOut3, 0}};
constexpr Spec kFxPhaser[] = {{26, 0, u"Rate", &kAmount, 0},
                              {27, 1, u"Tone", &kAmount, 0},
                              {28, 2, u"Depth", &kAmount, 0},
                              {29, 3, u"Output", &kOut3, 0}};
constexpr Spec kFxAnalogPhaser[] = {{26, 0, u"Rate", &kAmount, 0},
                                    {27, 1, u"Sweep", &kAmount, 0},
                                    {28, 2, u"Resonance", &kAmount, 0},
                                    {29, 3, u"Output", &kOut3, 0}};
constexpr Spec kFxFlanger[] = {{26, 0, u"Rate", &kAmount, 0},
                               {27, 1, u"Feedback", &kAmount, 0},
                               {28, 2, u"Tone", &kAmount, 0},
                               {29, 3, u"Level", &kAmount, 0},
                               {30, 4, u"Output", &kOut3, 0}};
constexpr Spec kFxFlangerPro[] = {{16, 0, u"Rate", &kAmount, 0},  {17, 1, u"Feedback", &kAmount, 0},
                                  {18, 2, u"Delay", &kAmount, 0}, {19, 3, u"Tone", &kAmount, 0},
                                  {20, 4, u"Level", &kAmount, 0}, {21, 5, u"Output", &kOut3, 0}};
constexpr Spec kFxTriple[] = {{26, 0, u"Manual", &kAmount, 0},
                              {27, 1, u"Width", &kAmount, 0},
                              {28, 2, u"Speed", &kAmount, 0},
                              {29, 3, u"Intensity", &kAmount, 0},
                              {30, 4, u"Output", &kOut3, 0}};
constexpr Spec kFxTremolo[] = {{26, 0, u"Speed", &kAmount, 0},
                               {27, 1, u"Intensity", &kAmount, 0},
                               {28, 2, u"Tone", &kAmount, 0},
                               {29, 3, u"Output", &kOut3, 0}};
// Word 3 has no slider, so Output in slot 29 reads word 4. Slot minus 26 would give the wrong word
// here.
constexpr Spec kFxRotary[] = {{26, 0, u"Rate", &kAmount, 0},
                              {27, 1, u"Tone", &kAmount, 0},
                              {28, 2, u"Level", &kAmount, 0},
                              {29, 4, u"Output", &kOut3, 0}};
constexpr Spec kFxChorus[] = {{26, 0, u"Rate", &kAmount, 0},
                              {27, 1, u"Tone", &kAmount, 0},
                              {28, 2, u"Depth", &kAmount, 0},
                              {29, 3, u"Level", &kAmount, 0},
                              {30, 5, u"Output", &kOut3, 0}};
// Eight rows with word 7 left out: slot 22 holds word 6 and slot 23 word 8.
constexpr Spec kFxTriChorus[] = {{16, 0, u"Rete1", &kAmount, 0},  {17, 1, u"Depth1", &kAmount, 0},
                                 {18, 2, u"Rate2", &kAmount, 0},  {19, 3, u"Depth2", &kAmount, 0},
                                 {20, 4, u"Rate3", &kAmount, 0},  {21, 5, u"Depth3", &kAmount, 0},
                                 {22, 6, u"Level", &kAmount, 0},  {23, 8, u"Output", &kOut3, 0}};
constexpr Spec kFxRingMod[] = {{26, 0, u"Rate", &kAmount, 0},
                               {27, 1, u"Tone", &kAmount, 0},
                               {28, 2, u"Level", &kAmount, 0},
                               {29, 3, u"Output", &kOut3, 0}};
constexpr Spec kFxDelay[] = {{16, 0, u"Time", &kTime2000, 0},    {17, 1, u"Feedback", &kAmount, 0},
                             {18, 2, u"Mix", &kAmount, 0},       {19, 3, u"Low Cut", &kLowCut, 0},
                             {20, 4, u"High Cut", &kHighCut, 0}, {21, 5, u"Output", &kOut3, 0}};
constexpr Spec kFxDetune[] = {{26, 0, u"Pitch", &kCent, 0},
                              {27, 1, u"Tone", &kAmount, 0},
                              {28, 2, u"Level", &kAmount, 0},
                              {29, 3, u"Output", &kOut3, 0}};
constexpr Spec kFxLofi[] = {{26, 0, u"Sample", &kSample, 0},
                            {27, 1, u"Bit", &kBit, 0},
                            {28, 2, u"Tone", &kAmount, 0},
                            {29, 3, u"Level", &kAmount, 0},
                            {30, 4, u"Output", &kOut3, 0}};
constexpr Spec kFxFilter[] = {{26, 0, u"Rate", &kAmount, 0},
                              {27, 1, u"Range", &kAmount, 0},
                              {28, 2, u"Level", &kAmount, 0},
                              {29, 3, u"Depth", &kAmount, 0},
                              {30, 4, u"Output", &kOut3, 0}};
constexpr Spec kFxQFilter[] = {{16, 0, u"Rate", &kAmount, 0},  {17, 1, u"Range", &kAmount, 0},
                               {18, 2, u"Q", &kQ47, 0},        {19, 3, u"Depth", &kAmount, 0},
                               {20, 4, u"Level", &kAmount, 0}, {21, 5, u"Output", &kOut3, 0}};
constexpr Spec kFxPitch[] = {{26, 0, u"Pitch", &kPitch12, 0},
                             {27, 1, u"Tone", &kAmount, 0},
                             {28, 2, u"Mix", &kAmount, 0},
                             {29, 3, u"Output", &kOut3, 0}};
// Output is a plain 0 .. 100 amount here, not a dB level as in the other FX tables. The table
// serves models 35 .. 39, which only FX A accepts.
constexpr Spec kFxDrive[] = {
    {26, 0, u"Drive", &kAmount, 0}, {27, 1, u"Tone", &kAmount, 0}, {28, 2, u"Output", &kAmount, 0}};

// Models 0 .. 39; entry 2 is page 1 of the Studio EQ (page 2 apart).
const SpecList kFxModels[40] = {
    List(kFx0),         List(kFx1),          List(kFx2Page1),     List(kFx3),         List(kFx4),
    List(kFxPhaser),    List(kFxPhaser),     List(kFxPhaser),     List(kFxAnalogPhaser), List(kFxAnalogPhaser),
    List(kFxPhaser),    List(kFxPhaser),     List(kFxFlanger),    List(kFxFlanger),   List(kFxFlangerPro),
    List(kFxTriple),    List(kFxFlangerPro), List(kFxPhaser),     List(kFxTremolo),   List(kFxTremolo),
    List(kFxPhaser),    List(kFxPhaser),     List(kFxRotary),     List(kFxRotary),    List(kFxChorus),
    List(kFxChorus),    List(kFxTriChorus),  List(kFxRingMod),    List(kFxDelay),     List(kFxDetune),
    List(kFxLofi),      List(kFxFilter),     List(kFxFilter),     List(kFxQFilter),   List(kFxPitch),
    List(kFxDrive),     List(kFxDrive),      List(kFxDrive),      List(kFxDrive),     List(kFxDrive)};

// Shared by FX A and FX B. They differ in the number of models (40 and 35) and in the page entry
// (0 and 3), so each module keeps its own page for model 2.
bool FxLayout(MergeLayout* l, uint8_t model, int modelCount, int pageEntry) {
  // modelCount must not exceed the 40 entries of kFxModels, as this is the only check before the
  // index. With 35 for FX B, model 34 is the last one accepted.
  if (model >= modelCount) return false;
  // Any page byte other than 0 means the second page. The other models never read the page, so a
  // byte left over from model 2 does not affect them.
  if (model == 2 && MergePageByte(pageEntry) != 0) return AddList(l, List(kFx2Page2));
  return AddList(l, kFxModels[model]);
}

// ---- DS/OD, AMP, CAB, NS, TONE CAP, FX LOOP ---------------------------------------

constexpr Spec kDsOd[] = {{26, 0, u"Gain", &kAmount, 0},
                          {27, 1, u"Bass", &kAmount, 0},
                          {28, 2, u"Mid", &kAmount, 0},
                          {29, 3, u"Treble", &kAmount, 0},
                          {30, 4, u"Output", &kAmount, 0}};
// Words 4 and 5 have no slider, hence the jump from word 3 in slot 19 to word 6 in slot 20.
// MergeLayoutOf adds clamps for these two.
constexpr Spec kAmp[] = {{16, 0, u"Gain", &kAmount, 0},       {17, 1, u"Bass", &kAmount, 0},
                         {18, 2, u"Mid", &kAmount, 0},        {19, 3, u"Treble", &kAmount, 0},
                         {20, 6, u"Preamp Out", &kAmount, 0}, {21, 7, u"Presence", &kAmount, 0},
                         {22, 8, u"Bias", &kAmount, 0},       {23, 9, u"Master", &kAmount, 0}};
// Words 0 and 3 have no slider, so the first two pairs use words 1, 2 and 4, 5. From slot 20 on,
// the word is the slot minus 14.
constexpr Spec kCabPage0[] = {{16, 1, u"Center1", &kAmount, 0},   {17, 2, u"Distance1", &kAmount, 0},
                              {18, 4, u"Center2", &kAmount, 0},   {19, 5, u"Distance2", &kAmount, 0},
                              {20, 6, u"Low Cut", &kLowCut, 0},   {21, 7, u"High Cut", &kHighCut, 0},
                              {22, 8, u"Eariy Reflection", &kAmount, 0}, {23, 9, u"Output", &kOut6, 0}};
// The row has no caption: the null pointer and kMergeRowNoText go together, as in the third row of
// kFxLoop.
constexpr Spec kCabMix[] = {{26, 11, nullptr, &kAmount, kMergeRowNoText}};
constexpr Spec kNs0[] = {{26, 0, u"Threshold", &kAmount, 0}, {27, 1, u"Output", &kOut3, 0}};
constexpr Spec kNs1[] = {
    {26, 0, u"Threshold", &kAmount, 0}, {27, 1, u"Depth", &kAmount, 0}, {28, 2, u"Output", &kOut3, 0}};
constexpr Spec kNs2[] = {{26, 0, u"Attack", &kAmount, 0},
                         {27, 1, u"Release", &kAmount, 0},
                         {28, 2, u"Threshold", &kAmount, 0},
                         {29, 3, u"Dampd", &kAmount, 0},
                         {30, 4, u"Output", &kOut3, 0}};
const SpecList kNsModels[3] = {List(kNs0), List(kNs1), List(kNs2)};
// Output is in slot 21, not 19: slots 19 and 20 stay unused although the words run on without a
// gap.
constexpr Spec kToneCap[] = {{16, 0, u"Low", &kAmount, 0},
                             {17, 1, u"Mid", &kAmount, 0},
                             {18, 2, u"High", &kAmount, 0},
                             {21, 3, u"Output", &kOut6, 0}};
// Words 0 .. 2 are exactly those MergeWordOf accepts for FX LOOP; a fourth entry would get a null
// word until that range is widened.
constexpr Spec kFxLoop[] = {{26, 0, u"Send Level", &kOut6, 0},
                            {27, 1, u"Return Level", &kOut6, 0},
                            {28, 2, nullptr, &kAmount, kMergeRowNoText}};

// ---- EQ ----------------------------------------------------------------------

constexpr Spec kEq0[] = {{26, 0, u"Low", &kGain16, 0},
                         {27, 1, u"Mid", &kGain16, 0},
                         {28, 2, u"High", &kGain16, 0},
                         {29, 3, u"Output", &kOut3, 0}};
// Band captions of the graphic models 1 .. 5 (model 5 on its first page).
const char16_t* const kEqBands[5][10] = {
    {u"100Hz", u"250Hz", u"630Hz", u"1.6KHz", u"4KHz"},
    {u"80Hz", u"240Hz", u"750Hz", u"2.2KHz", u"6.6KHz"},
    {u"62.5Hz", u"125Hz", u"500Hz", u"1KHz", u"4kKHz"},
    {u"100Hz", u"200Hz", u"400Hz", u"800Hz", u"1.6KHz", u"3.2KHz"},
    {u"31Hz", u"62Hz", u"126Hz", u"250Hz", u"500Hz", u"1KHz", u"2KHz", u"4KHz", u"8KHz", u"16KHz"}};
// Rows of kEqBands shorter than ten are padded with null captions, so these counts must match the
// captions above. Too large a count would add sliders without text.
constexpr int kEqBandCounts[5] = {5, 5, 5, 6, 10};
constexpr Spec kEq6[] = {{16, 0, u"Low Gain", &kGain16, 0}, {17, 1, u"Low Freq", &kFreq, 0},
                         {18, 2, u"Mid Gain", &kGain16, 0}, {19, 3, u"Mid Freq", &kFreq, 0},
                         {20, 4, u"High Gain", &kGain16, 0}, {21, 5, u"High Freq", &kFreq, 0},
                         {22, 6, u"Output", &kOut3, 0}};
// Eighteen words over two pages, cut after word 9 as the first page uses all ten slots. Mid Hi
// Gain is therefore here and its Freq and Q on the next page, which starts again at slot 16.
constexpr Spec kEq7Page1[] = {{16, 0, u"Low Gain", &kGain16, 0},     {17, 1, u"Low Freq", &kFreq, 0},
                              {18, 2, u"Low Q", &kQ47, 0},           {19, 3, u"Low Mid Gain", &kGain16, 0},
                              {20, 4, u"Low Mid Freq", &kFreq, 0},   {21, 5, u"Low Mid Q", &kQ47, 0},
                              {22, 6, u"Mid Gain", &kGain16, 0},     {23, 7, u"Mid Freq", &kFreq, 0},
                              {24, 8, u"Mid Q", &kQ47, 0},           {25, 9, u"Mid Hi Gain", &kGain16, 0}};
constexpr Spec kEq7Page2[] = {{16, 10, u"Mid Hi Freq", &kFreq, 0},   {17, 11, u"Mid Hi Q", &kQ47, 0},
                              {18, 12, u"High Gain", &kGain16, 0},   {19, 13, u"High Freq", &kFreq, 0},
                              {20, 14, u"High Q", &kQ47, 0},         {21, 15, u"Low Cut Freq", &kLowCut, 0},
                              {22, 16, u"High Cut Freq", &kHighCut, 0}, {23, 17, u"Output", &kOut3, 0}};

// Models 1 .. 5 are built in a loop because only captions and band count differ; the others come
// from tables. Models 5 and 7 have two pages, with page entries 1 and 2.
bool EqLayout(MergeLayout* l, uint8_t model) {
  switch (model) {
    case 0: return AddList(l, List(kEq0));
    case 1: case 2: case 3: case 4: case 5: {
      // The ten bands of model 5 take all of slots 16 .. 25, so Output (word 10) has a page of its
      // own.
      if (model == 5 && MergePageByte(1) != 0) {
        Add(l, 26, 10, u"Output", kOut3);
        return true;
      }
      const int g = model - 1;
      const int bands = kEqBandCounts[g];
      // Band b uses slot 16 + b and word b. Model 4 with six bands fills slots 16 .. 21 with words
      // 0 .. 5, and its Output follows in slot 22 as word 6.
      for (int b = 0; b < bands; ++b) Add(l, 16 + b, b, kEqBands[g][b], kGain16);
      if (model != 5) Add(l, 16 + bands, bands, u"Output", kOut3);
      return true;
    }
    case 6: return AddList(l, List(kEq6));
    case 7: return AddList(l, MergePageByte(2) == 0 ? List(kEq7Page1) : List(kEq7Page2));
    default: return false;
  }
}

// ---- DELAY -------------------------------------------------------------------

constexpr Spec kDelay013[] = {{26, 0, u"Feedbeck", &kAmount, 0},
                              {27, 1, u"Mix", &kAmount, 0},
                              {28, 2, u"Time", &kDelayTime, 0},
                              {29, 3, u"Output", &kOut3, 0}};
constexpr Spec kDelay2[] = {{26, 0, u"Feedbeck", &kAmount, 0},
                            {27, 1, u"Mix", &kAmount, 0},
                            {28, 2, u"Threshold", &kAmount, 0},
                            {29, 3, u"Time", &kDelayTime, 0},
                            {30, 4, u"Output", &kOut3, 0}};
// Differs from kDelay013 only in the word of Output, 4 instead of 3, so the tables cannot be
// merged.
constexpr Spec kDelay9[] = {{26, 0, u"Feedbeck", &kAmount, 0},
                            {27, 1, u"Mix", &kAmount, 0},
                            {28, 2, u"Time", &kDelayTime, 0},
                            {29, 4, u"Output", &kOut3, 0}};
constexpr Spec kDelay45[] = {{16, 0, u"Feedbeck", &kAmount, 0}, {17, 1, u"Mix", &kAmount, 0},
                             {18, 2, u"Time", &kDelayTime, 0},  {19, 3, u"Mod Rate", &kAmount, 0},
                             {20, 4, u"Mod Depth", &kAmount, 0}, {21, 5, u"Output", &kOut3, 0}};
constexpr Spec kDelay6[] = {{16, 0, u"Feedbeck", &kAmount, 0}, {17, 1, u"Mix", &kAmount, 0},
                            {18, 2, u"Time", &kDelayTime, 0},  {19, 3, u"Low Cut", &kLowCut, 0},
                            {20, 4, u"High Cut", &kHighCut, 0}, {21, 5, u"Output", &kOut3, 0}};
constexpr Spec kDelay10[] = {{16, 0, u"Feedbeck", &kAmount, 0}, {17, 1, u"Mix", &kAmount, 0},
                             {18, 2, u"Time", &kDelayTime, 0},  {19, 3, u"Output", &kOut3, 0},
                             {20, 4, u"Bit", &kAmount, 0},      {21, 5, u"S-Rate", &kAmount, 0}};
constexpr Spec kDelay11[] = {{16, 0, u"Feedbeck", &kAmount, 0}, {17, 1, u"Mix", &kAmount, 0},
                             {18, 2, u"Time", &kDelayTime, 0},  {19, 3, u"Mod Depth", &kAmount, 0},
                             {20, 4, u"Rate", &kAmount, 0},     {21, 5, u"Attack", &kAmount, 0},
                             {22, 7, u"Output", &kOut3, 0}};
constexpr Spec kDelay12[] = {{16, 0, u"Feedbeck", &kAmount, 0}, {17, 1, u"Mix", &kAmount, 0},
                             {18, 2, u"Time", &kDelayTime, 0},  {19, 3, u"Gain", &kAmount, 0},
                             {20, 4, u"Fuzz lvl", &kAmount, 0}, {21, 5, u"Tone", &kAmount, 0},
                             {22, 7, u"Output", &kOut3, 0}};
constexpr Spec kDelay13[] = {{16, 0, u"Feedbeck", &kAmount, 0}, {17, 1, u"Mix", &kAmount, 0},
                             {18, 2, u"Time", &kDelayTime, 0},  {19, 3, u"Mod Depth", &kAmount, 0},
                             {20, 4, u"Rate", &kAmount, 0},     {21, 5, u"Mod Output", &kAmount, 0},
                             {22, 7, u"Output", &kOut3, 0}};
// First page of both model 7 and model 8. It ends with the second tap's words; what follows
// differs between the models, so each has its own second page.
constexpr Spec kDelay78Page1[] = {{16, 0, u"Feedbeck", &kAmount, 0}, {17, 1, u"Mix", &kAmount, 0},
                                  {18, 2, u"Low Cut", &kLowCut, 0},  {19, 3, u"High Cut", &kHighCut, 0},
                                  {20, 4, u"Time1", &kDelayTime, 0}, {21, 5, u"Pan1", &kPan, 0},
                                  {22, 6, u"Level1", &kAmount, 0},   {23, 7, u"Time2", &kDelayTime, 0},
                                  {24, 8, u"Pan2", &kPan, 0},        {25, 9, u"Level2", &kAmount, 0}};
constexpr Spec kDelay7Page2[] = {{26, 11, u"Output", &kOut3, 0}};
// Six words for Time3 .. Level4, then Output in word 17; word 16 has no slider. Slots start at 16
// again, so the same slot stands for another word on each page.
constexpr Spec kDelay8Page2[] = {{16, 10, u"Time3", &kDelayTime, 0}, {17, 11, u"Pan3", &kPan, 0},
                                 {18, 12, u"Level3", &kAmount, 0},   {19, 13, u"Time4", &kDelayTime, 0},
                                 {20, 14, u"Pan4", &kPan, 0},        {21, 15, u"Level4", &kAmount, 0},
                                 {22, 17, u"Output", &kOut3, 0}};

// Models 7 and 8 use separate page entries, 4 and 5, so turning the page in one leaves the other
// where it was.
bool DelayLayout(MergeLayout* l, uint8_t model) {
  switch (model) {
    case 0: case 1: case 3: return AddList(l, List(kDelay013));
    case 2: return AddList(l, List(kDelay2));
    case 4: case 5: return AddList(l, List(kDelay45));
    case 6: return AddList(l, List(kDelay6));
    case 7: return AddList(l, MergePageByte(4) == 0 ? List(kDelay78Page1) : List(kDelay7Page2));
    case 8: return AddList(l, MergePageByte(5) == 0 ? List(kDelay78Page1) : List(kDelay8Page2));
    case 9: return AddList(l, List(kDelay9));
    case 10: return AddList(l, List(kDelay10));
    case 11: return AddList(l, List(kDelay11));
    case 12: return AddList(l, List(kDelay12));
    case 13: return AddList(l, List(kDelay13));
    default: return false;
  }
}

// ---- REVERB ------------------------------------------------------------------

void ReverbHead(MergeLayout* l) {
  // Words 0 .. 4 are common to all models' first page and take slots 16 .. 20, so what
  // ReverbLayout adds begins at slot 21.
  Add(l, 16, 0, u"Pre Delay", kPreDelay);
  Add(l, 17, 1, u"Delay", kAmount);
  Add(l, 18, 2, u"Low Cut", kLowCut);
  Add(l, 19, 3, u"High Cut", kHighCut);
  Add(l, 20, 4, u"Mix", kAmount);
}

// Builds the common head and then the model's own rows. Models 3, 4, 8 and 10 have a second page;
// for the rest pageEntry stays -1 and no page byte is read.
bool ReverbLayout(MergeLayout* l, uint8_t model) {
  int pageEntry = -1;
  switch (model) {
    case 3: pageEntry = 6; break;
    case 4: pageEntry = 7; break;
    case 8: pageEntry = 8; break;
    case 10: pageEntry = 9; break;
    default: break;
  }
  // Must come before ReverbHead: the switch below has no rows for a larger model, and it would
  // otherwise return true with just the five common sliders.
  if (model > 10) return false;
  // Runs before any row is added, so the second page starts empty and holds only Output, word 10
  // in slot 26.
  if (pageEntry >= 0 && MergePageByte(pageEntry) != 0) {
    if (model == 8) return false;  // the second page has no slider
    Add(l, 26, 10, u"Output", kOut3);
    return true;
  }
  ReverbHead(l);
  // Each Output has its own word, one or more past the last slider before it: 6 for models 0, 1, 2
  // and 5, 7 for 6 and 9, 8 for 7, 9 for 8.
  switch (model) {
    case 0: case 1: case 2: case 5: Add(l, 21, 6, u"Output", kOut3); break;
    case 6:
      Add(l, 21, 5, u"Attack", kAmount);
      Add(l, 22, 7, u"Output", kOut3);
      break;
    case 7:
      Add(l, 21, 5, u"Spring Length", kAmount);
      Add(l, 22, 6, u"Spring Depth", kAmount);
      Add(l, 23, 8, u"Output", kOut3);
      break;
    case 9:
      Add(l, 21, 5, u"Shimmer", kAmount);
      Add(l, 22, 7, u"Output", kOut3);
      break;
    case 8:
      Add(l, 21, 5, u"Rate", kAmount);
      Add(l, 22, 6, u"Depth", kAmount);
      Add(l, 23, 7, u"Mod Output", kAmount);
      Add(l, 24, 9, u"Output", kOut3);
      break;
    // Models 3, 4 and 10 add no Output here because theirs is on the second page.
    case 3:
      Add(l, 21, 5, u"Rate", kAmount);
      Add(l, 22, 6, u"Peak", kAmount);
      Add(l, 23, 7, u"Q", kAmount);
      Add(l, 24, 8, u"Filler Output", kAmount);
      break;
    case 4:
      Add(l, 21, 5, u"Rate", kAmount);
      Add(l, 22, 6, u"Feedback", kAmount);
      Add(l, 23, 7, u"Mod Delay", kAmount);
      Add(l, 24, 8, u"Mod Output", kAmount);
      break;
    case 10:
      Add(l, 21, 5, u"Gain", kAmount);
      Add(l, 22, 6, u"Dist lvl", kAmount);
      Add(l, 23, 7, u"Tone", kAmount);
      break;
    default: break;
  }
  return true;
}

}  // namespace

// Page of a two-page or multi-page panel. The entries used here are 0 FX A, 1 and 2 EQ, 3 FX B, 4
// and 5 DELAY, 6 .. 9 REVERB and 10 SYNTH. An entry out of range reads as page 0, the first page.
int MergePageByte(int entry) {
  if (entry < 0 || entry >= kPanelPageCount) return 0;
  // The cast makes the byte signed, so 0xFF becomes -1. SynthLayout rejects that, while the
  // callers that only compare with 0 take it for the second page.
  return static_cast<int8_t>(g_PanelPages[entry]);
}

int MergeCabPage(uint8_t model) {
  // CAB keeps a page per model. A model beyond the table falls back to model 0's page instead of
  // reading past the end.
  const int entry = model < kCabPanelPageCount ? model : 0;
  return g_CabPanelPages[entry];
}

// Returns a pointer into g_MergeModuleArea itself, so a write through it changes the merge data at
// once. Null for a module or word out of range; callers have to test for it.
uint16_t* MergeWordOf(int module, int word) {
  if (module >= ModuleSynth && module <= ModuleVol) {
    if (word < 0 || word >= kModuleWordCount) return nullptr;
    return &g_MergeModuleArea.modules[module - 1].words[word];
  }
  if (module == ModuleFxLoop && word >= 0 && word <= 2) {
    // FX LOOP's words lie 2 bytes into its record, so word 0 is at offset 2, word 1 at 4 and word
    // 2 at 6. Changing the fields of that record breaks this without a compile error.
    uint8_t* base = reinterpret_cast<uint8_t*>(&g_MergeModuleArea.fxLoop);
    return reinterpret_cast<uint16_t*>(base + 2 + 2 * word);
  }
  return nullptr;
}

// Gives false only for modules and models whose layout depends on a page byte, and true for
// everything else, unknown modules included. The model numbers repeat those in the layout
// functions, so a change to the paging there has to be checked here as well.
bool MergePanelCoversArrows(int module, uint8_t model) {
  switch (module) {
    case ModuleSynth:
    case ModuleCab: return false;
    case ModuleFxA:
    case ModuleFxB: return model != 2;
    case ModuleEq: return model != 5 && model != 7;
    case ModuleDelay: return model != 7 && model != 8;
    case ModuleReverb: return model != 3 && model != 4 && model != 10;
    default: return true;
  }
}

// Entry point: fills out from scratch and returns whether there are sliders to show. out must not
// be null. On false there are no rows, but module is still set unless the module is unknown, when
// it is ModuleNone.
bool MergeLayoutOf(int module, uint8_t model, MergeLayout* out) {
  // Sets count and clampCount to 0, on which Add and AddClamp rely; without it, rows of an earlier
  // call would stay and new ones be added behind them.
  std::memset(out, 0, sizeof(*out));
  // VOL's panel works on FX LOOP's data. With the module replaced here, passing out->module to
  // MergeWordOf finds the fxLoop words instead of VOL's own.
  out->module = module == ModuleVol ? static_cast<int>(ModuleFxLoop) : module;
  switch (module) {
    case ModuleSynth: return SynthLayout(out);
    // The test of model has to stay on the left: && then skips the table access for a model of 10
    // or more and the result is false.
    case ModuleComp: return model < 10 && AddList(out, kCompModels[model]);
    case ModuleWah: return model < 10 && AddList(out, kWahModels[model]);
    case ModuleFxA: return FxLayout(out, model, 40, 0);
    case ModuleDsOd: return AddList(out, List(kDsOd));
    case ModuleAmp:
      // Words 4 and 5 are missing from kAmp, so their limit of 100 would be lost without these two
      // clamps.
      AddClamp(out, 4, 100);
      AddClamp(out, 5, 100);
      return AddList(out, List(kAmp));
    // The CAB page comes from the per-model table, not from MergePageByte. Page 0 has eight
    // sliders, any other page the single one for word 11.
    case ModuleCab: return AddList(out, MergeCabPage(model) == 0 ? List(kCabPage0) : List(kCabMix));
    case ModuleNs: return model < 3 && AddList(out, kNsModels[model]);
    case ModuleToneCap: return AddList(out, List(kToneCap));
    case ModuleEq: return EqLayout(out, model);
    case ModuleFxB: return FxLayout(out, model, 35, 3);
    case ModuleDelay: return DelayLayout(out, model);
    case ModuleReverb: return ReverbLayout(out, model);
    case ModuleVol:
    case ModuleFxLoop: return AddList(out, List(kFxLoop));
    default:
      out->module = ModuleNone;
      return false;
  }
}
