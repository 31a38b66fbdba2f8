/*
 * Releases the shared-state lock and announces a possible change, except on the one thread
 * registered as quiet.
 */
#include "catalogue/state_mutex.h"

#include <atomic>
#include <thread>

#include "catalogue/change_signals.h"

StateMutex g_StateMutex;

namespace {
// The thread whose releases give no signal; no thread when default.
std::atomic<std::thread::id> g_QuietThread{};
}  // namespace

void StateMutex::unlock() {
  // Relaxed order is enough: a thread sees its own last store, and no other running thread's id
  // equals its own.
  if (g_QuietThread.load(std::memory_order_relaxed) == std::this_thread::get_id()) {
    mutex_.unlock();
    return;
  }
  NoteShownChange();
  mutex_.unlock();
  SignalWork();
}

void QuietStateReleases(bool quiet) {
  if (quiet) {
    g_QuietThread.store(std::this_thread::get_id());
  } else if (g_QuietThread.load() == std::this_thread::get_id()) {
    g_QuietThread.store(std::thread::id());
  }
}
