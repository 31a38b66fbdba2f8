#pragma once
// The selection of a preset in the preset list (0x8E): the unit loads the
// preset from its slot into its edit buffer. Its reply carries no index and
// looks the same whether the unit acted on the request before or after an
// act of its own, so the reply (OnCurrentPresetReply) goes by what the unit
// did since the request went out (preset_changes.h):
// - it made another preset current: which preset it is on is not known, so
//   its edit buffer is not known (unit_picture.h) and is read;
// - it only edited its edit buffer (a knob turned before or after it loaded
//   the preset): the edit copy becomes the bank preset, and the edit buffer
//   is not known and is read, so that the edit is kept on both sides;
// - nothing: the edit copy becomes the bank preset, as the unit loaded it.
// The load ends the user's edits made before it (unit_picture.h): none is
// sent after the selection went out (the sender waits for its answer), and
// those not yet sent are dropped with the preset left; a selection the unit
// never answered drops them too. The list's "save it?" question, answered
// No, has dropped them already (NoteEditsDiscarded). From the pick until
// the editor shows the preset picked the window takes no edit
// (SelectionOut): an edit made then would be made on the preset left.

// Asks the unit to load preset index into its edit buffer: g_LoadedPresetIndex
// = index, flag 13. The request asks for index, whatever else makes another
// preset the loaded one before it goes out (a read of the edit buffer, a
// store or a preset change the unit reports): the user picked index.
void RequestPresetSelection(int index);
// Sender thread, as the selection's request is built: the preset it asks
// for (-1: none asked for), taken.
int TakeWantedSelection();
// Sender thread: the selection's request asks the unit for preset index;
// the selection's moment (preset_changes.h) is now.
void NoteSelectionSent(int index);
// Whether a selection is out: from RequestPresetSelection until its answer
// has been taken, or the sender gave its request up, or its answer was in
// doubt (NoteSelectionGivenUp, with g_StateMutex held, after the unit's
// preset was marked in doubt: NoteRequestDropped); and wherever which
// preset the unit has current is in doubt (unit_picture.h), whatever put it
// there, while the read of the unit's edit buffer the doubt wants has not
// begun: the unit may still load the preset picked from a frame it got
// late, or never have got it, and the read learns which preset it holds. A
// read that ends unanswered leaves the window taking presses that change
// nothing of the preset (the toolbar's jobs, the preset list: edit_gate.h)
// until the read is wanted once more (the unit answers anything again, a
// refused press asks, or the retry's pace has passed: unit_picture.h).
bool SelectionOut();
void NoteSelectionGivenUp();
// Back to the state at program start.
void ResetPresetSelection();
