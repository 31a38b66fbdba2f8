#pragma once
// SIGTERM, SIGHUP and SIGINT: the session ending (a logout, a shutdown),
// the terminal the program was started from closing, and Ctrl-C typed in
// that terminal. Each ends the program as its user ends it, by closing its
// window, or the box it shows.

namespace platform {

// From this call on, for the rest of the process, SIGTERM, SIGHUP and
// SIGINT are the program's: a program calls it first, before it makes the
// application (on the thread that will make it) or on the UI thread once
// it has, so that no moment of it, and no box it shows as it starts, is
// left to the signals' default end. While an application exists, they
// reach the UI thread through its message loop, or through the modal loop
// or pump that runs: there the main window gets the close the window
// system gives it (its close handler runs), or, without a main window,
// the message loop and every modal loop end (PostQuit(0)): a box shown
// then is closed as by its cancel answer. A signal that came before the
// application was made is taken by its first loop, or by DrainEndSignals
// before that. The signal's handler itself only writes to a pipe that the
// loop watches (but see EndAtOnceOnSignal): what the program does when the
// signal comes (a file it writes) goes on to its end.
// DestroyApplication forgets a signal no loop took; the handling stays,
// so that a signal as the program ends leaves it to end as it was.
void EndOnSignals();
// On: the program has begun to end at its user's asking and waits out of
// sight, outside its loops, for work of its own to finish (the editor,
// its window gone, for the unit to hold a slot whole), writing no file
// meanwhile. A further SIGTERM, SIGHUP or SIGINT is a second asking: it
// ends the process, as that signal ends a program that does not take it
// (a shell reports 143, 129 or 130), and so does one that came since a
// loop last took one. It ends it at once, unless a frame is being written
// to the unit: then the frame is finished first, within its write limits,
// and the thread that wrote it ends the process as the frame ends, by the
// same signal (platform/ending/frame_gate.h), so that the unit is left no
// cut frame. What the process holds the kernel drops (the unit's lock
// with it). Once asked, that end is made, whatever comes after. Off: the
// signals go to the loops again. UI thread; nothing before EndOnSignals.
void EndAtOnceOnSignal(bool on);
// True once a loop has taken such a signal (any thread; it only reads
// what the loop noted): for a program that keeps its window through a
// close, as the launcher during an update.
bool EndSignalTaken();
// Takes a signal that came while no loop ran to take it, by emptying the
// pipe the handler writes to (UI thread; before the application, the
// thread that will make it), and then says whether such a signal has come,
// now or before (EndSignalTaken). A step the program takes outside its
// loop (the launcher's start of the editor, the editor's loading of its
// pictures and its opening of the unit) looks here first. It closes no
// window: the step decides what follows.
bool DrainEndSignals();

}  // namespace platform
