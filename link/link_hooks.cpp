#include "link/link_hooks.h"

namespace {
void NoCall() {}
void NoCallInt(int) {}
}  // namespace

LinkHooks g_LinkHooks = {NoCall, NoCall, NoCallInt};

void ResetLinkHooks() { g_LinkHooks = LinkHooks{NoCall, NoCall, NoCallInt}; }
