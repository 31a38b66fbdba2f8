#include "editor/edit_gate.h"

#include "input/pointer_input.h"
#include "link/preset_selection.h"
#include "link/unit_picture.h"
#include "platform/window/main_window.h"

namespace {

// Refused for the doubt of which preset the unit plays: its read is asked
// for again.
bool RefusedForDoubt() {
  if (!UnitPresetInDoubt()) return false;
  AskForDoubtsRead();
  return true;
}

}  // namespace

bool WindowRefusesEdits() { return platform::IsBusy() || SelectionOut() || RefusedForDoubt(); }

bool WindowRefusesPress(int x, int y) {
  if (platform::IsBusy() || SelectionOut()) return true;
  return !PressChangesNoPreset(x, y) && RefusedForDoubt();
}
