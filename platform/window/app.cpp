#include "platform/window/app.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QGuiApplication>
#include <QObject>
#include <QThread>
#include <QtGlobal>
#include <signal.h>
#include <stdlib.h>  // on_exit
#include <unistd.h>
#include <xcb/xcb.h>

#include <atomic>
#include <clocale>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/fs/program_folder.h"
#include "platform/window/loading_dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/main_window.h"
#include "platform/window/nested_loop.h"
#include "platform/window/qt_internal.h"
#include "platform/window/ui_call.h"

namespace platform {
namespace {

QApplication* g_app = nullptr;
// The object that receives every post; it lives on the UI thread.
std::atomic<QObject*> g_receiver{nullptr};
std::vector<std::string> g_argStore;
std::vector<char*> g_argv;
int g_argc = 0;

std::atomic<bool> g_quitPending{false};
std::atomic<int> g_quitCode{0};
// From CloseProgram until the loop has ended.
std::atomic<bool> g_closing{false};

// The queue is held while the main window is expected but not made yet:
// what is posted meanwhile waits here, in order, instead of reaching a
// window that does not exist.
std::mutex g_holdMutex;
bool g_holding = false;
std::vector<std::function<void()>> g_held;

std::mutex g_callMutex;
std::condition_variable g_callDone;
bool g_callsOpen = false;

struct PendingCall {
  bool done = false;
  bool abandoned = false;
};

// While the application object is being made: what Qt says is held back
// (the platform plugin's complaints about a display it cannot reach), and
// Qt's fatal end becomes status 1 after one line naming the missing display
// or, where something else failed, after what Qt said. Qt may say something
// from a thread of its own meanwhile (its X11 event reader): the held
// messages have a lock.
QtMessageHandler g_qtHandler = nullptr;
std::mutex g_heldQtMutex;
std::vector<std::pair<QtMsgType, std::string>> g_heldQtMessages;
// The line written when no display can be opened; empty: the cause of the
// missing display (a program that already said why it cannot start sets
// its own line instead, so that it is said once).
std::string g_lineWithoutDisplay;

// The most rounds a pump of the waiting messages takes (PumpMessages).
constexpr int kPumpRounds = 64;

// From the application's creation to its destruction: the program runs.
std::atomic<bool> g_running{false};

// A message of Qt as "category: text" (the default category left out), on
// one line.
std::string QtLine(const QMessageLogContext& context, const QString& text) {
  std::string line;
  if (context.category && std::strcmp(context.category, "default") != 0) {
    line = std::string(context.category) + ": ";
  }
  bool blank = false;
  for (char c : text.toStdString()) {
    if (c == '\n' || c == '\r') {
      blank = true;
      continue;
    }
    if (blank && !line.empty() && line.back() != ' ') line += ' ';
    blank = false;
    line += c;
  }
  return line;
}

void HoldQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  std::lock_guard<std::mutex> lock(g_heldQtMutex);
  g_heldQtMessages.emplace_back(type, QtLine(context, text));
  if (type != QtFatalMsg) return;
  std::vector<std::string> said;
  for (const auto& held : g_heldQtMessages) said.push_back(held.second);
  const std::string program = ProgramName() + ": ";
  const std::string cause = NoDisplayCause(said);
  std::string out;
  if (!g_lineWithoutDisplay.empty()) {
    out = g_lineWithoutDisplay + "\n";
  } else if (!cause.empty()) {
    out = program + cause + "\n";
  }
  // Not for want of a display: what Qt said is the cause.
  if (cause.empty()) {
    for (const std::string& line : said) out += program + line + "\n";
  }
  // Qt would abort after this handler; the program ends here instead, as
  // any program that cannot start ends: status 1, no signal, no core.
  ssize_t ignored = ::write(STDERR_FILENO, out.data(), out.size());
  (void)ignored;
  ::_exit(1);
}

// Whether the connection to the X11 display Qt holds has broken (the X
// server ended): it stays broken for good.
bool X11ConnectionBroken() {
  if (!g_running.load() || !qGuiApp) return false;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
  return connection && xcb_connection_has_error(connection) != 0;
}

// Once the application is made, what Qt says goes out as before, except
// its word that the connection to the display broke (the display server
// ended, the session closed), and anything it says once the connection to
// the X11 display is broken (a paint that could not reach the server):
// right after it Qt or the X library ends the process with exit(1), the X
// library after lines of its own, while the program's threads still run
// (see EndAtOnceWhileRunning). The program ends here instead, with its own
// line and status 1. Qt may say it from a thread of its own.
void PassQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  const std::string cause = X11ConnectionBroken() ? DisplayLostCause("The X11 connection broke")
                                                  : DisplayLostCause(QtLine(context, text));
  if (!cause.empty()) {
    const std::string out = ProgramName() + ": " + cause + "\n";
    ssize_t ignored = ::write(STDERR_FILENO, out.data(), out.size());
    (void)ignored;
    ::_exit(1);
  }
  if (g_qtHandler) {
    g_qtHandler(type, context, text);
  } else {
    std::fprintf(stderr, "%s\n", QtLine(context, text).c_str());
  }
}

