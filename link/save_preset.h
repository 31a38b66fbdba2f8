#pragma once
// The save to a slot (0xA5): the unit stores its edit buffer in a slot and
// returns the stored preset in four parts. Its starter and its state are
// here; the exchange is in save_preset.cpp.

// Saving the edit preset into slot (0 .. 254; another slot is refused)
// under the edit preset's name as it is now: notes what the user saves (the
// edit copy, the current MERGE data with the EXP page's flags, the edits
// not yet written, the unit's own acts counted so far, the preset the list
// picked to go on to), then cursor (slot, 1, 1), flag 16. False, and
// nothing changed, while another chain runs.
bool BeginPresetSave(int slot);
// Back to the state at program start.
void ResetPresetSave();
// Sender thread, before it sends the save's request again (its answer did
// not come): part 1 stores on the unit again, so it goes again only while
// the unit has made no other preset current since the save began, and
// which preset it has current is not in doubt (unit_picture.h). Where it
// has or is: false, and the save reads the slot (the unit may have stored
// the part 1 that went) and judges what it holds. True for the other parts
// and when no save runs.
bool SavePartMayGoAgain();
