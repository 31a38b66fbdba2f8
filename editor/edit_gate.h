#pragma once
// Whether the main window takes an edit now (a press, a tap of the tempo
// from the window or the value edit box). It takes none while the busy
// lock is up: a job of the user's or a read of the link's own runs (the
// preset list's "save it?" Yes save among them, whose end loads the preset
// picked over whatever was edited meanwhile); nor while a pick of another
// preset is out (preset_selection.h: an edit made then would be made on
// the preset the pick leaves). UI thread.
bool WindowRefusesEdits();
