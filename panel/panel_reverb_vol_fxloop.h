#pragma once
// The REVERB (ModuleId 13), VOL (14) and FX LOOP (15) panels.
// REVERB: models 0 .. 10, slot k always edits word k; models 3, 4, 7, 8
// and 10 have two pages (g_PanelPages entries 6, 7, 12, 8 and 9), and the
// sync writes the record's page byte. VOL: slot 10 the VOL position (byte
// 37 of g_CtrlSettings, through the byte calls), slots 11 and 12 VOL words
// 1 and 2. FX LOOP: slots 10 and 11 the send and return levels, slot 12
// Dry Wet, which takes the pointer only while Loop Mode is not 0.
#include <cstdint>

#include "panel/panel_rows.h"

void PressReverbPanel(uint16_t x, uint16_t y, uint8_t model);
void DragReverbPanel(uint16_t x, uint16_t y, uint8_t model);
void SyncReverbPanel(uint8_t model);

void PressVolPanel(uint16_t x, uint16_t y, uint8_t model);
void DragVolPanel(uint16_t x, uint16_t y, uint8_t model);
void SyncVolPanel(uint8_t model);

void PressFxLoopPanel(uint16_t x, uint16_t y, uint8_t model);
void DragFxLoopPanel(uint16_t x, uint16_t y, uint8_t model);
void SyncFxLoopPanel(uint8_t model);

constexpr int kReverbModelCount = 11;
// REVERB layout by model and page (0 first, else second); empty beyond the
// list and on the second page of models 7 and 8.
PanelLayout ReverbLayout(uint8_t model, int page);
// The g_PanelPages entry of a two-page REVERB model, -1 for the others.
int ReverbPageEntry(uint8_t model);
