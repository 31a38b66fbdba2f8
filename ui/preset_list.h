#pragma once
// The preset list at the right of the window: 19 rows of slot labels and
// names, the hover, multi-selection and current-preset bands, the modified
// mark and the scrollbar thumb.
#include <cstdint>

constexpr int kPresetListRows = 19;
constexpr int kPresetListRowHeight = 23;
constexpr int kPresetListLastTop = 236;  // first shown preset at most

constexpr uint32_t kPresetHoverColour = 0xCFCFCF;
constexpr uint32_t kPresetSelectedColour = 0x9ED5FB;
constexpr uint32_t kPresetCurrentColour = 0x45AEF6;

// Draws the list from g_PresetListTop; current is the unit's current preset,
// loaded the preset held in g_EditPreset. Caller holds g_StateMutex.
void DrawPresetList(int current, int loaded);
// Top of the scrollbar thumb for a first shown preset.
int PresetListThumbY(int top);
