#pragma once
// The read of the unit's edit buffer: where the editor must learn what the
// unit holds (after the unit changed its preset, or its edit buffer, during
// a job that assumed it), it reads the current preset (0x87, parts 1 .. 8:
// the preset and its MERGE data), which the unit answers from its edit
// buffer as it is. Unlike the selection (0x8E), the read loads nothing on
// the unit, so no edit made there is lost. Its reply (preset_reads.cpp)
// makes the edit copy, the device copy and the current MERGE data the
// buffer, whole; a load of a preset on the unit while it runs starts it
// again from part 1, and an edit of the buffer meanwhile goes into the
// parts already read (preset_changes.h).
//
// The read is a chain of its own (ChainEditRead, transfer_chain.h): it
// holds the link and the wait cursor, so no edit of the user's is
// overwritten by its end and no other chain's part goes between its parts;
// it waits for each part as the chains do, and one that does not come ends
// it with no notice. Asked for by the link (after a selection or a write the
// unit took after a preset change), it is begun by the main window
// (LinkMsgReadEditBuffer), after the end messages of chains before it.

#include <cstdint>

// Starts the read when no chain runs: cursor (0, 1), flag 8, the wait
// cursor up. False when another chain runs or the start-up has not ended.
bool BeginEditBufferRead();
// Asks for a read of the edit buffer: the main window is asked to begin it
// once no chain runs; a read that runs starts again from its first part.
void RequestEditBufferRead();
// Sender thread: asks the main window again for a read asked for while
// another chain ran, once the link is free.
void StartPendingEditBufferRead();
// The main window's part (UI thread, LinkMsgReadEditBuffer): begins the
// read asked for, unless a chain the user started meanwhile runs (then it
// is asked for again once the link is free).
void OnEditBufferReadAsked();
// Chain from, which runs and has decided, goes on as the read of the edit
// buffer without freeing the link; its end message (message, w, l; 0 for
// none) is posted when the read ends. False when from does not run.
bool HandOverToEditBufferRead(int from, uint32_t message, uintptr_t w, intptr_t l);
// Back to the state at program start.
void ResetEditBufferRead();
