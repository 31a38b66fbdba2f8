#pragma once
// The read of one slot after the start-up, where the editor does not know
// what the unit holds in it (unit_picture.h): the bank read's parts of that
// slot (0x88), its record (parts 1 .. 4) where the record is not known, and
// its MERGE data (parts 5 .. 8). It is asked for:
// - as one of the link's own reads (own_reads.h), after the unit reported a
//   preset it stored (0x25), whose report carries no MERGE data, and after
//   a job that wrote the slot ended unfinished;
// - by a chain that must learn it before it ends: a save during which the
//   unit loaded or edited its preset (save_preset.cpp), an export whose
//   selected slots include one that is not known (current_preset_read.cpp).
//
// The parts are assembled in the read's own buffers; the slot's bank record
// and stored MERGE rows become them only once all have come, and the slot
// counts as known from then on. A store into that slot meanwhile (0x25)
// starts the read again from its first part, so no slot ends with parts of
// two stores. It holds the link and the busy lock as a chain does
// (ChainSlotRead) and waits for each part as the chains do; one that does
// not come ends it (EndChainFailed: as a read of the link's own with no
// notice, handed over with the message of the chain it serves).

#include <cstdint>

// What follows the read a chain handed on to: called on the receiver
// thread, with no lock held, once the slot's rows are what the unit sent.
// It ends the chain, or hands it on. Null: the read ends (EndChainDone).
using SlotReadEnd = void (*)(int slot);

// Starts the read of slot (UI thread, through BeginWantedOwnRead): the wait
// cursor up, its first part asked for. False when another chain runs, the
// start-up has not ended or slot is no slot.
bool BeginSlotRead(int slot);
// Chain from, which runs, goes on as the read of slot without freeing the
// link; then follows once the parts have come. The end message (message,
// w, l; 0 for none) is posted when the read ends unfinished, and only then.
// False when from does not run.
bool HandOverToSlotRead(int from, int slot, SlotReadEnd then, uint32_t message, uintptr_t w, intptr_t l);
// The slot the running read reads; -1 when none runs.
int SlotReadSlot();
// The running read starts again from its first part.
void RestartSlotRead();
// The reply to a part of the read (0x88 after start-up; receiver thread):
// a part of the slot and part asked for is taken.
void OnSlotReadPart(const uint8_t* frame);
// Back to the state at program start.
void ResetSlotRead();
