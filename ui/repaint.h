#pragma once
// Painting on change. The repaint timer's tick composes a frame only when
// the picture may have changed since the last frame, and hands it to the
// window only when it differs from the picture the window shows: the
// stretch to the window's size and the flush follow only then.
//
// The picture may have changed when
// - the shown generation has moved since the last frame was composed: a
//   release of g_StateMutex by any thread but the sender, a store that
//   changed a ShownValue, a frame the sender prepared (change_signals.h),
//   the end of a handler of a window event or message (UiEventScope: the
//   pointer input's own state changes only there), a handler's nested
//   message loop starting (NoteNestedLoop);
// - an animation that runs by frame count is running (the tone-capture
//   steps and their progress bars);
// - the last frame composed after a change has not yet been followed by
//   one composed without a change: a frame may change what the next one
//   draws (the lists' value corrections, the chain's arrangement), so frames
//   are composed until one comes out the same as the one before.
//
// The window shows g_ShownPicture, stretched, wherever it has been painted:
// a paint of the whole window shows a frame composed for it (or the one the
// tick composed) and makes it the shown picture; a paint of a part of the
// window shows the shown picture there, as the rest of the window does, and
// leaves a change to the tick, whose paint covers the whole window.
#include <cstdint>

#include "platform/window/canvas.h"

// Held by every handler of a window event or message: when it ends the
// picture counts as changed.
class UiEventScope {
 public:
  UiEventScope() = default;
  ~UiEventScope();
  UiEventScope(const UiEventScope&) = delete;
  UiEventScope& operator=(const UiEventScope&) = delete;
};

// A handler is about to run a nested message loop (a message box's or a
// dialog's, or a pump of the waiting messages), in which ticks run while the
// handler waits: the picture counts as changed, so that the first tick shows
// what the handler changed so far. Until the loop returns the handler
// changes nothing, so later ticks compose only for other changes.
void NoteNestedLoop();

// True while an animation that runs by frame count is running; set by the
// editor (null: none).
extern bool (*g_FrameAnimationRunning)();

// Paints on every tick as the window did before (the tick only invalidates
// and every paint composes), to measure against; false in the program.
extern bool g_RepaintEveryTick;

// Whether the picture may have changed since the last frame (above).
bool FrameMayHaveChanged();
// The repaint timer's paint step: when the picture may have changed and
// the window is shown, composes a frame into the back buffer; when it
// differs from g_ShownPicture, makes it the shown picture and invalidates
// the whole window. Returns whether it invalidated. With g_RepaintEveryTick
// it only invalidates.
bool RepaintOnChange();

// True (once) when the tick composed the frame the next paint of the whole
// window is to show and nothing has changed since.
bool TakeComposedFrame();
// The picture a paint of this extent shows (the paint handler):
// - the whole window: the tick's frame (TakeComposedFrame), else a frame
//   composed now; either becomes the shown picture;
// - a part of the window: the shown picture, composing nothing;
// - elsewhere (a grab): a frame composed now, which the window does not show.
// With g_RepaintEveryTick every paint composes.
const platform::ImageCanvas& FrameToPaint(platform::PaintExtent extent);

// Back to the start: nothing composed yet (a new back buffer).
void ResetRepaintState();
