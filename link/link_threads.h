#pragma once
// Starting and stopping the two link threads.

// Starts the receiver thread, then the sender thread, with no end asked
// (g_EndAsked, transfer_chain.h). The device link must be open and
// g_LinkRunning set.
void StartLinkThreads();
// Stops the device link's frames (DeviceLink::BeginStop: none begins from
// now on, the one in hand is not written again), clears g_LinkRunning and
// g_SendPaused, closes the device link (which releases a receiver waiting
// for a report) once no frame is being written (a frame in hand goes out
// whole first, or fails, within one wait of the port's; a frame the unit
// holds cut short is closed where the port can still write:
// DeviceLink::CloseCutFrameAtStop), wakes the sender and ends a running
// looper download (its file keeps a header for what was written).
void StopLink();
// Waits for both threads to end (after StopLink, or after the device is
// gone). Does nothing for threads not started.
void JoinLinkThreads();
