/*
 * Gives the main window's hook table do-nothing entries, so a hook can be called before it is
 * wired.
 */
#include "editor/editor_hooks.h"

namespace {
void None() {}
int NoneInt() { return 0; }
void NoneId(int) {}
void NonePoint(int, int) {}
void NoneWheel(int, int, int) {}
void NoneTempo(int, int) {}
bool NoneAbandoned() { return false; }

EditorHooks Empty() {
  // Positional: the order must follow the fields of EditorHooks.
  return EditorHooks{None,      NoneInt,   NoneId,    None,      NonePoint, NonePoint,
                     NonePoint, NoneWheel, NoneTempo, None,      None,      NoneAbandoned};
}
}  // namespace

EditorHooks g_EditorHooks = Empty();

void ResetEditorHooks() { g_EditorHooks = Empty(); }
