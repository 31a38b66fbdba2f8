#pragma once
// The FX A (ModuleId 4, 40 models) and FX B (11, 35 models) panels: two
// slots of one multi-effect; FX B's models are FX A's first 35. Model 2
// ("03:Studio EQ") has two pages, FX A's on g_PanelPages entry 0, FX B's on
// entry 3; each sync writes the page byte of its record (that entry for
// model 2, 0 for every other model). Tempo-syncable words snap with their
// own SliderQuantMode.
#include <cstdint>

#include "panel/panel_rows.h"

void PressFxAPanel(uint16_t x, uint16_t y, uint8_t model);
void DragFxAPanel(uint16_t x, uint16_t y, uint8_t model);
void SyncFxAPanel(uint8_t model);

void PressFxBPanel(uint16_t x, uint16_t y, uint8_t model);
void DragFxBPanel(uint16_t x, uint16_t y, uint8_t model);
void SyncFxBPanel(uint8_t model);

constexpr int kFxAModelCount = 40;
constexpr int kFxBModelCount = 35;

// Layout of a model below `modelCount` on a page (0 first, else second); an
// empty layout beyond the list.
PanelLayout FxLayout(uint8_t model, int page, int modelCount);
