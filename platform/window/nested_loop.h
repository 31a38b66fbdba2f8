#pragma once
// Message loops that run inside a call on the UI thread: a modal message
// box's or dialog's, or a pump of the waiting messages. The code that
// started one waits in it while timers, posts and paints go on.

namespace platform {

// Called on the UI thread right before the layer starts such a loop
// (null: none).
void SetNestedLoopHook(void (*hook)());
// For the layer's modal dialogs and pumps, around the loop they run: calls
// the hook when made, and counts the loop while it lasts.
class NestedLoopScope {
 public:
  NestedLoopScope();
  ~NestedLoopScope();
  NestedLoopScope(const NestedLoopScope&) = delete;
  NestedLoopScope& operator=(const NestedLoopScope&) = delete;
};
// How many such loops run now, one inside another (UI thread): 0 while the
// program's own message loop handles its events.
int NestedLoopDepth();

}  // namespace platform
