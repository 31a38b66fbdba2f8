#pragma once
// The read of the unit's capture list after the start-up, where the editor
// does not know what the unit holds in a capture slot (unit_picture.h: a
// transfer that wrote the slot's capture ended before the unit acknowledged
// its last chunk): the list of the capture slots (0x89 list 8, parts 1 and
// 2: each slot's name and the kind of the capture it holds) and their
// checksums (0x8B), as the start-up reads them. It is asked for:
// - as one of the link's own reads (own_reads.h);
// - by the export, before its files take their kind from the capture slots
//   (current_preset_read.cpp).
//
// The kind rows, the TONE CAP model list's labels and the checksums become
// what the unit sends as each part comes, and the slots unknown when the
// read began count as known once all have come; the TONE CAP states of the
// edit copy follow the kind rows. It holds the link and the busy lock as a
// chain does (ChainCaptureListRead) and waits for each part as the chains
// do; one that does not come ends it (EndChainFailed: as a read of the
// link's own with no notice, handed over with the message of the chain it
// serves).

#include <cstdint>

// What follows the read a chain handed on to: called on the receiver
// thread, with no lock held, once every part has come. It ends the chain,
// or hands it on.
using CaptureListReadEnd = void (*)();

// Starts the read (UI thread, through BeginWantedOwnRead): the wait cursor
// up, its first part asked for. False when another chain runs or the
// start-up has not ended.
bool BeginCaptureListRead();
// Chain from, which runs, goes on as the read without freeing the link;
// then follows once every part has come. The end message (message, w, l; 0
// for none) is posted when the read ends unfinished, and only then. False
// when from does not run.
bool HandOverToCaptureListRead(int from, CaptureListReadEnd then, uint32_t message, uintptr_t w, intptr_t l);
// Stores a part of the capture list (part 1 or 2 of 0x89 list 8, entries
// from the reply's payload offset 4) as the unit sends it: the names and
// kinds of 25 capture slots; a slot's kind replaces what it had, a kind byte
// past the kinds leaving it marked in no row (SetToneCapSlotKind). Takes
// g_StateMutex. The start-up's reply and this read's store their parts with
// it.
void StoreCaptureListPart(const uint8_t* entries, int part);
// The replies to its parts after the start-up (receiver thread): a part of
// the list (0x89) and the checksums (0x8B), each taken when it is the part
// asked for.
void OnCaptureListPart(const uint8_t* frame);
void OnCaptureChecksums(const uint8_t* frame);
// Back to the state at program start.
void ResetCaptureListRead();
