/*
 * Ties the slider slots of the shown page to words of the synth's edit record. Pages 0 to 2 reuse
 * one set of voice rows with the word moved by 10 per voice, and page 3 walks a fixed table. Press
 * and drag share a single walk, while sync goes through the same rows to clamp words and set
 * slider ranges. The pointer walk works with the ranges the last sync left on the sliders, so a
 * sync has to follow a change of page or filter mode.
 */
#include "panel/panel_synth.h"

#include "catalogue/module_ids.h"
#include "panel/panel_rows.h"
#include "panel/panel_tables.h"
#include "ui/param_slider.h"

namespace {

constexpr int kCommonPage = 3;

// Rows of voice 0; the handlers add 10v to the word.
constexpr PanelSliderRow kPitch = Row(1, 1, -24, 24, 480);
constexpr PanelSliderRow kAttack = Percent(2, 2);
constexpr PanelSliderRow kLevel = Percent(3, 3);
// The bound is separate from the 9940 steps: sync lowers a word of 12000 to 10000.
constexpr PanelSliderRow kFc = {6, 6, 60, 10000, 9940, 0, 10000};
constexpr PanelSliderRow kSensitivity = Percent(6, 6);
constexpr PanelSliderRow kReso = Percent(7, 7);
constexpr PanelSliderRow kPattern = {8, 8, 0, 50, 50, 0, 100};
constexpr uint8_t kFilterSwitchWord = 4;
constexpr uint8_t kFilterModeWord = 5;

constexpr PanelSliderRow kCommonRows[] = {
    Percent(10, 30),
    Row(11, 31, 0, 13, 13),
};

// Works on a copy, so the constants stay those of voice 0; for voice 2, word 6 becomes 26.
PanelSliderRow ForVoice(PanelSliderRow row, int voice) {
  row.word = static_cast<uint8_t>(row.word + 10 * voice);
  return row;
}

// Rate of voice v: family B with mode 10 + v; Arp Speed: family A, v + 1.
PanelSliderRow RateRow(int voice) {
  // 200 over 2000 steps makes one step 0.1; voice 1 gets word 16 and mode 11.
  return PanelSliderRow{6, static_cast<uint8_t>(10 * voice + 6), 0, 200, 2000,
                        static_cast<uint8_t>(10 + voice), 2000};
}
PanelSliderRow ArpSpeedRow(int voice) {
  return PanelSliderRow{9, static_cast<uint8_t>(10 * voice + 9), 0.2f, 39.8f, 396,
                        static_cast<uint8_t>(voice + 1), 396};
}

using RowCall = void (*)(const PanelSliderRow&, uint16_t*, uint16_t, uint16_t);

// Press and drag: the same walk, the slider call differs.
void PointerSynth(RowCall call, uint16_t x, uint16_t y) {
  uint16_t* words = EditWords(ModuleSynth);
  if (!words) return;
  int page = g_PanelPages[kPageSynth];
  if (page == kCommonPage) {
    for (const PanelSliderRow& row : kCommonRows) call(row, words, x, y);
    return;
  }
  // A page outside 0 .. 2 has no voice words: page 4 would put Pitch at word 41.
  if (page < 0 || page > 2) return;
  const int v = page;
  call(ForVoice(kPitch, v), words, x, y);
  call(ForVoice(kAttack, v), words, x, y);
  call(ForVoice(kLevel, v), words, x, y);
  if (words[10 * v + kFilterSwitchWord] != 0) {
    // Slot 6 snaps only in Rate mode; in any other mode it takes the
    // pointer unsnapped.
    PanelSliderRow filter = ForVoice(kSensitivity, v);
    if (words[10 * v + kFilterModeWord] == 2) filter = RateRow(v);
    call(filter, words, x, y);
    call(ForVoice(kReso, v), words, x, y);
  }
  call(ForVoice(kPattern, v), words, x, y);
  call(ArpSpeedRow(v), words, x, y);
}

}  // namespace

void PressSynthPanel(uint16_t x, uint16_t y, uint8_t) { PointerSynth(PressRow, x, y); }

void DragSynthPanel(uint16_t x, uint16_t y, uint8_t) { PointerSynth(DragRow, x, y); }

void SyncSynthPanel(uint8_t) {
  uint16_t* words = EditWords(ModuleSynth);
  if (!words) return;
  int page = g_PanelPages[kPageSynth];
  if (page == kCommonPage) {
    SyncRows(Layout(kCommonRows), words);
    return;
  }
  if (page < 0 || page > 2) return;
  const int v = page;
  SyncRow(ForVoice(kPitch, v), words);
  SyncRow(ForVoice(kAttack, v), words);
  SyncRow(ForVoice(kLevel, v), words);
  // The filter switch is not consulted here, so words 6 and 7 are clamped even while the pointer
  // cannot reach them.
  switch (words[10 * v + kFilterModeWord]) {
    case 0: SyncRow(ForVoice(kFc, v), words); break;
    case 1: SyncRow(ForVoice(kSensitivity, v), words); break;
    case 2: SyncRow(RateRow(v), words); break;
    default: break;  // slot 6 keeps its last range
  }
  SyncRow(ForVoice(kReso, v), words);
  SyncRow(ForVoice(kPattern, v), words);
  SyncRow(ArpSpeedRow(v), words);
}
