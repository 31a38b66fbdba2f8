#pragma once
// State of the main window's pointer input that the window procedure and
// the painters read (written by the pointer input).
#include <atomic>
#include <cstdint>

#include "catalogue/change_signals.h"
#include "catalogue/preset_record.h"  // kPresetSlotCount

// 1 = preset selected in the preset list's multi-selection. The receiver
// writes it too (through g_LinkUiRefs): read and written under g_StateMutex.
extern uint8_t g_PresetSelectionFlags[kPresetSlotCount];
// Control id under the mouse (11: the preset list).
extern ShownValue<int> g_HoverControlId;
// Control id of the last press.
extern ShownValue<int> g_ClickedControlId;
// 1 from a left-button press to its release.
extern ShownValue<int> g_ButtonDown;
