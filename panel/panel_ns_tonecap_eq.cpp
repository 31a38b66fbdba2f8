/*
 * Runs the NS, TONE CAP and EQ panels from constant slider tables. Each handler picks a layout, by
 * model and for EQ also by page, and passes it to the shared row functions with the module's words
 * in the edit preset. TONE CAP has a single layout, but its press and drag first ask whether the
 * chosen slot holds a capture. The EQ sync does more than the others: it stores the page byte and
 * also clamps words that are not on show.
 */
#include "panel/panel_ns_tonecap_eq.h"

#include "catalogue/module_ids.h"
#include "catalogue/tone_capture.h"
#include "panel/panel_tables.h"

namespace {

// 32 units in 64 steps is 0.5 a step, with 0 at word 32.
constexpr PanelSliderRow Gain16(int slot, int word) { return Row(slot, word, -16, 16, 64); }
constexpr PanelSliderRow Freq(int slot, int word) { return Row(slot, word, 30, 18000, 17970); }
// 0.1 a step: word 7 stands for 1.0.
constexpr PanelSliderRow Q5(int slot, int word) { return Row(slot, word, 0.3f, 5, 47); }

// ---- NS --------------------------------------------------------------------
constexpr PanelSliderRow kNsKiller[] = {Percent(10, 0), Out3(11, 1)};
// The Output word moves with the model: word 1 in the table above, 2 here and 4 in the next.
constexpr PanelSliderRow kNsReducer[] = {Percent(10, 0), Percent(11, 1), Out3(12, 2)};
constexpr PanelSliderRow kNsGate[] = {Percent(10, 0), Percent(11, 1), Percent(12, 2), Percent(13, 3),
                                      Out3(14, 4)};

// ---- TONE CAP --------------------------------------------------------------
constexpr PanelSliderRow kToneCap[] = {Percent(0, 0), Percent(1, 1), Percent(2, 2), Out6(5, 3)};
// Not to be confused with slot 5, which shows word 3. Word 5 has no slider and selects the part of
// the capture table the gate looks in.
constexpr uint8_t kToneCapKindWord = 5;

// ---- EQ --------------------------------------------------------------------
constexpr PanelSliderRow kEq3[] = {Gain16(10, 0), Gain16(11, 1), Gain16(12, 2), Out3(13, 3)};
constexpr PanelSliderRow kEq5[] = {Gain16(0, 0), Gain16(1, 1), Gain16(2, 2), Gain16(3, 3),
                                   Gain16(4, 4), Out3(5, 5)};
constexpr PanelSliderRow kEq6[] = {Gain16(0, 0), Gain16(1, 1), Gain16(2, 2), Gain16(3, 3),
                                   Gain16(4, 4), Gain16(5, 5), Out3(6, 6)};
constexpr PanelSliderRow kEq10Page0[] = {Gain16(0, 0), Gain16(1, 1), Gain16(2, 2), Gain16(3, 3),
                                         Gain16(4, 4), Gain16(5, 5), Gain16(6, 6), Gain16(7, 7),
                                         Gain16(8, 8), Gain16(9, 9)};
constexpr PanelSliderRow kEq10Page1[] = {Out3(10, 10)};
constexpr PanelSliderRow kEqCustom[] = {Gain16(0, 0), Freq(1, 1), Gain16(2, 2), Freq(3, 3),
                                        Gain16(4, 4), Freq(5, 5), Out3(6, 6)};
constexpr PanelSliderRow kEqProPage0[] = {Gain16(0, 0), Freq(1, 1), Q5(2, 2), Gain16(3, 3), Freq(4, 4),
                                          Q5(5, 5),     Gain16(6, 6), Freq(7, 7), Q5(8, 8), Gain16(9, 9)};
// Slots start again at 0 while the words go on from 10, so slot 0 edits word 0 on the first page
// and word 10 here. The group that starts with the gain in word 9 is therefore split across the
// pages.
constexpr PanelSliderRow kEqProPage1[] = {Freq(0, 10), Q5(1, 11), Gain16(2, 12), Freq(3, 13), Q5(4, 14),
                                          LowCut(5, 15), HighCut(6, 16), Out3(7, 17)};

constexpr PanelLayout kNoLayout = {nullptr, 0};

// Models without a second page report 0, whatever the stored page entries hold.
int EqPage(uint8_t model) {
  if (model == 5) return g_PanelPages[kPageEqModel5];
  if (model == 7) return g_PanelPages[kPageEqModel7];
  return 0;
}

}  // namespace

