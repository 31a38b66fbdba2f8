#include "link/link_hooks.h"

namespace {
void NoCall() {}
void NoCallInt(int) {}
void NoPost(uint32_t, uintptr_t, intptr_t) {}
void NoDownloadState(int, uint32_t) {}
void NoTouch(uint32_t) {}

constexpr LinkHooks kNoHooks = {NoCall, NoCall, NoCallInt, NoPost, NoDownloadState, NoTouch};
}  // namespace

LinkHooks g_LinkHooks = kNoHooks;

void ResetLinkHooks() { g_LinkHooks = kNoHooks; }
