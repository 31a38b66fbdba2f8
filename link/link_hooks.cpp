/*
 * Fills the table of user interface calls with functions that do nothing, so the link can call a
 * hook without testing it for null.
 */
#include "link/link_hooks.h"

namespace {
void NoCall() {}
void NoCallInt(int) {}
void NoPost(uint32_t, uintptr_t, intptr_t) {}
void NoCallMessage(uint32_t) {}
void NoCallIntInt(int, int) {}
void NoCallByte(uint8_t) {}
void NoDownloadState(int, uint32_t) {}
void NoTouch(uint32_t) {}

// Every hook by name, so that the order of the fields does not matter.
constexpr LinkHooks NoHooks() {
  // The braces set every pointer to null first; a hook added to the struct stays null until it is
  // also assigned here.
  LinkHooks h{};
  h.closeOwnFileDialogs = NoCall;
  h.deviceGone = NoCall;
  h.setWaitCursor = NoCallInt;
  h.hideValueEditBox = NoCall;
  h.postToMainWindow = NoPost;
  h.stepLoadingProgress = NoCall;
  h.loadingNotIdentified = NoCall;
  h.postToSaveWindow = NoCallMessage;
  h.setToneCaptureState = NoCallIntInt;
  h.syncToneCapState = NoCallByte;
  h.setLooperDownload = NoDownloadState;
  h.touchLooperDownload = NoTouch;
  return h;
}
}  // namespace

constinit LinkHooks g_LinkHooks = NoHooks();

void ResetLinkHooks() { g_LinkHooks = NoHooks(); }
