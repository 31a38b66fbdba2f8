#include "platform/window/end_signals.h"

#include <QObject>
#include <QSocketNotifier>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/ending/frame_gate.h"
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
// 1 while a further signal ends the process at once (EndAtOnceOnSignal);
// read by the handler, so lock-free.
std::atomic<int> g_endAtOnce{0};
static_assert(std::atomic<int>::is_always_lock_free);

// Async-signal-safe: the process ends by sig, as a program that does not
// take it ends: the default action back, the signal let through on this
// thread and raised; raise returns only when sig ended nothing, and the
// status is then the one a shell gives a program sig ended.
[[noreturn]] void EndBySignal(int sig) {
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  ::sigaction(sig, &byDefault, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(sig);
  ::_exit(128 + sig);
}

// The end a second asking makes: at once, unless a frame is being written
// to the unit; then by its writer as the frame ends (frame_gate.h). Both
// sides async-signal-safe.
void EndAtFrameBoundary(int sig) {
  if (EndNowOrAfterTheFrame(sig)) EndBySignal(sig);
}

// Async-signal-safe: the signal's number into the pipe, errno kept, or
// the end at the next frame boundary (at once when no frame is being
// written). A full pipe already holds a signal the loop has not taken yet.
void OnEndSignal(int sig) {
  if (g_endAtOnce.load() != 0) {
    EndAtFrameBoundary(sig);
    return;
  }
  const int saved = errno;
  const char byte = static_cast<char>(sig);
  const ssize_t ignored = ::write(g_pipe[1], &byte, 1);
  (void)ignored;
  errno = saved;
}

// Empties the pipe; the last signal it held, 0 when none.
int DrainPipe() {
  int last = 0;
  char bytes[64];
  for (;;) {
    const ssize_t n = ::read(g_pipe[0], bytes, sizeof bytes);
    if (n > 0) {
      last = bytes[n - 1];
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return last;
    }
  }
}

// On the UI thread, once the loop sees the pipe readable.
void TakeEndSignals() {
  if (DrainPipe() == 0) return;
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
    SetEndAfterFrame(EndBySignal);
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

void EndAtOnceOnSignal(bool on) {
  if (!g_installed) return;
  g_endAtOnce.store(on ? 1 : 0);
  if (!on) return;
  // A signal that came after the loop last looked (after the one it took,
  // or beside the close that asks for this end) is a second asking too.
  if (const int sig = DrainPipe(); sig != 0) EndAtFrameBoundary(sig);
}

bool EndSignalTaken() { return g_signalled.load(); }

bool DrainEndSignals() {
  // Before the application no loop watches the pipe: the caller is the
  // thread that will make it.
  if (g_installed && (!ApplicationExists() || IsUiThread()) && DrainPipe() != 0) {
    g_signalled.store(true);
  }
  return g_signalled.load();
}

void StopWatchingEndSignals() {
  g_endAtOnce.store(0);
  delete g_notifier;
  g_notifier = nullptr;
  if (g_installed) DrainPipe();
  g_signalled.store(false);
}

}  // namespace platform
