#pragma once
// What the editor knows of the unit, and the one place where it changes.
//
// The editor's picture of the unit: its edit buffer (the device copy
// g_DevicePreset and the MERGE shadow, beside the user's edit copy and
// current MERGE data), and its slots (g_PresetBank and the stored MERGE
// data). Every road that learns or assumes something of the unit changes
// the picture here: the reads of the edit buffer and of a slot, the unit's
// reports of a load or a store, the transfers that write the edit buffer or
// a slot, the selection's load and the save. Whatever the road, the rules
// are these:
//
// - A new picture of the edit buffer keeps the user's edits the unit has
//   not acknowledged. Each picture has its moment (PictureStart: where the
//   unit's answer may first have been taken); at that moment the user's
//   writes still unanswered, and every write sent after it, may reach the
//   unit after the picture was taken, and an edit not yet sent goes out
//   next. So the bytes those writes carried stay in both copies (the unit
//   holds them once it has acted), and every byte of the edit copy unlike
//   the device copy (a MERGE cell unlike its shadow) stays in the edit copy
//   and is sent (but where the unit loaded a preset on its own: those were
//   made on the preset it left; LoadPresetFromBank). A read therefore never
//   starts again for a write of the user's, however many a drag sends.
// - What the editor cannot be sure the unit holds is unknown: the edit
//   buffer's record or MERGE data, a slot's record or MERGE data. A job
//   marks what it is about to write unknown before it writes, and the
//   picture it takes once the unit has answered makes it known again; a job
//   that ends unfinished so leaves it unknown, whatever ended it, and so
//   does a request the unit never answered (a write, a selection). Marking
//   something unknown wants a read of it (own_reads.h begins it); whatever
//   relies on it meanwhile asks the unit first; a read the unit does not
//   answer is wanted again once the unit has answered a job to its end.
// - The modified mark, wherever a picture of the edit buffer or of its slot
//   is complete (a read, a store report, a load, a save), says whether the
//   edit copy's record and the current MERGE data differ from that slot's
//   record and MERGE data (the MERGE data where a pedal of the preset is in
//   MERGE mode). A user's edit sets it between (the record writes), a load
//   or a save then clears it unless an edit of the user's was kept.
//
// The functions taking or changing the copies are called with g_StateMutex
// held; the questions (Known, Wanted) may be asked from any thread.

#include <cstddef>
#include <cstdint>

#include "catalogue/merge_store.h"
#include "catalogue/preset_record.h"

// The parts of a picture: a record (2048 bytes) and its MERGE data.
constexpr int kPictureRecord = 1;
constexpr int kPictureMerge = 2;
constexpr int kPictureWhole = kPictureRecord | kPictureMerge;

// Where a picture of the edit buffer begins: the user's oldest write not
// yet acknowledged (or the next one), and how often the edit buffer had
// been marked unknown by then.
// A picture whose moment was never noted keeps no write's bytes (only the
// edits not yet sent).
struct PictureStart {
  uint32_t write = UINT32_MAX;
  uint32_t unknown = 0;
};

// ---- the user's writes (record_writes.cpp) ----

// Writes the EXP page's MERGE enable flags back into the current MERGE
// record (StoreMergeRowFlags); the EXP page sets it at start. Called with
// g_StateMutex held wherever the current MERGE data are compared or sent;
// does nothing until set.
extern void (*g_StoreMergeRowFlagsHook)();

// A write of code goes out (NoteUserWrite, which numbers it) carrying size
// bytes of the device copy from field (within g_DevicePreset), or one cell
// of the MERGE shadow. The unit has not acknowledged it until
// NoteWriteAnswered(code). Caller holds g_StateMutex.
uint32_t NoteUserWrite(int code);
void NoteWriteCarries(uint32_t write, const void* field, size_t size);
void NoteWriteCarriesCell(uint32_t write, const MergeCell* shadowCell);
// The write of code was acknowledged.
void NoteWriteAnswered(int code);
// The sender gave up the request of code, which the unit never answered:
// the unit may have acted on it or not. A write of the current preset, or
// the selection, leaves the edit buffer unknown.
void NoteRequestDropped(int code);
// Whether a write that went out at or after start carried byte offset of
// the record (cell of the MERGE data).
bool RecordByteWrittenSince(size_t offset, const PictureStart& start);
bool MergeCellWrittenSince(int cell, const PictureStart& start);
// Whether a write of code went out at or after start.
bool WriteSentSince(int code, const PictureStart& start);

