#pragma once

// The one lock over the shared records: the preset copies and bank, the
// settings pairs, the tone-capture globals and the MERGE store. Held by the
// receiver while it applies data from the unit, by the sender while it
// compares and copies an edit, and by the UI thread while it composes a
// frame or changes a record. Not recursive; never held across a synchronous
// call into a window of the UI thread.
//
// Its release is where the rest of the program learns that a record may
// have changed: every release bumps the shown generation (while the lock is
// still held, so a holder that reads the generation right after taking the
// lock knows exactly which bump is its own) and then gives the work signal
// that wakes the sender (change_signals.h). The sender's own releases give
// neither: its builders only compare and copy, and one that prepares a frame
// notes the change itself.

#include <mutex>

class StateMutex {
 public:
  void lock() { mutex_.lock(); }
  bool try_lock() { return mutex_.try_lock(); }
  void unlock();

 private:
  std::mutex mutex_;
};

extern StateMutex g_StateMutex;

// With quiet, the calling thread's releases of g_StateMutex give no signal
// from now on, until it calls this again without (the sender thread, from
// its start to its end). One thread at a time.
void QuietStateReleases(bool quiet);
