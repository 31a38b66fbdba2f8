#include "ui/repaint.h"

#include "catalogue/change_signals.h"
#include "platform/window/main_window.h"
#include "ui/back_buffer.h"
#include "ui/compose.h"

bool (*g_FrameAnimationRunning)() = nullptr;
bool g_RepaintEveryTick = false;

namespace {

uint32_t g_FrameGeneration = 0;  // the shown generation the last frame shows
bool g_ComposeAgain = true;      // the last frame came after a change or changed the picture
bool g_FrameWaiting = false;     // the tick composed the frame the next whole paint shows

bool Animating() { return g_FrameAnimationRunning != nullptr && g_FrameAnimationRunning(); }

bool StateMoved() { return ShownGeneration() != g_FrameGeneration; }

}  // namespace

UiEventScope::~UiEventScope() { NoteShownChange(); }

void NoteNestedLoop() { NoteShownChange(); }

bool FrameMayHaveChanged() { return StateMoved() || g_ComposeAgain || Animating(); }

bool RepaintOnChange() {
  if (!g_BackBufferBitmap) return false;
  if (g_RepaintEveryTick) {
    platform::InvalidateMainWindow();
    return true;
  }
  // A hidden window shows nothing; showing it paints.
  if (!platform::MainWindowVisible()) return false;
  const bool moved = StateMoved();
  if (!moved && !g_ComposeAgain && !Animating()) return false;
  g_FrameGeneration = ComposeMainWindow();
  const bool changed = !platform::SamePixels(*g_BackBufferBitmap, *g_ShownPicture);
  g_ComposeAgain = changed || moved;
  if (!changed) return false;
  platform::CopyPixels(*g_BackBufferBitmap, *g_ShownPicture);
  g_FrameWaiting = true;
  platform::InvalidateMainWindow();
  return true;
}

bool TakeComposedFrame() {
  const bool waiting = g_FrameWaiting && !g_RepaintEveryTick && !StateMoved();
  g_FrameWaiting = false;
  return waiting;
}

const platform::ImageCanvas& FrameToPaint(platform::PaintExtent extent) {
  if (g_RepaintEveryTick) {
    ComposeMainWindow();
    return *g_BackBufferBitmap;
  }
  switch (extent) {
    case platform::PaintExtent::WholeWindow:
      if (!TakeComposedFrame()) {
        g_FrameGeneration = ComposeMainWindow();
        g_ComposeAgain = true;
        platform::CopyPixels(*g_BackBufferBitmap, *g_ShownPicture);
      }
      return *g_ShownPicture;
    case platform::PaintExtent::PartOfWindow:
      // Composing here would put a newer frame beside the older pixels of
      // the rest of the window; the tick shows a change on all of it.
      return *g_ShownPicture;
    case platform::PaintExtent::Elsewhere:
      break;
  }
  ComposeMainWindow();
  return *g_BackBufferBitmap;
}

void ResetRepaintState() {
  g_FrameGeneration = 0;
  g_ComposeAgain = true;
  g_FrameWaiting = false;
}