// exit() while the application exists comes from inside the running
// program (a library ending it), never from the program's own end, which
// destroys the application first. The program's threads still run then
// (the link's, the device writer's, the launcher's workers): exit() would
// destroy the static objects they use under them, and one whose destructor
// waits for a thread could wait for ever, and a std::thread still joinable
// ends the process with std::terminate. The process ends at once instead,
// with the status exit() was given. Registered once the application is
// made, this runs before the static objects made until then are destroyed.
void EndAtOnceWhileRunning(int status, void*) {
  if (!g_running.load()) return;
  std::fflush(stdout);
  ::_exit(status);
}

bool MakeApplication() {
  {
    std::lock_guard<std::mutex> lock(g_heldQtMutex);
    g_heldQtMessages.clear();
  }
  g_qtHandler = qInstallMessageHandler(HoldQtMessage);
  g_app = new QApplication(g_argc, g_argv.data());
  qInstallMessageHandler(PassQtMessage);
  // The display was found: what Qt said meanwhile goes out as usual.
  std::vector<std::pair<QtMsgType, std::string>> held;
  {
    std::lock_guard<std::mutex> lock(g_heldQtMutex);
    held.swap(g_heldQtMessages);
  }
  for (const auto& [type, line] : held) {
    QMessageLogContext context;
    if (g_qtHandler) {
      g_qtHandler(type, context, QString::fromStdString(line));
    } else {
      std::fprintf(stderr, "%s\n", line.c_str());
    }
  }
  return g_app != nullptr;
}

std::string EnvValue(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

bool Says(const std::string& line, const char* words) { return line.find(words) != std::string::npos; }

// The platform plugin a line of Qt names after words ("... plugin \"xcb\""),
// empty when the line does not say words.
std::string PluginNamed(const std::string& line, const char* words) {
  const size_t at = line.find(words);
  if (at == std::string::npos) return {};
  const size_t start = at + std::strlen(words);
  const size_t end = line.find('"', start);
  return end == std::string::npos ? std::string() : line.substr(start, end - start);
}

bool IsWayland(const std::string& plugin) { return plugin.rfind("wayland", 0) == 0; }

}  // namespace

std::string DisplayLostCause(const std::string& qtLine) {
  if (qtLine.rfind("The X11 connection broke", 0) == 0) {
    const std::string x11 = EnvValue("DISPLAY");
    return "the connection to the X11 display" + (x11.empty() ? "" : " \"" + x11 + "\"") +
           " was lost: start it again from a desktop";
  }
  if (qtLine.rfind("The Wayland connection broke", 0) == 0 ||
      qtLine.rfind("The Wayland connection experienced a fatal error", 0) == 0) {
    const std::string wayland = EnvValue("WAYLAND_DISPLAY");
    return "the connection to the Wayland display" +
           (wayland.empty() ? "" : " \"" + wayland + "\"") +
           " was lost: start it again from a desktop";
  }
  return {};
}

