#include "catalogue/change_signals.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

std::mutex g_WorkMutex;
std::condition_variable g_WorkWake;
std::atomic<uint32_t> g_WorkSignals{0};
std::atomic<uint32_t> g_ShownGeneration{0};

}  // namespace

void SignalWork() {
  {
    // Counted under the wait's mutex: a waiter between its look at the
    // count and its sleep cannot miss it.
    std::lock_guard<std::mutex> lock(g_WorkMutex);
    g_WorkSignals.fetch_add(1);
  }
  g_WorkWake.notify_all();
}

uint32_t WorkSignalCount() { return g_WorkSignals.load(); }

void WaitForWork(uint32_t seen, int ms) {
  std::unique_lock<std::mutex> lock(g_WorkMutex);
  g_WorkWake.wait_for(lock, std::chrono::milliseconds(ms),
                      [seen] { return g_WorkSignals.load() != seen; });
}

uint32_t ShownGeneration() { return g_ShownGeneration.load(); }

void NoteShownChange() { g_ShownGeneration.fetch_add(1); }
