#pragma once
// What the link does to the user interface, as calls the window layer sets
// at start. Each does nothing until it is set.

#include <cstdint>

// Messages the link posts to the main window (Windows numbering).
constexpr uint32_t LinkMsgExportPresets = 0x0400 + 2;
constexpr uint32_t LinkMsgLooperNotice = 0x0400 + 4;
constexpr uint32_t LinkMsgUserFileResult = 0x0400 + 5;
constexpr uint32_t LinkMsgBulkDone = 0x0400 + 6;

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
  // Posts a message to the main window (any thread, any lock held); the
  // posts arrive in order.
  void (*postToMainWindow)(uint32_t msg, uintptr_t w, intptr_t l);
  // The looper download state the main window's watchdog reads: active 1
  // stores startTick first and then marks the download running; active 0
  // marks it ended. touchLooperDownload moves the start to tick without
  // changing the mark (a running download that still receives data).
  void (*setLooperDownload)(int active, uint32_t startTick);
  void (*touchLooperDownload)(uint32_t tick);
};

extern LinkHooks g_LinkHooks;

// Puts every hook back to doing nothing.
void ResetLinkHooks();
