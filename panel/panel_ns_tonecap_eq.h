#pragma once
// The NS (ModuleId 8), TONE CAP (9) and EQ (10) panels.
// NS: models 0 .. 2. TONE CAP: one layout for every user slot (the model
// byte), slots 0, 1, 2 and 5; press and drag act only while
// g_ToneCapSlotKinds marks the slot as holding a capture of the kind in
// word 5. EQ: models 0 .. 7; models 5 and 7 have two pages (g_PanelPages
// entries 1 and 2), and the sync writes the EQ record's page byte.
#include <cstdint>

#include "panel/panel_rows.h"

void PressNsPanel(uint16_t x, uint16_t y, uint8_t model);
void DragNsPanel(uint16_t x, uint16_t y, uint8_t model);
void SyncNsPanel(uint8_t model);

void PressToneCapPanel(uint16_t x, uint16_t y, uint8_t model);
void DragToneCapPanel(uint16_t x, uint16_t y, uint8_t model);
void SyncToneCapPanel(uint8_t model);

void PressEqPanel(uint16_t x, uint16_t y, uint8_t model);
void DragEqPanel(uint16_t x, uint16_t y, uint8_t model);
void SyncEqPanel(uint8_t model);

PanelLayout NsLayout(uint8_t model);
PanelLayout ToneCapLayout();
// EQ by model and page (0 first, else second).
PanelLayout EqLayout(uint8_t model, int page);
// The TONE CAP gate: the user slot `model` holds a capture of the kind in
// TONE CAP word 5 of g_EditPreset (false for a kind or slot outside the
// table).
bool ToneCapGateOpen(uint8_t model);
