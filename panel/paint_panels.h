#pragma once
// The painters of the fifteen module parameter panels, one per ModuleId.
// Each takes the model byte of the selected module's record in g_EditPreset
// (counted from 0) and returns nothing. They run on the UI thread inside
// ComposeMainWindow's hold of g_StateMutex, after the module's sync handler
// has ranged the sliders in the same frame, and take no lock. A painter
// draws into g_BackBufferDC and writes nothing but the clamps of
// list-valued words in g_EditPreset (and TONE CAP's step states).
#include <cstdint>

void PaintSynthPanel(uint8_t model);
void PaintCompPanel(uint8_t model);
void PaintWahPanel(uint8_t model);
void PaintFxAPanel(uint8_t model);
void PaintDsOdPanel(uint8_t model);
void PaintAmpPanel(uint8_t model);
void PaintCabPanel(uint8_t model);
void PaintNsPanel(uint8_t model);
void PaintToneCapPanel(uint8_t model);
void PaintEqPanel(uint8_t model);
void PaintFxBPanel(uint8_t model);
void PaintDelayPanel(uint8_t model);
void PaintReverbPanel(uint8_t model);
void PaintVolPanel(uint8_t model);
void PaintFxLoopPanel(uint8_t model);
