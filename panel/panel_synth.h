#pragma once
// The SYNTH panel (ModuleId 1): four pages on g_PanelPages entry 10,
// 0 .. 2 the voices 1 .. 3 (words 10v .. 10v + 9), 3 the common words 30
// and 31. Word 10v + 4 (filter switch) 0 takes the pointer away from the
// voice's filter sliders 6 and 7; word 10v + 5 (filter mode) 0 Fc,
// 1 Sensitivity, 2 Rate says what slot 6 edits. The model is not used.
#include <cstdint>

void PressSynthPanel(uint16_t x, uint16_t y, uint8_t model);
void DragSynthPanel(uint16_t x, uint16_t y, uint8_t model);
void SyncSynthPanel(uint8_t model);
