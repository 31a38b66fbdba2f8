#pragma once
// The application object and the UI thread's message loop.
#include <cstdint>
#include <functional>

namespace platform {

// Creates the one application object (before any window). argc/argv are
// copied and kept for the application's life. Numbers are formatted in the
// C locale afterwards, whatever the user's locale is. Returns false when an
// application already exists.
bool CreateApplication(int argc, char** argv);
// Destroys the application object; every window of the layer must be gone.
void DestroyApplication();
bool ApplicationExists();

// Runs the message loop of the UI thread until PostQuit; returns its code.
// A PostQuit that came before the loop started ends it at once. When the
// loop ends, blocking calls from other threads stop waiting.
int RunMessageLoop();
// Ends the message loop with the given code (any thread).
void PostQuit(int code);
// Handles the messages that are waiting, then returns (UI thread).
void PumpMessages();

// True on the thread that created the application.
bool IsUiThread();
// Runs fn on the UI thread, after everything posted before it (any thread):
// one first-in first-out queue for every kind of post. While the main window
// is expected and not made yet (ExpectMainWindow), what is posted is kept
// and runs, in order, once the window exists.
void PostToUi(std::function<void()> fn);

}  // namespace platform
