/*
 * Applies a row table to the sliders and to the edited preset, so that a panel only has to choose
 * its layout. Press and drag hand each slider the pointer and the address of its word; sync lowers
 * the word and then ranges the slider. Null words, as for a module without a record, make every
 * walk do nothing.
 */
#include "panel/panel_rows.h"

#include "catalogue/preset_record.h"
#include "ui/param_slider.h"

namespace {

float KnobPosition(const PanelSliderRow& row, uint16_t word) {
  // A plain word is its own knob position; in the other modes the word is a code that has to be
  // converted to a place on the slider.
  if (row.quantMode == 0) return static_cast<float>(word);
  return static_cast<float>(TempoSyncKnobPosition(QuantModeFamily(row.quantMode), word));
}

}  // namespace

void PressRow(const PanelSliderRow& row, uint16_t* words, uint16_t x, uint16_t y) {
  if (!words) return;
  g_SliderQuantMode = row.quantMode;
  g_ParamSliders[row.slot].Press(x, y, &words[row.word]);
  // Set back to plain at once, because VOL and FX LOOP call some sliders directly without setting
  // the mode.
  g_SliderQuantMode = 0;
}

void DragRow(const PanelSliderRow& row, uint16_t* words, uint16_t x, uint16_t y) {
  if (!words) return;
  g_SliderQuantMode = row.quantMode;
  g_ParamSliders[row.slot].Drag(static_cast<int16_t>(x), static_cast<int16_t>(y), &words[row.word]);
  g_SliderQuantMode = 0;
}

void PressRows(const PanelLayout& layout, uint16_t* words, uint16_t x, uint16_t y) {
  for (int i = 0; i < layout.count; ++i) PressRow(layout.rows[i], words, x, y);
}

void DragRows(const PanelLayout& layout, uint16_t* words, uint16_t x, uint16_t y) {
  for (int i = 0; i < layout.count; ++i) DragRow(layout.rows[i], words, x, y);
}

void SyncRow(const PanelSliderRow& row, uint16_t* words) {
  if (!words) return;
  uint16_t& word = words[row.word];
  // The clamp comes first, since the knob position is worked out from the corrected word.
  if (word > row.clamp) word = row.clamp;
  g_ParamSliders[row.slot].SetRange(KnobPosition(row, word), row.displayMin, row.displayMax, row.steps);
}

void SyncRows(const PanelLayout& layout, uint16_t* words) {
  for (int i = 0; i < layout.count; ++i) SyncRow(layout.rows[i], words);
}

void ClampRows(const PanelLayout& layout, uint16_t* words) {
  if (!words) return;
  for (int i = 0; i < layout.count; ++i) {
    const PanelSliderRow& row = layout.rows[i];
    if (words[row.word] > row.clamp) words[row.word] = row.clamp;
  }
}

uint16_t* EditWords(int moduleId) {
  ModuleRecord* record = ModuleRecordOf(&g_EditPreset, moduleId);
  return record ? record->words : nullptr;
}

void StorePageByte(int moduleId, int page) {
  ModuleRecord* record = ModuleRecordOf(&g_EditPreset, moduleId);
  if (record) record->page = static_cast<uint8_t>(page);
}
