#pragma once
// The modeless loading dialog with its progress bar.
#include <cstdint>
#include <string>

namespace platform {

// Creates the dialog, hidden, centred, with a progress bar from 0 to
// maximum in steps of one (UI thread). False when one exists already.
bool CreateLoadingDialog(const std::u16string& title, int maximum);
void ShowLoadingDialog();        // UI thread
void DestroyLoadingDialog();     // UI thread; idempotent
bool LoadingDialogExists();
int LoadingDialogProgress();     // current position; -1 without a dialog

// One step of the bar (any thread); arrives in order with every other post.
void StepLoadingDialog();
// Asks the dialog to close with a code (any thread; queued like a step):
// the close handler runs with it. The user's close box gives code 0.
void PostLoadingDialogClose(intptr_t code);
void SetLoadingDialogCloseHandler(void (*handler)(intptr_t code));

}  // namespace platform
