#pragma once
// The link's own reads. Where the editor cannot know what the unit holds, it
// asks the unit, with reads the user never started:
// - the read of the unit's edit buffer (edit_buffer_read.h): after the unit
//   acted on what it holds while a selection, a save or a one-preset import
//   assumed it, after a write the unit took once it had loaded another
//   preset, and after a preset was loaded from a slot whose MERGE data the
//   editor does not know;
// - the read-back of one slot's MERGE data (slot_merge_read.h): after the
//   unit stored a preset (0x25), whose report carries no MERGE data, so
//   that the slot's rows are what the unit stored, not what the editor
//   guessed.
// Each runs as a chain of the link (transfer_chain.h) that holds the link
// and the busy lock while it runs.
//
// Where they begin: the link asks for them from any thread; the main window
// begins them, on its own thread (BeginWantedOwnRead), only when it runs no
// job of the user's and no nested loop of one (an export writing its
// files, a message box, a dialog, a chooser) and no chain runs. So no read
// of the link's runs inside a user's job, and no chain the user starts
// there is refused for one. The window is asked (LinkMsgOwnReadWanted)
// when a read becomes wanted while the link is free and whenever a chain
// frees the link while one is wanted; a window that could not begin it then
// tries again once it is free (its timer).

#include <cstdint>

// Asks for a read of the unit's edit buffer. A read of it that runs starts
// again from its first part, so that it reads what the unit holds now.
void RequestEditBufferRead();
// Asks for the read-back of slot's MERGE data (0 .. 254); until it has
// come, the slot's MERGE data are not known. A read-back of that slot that
// runs starts again from its first part.
void RequestSlotMergeRead(int slot);
// The slot's MERGE rows are what the unit holds: no store of the unit's
// has been reported since they were read, sent or saved.
bool SlotMergeKnown(int slot);
// The slot's MERGE rows became what the unit holds (a read-back of them
// came, a transfer or a save wrote them): no read-back of it is wanted.
void NoteSlotMergeKnown(int slot);
// Whether any read of the link's own is wanted and not yet begun.
bool OwnReadWanted();

// UI thread, where the main window runs no job of the user's and no nested
// loop: begins the next wanted read (the edit buffer first, then the slots
// in order) when the start-up has ended and no chain runs. Returns whether
// one began.
bool BeginWantedOwnRead();
// UI thread: the window took the link's ask (LinkMsgOwnReadWanted), whether
// or not it could begin the read; the link asks again at its next chance.
void TakeOwnReadAsk();

// Link side: a read-back of slot has begun (by itself or handed on): it is
// no longer wanted.
void NoteSlotMergeReadBegun(int slot);
// Link side: a read of the edit buffer has begun, by itself or handed on
// from a chain: it reads what a read asked for before would.
void NoteEditBufferReadBegun();
// Link side: asks the main window when a read is wanted, the start-up has
// ended and no chain runs (once, until the window took the ask).
void AskForWantedOwnReads();

// Back to the state at program start.
void ResetOwnReads();
