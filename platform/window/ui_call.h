#pragma once
// Blocking calls into the UI thread (inside the layer).
#include <functional>

namespace platform {

// Runs fn on the UI thread and waits for it. On the UI thread itself fn runs
// at once. Returns false without running fn (or without waiting for its end)
// when calls are closed: no main window, or the message loop has ended.
bool CallOnUi(std::function<void()> fn);
// Opens and closes blocking calls; closing wakes every waiting caller.
void OpenUiCalls();
void CloseUiCalls();
// Holds the UI thread's queue: what PostToUi gets (blocking calls
// included) is kept in order until ReleaseUiQueue hands it on, in that
// order, ahead of anything posted later.
void HoldUiQueue();
void ReleaseUiQueue();

}  // namespace platform
