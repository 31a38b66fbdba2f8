#pragma once
// The record writes of the sender's cycle (0x8F .. 0xA9 but 0xA5): each
// builder compares an edit copy with its device copy, copies what differs
// into the device copy and sends the new state once.

// Writes the EXP page's MERGE enable flags back into the current MERGE
// record (StoreMergeRowFlags); the EXP page sets it at start. Called by the
// MERGE cell write with g_StateMutex held; does nothing until set.
extern void (*g_StoreMergeRowFlagsHook)();

// True when an edit of the current preset (its record or its MERGE data)
// is still to be written: some record write would send something. The
// save waits for these to go out before it asks the unit to store its edit
// buffer, so that the slot holds what the user saved. Caller holds
// g_StateMutex.
bool PresetWritesPending();

// Whether a write of the current preset's record has gone out (its edit in
// the device copy) and the unit has not acknowledged it yet: a read of the
// unit's current preset that ends meanwhile may miss it. Caller holds
// g_StateMutex, under which the builders mark it.
bool PresetWriteAwaited();
// The write of code was acknowledged, or dropped after its last send.
void ForgetPresetWrite(int code);
// No write awaited (the state at program start).
void ResetPresetWrites();
