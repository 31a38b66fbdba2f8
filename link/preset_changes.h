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
// The handlers count both here. Where the counts moved, the editor does not
// guess what the unit holds: the edit buffer is not known, and is read
// (unit_picture.h). An edit of the unit's also goes into a read of the
// current preset under way (current_preset_read.h), which counts it here.
//
// A job that assumes something of the unit's edit buffer keeps one record
// of its moment (JobMoment): the save (save_preset.cpp), the one-preset
// transfer (bulk_transfer.cpp) and the selection (preset_selection.h) take
// it where they begin, or begin again, and ask what the unit did since
// through the two functions below, where they decide and where a frame of
// theirs goes out. A frame that stores a whole preset into the unit (a
// save's part 1, a chunk of a one-preset transfer) asks UnitLoadedSince as
// it is built, and does not go out where the unit made another preset
// current since: it would store that preset. (The record writes keep the
// sender's counts per request code: sender.h.) How long a job waits for
// its answer is its chain's (transfer_chain.h), the one chain that runs.

#include <cstdint>

#include "link/unit_picture.h"

// Receiver thread: the unit made another preset current.
void NoteUnitPresetChange();
// The changes counted so far.
uint32_t UnitPresetChanges();
// Receiver thread: the unit changed its edit buffer.
void CountUnitBufferEdit();
// The edits counted so far.
uint32_t UnitBufferEdits();
// Both counts back to none, as at program start (a reset of the link's
// state, with the sender's counts per request code: request_answers.h).
void ResetPresetChanges();

// A job's moment: the picture's moment on the wire then (the user's writes
// from it on reach the unit after the job's frame) and the unit's own acts
// counted then.
struct JobMoment {
  PictureMoment picture;
  uint32_t changes = 0;
  uint32_t edits = 0;
};
// The moment now, as a request of the job's goes out (or the job begins).
// Caller holds g_StateMutex.
JobMoment JobMomentNow();
// Whether the unit loaded or stored a preset (made a preset current) since
// the job's moment: its edit buffer holds that preset now.
bool UnitLoadedSince(const JobMoment& job);
// Whether the unit edited its edit buffer since the job's moment.
bool UnitEditedSince(const JobMoment& job);
