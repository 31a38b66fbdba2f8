#pragma once
// The unit changes its current preset on its own: a preset chosen on the
// unit (notification 0x0E), or a preset it stored (0x25), which becomes its
// current one. Its edit buffer then holds that preset, whatever a save, a
// one-preset transfer or a preset selection running meanwhile assumed of
// it. The two handlers count every such change here; each of those jobs
// keeps the count it began with and looks at it where it decides:
// - the save (save_preset.cpp): a change before the unit stored the slot
//   means the slot holds that other preset, so the save fails; after any
//   change the edit copy ends as the unit's new preset, read again;
// - the one-preset transfer (bulk_transfer.cpp), which writes the unit's
//   edit buffer: it writes it again from its first chunk;
// - the selection (preset_reads.cpp): its reply no longer tells which
//   preset the unit is on, so the unit's current preset is read again.
//
// Reading the current preset again is the selection request 0x8E (flag 13)
// of the preset the unit reported last: the unit loads that preset from its
// slot into its edit buffer, and the reply loads it from the bank into the
// edit copy with its MERGE data, so both hold it whole.

#include <cstdint>

// Receiver thread: the unit made another preset current.
void NoteUnitPresetChange();
// The changes counted so far.
uint32_t UnitPresetChanges();

// Reads the unit's current preset again: g_LoadedPresetIndex =
// g_CurrentPresetIndex, then raises flag 13.
void ReadCurrentPresetAgain();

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
