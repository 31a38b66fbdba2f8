#pragma once
// The application object and the UI thread's message loop.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

// Creates the one application object (before any window). argc/argv are
// copied and kept for the application's life. Numbers are formatted in the
// C locale afterwards, whatever the user's locale is. Returns false when an
// application already exists.
// When no graphical display can be opened (no DISPLAY or WAYLAND_DISPLAY,
// or one that names a display that cannot be reached), the program ends
// here: one line "<program>: <NoDisplayCause()>" on standard error, exit
// status 1. When Qt cannot start for another reason (a platform plugin
// that cannot be loaded), the program ends here too, with status 1, after
// what Qt said, one line each, behind "<program>: ".
// QT_QPA_PLATFORM=offscreen needs no display.
// Until DestroyApplication: when the connection to the display breaks, the
// program ends with one line "<program>: <DisplayLostCause()>" on standard
// error and status 1; and exit(), called from anywhere while the
// application exists, ends the process at once with its status, without
// destroying static objects under threads that still run.
bool CreateApplication(int argc, char** argv);
// Why the program ends, from Qt's word (a line as NoDisplayCause takes
// them) that the connection to the display broke while the program ran:
// which display was lost and what to do. Empty for any other line.
std::string DisplayLostCause(const std::string& qtLine);
// Why no display could be opened, from what Qt said while it tried (its
// messages as "category: text" lines, the default category left out) and
// the environment: what is missing or which display Qt could not reach, and
// what to do. Only a display Qt tried is named. Empty when what Qt said
// shows another cause.
std::string NoDisplayCause(const std::vector<std::string>& qtSaid);
// A program that cannot start says why and then ends with status 1: the
// text as one line on standard error (NoticeLine) and, when a display can
// be opened, in a message box with the error icon. Without a display the
// process ends in here with status 1; otherwise the caller ends it. Makes
// the application object for the box when none exists, and destroys it.
void ReportStartFailure(const std::u16string& text, const std::u16string& caption);
// Destroys the application object; every window of the layer must be gone.
void DestroyApplication();
bool ApplicationExists();

// Runs the message loop of the UI thread until PostQuit; returns its code.
// A PostQuit that came before the loop started ends it at once. When the
// loop ends, blocking calls from other threads stop waiting.
int RunMessageLoop();
// Ends the message loop with the given code (any thread).
void PostQuit(int code);
// True from PostQuit until the message loop has ended: a wait on the UI
// thread (a pump, a program run) stops, since nothing it waits for can
// be used any more.
bool LoopEnding();
// The program's user ends it (its window closed, or the session ended it,
// see EndOnSignals): the loop ends as PostQuit(0) ends it and, until it
// has ended, Closing() is true: what the user ended says nothing more (no
// message box is shown or written to standard error), and waits stop.
void CloseProgram();
bool Closing();
// Handles the messages that are waiting, then returns (UI thread): also
// those that come while it handles them, until it finds none waiting (a
// close of the window, SIGTERM, SIGHUP or SIGINT that came before then is
// taken when it returns), or at most a few dozen rounds of them.
void PumpMessages();

// True on the thread that created the application.
bool IsUiThread();
// Runs fn on the UI thread, after everything posted before it (any thread):
// one first-in first-out queue for every kind of post. While the main window
// is expected and not made yet (ExpectMainWindow), what is posted is kept
// and runs, in order, once the window exists.
void PostToUi(std::function<void()> fn);

}  // namespace platform