// ---- pictures of the edit buffer ----

// The moment a picture taken now begins. Caller holds g_StateMutex.
PictureStart BeginPicture();
// The edit copy and the device copy become record (as the unit sends it:
// model and page from 1), with the derived state refreshed (the tone-
// capture states only without skipToneCapStates), keeping the user's
// unacknowledged edits. The edit buffer's record is known unless it was
// marked unknown after start. Caller holds g_StateMutex.
void TakeEditBufferRecord(const PresetRecord& record, const PictureStart& start, int skipToneCapStates);
// The current MERGE data and its shadow become merge, keeping the user's
// unacknowledged cells; the MERGE rows follow. Known unless marked unknown
// after start. Caller holds g_StateMutex.
void TakeEditBufferMerge(const MergeRecord& merge, const PictureStart& start);
// The unit loaded slot index (0 .. 254) into its edit buffer: the edit copy
// and the device copy become the bank preset, the current MERGE data the
// slot's, keeping the user's unacknowledged edits (start: the moment the
// load may have come). A load of the unit's own (a footswitch), unlike the
// selection the editor asked for, keeps only the writes on their way, which
// the unit may act on after it loaded: the edits not yet sent were made on
// the preset it left, and go with it, as the unit's own edits did. The edit
// buffer is known as far as the slot is; the mark is cleared, then settled.
// Caller holds g_StateMutex.
void LoadPresetFromBank(int index, const PictureStart& start, bool unitsOwnLoad);

// ---- what is known ----

bool EditBufferKnown(int parts);
bool SlotKnown(int slot, int parts);
// The edit buffer's (slot's) parts may no longer be what the editor holds:
// a read of them is wanted, and the window is asked for it.
void MarkEditBufferUnknown(int parts);
void MarkSlotUnknown(int slot, int parts);
// A slot's parts became what the unit holds (read from it, or written and
// acknowledged): known, and no read of them is wanted.
void NoteSlotKnown(int slot, int parts);

// ---- the modified mark ----

// The edit copy and the current MERGE data against slot's record and MERGE
// data (slot 0 .. 254). Caller holds g_StateMutex.
bool DiffersFromSlot(int slot);
// The modified mark after a complete picture: DiffersFromSlot(slot), left
// as it is while the edit buffer's record or the slot's record is unknown
// (the read that comes settles it); the MERGE data count once both sides'
// are known. Caller holds g_StateMutex.
void SettleModifiedMark(int slot);
// Whether a pedal of preset is in MERGE mode: only then do its MERGE data
// travel with it (the start-up's bank read, a file) and count.
bool PedalInMergeMode(const PresetRecord& preset);
// Whether the record a slot holds (as the unit sends it) is the edit copy
// preset (the name and the bytes the editor derives aside).
bool SamePresetAsEditCopy(const PresetRecord& unitForm, const PresetRecord& editForm);

// ---- the reads that are wanted ----

// Whether a read of the edit buffer, or of a slot (its first such slot, -1
// none), is wanted and not yet begun.
bool EditBufferReadWanted();
int FirstWantedSlotRead();
bool OwnReadWanted();
// Which parts of slot a read of it must fetch.
int SlotPartsUnknown(int slot);
// A read of the edit buffer (of slot) has begun: no longer wanted.
void NoteEditBufferReadBegun();
void NoteSlotReadBegun(int slot);
// A read of the link's own ended unfinished (the unit did not answer it):
// what it read stays unknown, and is not read again by itself until the
// unit answers again: once a chain has been answered to its end
// (NoteChainAnswered, before it frees the link, so that no moment shows
// the link free with nothing wanted), whatever is unknown is wanted once
// more; the ask follows when the link is free.
void NoteOwnReadUnfinished();
void NoteChainAnswered();
// Asks the main window (LinkMsgOwnReadWanted) to begin a wanted read, once
// until it takes the ask (TakeOwnReadAsk); after the start-up, and while
// no chain runs (the chain's end asks).
void AskForWantedOwnReads();
void TakeOwnReadAsk();

// Everything above back to its state at program start.
void ResetUnitPicture();
