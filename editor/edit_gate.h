#pragma once
// Whether the main window takes an edit now (a press, a tap of the tempo
// from the window or the value edit box). It takes none while the busy
// lock is up: a job of the user's or a read of the link's own runs (the
// preset list's "save it?" Yes save among them, whose end loads the preset
// picked over whatever was edited meanwhile); nor while a pick of another
// preset is out (preset_selection.h: an edit made then would be made on
// the preset the pick leaves). While which preset the unit plays is in
// doubt (unit_picture.h: a pick given up or answered in doubt, until the
// unit's edit buffer has been read) it takes no edit of the preset: the
// editor cannot name the preset an edit would be written into. A press or
// tap refused for that doubt asks for its read at once (AskForDoubtsRead).
// UI thread.

// A tap of the tempo (the preset's or the system's).
bool WindowRefusesEdits();
// A press at (x, y) in design coordinates: during that doubt only a press
// that changes nothing of the preset is taken (PressChangesNoPreset: the
// toolbar's jobs, which go by their own rules, and the preset list).
bool WindowRefusesPress(int x, int y);