std::string NoDisplayCause(const std::vector<std::string>& qtSaid) {
  const std::string platformName = EnvValue("QT_QPA_PLATFORM");
  const std::string x11 = EnvValue("DISPLAY");
  const std::string wayland = EnvValue("WAYLAND_DISPLAY");
  const std::string firstPlatform = platformName.substr(0, platformName.find_first_of(";:"));
  if (!firstPlatform.empty() && firstPlatform.rfind("xcb", 0) != 0 && !IsWayland(firstPlatform)) {
    return "the display platform \"" + platformName +
           "\" named by QT_QPA_PLATFORM could not be started: unset QT_QPA_PLATFORM, or start it "
           "from a desktop";
  }
  // What Qt tried: which displays it could not reach, which platform
  // plugins it could not find, which it found and could not start.
  bool noPlatform = false, x11Failed = false, waylandFailed = false, waylandMissing = false;
  std::vector<std::string> notStarted;
  for (const std::string& line : qtSaid) {
    noPlatform = noPlatform || Says(line, "no Qt platform plugin could be initialized");
    x11Failed = x11Failed || line.rfind("qt.qpa.xcb: could not connect to display", 0) == 0;
    waylandFailed = waylandFailed || line.rfind("Failed to create wl_display", 0) == 0;
    waylandMissing =
        waylandMissing || IsWayland(PluginNamed(line, "Could not find the Qt platform plugin \""));
    const std::string plugin = PluginNamed(line, "Could not load the Qt platform plugin \"");
    if (!plugin.empty()) notStarted.push_back(plugin);
  }
  // A plugin that did not start for another reason than its display (a
  // library it needs is missing), or an end that is not for want of a
  // platform: not a matter of the display.
  if (!noPlatform) return {};
  for (const std::string& plugin : notStarted) {
    if (!(plugin == "xcb" && x11Failed) && !(IsWayland(plugin) && waylandFailed)) return {};
  }

  // Only a display Qt tried is named.
  const std::string x11Tried = x11Failed ? x11 : std::string();
  const std::string waylandTried = waylandFailed ? wayland : std::string();
  if (x11Tried.empty() && waylandTried.empty()) {
    // An X11 display is set that QT_QPA_PLATFORM kept Qt from trying.
    if (!x11.empty() && !x11Failed && !platformName.empty()) {
      return "QT_QPA_PLATFORM=\"" + platformName + "\" leaves the X11 display \"" + x11 +
             "\" unused: unset QT_QPA_PLATFORM, or start it from a desktop";
    }
    // A Wayland display is set that Qt did not try.
    if (!wayland.empty() && !waylandFailed && (waylandMissing || !platformName.empty())) {
      const std::string why =
          waylandMissing ? "the Wayland display \"" + wayland +
                               "\" needs Qt's Wayland platform plugin, which is not installed"
                         : "QT_QPA_PLATFORM=\"" + platformName + "\" leaves the Wayland display \"" +
                               wayland + "\" unused";
      const std::string todo =
          waylandMissing ? "install Qt's Wayland platform plugin" : "unset QT_QPA_PLATFORM";
      return (x11Failed ? "no X11 display, and " : "") + why + ": " +
             (x11Failed ? "set DISPLAY, " : "") + todo + ", or start it from a desktop";
    }
    return "no X11 or Wayland display: set DISPLAY or WAYLAND_DISPLAY, or start it from a desktop";
  }
  std::string named;
  if (!x11Tried.empty() && !waylandTried.empty()) {
    named = "neither the X11 display \"" + x11Tried + "\" nor the Wayland display \"" +
            waylandTried + "\" could be opened";
  } else if (!x11Tried.empty()) {
    named = "the X11 display \"" + x11Tried + "\" could not be opened";
  } else {
    named = "the Wayland display \"" + waylandTried + "\" could not be opened";
  }
  return named + ": set DISPLAY or WAYLAND_DISPLAY to a running display, or start it from a desktop";
}

bool CreateApplication(int argc, char** argv) {
  if (g_app) return false;
  g_argStore.clear();
  for (int i = 0; i < argc; ++i) g_argStore.emplace_back(argv[i] ? argv[i] : "");
  if (g_argStore.empty()) g_argStore.emplace_back("editor");
  g_argv.clear();
  for (auto& s : g_argStore) g_argv.push_back(s.data());
  g_argv.push_back(nullptr);
  g_argc = static_cast<int>(g_argStore.size());
  // A write to a connection whose other end has gone (the display's, when
  // the X server ends) fails with EPIPE, which the program handles, instead
  // of ending the process by SIGPIPE. Programs it starts get the default
  // back (QProcess resets it in the child).
  ::signal(SIGPIPE, SIG_IGN);
  MakeApplication();
  g_running.store(true);
  static const bool endsAtOnce = ::on_exit(EndAtOnceWhileRunning, nullptr) == 0;
  (void)endsAtOnce;
  // The program decides when it ends: hiding the loading dialog while the
  // main window is still hidden must not end the message loop.
  QApplication::setQuitOnLastWindowClosed(false);
  // QApplication takes the user's locale for the C library; numbers stay C.
  std::setlocale(LC_NUMERIC, "C");
  g_receiver.store(new QObject());
  g_quitPending.store(false);
  g_closing.store(false);
  // A program that took SIGTERM and SIGHUP before it made the application
  // (its first moment) has them taken by the application's loops, the
  // first box's among them.
  WatchEndSignals();
  return true;
}

