#pragma once
// The read-back of one slot's MERGE data: the bank read's MERGE parts of
// that slot (0x88, parts 5 .. 8), asked for after start-up where the editor
// cannot know what the unit stored with a preset:
// - as one of the link's own reads (own_reads.h), after the unit reported a
//   preset it stored (0x25), whose report carries no MERGE data;
// - by a chain that must learn it before it ends: a save during which the
//   unit loaded or edited its preset (save_preset.cpp), an export whose
//   selected slots include one whose MERGE data are not known
//   (current_preset_read.cpp).
//
// The four segments are assembled in the read's own buffer; the slot's
// stored MERGE rows become them only once all four have come, and the slot
// counts as known from then on. A store into that slot meanwhile (0x25)
// starts the read again from part 5, so no slot ends with rows of two
// stores. It holds the link and the busy lock as a chain does
// (ChainMergeRead) and waits for each part as the chains do; one that does
// not come ends it (EndChainFailed: as a read of the link's own with no
// notice, handed over with the message of the chain it serves).

#include <cstdint>

// What follows the read-back a chain handed on to: called on the receiver
// thread, with no lock held, once the slot's rows are what the unit sent.
// It ends the chain, or hands it on. Null: the read ends (EndChainDone).
using SlotMergeReadEnd = void (*)(int slot);

// Starts the read-back of slot (UI thread, through BeginWantedOwnRead):
// cursor (slot, 5), flag 9, the wait cursor up. False when another chain
// runs, the start-up has not ended or slot is no slot.
bool BeginSlotMergeRead(int slot);
// Chain from, which runs, goes on as the read-back of slot without freeing
// the link; then follows once the rows have come. The end message (message,
// w, l; 0 for none) is posted when the read-back ends unfinished, and only
// then. False when from does not run.
bool HandOverToSlotMergeRead(int from, int slot, SlotMergeReadEnd then, uint32_t message, uintptr_t w,
                             intptr_t l);
// The slot the running read-back reads; -1 when none runs.
int SlotMergeReadSlot();
// The running read-back starts again from part 5.
void RestartSlotMergeRead();
// The reply to a part of the read-back (0x88 after start-up; receiver
// thread): a part of the slot and part asked for is taken.
void OnSlotMergePart(const uint8_t* frame);
// Back to the state at program start.
void ResetSlotMergeRead();
