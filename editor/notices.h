#pragma once
// The notices the main window shows for the link threads' messages.
#include <cstdint>

// The end of a job of the user's: the busy lock goes back, unless a chain
// holds the link by now (a read of the link's own begun once the job's
// chain had freed it), which keeps it until it ends; a read of the link's
// own that waited for the job may begin now (the link asks for it).
void ReleaseBusyLock();
// Whether the main window's handling of the link's message msg (wParam w,
// lParam l) ends a job of the user's, giving the busy lock back: every
// message of the link's but its ask for a read of its own and the looper
// notices that say how the unit stands before a transfer (the transfer, or
// the question whether to import again, goes on). The handlers below give
// the lock back for exactly these.
bool EndsAJob(uint32_t msg, uintptr_t w, intptr_t l);
// MsgLooperNotice: wParam 0 download, 1 upload; lParam a status.
void OnLooperNotice(uintptr_t w, intptr_t l);
// MsgUserFileResult: wParam 0 IR, 1 NR, 2 DS; lParam 0 all sent, 1 the unit
// stopped answering, kChainNotSent the editor could not send it a part, 2
// or more a file that failed to load.
void OnUserFileResult(uintptr_t w, intptr_t l);
// MsgBulkDone: wParam 1 at the end of a preset import; wParam 0 with
// lParam 1 when the unit stopped answering during it, kChainNotSent when
// the editor could not send it a part.
void OnBulkDone(uintptr_t w, intptr_t l);
// MsgExportPresets: lParam 0 when the unit's current preset has been read
// (the export goes on to its files); kChainTimedOut when the unit stopped
// answering the read, kChainPresetChanged when it changed its preset
// during it (the export failed, and the notice says which). Either way the
// export ends here and gives the busy lock back.
void OnExportPresets(uintptr_t w, intptr_t l);
// MsgChainFailed: wParam the link's chain kind (the save to a slot, the
// clearing of a user slot, the factory reset), lParam why it failed:
// kChainTimedOut, the unit stopped answering it; kChainNotSent, the editor
// could not send it a part; kChainPresetChanged, the
// unit changed its preset or stored another preset in the slot during a
// save; kChainNotAsShown, a save stored other data than the editor showed
// while the unit did nothing of its own; kChainEditedOnUnit, a save stored
// other data because the preset was edited on the unit during it. Says so
// and gives the busy lock back.
void OnChainFailed(uintptr_t w, intptr_t l);
