#pragma once
// The panels of COMP (ModuleId 2), WAH (3), DS/OD (5), AMP (6) and CAB (7).
// COMP and WAH have a layout per model (none beyond their ten models);
// DS/OD and AMP one layout for every model; CAB its built-in layout on two
// pages (models 0 .. 42, page from g_CabPanelPages) and its user-cabinet
// layout (models 43 and up, any page).
#include <cstdint>

#include "panel/panel_rows.h"

void PressCompPanel(uint16_t x, uint16_t y, uint8_t model);
void DragCompPanel(uint16_t x, uint16_t y, uint8_t model);
void SyncCompPanel(uint8_t model);

void PressWahPanel(uint16_t x, uint16_t y, uint8_t model);
void DragWahPanel(uint16_t x, uint16_t y, uint8_t model);
void SyncWahPanel(uint8_t model);

void PressDsOdPanel(uint16_t x, uint16_t y, uint8_t model);
void DragDsOdPanel(uint16_t x, uint16_t y, uint8_t model);
void SyncDsOdPanel(uint8_t model);

void PressAmpPanel(uint16_t x, uint16_t y, uint8_t model);
void DragAmpPanel(uint16_t x, uint16_t y, uint8_t model);
void SyncAmpPanel(uint8_t model);

void PressCabPanel(uint16_t x, uint16_t y, uint8_t model);
void DragCabPanel(uint16_t x, uint16_t y, uint8_t model);
void SyncCabPanel(uint8_t model);

// The layouts, for the tests and the painters: an empty layout for a model
// without one.
PanelLayout CompLayout(uint8_t model);
PanelLayout WahLayout(uint8_t model);
PanelLayout DsOdLayout();
PanelLayout AmpLayout();
// CAB by model and its g_CabPanelPages entry.
PanelLayout CabLayout(uint8_t model);
