#include "platform/window/end_signals.h"

#include <QObject>
#include <QSocketNotifier>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/window/app.h"
#include "platform/window/qt_internal.h"

namespace platform {
namespace {

constexpr int kEndSignals[] = {SIGTERM, SIGHUP, SIGINT};

// The pipe from the signal handler to the UI thread: [0] read by the
// loop's notifier, [1] written by the handler. Made once, with the
// handling, and kept for the process's life, as the handling is.
int g_pipe[2] = {-1, -1};
bool g_installed = false;
// While an application exists: the loop's watch on the pipe.
QSocketNotifier* g_notifier = nullptr;
std::atomic<bool> g_signalled{false};

// Async-signal-safe: one byte into the pipe, errno kept. A full pipe
// already holds a signal the loop has not taken yet.
void OnEndSignal(int) {
  const int saved = errno;
  const char byte = 1;
  const ssize_t ignored = ::write(g_pipe[1], &byte, 1);
  (void)ignored;
  errno = saved;
}

// Empties the pipe; true when it held a signal.
bool DrainPipe() {
  bool any = false;
  char bytes[64];
  for (;;) {
    const ssize_t n = ::read(g_pipe[0], bytes, sizeof bytes);
    if (n > 0) {
      any = true;
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return any;
    }
  }
}

// On the UI thread, once the loop sees the pipe readable.
void TakeEndSignals() {
  if (!DrainPipe()) return;
  g_signalled.store(true);
  if (!CloseMainWindowAsAsked()) PostQuit(0);
}

}  // namespace

void EndOnSignals() {
  // Before the application the caller is the thread that will make it.
  if (ApplicationExists() && !IsUiThread()) return;
  if (!g_installed) {
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
      g_pipe[0] = g_pipe[1] = -1;
      return;
    }
    struct sigaction action {};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    // A call the signal lands in goes on (a read or write of a file is
    // restarted); the loop takes the signal afterwards.
    action.sa_flags = SA_RESTART;
    for (const int sig : kEndSignals) ::sigaction(sig, &action, nullptr);
    g_installed = true;
  }
  WatchEndSignals();
}

void WatchEndSignals() {
  if (!g_installed || g_notifier || !ApplicationExists() || !IsUiThread()) return;
  // A byte the handler wrote before now makes the pipe readable at once.
  g_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read);
  QObject::connect(g_notifier, &QSocketNotifier::activated, [] { TakeEndSignals(); });
}

bool EndSignalTaken() { return g_signalled.load(); }

bool DrainEndSignals() {
  // Before the application no loop watches the pipe: the caller is the
  // thread that will make it.
  if (g_installed && (!ApplicationExists() || IsUiThread()) && DrainPipe()) {
    g_signalled.store(true);
  }
  return g_signalled.load();
}

void StopWatchingEndSignals() {
  delete g_notifier;
  g_notifier = nullptr;
  if (g_installed) DrainPipe();
  g_signalled.store(false);
}

}  // namespace platform
