#pragma once
// SIGTERM and SIGHUP: the session ending (a logout, a shutdown) and the
// terminal the program was started from closing. Each ends the program as
// its user ends it, by closing its window.

namespace platform {

// From this call on (UI thread, the application made), SIGTERM and SIGHUP
// reach the UI thread through its message loop, or through the modal loop
// or pump that runs: there the main window gets the close the window
// system gives it (its close handler runs), or, without a main window,
// the message loop and every modal loop end (PostQuit(0)). The signal's
// handler itself only writes to a pipe that the loop watches: what the
// program does when the signal comes (a file it writes) goes on to its
// end. DestroyApplication puts the former handling back.
void EndOnSignals();
// True once a loop has taken such a signal (any thread; it only reads
// what the loop noted): for a program that keeps its window through a
// close, as the launcher during an update.
bool EndSignalTaken();
// Takes a signal that came while no loop ran to take it, by emptying the
// pipe the handler writes to (UI thread), and then says whether such a
// signal has come, now or before (EndSignalTaken). A step the program
// takes outside its loop (the launcher's start of the editor) looks here
// first. It closes no window: the step decides what follows.
bool DrainEndSignals();

}  // namespace platform
