#pragma once
// Joins the editor's parts at start: every hook table that one part leaves
// for another (the link's, the main window's, the pointer input's, value
// entry's, the lists', the frame composition's, the files' services and the
// EXP page's) gets the function of the part that does the work.

// The firmware-update web page the toolbar button opens.
extern const char16_t* const kFirmwarePageAddress;

// Points the link's hooks at the window layer and the main window's state
// (loading steps, the not-identified close, the edit box, the looper
// download watchdog, posts, the device-gone call) and the link's references
// at the pointer input's values.
void WireLinkHooks();

// Sets every hook; called once by RunEditor before the main window is
// created (and by tests that run the editor in-process). Idempotent.
void WireEditor();

// Puts every hook WireEditor set back to its start (end of a run, tests).
void UnwireEditor();
