#include "platform/window/app.h"

#include <QApplication>
#include <QObject>
#include <QThread>

#include <atomic>
#include <clocale>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/window/loading_dialog.h"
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

}  // namespace

bool CreateApplication(int argc, char** argv) {
  if (g_app) return false;
  g_argStore.clear();
  for (int i = 0; i < argc; ++i) g_argStore.emplace_back(argv[i] ? argv[i] : "");
  if (g_argStore.empty()) g_argStore.emplace_back("editor");
  g_argv.clear();
  for (auto& s : g_argStore) g_argv.push_back(s.data());
  g_argv.push_back(nullptr);
  g_argc = static_cast<int>(g_argStore.size());
  g_app = new QApplication(g_argc, g_argv.data());
  // The program decides when it ends: hiding the loading dialog while the
  // main window is still hidden must not end the message loop.
  QApplication::setQuitOnLastWindowClosed(false);
  // QApplication takes the user's locale for the C library; numbers stay C.
  std::setlocale(LC_NUMERIC, "C");
  g_receiver.store(new QObject());
  g_quitPending.store(false);
  return true;
}

void DestroyApplication() {
  if (!g_app) return;
  DestroyMainWindow();
  DestroyLoadingDialog();
  CloseUiCalls();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ClearFontCache();
  QObject* r = g_receiver.exchange(nullptr);
  delete r;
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

void PumpMessages() {
  if (!g_app) return;
  EnterNestedLoop();
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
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
