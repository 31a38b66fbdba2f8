/*
 * Backs every hook with an empty function, so callers need no null check.
 */
#include "entry/entry_hooks.h"

namespace {
void NoCall() {}
}  // namespace

EntryHooks g_EntryHooks = {NoCall, NoCall, NoCall};

void ResetEntryHooks() { g_EntryHooks = {NoCall, NoCall, NoCall}; }
