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
// decide: the save (save_preset.cpp), the one-preset transfer
// (bulk_transfer.cpp), the selection (preset_selection.h) and the record
// writes (record_writes.cpp). Where the counts moved, the editor does not
// guess what the unit holds: the edit buffer is not known, and is read
// (unit_picture.h). An edit of the unit's also goes into a read of the
// current preset under way (current_preset_read.h), which counts it here.

#include <cstdint>

// Receiver thread: the unit made another preset current.
void NoteUnitPresetChange();
// The changes counted so far.
uint32_t UnitPresetChanges();
// Receiver thread: the unit changed its edit buffer.
void CountUnitBufferEdit();
// The edits counted so far.
uint32_t UnitBufferEdits();
