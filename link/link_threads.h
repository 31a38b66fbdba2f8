#pragma once
// Starting and stopping the two link threads.

// Starts the receiver thread, then the sender thread. The device link must
// be open and g_LinkRunning set.
void StartLinkThreads();
// Clears g_LinkRunning and g_SendPaused, closes the device link (which
// releases a receiver waiting for a report) and wakes the sender.
void StopLink();
// Waits for both threads to end (after StopLink, or after the device is
// gone). Does nothing for threads not started.
void JoinLinkThreads();
