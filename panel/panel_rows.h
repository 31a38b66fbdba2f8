#pragma once
// The slider rows of a panel layout and the three walks over them that the
// press, drag and sync handlers share.
//
// A row names a slot of g_ParamSliders, the parameter word it edits, the
// display range and step count the sync gives it and the SliderQuantMode
// its press and drag run in (0 for a plain word). The word is clamped to
// `clamp` by the sync (as a rule the step count).
#include <cstdint>

struct PanelSliderRow {
  uint8_t slot;
  uint8_t word;
  float displayMin;
  float displayMax;
  float steps;
  uint8_t quantMode;  // 0: plain; else the mode around Press/Drag
  uint16_t clamp;     // a word above it is set to it by the sync
};

// Rows with the clamp at the step count.
constexpr PanelSliderRow Row(int slot, int word, float min, float max, float steps, int quantMode = 0) {
  return PanelSliderRow{static_cast<uint8_t>(slot), static_cast<uint8_t>(word), min, max, steps,
                        static_cast<uint8_t>(quantMode), static_cast<uint16_t>(steps)};
}

// Common ranges.
constexpr PanelSliderRow Percent(int slot, int word) { return Row(slot, word, 0, 100, 100); }
constexpr PanelSliderRow Out3(int slot, int word) { return Row(slot, word, -60, 3, 126); }
constexpr PanelSliderRow Out6(int slot, int word) { return Row(slot, word, -60, 6, 132); }
constexpr PanelSliderRow LowCut(int slot, int word) { return Row(slot, word, 0, 800, 800); }
constexpr PanelSliderRow HighCut(int slot, int word) { return Row(slot, word, 20001, 1000, 19001); }

// A layout: its rows in the order the handlers offer the pointer to them.
struct PanelLayout {
  const PanelSliderRow* rows;
  int count;
};

template <int N>
constexpr PanelLayout Layout(const PanelSliderRow (&rows)[N]) {
  return PanelLayout{rows, N};
}

// Press: every row gets ParamSlider::Press (x, y, its word), with
// g_SliderQuantMode set to the row's mode around the call.
void PressRows(const PanelLayout& layout, uint16_t* words, uint16_t x, uint16_t y);
// Drag: the same with ParamSlider::Drag.
void DragRows(const PanelLayout& layout, uint16_t* words, uint16_t x, uint16_t y);
// One row of each.
void PressRow(const PanelSliderRow& row, uint16_t* words, uint16_t x, uint16_t y);
void DragRow(const PanelSliderRow& row, uint16_t* words, uint16_t x, uint16_t y);
// Clamp the row's word, then range its slot (a tempo-syncable word's knob
// at its code's place, TempoSyncKnobPosition).
void SyncRow(const PanelSliderRow& row, uint16_t* words);
void SyncRows(const PanelLayout& layout, uint16_t* words);
// Only the clamp.
void ClampRows(const PanelLayout& layout, uint16_t* words);

// Parameter words of module 1 .. 14 in g_EditPreset (null for any other).
uint16_t* EditWords(int moduleId);
// The sync of a paged module copies its page entry (0 for a model without
// pages) into the record's page byte as it is, so that a page byte the
// entry was reloaded from is not rewritten.
void StorePageByte(int moduleId, int page);
