#pragma once
// The unit takes a frame by the length its header declares, whatever
// reports carry it: a process that ended between two reports of a frame
// would leave the unit a cut frame, which then swallows what the next
// program writes (its identification first). The gate keeps such an end
// out of a frame. While a frame is in hand (FrameInHand, held for the whole
// write of the frame: every report, any rewrite and closing bytes, each
// within its write limits), an end that a signal handler asks for
// (EndNowOrAfterTheFrame) is not made there: the thread that writes the
// frame makes it as the frame ends, with the end the program's signal
// handling registered (SetEndAfterFrame). With no frame in hand the handler
// ends the process at once, as before.
//
// Race-free by a handshake in one order of every access (sequentially
// consistent atomics): the writer marks its frame in hand, then looks
// whether the end is wanted; the handler marks the end wanted, then looks
// whether a frame is in hand. At least one of the two sees the other, so
// the end is made, by the handler or by the writer, and never inside a
// frame. A frame that has not begun when the end is wanted is not begun:
// its thread waits, writing nothing, for the frame in hand to end the
// process (or ends it itself when that frame ended meanwhile).
//
// Nothing here allocates, locks or calls the C library but to wait.

namespace platform {

// Held for the whole write of one frame, from before its first report to
// after its last byte (any thread; several may be held at once).
class FrameInHand {
 public:
  FrameInHand();
  // The frame has ended: an end asked for meanwhile is made now, by this
  // thread, once no other frame is in hand.
  ~FrameInHand();
  FrameInHand(const FrameInHand&) = delete;
  FrameInHand& operator=(const FrameInHand&) = delete;
};

// From a signal handler (async-signal-safe): the process is to end by sig.
// True when no frame is in hand: the caller ends it now. False when one is:
// the end (SetEndAfterFrame) is made, with sig, by the writer of the frame
// as it ends. The first asking's signal is the one the process ends by.
// True as well when no end was registered.
bool EndNowOrAfterTheFrame(int sig);

// The end made once the frame in hand is whole: end(sig) ends the process
// and does not return. Registered by the program's signal handling before
// it asks (platform/window/end_signals.cpp).
void SetEndAfterFrame(void (*end)(int sig));

}  // namespace platform
