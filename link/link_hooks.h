#pragma once
// What the link does to the user interface, as calls the window layer sets
// at start. Each does nothing until it is set.

#include <cstdint>

// Messages the link posts to the main window (Windows numbering).
constexpr uint32_t LinkMsgExportPresets = 0x0400 + 2;
constexpr uint32_t LinkMsgLooperNotice = 0x0400 + 4;
// Its lParams for the end of a looper transfer's data phase, or of its
// chain (transfer_chain.h).
constexpr intptr_t kLooperImportDone = 0xFFFE;
constexpr intptr_t kLooperImportFailed = 0xFFFF;
constexpr intptr_t kLooperExportDone = 0x7FFE;
constexpr intptr_t kLooperExportFailed = 0x7FFF;
constexpr uint32_t LinkMsgUserFileResult = 0x0400 + 5;
constexpr uint32_t LinkMsgBulkDone = 0x0400 + 6;
// A chain of the link that ended unfinished (the save to a slot, the
// clearing of a user slot, the factory reset): wParam the chain's kind,
// lParam why (kChainTimedOut, kChainNotSent, kChainPresetChanged, ...;
// transfer_chain.h).
constexpr uint32_t LinkMsgChainFailed = 0x0400 + 7;
// The link asks the main window to begin a read of its own that it needs
// (own_reads.h): the window begins it on its own thread once it runs no
// job of the user's and no nested loop of one.
constexpr uint32_t LinkMsgOwnReadWanted = 0x0400 + 8;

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
  // Hides the value edit box: a synchronous call into the UI thread, made
  // with no lock held.
  void (*hideValueEditBox)();
  // Posts a message (WM_USER + n and the like) to the main window.
  void (*postToMainWindow)(uint32_t message, uintptr_t wParam, intptr_t lParam);
  // Posts one step (PBM_STEPIT) to the loading dialog's progress bar; goes
  // to no window once the dialog is gone.
  void (*stepLoadingProgress)();
  // The unit did not give the expected name: WM_CLOSE with wParam 0 and
  // lParam 1 posted to the loading dialog, which shows the notice and ends
  // the program.
  void (*loadingNotIdentified)();
  // Posts message (WM_CLOSE or WM_DESTROY, wParam 0, lParam 0) to the
  // save-preset dialog titled "Save" when it is open.
  void (*postToSaveWindow)(uint32_t message);
  // Services of the module parameter panel, called with g_StateMutex held:
  // SetToneCaptureState (index, state) and SyncToneCapState (alsoDeviceCopy).
  void (*setToneCaptureState)(int index, int state);
  void (*syncToneCapState)(uint8_t alsoDeviceCopy);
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
