/*
 * Counts nested message loops through scope objects and calls one process-wide hook as each
 * begins.
 */
#include "platform/window/nested_loop.h"

#include <atomic>

namespace platform {
namespace {

void (*g_nestedLoopHook)() = nullptr;
std::atomic<int> g_nestedLoopDepth{0};  // changed on the UI thread

}  // namespace

void SetNestedLoopHook(void (*hook)()) { g_nestedLoopHook = hook; }

NestedLoopScope::NestedLoopScope() {
  // Runs before the count rises, so the hook sees depth 0 ahead of an outermost loop.
  if (g_nestedLoopHook) g_nestedLoopHook();
  ++g_nestedLoopDepth;
}

NestedLoopScope::~NestedLoopScope() { --g_nestedLoopDepth; }

int NestedLoopDepth() { return g_nestedLoopDepth.load(); }

}  // namespace platform
