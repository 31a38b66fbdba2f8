/*
 * Defines the pointer state, starting with nothing selected, hovered or pressed.
 */
#include "ui/ui_state.h"

uint8_t g_PresetSelectionFlags[kPresetSlotCount] = {};
ShownValue<int> g_HoverControlId{0};
ShownValue<int> g_ClickedControlId{0};
ShownValue<int> g_ButtonDown{0};
