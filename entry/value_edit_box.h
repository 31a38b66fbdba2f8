#pragma once
// The value edit box: the main window's one child control, a small
// single-line edit box through which the user types a value, a name or a
// slot label for the control clicked last. It lives hidden; the placement
// (PlaceValueEditBox) moves it over a value label and shows it; Enter hands
// the text to CommitTypedValue and closes it again. UI thread only, except
// where a line says otherwise.
#include <cstdint>
#include <string>

// What the box does to its window. The default goes to the platform's edit
// box (placing in design coordinates through SetWindowPosScaled and taking
// the keyboard focus); tests put recorders in.
struct ValueEditBoxOps {
  // Moves the box to a design rectangle and shows it.
  void (*show)(int x, int y, int width, int height);
  // Hides the box (any thread).
  void (*hide)();
  void (*setText)(const std::u16string& text);
  std::u16string (*text)();
};
extern ValueEditBoxOps g_ValueEditBoxOps;
void ResetValueEditBoxOps();

struct ValueEditBox {
  int window = 0;  // 1 once the edit control exists

  // Creates the edit control hidden as a child of the main window and
  // routes its typed characters here. 1 when the box exists, 0 when the
  // control could not be created (the editor then works without typing).
  int Create();
};
extern ValueEditBox g_ValueEditBox;

// A character typed into the box, in the order of the box's procedure:
// a space taps the tempo; characters outside 0-9 A-Z a-z + - . / space,
// carriage return and backspace are swallowed (true); a carriage return
// runs OnValueEditBoxEnter. False: the box takes the character.
bool OnValueEditBoxChar(char16_t ch);
bool IsValueEditBoxChar(char16_t ch);
// Enter: commits a non-empty text for g_OpenView, empties and hides the
// box, gives the focus back to the main window and, unless the clicked
// control is a SYSTEM or GLOBAL EQ value label (300 .. 313) or the open
// view the EXP (8) or MIDI (349) page, posts a click at (0, 0) to it. A
// renamed tone-capture slot holding a capture of the current kind raises
// pending request 19.
void OnValueEditBoxEnter();

// Empties the box's text and the committed text, and hides the box.
void EmptyValueEditBox();
// Hides the box without touching its text (any thread).
void HideValueEditBoxWindow();
