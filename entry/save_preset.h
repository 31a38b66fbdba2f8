#pragma once
// The save-preset dialog: the user names the edited preset and picks the
// slot of the unit that receives it. On Save the name is checked, written
// into the edit and device copies, and the save request is raised.
#include <string>

// Runs the modal dialog (UI thread, no lock held): the name of g_EditPreset
// in the field, the slots "01A" .. "85C" in the list with the current
// preset chosen (g_SaveTargetSlot follows the list, also when cancelled).
// Returns 1006 after a save, 2 otherwise.
int ShowSavePresetDialog();

// Save pressed with the field's text: true when the name was stored and
// request 16 raised; false after one of the two warnings (caption
// "Warning"), leaving every record unchanged.
bool SavePresetName(const std::u16string& fieldText);