void ReportStartFailure(const std::u16string& text, const std::u16string& caption) {
  if (g_app) {
    ShowMessage(text, caption, MessageOk | MessageIconError);
    return;
  }
  // Without a display the line is all the user gets: it is written once,
  // by the application's fatal end, and the program ends with status 1.
  g_lineWithoutDisplay = NoticeLine(text, caption);
  std::string name = ProgramName();
  char* args[] = {name.data(), nullptr};
  CreateApplication(1, args);
  g_lineWithoutDisplay.clear();
  ShowMessage(text, caption, MessageOk | MessageIconError);
  DestroyApplication();
}

void DestroyApplication() {
  if (!g_app) return;
  StopWatchingEndSignals();
  DestroyMainWindow();
  DestroyLoadingDialog();
  CloseUiCalls();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ClearFontCache();
  QObject* r = g_receiver.exchange(nullptr);
  delete r;
  g_running.store(false);
  qInstallMessageHandler(g_qtHandler);
  delete g_app;
  g_app = nullptr;
}

bool ApplicationExists() { return g_app != nullptr; }

bool IsUiThread() {
  QObject* r = g_receiver.load();
  return r && QThread::currentThread() == r->thread();
}

void PostToUi(std::function<void()> fn) {
  QObject* r = g_receiver.load();
  if (!r || !fn) return;
  std::lock_guard<std::mutex> lock(g_holdMutex);
  if (g_holding) {
    g_held.push_back(std::move(fn));
    return;
  }
  QMetaObject::invokeMethod(r, std::move(fn), Qt::QueuedConnection);
}

void HoldUiQueue() {
  std::lock_guard<std::mutex> lock(g_holdMutex);
  g_holding = true;
}

void ReleaseUiQueue() {
  std::lock_guard<std::mutex> lock(g_holdMutex);
  g_holding = false;
  // Under the lock, so that nothing posted from now on overtakes them.
  QObject* r = g_receiver.load();
  for (auto& fn : g_held) {
    if (r) QMetaObject::invokeMethod(r, std::move(fn), Qt::QueuedConnection);
  }
  g_held.clear();
}

int RunMessageLoop() {
  if (!g_app) return -1;
  int code = 0;
  if (g_quitPending.exchange(false)) {
    code = g_quitCode.load();
  } else {
    if (MainWindowExists()) OpenUiCalls();
    code = QApplication::exec();
    g_quitPending.store(false);
  }
  g_closing.store(false);
  CloseUiCalls();
  return code;
}

void PostQuit(int code) {
  g_quitCode.store(code);
  g_quitPending.store(true);
  if (IsUiThread()) {
    QCoreApplication::exit(code);
  } else {
    PostToUi([code] { QCoreApplication::exit(code); });
  }
}

bool LoopEnding() { return g_quitPending.load(); }

void CloseProgram() {
  g_closing.store(true);
  PostQuit(0);
}

bool Closing() { return g_closing.load(); }

void PumpMessages() {
  if (!g_app) return;
  NestedLoopScope loop;
  QCoreApplication::sendPostedEvents();
  // One round looks for what waits (the window system's events, a
  // signal's byte in its pipe, timers due) and then handles it; what comes
  // while it handles them is found by the next round. Rounds go on until
  // one finds nothing: a close or a signal that reached the program before
  // the last look is taken before the caller goes on. Bounded, so that
  // messages that keep coming cannot hold the caller.
  QAbstractEventDispatcher* dispatcher = QCoreApplication::eventDispatcher();
  for (int round = 0; round < kPumpRounds; ++round) {
    if (!dispatcher || !dispatcher->processEvents(QEventLoop::AllEvents)) break;
  }
}

void OpenUiCalls() {
  std::lock_guard<std::mutex> lock(g_callMutex);
  g_callsOpen = true;
}

void CloseUiCalls() {
  {
    std::lock_guard<std::mutex> lock(g_callMutex);
    g_callsOpen = false;
  }
  g_callDone.notify_all();
}

bool CallOnUi(std::function<void()> fn) {
  if (IsUiThread()) {
    fn();
    return true;
  }
  auto pending = std::make_shared<PendingCall>();
  {
    std::lock_guard<std::mutex> lock(g_callMutex);
    if (!g_callsOpen || !g_receiver.load()) return false;
  }
  PostToUi([pending, fn = std::move(fn)] {
    {
      std::lock_guard<std::mutex> lock(g_callMutex);
      if (pending->abandoned) return;
    }
    fn();
    {
      std::lock_guard<std::mutex> lock(g_callMutex);
      pending->done = true;
    }
    g_callDone.notify_all();
  });
  std::unique_lock<std::mutex> lock(g_callMutex);
  g_callDone.wait(lock, [&] { return pending->done || !g_callsOpen; });
  if (!pending->done) {
    pending->abandoned = true;
    return false;
  }
  return true;
}

}  // namespace platform
