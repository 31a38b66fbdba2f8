#include "platform/window/nested_loop.h"

namespace platform {
namespace {

void (*g_nestedLoopHook)() = nullptr;

}  // namespace

void SetNestedLoopHook(void (*hook)()) { g_nestedLoopHook = hook; }

void EnterNestedLoop() {
  if (g_nestedLoopHook) g_nestedLoopHook();
}

}  // namespace platform
