#pragma once
// The DELAY panel (ModuleId 12, models 0 .. 13). Every model has one, two
// or four time words (TimeSubdivWord: bits 0 .. 11 the time counted from
// 20 ms, bits 12 .. 15 the subdivision index) and one Tempo Sync word: 0
// the time sliders edit the time field (20 .. 2000 ms), 1 the subdivision
// field ("1/4" .. "1/32T"), any other value neither. The sync draws the
// caption above each time slider ("Time", "Sub-division" ...) into
// g_BackBufferDC in text style 20. Models 7 and 8 have two pages
// (g_PanelPages entries 4 and 5); the sync writes the record's page byte.
// No SliderQuantMode is used.
#include <cstdint>

void PressDelayPanel(uint16_t x, uint16_t y, uint8_t model);
void DragDelayPanel(uint16_t x, uint16_t y, uint8_t model);
void SyncDelayPanel(uint8_t model);

constexpr int kDelayModelCount = 14;
// The Tempo Sync word of a model, -1 beyond the list.
int DelayTempoSyncWord(uint8_t model);
