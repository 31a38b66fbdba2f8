#include "ui/ui_state.h"

uint8_t g_PresetSelectionFlags[kPresetSlotCount] = {};
int g_HoverControlId = 0;
int g_ClickedControlId = 0;
int g_ButtonDown = 0;
