#include "ui/ui_state.h"

uint8_t g_PresetSelectionFlags[kPresetSlotCount] = {};
std::atomic<int> g_HoverControlId{0};
std::atomic<int> g_ClickedControlId{0};
std::atomic<int> g_ButtonDown{0};
