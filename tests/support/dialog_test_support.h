#pragma once
// For tests that run one of the program's own choosers or dialogs for real
// on the UI thread while another thread closes it, as the link does: the
// close is asked for once the dialog is open, never after a guessed delay
// (a close asked for before the dialog shows finds nothing to close, and
// the dialog then waits for a user who never comes).

#include "platform/window/file_dialogs.h"
#include "tests/support/ui_wait.h"

// From a thread other than the UI's: waits until one of the program's own
// choosers or dialogs is open, then closes it with CloseOpenDialogs. False
// when none opened within a minute.
inline bool CloseTheDialogOnceOpen() {
  if (!UntilOnUi([] { return platform::OpenDialogCount() > 0; })) return false;
  platform::CloseOpenDialogs();
  return true;
}