// ---- NS --------------------------------------------------------------------
PanelLayout NsLayout(uint8_t model) {
  switch (model) {
    case 0: return Layout(kNsKiller);
    case 1: return Layout(kNsReducer);
    case 2: return Layout(kNsGate);
    default: return kNoLayout;
  }
}

void PressNsPanel(uint16_t x, uint16_t y, uint8_t model) {
  PressRows(NsLayout(model), EditWords(ModuleNs), x, y);
}
void DragNsPanel(uint16_t x, uint16_t y, uint8_t model) {
  DragRows(NsLayout(model), EditWords(ModuleNs), x, y);
}
void SyncNsPanel(uint8_t model) { SyncRows(NsLayout(model), EditWords(ModuleNs)); }

// ---- TONE CAP --------------------------------------------------------------
PanelLayout ToneCapLayout() { return Layout(kToneCap); }

bool ToneCapGateOpen(uint8_t model) {
  const uint16_t* words = EditWords(ModuleToneCap);
  if (!words) return false;
  const int kind = words[kToneCapKindWord];
  // Both bounds are needed before the table is indexed: a slot number past the end of one kind
  // would otherwise read the entry of the next kind.
  if (kind >= kToneCaptureKinds || model >= kToneCaptureSlots) return false;
  // The table runs kind by kind. With 50 slots to a kind, kind 1 and slot 4 is entry 54.
  return g_ToneCapSlotKinds[kind * kToneCaptureSlots + model] == 1;
}

void PressToneCapPanel(uint16_t x, uint16_t y, uint8_t model) {
  if (!ToneCapGateOpen(model)) return;
  PressRows(ToneCapLayout(), EditWords(ModuleToneCap), x, y);
}
void DragToneCapPanel(uint16_t x, uint16_t y, uint8_t model) {
  // Asked again on every drag, so a drag stops acting as soon as the slot or kind no longer
  // matches a capture.
  if (!ToneCapGateOpen(model)) return;
  DragRows(ToneCapLayout(), EditWords(ModuleToneCap), x, y);
}
// Neither the model nor the gate counts here: the sliders are ranged and the words clamped for an
// empty slot too.
void SyncToneCapPanel(uint8_t) { SyncRows(ToneCapLayout(), EditWords(ModuleToneCap)); }

// ---- EQ --------------------------------------------------------------------
PanelLayout EqLayout(uint8_t model, int page) {
  switch (model) {
    case 0: return Layout(kEq3);
    case 1: case 2: case 3: return Layout(kEq5);
    case 4: return Layout(kEq6);
    case 5: return page == 0 ? Layout(kEq10Page0) : Layout(kEq10Page1);
    case 6: return Layout(kEqCustom);
    case 7: return page == 0 ? Layout(kEqProPage0) : Layout(kEqProPage1);
    default: return kNoLayout;
  }
}

void PressEqPanel(uint16_t x, uint16_t y, uint8_t model) {
  PressRows(EqLayout(model, EqPage(model)), EditWords(ModuleEq), x, y);
}
void DragEqPanel(uint16_t x, uint16_t y, uint8_t model) {
  DragRows(EqLayout(model, EqPage(model)), EditWords(ModuleEq), x, y);
}

void SyncEqPanel(uint8_t model) {
  // Stored for every model, so a change from a paged model to another one, or to a number without
  // a layout, resets the byte to 0.
  StorePageByte(ModuleEq, EqPage(model));
  uint16_t* words = EditWords(ModuleEq);
  // Studio EQ Pro: all eighteen words are clamped whatever the page.
  // Ten-band: its Output word is clamped on both pages.
  if (model == 5) ClampRows(Layout(kEq10Page1), words);
  // SyncRows below gets only the page on show. Without this, a word of the hidden page could stay
  // above its step count, such as 60000 in word 17, where 126 is the highest.
  if (model == 7) {
    ClampRows(Layout(kEqProPage0), words);
    ClampRows(Layout(kEqProPage1), words);
  }
  SyncRows(EqLayout(model, EqPage(model)), words);
}
