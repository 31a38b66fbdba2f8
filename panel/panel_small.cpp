/*
 * Picks the slider table for each of five effect modules and hands it to the shared press, drag
 * and sync walks. COMP and WAH choose by model, DS/OD and AMP have one fixed table, and CAB goes
 * by the model stored in the preset and that model's page. AMP adds steps of its own: while its
 * tube word is 0 two sliders ignore the pointer, and its sync also clamps words that have no
 * slider.
 */
#include "panel/panel_small.h"

#include <iterator>

#include "catalogue/module_ids.h"
#include "catalogue/preset_record.h"
#include "panel/panel_tables.h"

namespace {

// ---- COMP ------------------------------------------------------------------
constexpr PanelSliderRow kComp01[] = {Percent(10, 0), Row(11, 1, -80, 12, 184)};
// The step count sets the resolution: 110 units from -80 to 30 in 220 steps are 0.5 each, and 9
// units from 1 to 10 in 45 steps are 0.2 each.
constexpr PanelSliderRow kComp03[] = {Row(10, 0, -60, 0, 120), Row(11, 1, 1, 10, 45),
                                      Percent(12, 2), Row(13, 3, -80, 30, 220)};
// From -8 to 8 in 32 steps each step is 0.5, so word value 16 is the centre.
constexpr PanelSliderRow kComp05[] = {Percent(10, 0), Row(11, 1, -8, 8, 32), Row(12, 2, -8, 8, 32),
                                      Percent(13, 3), Row(14, 4, -80, 12, 184)};
constexpr PanelSliderRow kComp06[] = {Percent(10, 0), Percent(11, 1), Percent(12, 2),
                                      Row(13, 3, -80, 12, 184)};
// Slot and word agree in this table, while the shorter COMP tables put word 0 at slot 10. The
// walks derive neither number from the other, so a new row must get both right.
constexpr PanelSliderRow kComp07[] = {Row(0, 0, -60, 0, 120), Row(1, 1, 1, 20, 95), Percent(2, 2),
                                      Percent(3, 3), Percent(4, 4), Row(5, 5, -80, 30, 220)};
// Words 3 to 8 are three pairs with the same two ranges. A swapped word number among them would
// still look right on the slider while editing another parameter.
constexpr PanelSliderRow kComp08[] = {
    Row(0, 0, 1, 20, 95),     Percent(1, 1),           Percent(2, 2),
    Row(3, 3, -60, 0, 120),   Row(4, 4, -80, 30, 220), Row(5, 5, -60, 0, 120),
    Row(6, 6, -80, 30, 220),  Row(7, 7, -60, 0, 120),  Row(8, 8, -80, 30, 220),
    Row(9, 9, -80, 12, 184)};
constexpr PanelSliderRow kComp09[] = {Row(10, 0, -60, 0, 120), Row(11, 1, -80, 30, 220)};
constexpr PanelSliderRow kComp10[] = {Percent(10, 0), Percent(11, 1), Row(12, 2, -80, 12, 184)};

// ---- WAH -------------------------------------------------------------------
constexpr PanelSliderRow kWahCry[] = {Percent(10, 0), Row(11, 1, 0.3f, 4, 37), Percent(12, 2), Out3(13, 3)};
constexpr PanelSliderRow kWah847[] = {Percent(10, 0), Row(11, 1, 100, 500, 400),
                                      Row(12, 2, 500, 5000, 4500), Percent(13, 3), Out3(14, 4)};
constexpr PanelSliderRow kWahMae[] = {Percent(10, 0), Row(11, 1, 100, 500, 400),
                                      Row(12, 2, 500, 5000, 4500), Out3(13, 3)};
// The 3.7 units from 0.3 to 4 take 37 steps of 0.1.
constexpr PanelSliderRow kWahCustom[] = {Percent(0, 0),           Row(1, 1, 100, 500, 400),
                                         Row(2, 2, 500, 5000, 4500), Percent(3, 3),
                                         Row(4, 4, 0.3f, 4, 37),  Percent(5, 5), Out3(6, 6)};
// Mode 13 makes word 0 a tempo-syncable value whose knob place is looked up: word 101, for
// instance, stands at 106. Word 4 has no row, so the sync leaves it as it is.
constexpr PanelSliderRow kWahAuto[] = {Row(0, 0, 0, 200, 200, 13), Percent(1, 1), Percent(2, 2),
                                       Row(3, 3, 0.3f, 4, 37), Out3(5, 5)};
constexpr PanelSliderRow kWahTouch[] = {Percent(0, 0), Percent(1, 1), Percent(2, 2),
                                        Row(3, 3, 0.3f, 4, 37), Out3(5, 5)};
// Equal to the next table but for the mode of the first row, 14 here and 15 there.
constexpr PanelSliderRow kWahTalkAh[] = {Row(10, 0, 0, 200, 200, 14), Percent(11, 1), Percent(12, 2),
                                         Out3(13, 3)};
constexpr PanelSliderRow kWahTalkOh[] = {Row(10, 0, 0, 200, 200, 15), Percent(11, 1), Percent(12, 2),
                                         Out3(13, 3)};

// ---- DS/OD, AMP ------------------------------------------------------------
constexpr PanelSliderRow kDsOd[] = {Percent(10, 0), Percent(11, 1), Percent(12, 2), Percent(13, 3),
                                    Percent(14, 4)};
// Words 4 and 5 have no slider here. The two row constants below are positions in this array, not
// word numbers: row 5 edits word 7 and row 6 word 8. Inserting or moving a row ahead of them means
// changing these constants too, or the tube gate blocks the wrong sliders.
constexpr PanelSliderRow kAmp[] = {Percent(0, 0), Percent(1, 1), Percent(2, 2), Percent(3, 3),
                                   Percent(6, 6), Percent(7, 7), Percent(8, 8), Percent(9, 9)};
constexpr uint8_t kAmpTubeWord = 5;
constexpr int kAmpPresenceRow = 5;  // rows 5 and 6 of kAmp: Presence, Bias
constexpr int kAmpBiasRow = 6;
constexpr int kAmpClampWords = 10;  // words 0 .. 9 lowered to 100

// ---- CAB -------------------------------------------------------------------
constexpr PanelSliderRow kCabPage0[] = {Percent(1, 1), Percent(2, 2), Percent(4, 4), Percent(5, 5),
                                        LowCut(6, 6),  HighCut(7, 7), Percent(8, 8), Out6(9, 9)};
constexpr PanelSliderRow kCabPage1[] = {Percent(11, 11)};
// Edits the same words 6 to 9 as the last four rows of page 0, but at slots 10 to 13.
constexpr PanelSliderRow kCabUser[] = {LowCut(10, 6), HighCut(11, 7), Percent(12, 8), Out6(13, 9)};

constexpr PanelLayout kNoLayout = {nullptr, 0};

}  // namespace

