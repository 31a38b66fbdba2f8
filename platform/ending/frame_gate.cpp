#include "platform/ending/frame_gate.h"

#include <unistd.h>

#include <atomic>

namespace platform {
namespace {

using EndFn = void (*)(int);

// Frames in hand now; the signal the end was asked by (0: not asked); the
// end to make. Read by a signal handler, so lock-free; every access in the
// one order of sequentially consistent atomics (the handshake above).
std::atomic<int> g_framesInHand{0};
std::atomic<int> g_endWanted{0};
std::atomic<EndFn> g_end{nullptr};
static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<EndFn>::is_always_lock_free);

// A frame leaves the hand: the last one to leave makes an end asked while
// it was in hand (a handler that asked saw it in hand and left the end to
// its writer).
void LeaveFrame() {
  if (g_framesInHand.fetch_sub(1) != 1) return;
  const int sig = g_endWanted.load();
  if (sig == 0) return;
  if (const EndFn end = g_end.load(); end != nullptr) end(sig);
}

}  // namespace

FrameInHand::FrameInHand() {
  g_framesInHand.fetch_add(1);
  if (g_endWanted.load() == 0) return;
  // The end was asked before this frame began: it is not begun. Either
  // this was the last frame in hand, and the end is made now, or another
  // frame is still being written, and its writer makes the end once that
  // frame is whole (within its write limits): meanwhile this thread writes
  // nothing.
  LeaveFrame();
  for (;;) ::pause();
}

FrameInHand::~FrameInHand() { LeaveFrame(); }

bool EndNowOrAfterTheFrame(int sig) {
  if (g_end.load() == nullptr) return true;
  int none = 0;
  g_endWanted.compare_exchange_strong(none, sig);
  return g_framesInHand.load() == 0;
}

void SetEndAfterFrame(void (*end)(int sig)) { g_end.store(end); }

}  // namespace platform
