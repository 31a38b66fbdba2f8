#pragma once
// Placing the value edit box over the value text of a control, so that the
// user types the new value where the old one is drawn. Called with the
// clicked control's id after every press, by the MERGE hit test, by the
// drop-down list's rename column and after each resize. An id without a
// value text in the current state leaves the box alone. UI thread.

// Design rectangle of the box for a control; false when this placement
// gives none (the MERGE labels of COMP to FX LOOP are placed by
// PlaceValueEditBoxModulePage). Reads the edit copy and the panel pages:
// caller holds g_StateMutex.
struct BoxPlace {
  int x, y, width, height;
};
bool ValueEditBoxPlace(int controlId, BoxPlace* place);

// Shows the box at ValueEditBoxPlace (setting the MIDI table's edit flag
// for its rows), then calls PlaceValueEditBoxModulePage with the id. Takes
// g_StateMutex for the placement and shows the box after releasing it:
// caller holds no lock.
void PlaceValueEditBox(int controlId);
