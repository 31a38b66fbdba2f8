#pragma once
// What value entry calls in the main window. Each does nothing until the
// editor sets it at start.

struct EntryHooks {
  // One tap of the tempo (the space bar in the value edit box).
  void (*tapTempo)();
  // Posts a left-button press and release at client point (0, 0) to the
  // main window, in that order (queued behind the current message).
  void (*postClickAtOrigin)();
  // Posts the focus back to the main window.
  void (*postMainWindowFocus)();
};

extern EntryHooks g_EntryHooks;

// Puts every hook back to doing nothing.
void ResetEntryHooks();
