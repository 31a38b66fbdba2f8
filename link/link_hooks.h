#pragma once
// What the link does to the user interface, as calls the window layer sets
// at start. Each does nothing until it is set.

struct LinkHooks {
  // After every notification: closes this program's own open file chooser,
  // folder chooser or save-preset dialog ("Open", "Save", "Save as",
  // "Select Dir"), at most one; never another program's window.
  void (*closeOwnFileDialogs)();
  // The device is gone: the main window's WM_DESTROY with lParam 1, sent
  // synchronously from the receiver thread with no lock held; must return at
  // once when the window is already gone.
  void (*deviceGone)();
  // The main window's cursor: 1 the wait cursor (mouse presses are dropped),
  // 0 the arrow.
  void (*setWaitCursor)(int on);
};

extern LinkHooks g_LinkHooks;

// Puts every hook back to doing nothing.
void ResetLinkHooks();
