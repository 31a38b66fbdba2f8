#pragma once
// The record writes of the sender's cycle (0x8F .. 0xA9 but 0xA5): each
// builder compares an edit copy with its device copy, copies what differs
// into the device copy and sends the new state once.

// Writes the EXP page's MERGE enable flags back into the current MERGE
// record (StoreMergeRowFlags); the EXP page sets it at start. Called by the
// MERGE cell write with g_StateMutex held; does nothing until set.
extern void (*g_StoreMergeRowFlagsHook)();