PanelLayout CompLayout(uint8_t model) {
  switch (model) {
    // A table's number is one above its model, as kComp05 for model 4; a table for two models is
    // named after the lower one.
    case 0: case 1: return Layout(kComp01);
    case 2: case 3: return Layout(kComp03);
    case 4: return Layout(kComp05);
    case 5: return Layout(kComp06);
    case 6: return Layout(kComp07);
    case 7: return Layout(kComp08);
    case 8: return Layout(kComp09);
    case 9: return Layout(kComp10);
    default: return kNoLayout;
  }
}

PanelLayout WahLayout(uint8_t model) {
  switch (model) {
    case 0: case 1: case 2: return Layout(kWahCry);
    case 3: return Layout(kWah847);
    case 4: return Layout(kWahMae);
    case 5: return Layout(kWahCustom);
    case 6: return Layout(kWahAuto);
    case 7: return Layout(kWahTouch);
    case 8: return Layout(kWahTalkAh);
    case 9: return Layout(kWahTalkOh);
    default: return kNoLayout;
  }
}

PanelLayout DsOdLayout() { return Layout(kDsOd); }
PanelLayout AmpLayout() { return Layout(kAmp); }

PanelLayout CabLayout(uint8_t model) {
  // User cabinets have to leave before the page lookup, so that g_CabPanelPages is indexed only by
  // models below this limit.
  if (model >= kCabUserModelFirst) return Layout(kCabUser);
  // Any page other than 0 counts as the second.
  return g_CabPanelPages[model] == 0 ? Layout(kCabPage0) : Layout(kCabPage1);
}

