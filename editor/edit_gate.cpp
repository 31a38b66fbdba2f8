#include "editor/edit_gate.h"

#include "link/preset_selection.h"
#include "platform/window/main_window.h"

bool WindowRefusesEdits() { return platform::IsBusy() || SelectionOut(); }
