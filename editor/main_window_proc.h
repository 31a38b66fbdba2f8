#pragma once
// The editor's main window procedure: what the window does with each event
// and message. Everything here runs on the UI thread; each handler holds a
// UiEventScope, and a nested message loop that one starts notes itself
// (NoteNestedLoop), so that what it changes is painted. Timer 1 paints on
// change (RepaintOnChange).
#include <cstdint>

// Registers the handlers below (and the nested-loop note) with the window
// layer.
void InstallMainWindowHandlers();

// Window creation: widgets, the value edit box, the back buffer, the image
// table, and the start-up timer.
void OnMainCreate();
// The stop sequence (WM_DESTROY); notice 1: the device is gone. Runs once:
// a second call only asks the loop to end again. Before the link stops, a
// transfer that writes the unit in chunks finishes the slot or file it
// writes and begins no further one (WaitForWholeWrites, transfer_chain.h).
void OnMainDestroy(intptr_t notice);
void OnMainResize(int clientWidth, int clientHeight);
void OnMainKeyDown(int virtualKey, bool ctrl);
void OnMainKillFocus();
void OnMainTimer(int id);
// The window's pointer events in client coordinates: scaled to design
// coordinates and handed to the pointer input (OnMainLButtonDown and its
// siblings) through g_EditorHooks; a press is dropped while busy and while
// a selection of a preset is out (preset_selection.h).
void MainWndLButtonDown(int x, int y);
void MainWndLButtonUp(int x, int y);
void MainWndMouseMove(int x, int y);
void MainWndMouseWheel(int x, int y, int delta);
void OnMainMessage(uint32_t msg, uintptr_t w, intptr_t l);
// The user closes the main window (or the session or the terminal does,
// by SIGTERM, SIGHUP or SIGINT): the window goes at once, then the stop
// sequence without a notice, and whatever job runs ends without one
// (platform::CloseProgram), a transfer once its slot or file is whole. A
// second end request (a signal) while the window has gone and that
// transfer is waited for ends the program at once, by that signal
// (platform::EndAtOnceOnSignal).
void OnMainClose();
// The loading dialog is closed: code 1 (unit not recognised) shows why.
void OnSplashClose(intptr_t code);
// Begins a read of the link's own that it asked for (own_reads.h), when the
// window runs no job of the user's (the busy lock down) and no nested loop:
// on the link's ask and on every tick of timer 1, which also asks again for
// the read of a doubt of which preset the unit plays while the unit is
// silent (RetryDoubtsReadWhenDue).
void BeginOwnReadWhenIdle();
