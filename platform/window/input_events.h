#pragma once
// Input handed to the main window through the window system's own input
// path, as a pointer and a keyboard would give it (for tests and tools):
// the window routes it as it routes real input, so a press over the edit
// box reaches the box, a held button keeps the pointer's events with the
// control it pressed, quick presses make double clicks, typed keys go to
// whatever has the focus, and a modal dialog holds input away from the
// window. All on the UI thread; coordinates are client pixels of the main
// window. Each returns false when there is no shown main window.
#include <cstdint>

namespace platform {

bool DeliverPointerMove(int x, int y);
bool DeliverPointerPress(int x, int y);    // the left button
bool DeliverPointerRelease(int x, int y);  // the left button
bool DeliverWheel(int x, int y, int delta);  // 120 per notch, up positive
// A key pressed and released: a virtual key of main_window.h ('0'..'9',
// 'A'..'Z', VkReturn, VkEscape, ...) with Ctrl held or not.
bool DeliverKey(int virtualKey, bool ctrl);
// A character typed (press and release carrying its text): digits,
// letters, '.', '-', '+', '/', ' '.
bool DeliverChar(char16_t ch);

// Whether a modal dialog of this program (a message box, the save-preset
// dialog, a chooser) is open.
bool ModalDialogOpen();
// Closes the topmost modal dialog as its Cancel (Escape) closes it; false
// when none is open.
bool CloseModalDialog();

}  // namespace platform
