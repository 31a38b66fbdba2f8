#pragma once
// The unit changes what it holds on its own:
// - it makes another preset current (a footswitch, notification 0x0E, also
//   of the preset already current, which loads that slot again; or a
//   preset it stored, 0x25, which becomes its current one): its edit
//   buffer then holds that preset;
// - a knob, a switch or the chain changed on the unit change its edit
//   buffer alone (the notifications of a module record, the TONE CAP and
//   VOL values, FX LOOP, the chain, the preset tempo, the CTRL block, the
//   pedal assignment, the CTRL module lists, a MERGE cell).
// The handlers count both here. The jobs that assume something of the edit
// buffer keep the counts they began with and look at them where they
// decide:
// - the save (save_preset.cpp) decides its success by what the unit stored
//   in the slot, not by these counts; after a change, or an edit of the
//   edit buffer after the unit stored it, the edit copy is learnt by a
//   read of the edit buffer (edit_buffer_read.h);
// - the one-preset transfer (bulk_transfer.cpp), which writes the unit's
//   edit buffer, writes it again from its first chunk after a change, and
//   ends with a read of the edit buffer after an edit of it;
// - the selection (preset_reads.cpp): its reply no longer tells which
//   preset the unit is on after a change, so the edit buffer is read.
// An edit of the edit buffer also goes into a read of the current preset
// under way (preset_parts.h), so that read ends with the buffer as the
// unit holds it once its last part has come.

#include <cstddef>
#include <cstdint>

#include "catalogue/preset_record.h"

// Receiver thread: the unit made another preset current.
void NoteUnitPresetChange();
// The changes counted so far.
uint32_t UnitPresetChanges();

// Receiver thread, under g_StateMutex: the unit changed bytes of its edit
// buffer; bytes (n of them, as the unit holds them: model and page from 1)
// are the new value of the current preset's record at offset. A read of
// the current preset under way takes them (see above). MERGE cells pass no
// bytes (n 0): they are counted only.
void NoteUnitEdit(size_t offset, const void* bytes, size_t n);
// The same for a field of g_EditPreset that the handler has just written,
// whose bytes are the same in the unit's form.
template <typename Field>
void NoteUnitEditOf(const Field& editField);
// The edits counted so far.
uint32_t UnitBufferEdits();

// Asks the unit to load preset index into its edit buffer: the selection
// request 0x8E (g_LoadedPresetIndex = index, flag 13). Its reply loads the
// bank preset into the edit copy.
void RequestPresetSelection(int index);

// The edit copy and the device copy become bank preset index (0 .. 254),
// whole, with its stored MERGE data current and the MERGE rows loaded for
// it, as the unit holds it once it made that preset current. Caller holds
// g_StateMutex.
void LoadPresetFromBank(int index);

// Sender thread: the selection's request asks the unit for preset index.
void NoteSelectionSent(int index);
// For a reply of the selection: the preset the unit turned to, the one its
// last request asked for (-1 when none was sent) ...
int SelectedPreset();
// ... unless the unit changed its preset on its own since that request was
// built: whether it did so before or after it acted on the request, its
// reply looks the same.
bool UnitChangedPresetSinceSelection();

// Back to the state at program start.
void ResetPresetChanges();

template <typename Field>
void NoteUnitEditOf(const Field& editField) {
  const size_t offset = static_cast<size_t>(reinterpret_cast<const uint8_t*>(&editField) -
                                            reinterpret_cast<const uint8_t*>(&g_EditPreset));
  NoteUnitEdit(offset, &editField, sizeof editField);
}
