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

constexpr int kEndSignals[] = {SIGTERM, SIGHUP};
constexpr int kEndSignalCount = static_cast<int>(sizeof kEndSignals / sizeof kEndSignals[0]);

// The pipe from the signal handler to the UI thread: [0] read by the
// loop's notifier, [1] written by the handler. Made once and kept for the
// process's life, so that a handler running while the handling is put
// back still writes to a pipe.
int g_pipe[2] = {-1, -1};
struct sigaction g_previous[kEndSignalCount];
bool g_installed = false;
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
  if (!ApplicationExists() || !IsUiThread() || g_installed) return;
  if (g_pipe[0] < 0 && ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    g_pipe[0] = g_pipe[1] = -1;
    return;
  }
  g_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read);
  QObject::connect(g_notifier, &QSocketNotifier::activated, [] { TakeEndSignals(); });
  struct sigaction action {};
  action.sa_handler = OnEndSignal;
  sigemptyset(&action.sa_mask);
  // A call the signal lands in goes on (a read or write of a file is
  // restarted); the loop takes the signal afterwards.
  action.sa_flags = SA_RESTART;
  for (int i = 0; i < kEndSignalCount; ++i) ::sigaction(kEndSignals[i], &action, &g_previous[i]);
  g_installed = true;
}

bool EndSignalTaken() { return g_signalled.load(); }

bool DrainEndSignals() {
  if (g_installed && IsUiThread() && DrainPipe()) g_signalled.store(true);
  return g_signalled.load();
}

void StopEndSignals() {
  if (!g_installed) return;
  for (int i = 0; i < kEndSignalCount; ++i) ::sigaction(kEndSignals[i], &g_previous[i], nullptr);
  g_installed = false;
  delete g_notifier;
  g_notifier = nullptr;
  DrainPipe();
  g_signalled.store(false);
}

}  // namespace platform
