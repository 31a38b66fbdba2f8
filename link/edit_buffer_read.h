#pragma once
// The read of the unit's edit buffer, one of the link's own reads
// (own_reads.h): the current preset (0x87, parts 1 .. 8: the preset and its
// MERGE data), which the unit answers from its edit buffer as it is. Unlike
// the selection (0x8E) it loads nothing on the unit, so no edit made there
// is lost.
//
// How it ends (current_preset_read.cpp): the edit copy, the device copy and
// the current MERGE data become the buffer, whole, but for the user's
// edits the unit has not acknowledged (unit_picture.h), which stay and go
// to the unit. A preset the unit loads while it runs starts it again from
// part 1; an edit of the buffer on the unit meanwhile goes into the parts
// already read.
//
// It holds the link and the busy lock as a chain does (ChainEditRead), so
// no other chain's part goes between its parts; it waits for each part as
// the chains do, and one that does not come ends it with no notice.

#include <cstdint>

// Starts the read (UI thread, through BeginWantedOwnRead): cursor (0, 1),
// flag 8, the wait cursor up. False when another chain runs or the
// start-up has not ended.
bool BeginEditBufferRead();
// What follows the read a chain handed on to, once the buffer has come
// whole (receiver thread, no lock held): it ends the chain or hands it on.
using EditBufferReadEnd = void (*)();
// Chain from, which runs, goes on as the read of the edit buffer without
// freeing the link. Without then (from has decided), its end message
// (message, w, l; 0 for none) is posted when the read ends, however it
// ends; with then, then follows once the buffer has come, and the message
// is posted only when the read ends unfinished. False when from does not
// run.
bool HandOverToEditBufferRead(int from, uint32_t message, uintptr_t w, intptr_t l,
                              EditBufferReadEnd then = nullptr);
// The read's end (current_preset_read.cpp): what follows it, taken (null:
// the read ends by itself).
EditBufferReadEnd TakeEditBufferReadEnd();
