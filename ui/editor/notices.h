#pragma once
// The notices the main window shows for the link threads' messages.
#include <cstdint>

// MsgLooperNotice: wParam 0 download, 1 upload; lParam a status.
void OnLooperNotice(uintptr_t w, intptr_t l);
// MsgUserFileResult: wParam 0 IR, 1 NR, 2 DS; lParam 0 all sent, 2 or more failed.
void OnUserFileResult(uintptr_t w, intptr_t l);
// MsgBulkDone: wParam 1 at the end of a preset import.
void OnBulkDone(uintptr_t w);
