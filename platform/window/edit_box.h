#pragma once
// The main window's one child control: a single-line edit box.
#include <string>

#include "platform/window/text_style.h"

namespace platform {

// Creates the box, hidden, as a child of the main window (UI thread).
// False without a main window or when the box exists already.
bool CreateEditBox();
bool EditBoxExists();
// Places the box in client coordinates (UI thread). Nothing without a box.
void SetEditBoxGeometry(int x, int y, int width, int height);
void GetEditBoxGeometry(int* x, int* y, int* width, int* height);
// Shows or hides the box (any thread; from other threads it is queued).
void ShowEditBox(bool show);
bool EditBoxVisible();
// Gives the box the font of a style (UI thread).
void SetEditBoxFont(const TextStyle& style);
FontMapping EditBoxFont();
void SetEditBoxText(const std::u16string& text);
std::u16string EditBoxText();
// Gives the box the keyboard focus with its text selected.
void FocusEditBox();
// Keys typed into the box go first to this handler (virtual key codes as
// for the main window); returning true consumes the key.
void SetEditBoxKeyHandler(bool (*handler)(int virtualKey, bool ctrl));

}  // namespace platform
