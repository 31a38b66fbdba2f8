#pragma once
// The read of the unit's current preset as its edit buffer holds it (0x87:
// parts 1 .. 4 its record, parts 5 .. 8 its MERGE data). Three reads use
// it; each begins in one place and ends in one place (EndOfRead in
// current_preset_read.cpp):
// - the start-up's (parts 1 .. 8), begun by the bank read's end; it goes
//   on with the user-slot names;
// - the export's (parts 1 .. 4), begun by BeginPresetExport
//   (chain_starters.h); it goes on with the read of the selected slots that
//   are not known (slot_read.h) and of the capture list where a capture
//   slot is not known (capture_list_read.h), then the main window writes
//   the files (LinkMsgExportPresets);
// - the read of the unit's edit buffer (parts 1 .. 8), begun by
//   BeginEditBufferRead or handed on from a chain (edit_buffer_read.h); it
//   frees the link, or the chain that handed on to it goes on.
//
// Every part must carry the preset of part 1, of one load: a preset the
// unit loads while the read runs (0x0E, also of the preset already current,
// or a store that changed the preset, 0x25) drops the parts read so far, so
// that the next part is not taken; the export then ends as failed
// (kChainPresetChanged), the other two read again from part 1.
//
// The picture the read takes (unit_picture.h) has its moment when its part
// 1 goes out: at part 4 the edit copy and the device copy become the record
// read, at part 8 the current MERGE data the segments read, each keeping
// what the user's writes from that moment on carried and the user's edits
// not yet sent, and the modified mark is settled. An edit the unit reports while the read runs goes into the
// parts already read (NoteUnitEdit, NoteUnitMergeEdit).

#include <cstring>

#include "catalogue/merge_store.h"
#include "catalogue/preset_record.h"
#include "link/preset_changes.h"
#include "link/preset_parts.h"

// Receiver thread, under g_StateMutex: the unit changed its edit buffer,
// as patch writes it into a record as the unit holds it (model and page
// bytes from 1). Counts the edit (preset_changes.h), notes the model and
// page bytes it wrote (NoteUnitReportBytes) and writes it into the record
// of a read of the current preset under way: the parts already read take it, and so
// does every part taken later in the read, since the unit may have
// answered that part before it made the edit. (The bytes patch writes are
// those that come out alike from a record of zeros and one of 0xFF bytes;
// a patch only assigns.)
void NoteUnitRecordEdit(const PresetRecord& fromZeros, const PresetRecord& fromOnes);
template <typename Patch>
void NoteUnitEdit(Patch patch) {
  PresetRecord zeros;
  PresetRecord ones;
  std::memset(static_cast<void*>(&ones), 0xFF, sizeof ones);
  patch(zeros);
  patch(ones);
  NoteUnitRecordEdit(zeros, ones);
}
// The same for a MERGE cell (row, column) the unit changed.
void NoteUnitMergeEdit(int row, int column, const MergeCell& cell);

// Sender thread: the read's request for part goes out now; part 1 begins
// its picture of the edit buffer.
void NoteCurrentPresetPartAsked(int part);
// Back to the state at program start.
void ResetCurrentPresetRead();