// ---- COMP ------------------------------------------------------------------
void PressCompPanel(uint16_t x, uint16_t y, uint8_t model) {
  PressRows(CompLayout(model), EditWords(ModuleComp), x, y);
}
void DragCompPanel(uint16_t x, uint16_t y, uint8_t model) {
  DragRows(CompLayout(model), EditWords(ModuleComp), x, y);
}
// For a model past the list the layout is empty: words are not clamped and the sliders keep the
// ranges of an earlier sync.
void SyncCompPanel(uint8_t model) { SyncRows(CompLayout(model), EditWords(ModuleComp)); }

// ---- WAH -------------------------------------------------------------------
void PressWahPanel(uint16_t x, uint16_t y, uint8_t model) {
  PressRows(WahLayout(model), EditWords(ModuleWah), x, y);
}
void DragWahPanel(uint16_t x, uint16_t y, uint8_t model) {
  DragRows(WahLayout(model), EditWords(ModuleWah), x, y);
}
void SyncWahPanel(uint8_t model) { SyncRows(WahLayout(model), EditWords(ModuleWah)); }

// ---- DS/OD -----------------------------------------------------------------
void PressDsOdPanel(uint16_t x, uint16_t y, uint8_t) {
  PressRows(DsOdLayout(), EditWords(ModuleDsOd), x, y);
}
void DragDsOdPanel(uint16_t x, uint16_t y, uint8_t) {
  DragRows(DsOdLayout(), EditWords(ModuleDsOd), x, y);
}
void SyncDsOdPanel(uint8_t) { SyncRows(DsOdLayout(), EditWords(ModuleDsOd)); }

// ---- AMP -------------------------------------------------------------------
namespace {

using RowCall = void (*)(const PanelSliderRow&, uint16_t*, uint16_t, uint16_t);

// Walks the AMP rows for both press and drag, with PressRow or DragRow passed in, so the tube gate
// exists in one place. The null check cannot be left to the row calls, because the tube word is
// read before them.
void PointerAmp(RowCall call, uint16_t x, uint16_t y) {
  uint16_t* words = EditWords(ModuleAmp);
  if (!words) return;
  const bool tube = words[kAmpTubeWord] != 0;
  for (int i = 0; i < static_cast<int>(std::size(kAmp)); ++i) {
    // Skipping the call leaves words 7 and 8 unchanged while the tube word is 0; any other value
    // lets them through.
    if (!tube && (i == kAmpPresenceRow || i == kAmpBiasRow)) continue;
    call(kAmp[i], words, x, y);
  }
}

}  // namespace

void PressAmpPanel(uint16_t x, uint16_t y, uint8_t) { PointerAmp(PressRow, x, y); }
void DragAmpPanel(uint16_t x, uint16_t y, uint8_t) { PointerAmp(DragRow, x, y); }

void SyncAmpPanel(uint8_t) {
  uint16_t* words = EditWords(ModuleAmp);
  if (!words) return;
  // Goes by word and not by row, to reach words 4 and 5, which SyncRows would miss. A 150 in word
  // 4 becomes 100.
  for (int w = 0; w < kAmpClampWords; ++w) {
    if (words[w] > 100) words[w] = 100;
  }
  // Ranges all rows whatever the tube word holds, so the two gated sliders are ready once it is
  // switched on.
  SyncRows(AmpLayout(), words);
}

// ---- CAB -------------------------------------------------------------------
// The layout follows the record's model byte (the same value as the
// argument when the caller keeps to the rules).
namespace {

// Without a record the fallback to model 0 does no harm to the preset: EditWords is then null too
// and the walks stop there.
uint8_t CabModel() {
  const ModuleRecord* record = ModuleRecordOf(&g_EditPreset, ModuleCab);
  return record ? record->model : 0;
}

}  // namespace

void PressCabPanel(uint16_t x, uint16_t y, uint8_t) {
  PressRows(CabLayout(CabModel()), EditWords(ModuleCab), x, y);
}
void DragCabPanel(uint16_t x, uint16_t y, uint8_t) {
  DragRows(CabLayout(CabModel()), EditWords(ModuleCab), x, y);
}
// Only the words of the chosen layout are clamped: on page 1 of a built-in cabinet that is word 11
// alone.
void SyncCabPanel(uint8_t) { SyncRows(CabLayout(CabModel()), EditWords(ModuleCab)); }
