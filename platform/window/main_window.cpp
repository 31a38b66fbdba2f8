/*
 * Wraps one top-level QWidget behind free functions and turns its Qt events into calls of the
 * function pointers in g_handlers. Work from other threads comes in through PostToUi or CallOnUi,
 * and the queued functions that touch the window check for it when they run, since it may be gone
 * by then. ExpectMainWindow holds that queue until CreateMainWindow or DestroyMainWindow releases
 * it. Timers are kept by id beside the window and end with it. During a paint, globals tell the
 * drawing code which painter and region are current.
 */
#include "platform/window/main_window.h"

#include <QBackingStore>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QRegion>
#include <QResizeEvent>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <atomic>
#include <map>

#include "platform/window/app.h"
#include "platform/window/canvas.h"
#include "platform/window/qt_internal.h"
#include "platform/window/ui_call.h"

namespace platform {
namespace {

WindowHandlers g_handlers;
// Points at a painter on paintEvent's stack while onPaint runs and is null again afterwards, so it
// must not be kept beyond the handler.
QPainter* g_windowPainter = nullptr;
QRegion g_paintRegion;    // what the paint in progress covers
bool g_grabbing = false;  // the paint in progress goes to a grab's image
// Atomic because any thread may set it while the UI thread reads it to choose the cursor.
std::atomic<bool> g_busy{false};
// SetTimer and KillTimer reach the map through RunOnUi, which is why it has no lock; TimerRunning
// reads it directly and so belongs on the UI thread.
std::map<int, QTimer*> g_timers;

class MainWidget : public QWidget {
 public:
  MainWidget()
      : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                             Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint) {
    // Qt erases nothing before a paint, so onPaint has to cover the whole region it is asked for;
    // without a handler, paintEvent fills it with black for the same reason.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt would report moves only while a button is held.
    setMouseTracking(true);
    // The flag may have been set before there was a window to show it.
    setCursor(g_busy.load() ? Qt::WaitCursor : Qt::ArrowCursor);
  }

 protected:
  void paintEvent(QPaintEvent* e) override {
    QPainter p(this);
    if (!g_handlers.onPaint) {
      p.fillRect(rect(), Qt::black);
      return;
    }
    g_windowPainter = &p;
    g_paintRegion = e->region();
    g_handlers.onPaint();
    g_paintRegion = QRegion();
    g_windowPainter = nullptr;
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton) return;
    QPoint pt = e->position().toPoint();
    if (g_handlers.onLButtonDown) g_handlers.onLButtonDown(pt.x(), pt.y());
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton) return;
    QPoint pt = e->position().toPoint();
    if (g_handlers.onLButtonUp) g_handlers.onLButtonUp(pt.x(), pt.y());
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    QPoint pt = e->position().toPoint();
    if (g_handlers.onMouseMove) g_handlers.onMouseMove(pt.x(), pt.y());
  }
  void wheelEvent(QWheelEvent* e) override {
    QPoint pt = e->position().toPoint();
    int delta = e->angleDelta().y();
    // A purely horizontal wheel movement has a vertical delta of 0 and is not passed on.
    if (delta != 0 && g_handlers.onMouseWheel) g_handlers.onMouseWheel(pt.x(), pt.y(), delta);
  }
  // Keys typed into the edit box that it leaves unused are not the main
  // window's: they end here instead of reaching the key handlers.
  bool ChildHasFocus() const {
    QWidget* f = focusWidget();
    return f && f != this;
  }
  void keyPressEvent(QKeyEvent* e) override {
    if (ChildHasFocus()) return;
    int vk = VirtualKeyFromQt(e->key());
    bool ctrl = (e->modifiers() & Qt::ControlModifier) != 0;
    if (vk && g_handlers.onKeyDown) g_handlers.onKeyDown(vk, ctrl);
  }
  void keyReleaseEvent(QKeyEvent* e) override {
    if (ChildHasFocus()) return;
    int vk = VirtualKeyFromQt(e->key());
    if (vk && g_handlers.onKeyUp) g_handlers.onKeyUp(vk);
  }
  void focusOutEvent(QFocusEvent*) override {
    if (g_handlers.onFocusLost) g_handlers.onFocusLost();
  }
  // The picture does not show the focus: the focus coming back (from the
  // edit box as it closes) repaints nothing, where QWidget's own handler
  // would repaint the whole window.
  void focusInEvent(QFocusEvent*) override {}
  void resizeEvent(QResizeEvent* e) override {
    if (g_handlers.onResize) g_handlers.onResize(e->size().width(), e->size().height());
  }
  void closeEvent(QCloseEvent* e) override {
    if (g_handlers.onClose) {
      // The handler decides whether the window goes. It may call DestroyMainWindow from here,
      // because that defers deleting this widget.
      e->ignore();
      g_handlers.onClose();
    } else {
      e->accept();
      DestroyMainWindow();
    }
  }
};

QPointer<MainWidget> g_window;

// On the UI thread fn runs at once, ahead of anything already queued; from another thread it waits
// its turn in the queue.
void RunOnUi(std::function<void()> fn) {
  if (IsUiThread()) {
    fn();
  } else {
    PostToUi(std::move(fn));
  }
}

// Reads the flag when it runs, not when it was posted: after SetBusy(true) and SetBusy(false) in
// quick succession, both queued calls may set the arrow, and the last value wins.
void ApplyCursor() {
  if (g_window) g_window->setCursor(g_busy.load() ? Qt::WaitCursor : Qt::ArrowCursor);
}

}  // namespace

QWidget* MainWindowWidget() { return g_window.data(); }

// Acts as the close box does, without an event. True means that onClose was called, not that the
// window is gone; false means that no window is left.
bool CloseMainWindowAsAsked() {
  if (!g_window) return false;
  if (!g_handlers.onClose) {
    DestroyMainWindow();
    return false;
  }
  g_handlers.onClose();
  return true;
}
QPainter* CurrentWindowPainter() { return g_windowPainter; }
void SetCurrentWindowPainter(QPainter* painter) { g_windowPainter = painter; }
QRegion CurrentPaintRegion() { return g_paintRegion; }

void SetWindowHandlers(const WindowHandlers& handlers) { g_handlers = handlers; }

void ExpectMainWindow() {
  if (!ApplicationExists() || g_window) return;
  HoldUiQueue();
  OpenUiCalls();
}

bool CreateMainWindow(const std::u16string& title) {
  if (!ApplicationExists() || g_window) return false;
  g_window = new MainWidget();
  g_window->setWindowTitle(QString::fromStdU16String(title));
  g_window->resize(kDesignWidth, kDesignHeight);
  // Needed here too, for a window made without ExpectMainWindow or after DestroyMainWindow closed
  // the calls.
  OpenUiCalls();
  // Released only now that g_window is set, since held messages are dropped if they run and find
  // no window.
  ReleaseUiQueue();
  return true;
}

void DestroyMainWindow() {
  CloseUiCalls();
  // What was kept for a window that never came goes on; what it held for
  // the window finds none and is dropped, its senders already released.
  ReleaseUiQueue();
  for (auto& [id, timer] : g_timers) {
    timer->stop();
    timer->deleteLater();
  }
  g_timers.clear();
  if (g_window) {
    MainWidget* w = g_window.data();
    // Cleared before hide(), so a handler that hiding sets off already finds no window, and a
    // nested DestroyMainWindow does not handle this widget twice.
    g_window = nullptr;
    w->hide();
    w->deleteLater();
  }
}

// Subtracts the painted region from the client rectangle; nothing left over means a whole paint.
// Repainting just a 58 x 23 box in a 1232 x 778 window leaves a remainder, hence PartOfWindow. The
// grab is tested first because it also goes through paintEvent and sets a region.
PaintExtent CurrentPaintExtent(int width, int height) {
  if (g_grabbing) return PaintExtent::Elsewhere;
  if (QRegion(0, 0, width, height).subtracted(g_paintRegion).isEmpty()) {
    return PaintExtent::WholeWindow;
  }
  return PaintExtent::PartOfWindow;
}

bool GrabMainWindow(ImageCanvas& target) {
  if (!g_window) return false;
  QImage& img = target.Data()->image;
  QPainter p(&img);
  g_grabbing = true;
  // render() runs paintEvent, and with it onPaint, before it returns, so the flag covers just that
  // paint. The target keeps the size it came with.
  g_window->render(&p);
  g_grabbing = false;
  return true;
}

bool ReadMainWindowPixels(ImageCanvas& target) {
  if (!g_window || !g_window->isVisible()) return false;
  // The paints already asked for, which the loop would run next.
  QCoreApplication::sendPostedEvents(g_window.data(), QEvent::UpdateRequest);
  // The window's backing store holds what its paints and its children's
  // left, in device pixels.
  QBackingStore* store = g_window->backingStore();
  QPaintDevice* device = store ? store->paintDevice() : nullptr;
  // Only a store that paints into an image can be read this way; the cast below relies on this
  // test.
  if (!device || device->devType() != QInternal::Image) return false;
  const QImage& held = *static_cast<const QImage*>(device);
  // The store counts device pixels: at a scale of 1.5, a client area of 1232 x 778 becomes 1848 x
  // 1167.
  const QRect client(QPoint(0, 0), g_window->size() * g_window->devicePixelRatio());
  // The store need not match the client area in size, and copying beyond its edge would add pixels
  // that were never painted.
  const QRect shown = client & held.rect();
  if (shown.isEmpty()) return false;
  QImage pixels = held.copy(shown).convertToFormat(QImage::Format_RGB32);
  // The copy inherits the window's scale; at 1.0 the target's coordinates are plain device pixels.
  pixels.setDevicePixelRatio(1.0);
  target.Data()->image = std::move(pixels);
  return true;
}

bool MainWindowExists() { return !g_window.isNull(); }

void ShowMainWindow(bool show) {
  if (!g_window) return;
  if (show) {
    g_window->show();
    g_window->activateWindow();
    g_window->setFocus();
  } else {
    g_window->hide();
  }
}

bool MainWindowVisible() { return g_window && g_window->isVisible(); }

void MoveMainWindow(int x, int y) {
  if (g_window) g_window->move(x, y);
}

void SetClientSize(int width, int height) {
  if (g_window) g_window->resize(width, height);
}

void SetMainWindowFrameless(bool frameless) {
  if (!g_window || MainWindowFrameless() == frameless) return;
  // Changing the window flags recreates the native window and hides it.
  const bool visible = g_window->isVisible();
  const QSize size = g_window->size();
  g_window->setWindowFlag(Qt::FramelessWindowHint, frameless);
  g_window->resize(size);
  if (visible) g_window->show();
}

bool MainWindowFrameless() {
  return g_window && g_window->windowFlags().testFlag(Qt::FramelessWindowHint);
}

bool StartWindowDrag() {
  if (!g_window) return false;
  // Null until the native window has been created, which may not have happened before the first
  // show.
  QWindow* handle = g_window->windowHandle();
  return handle && handle->startSystemMove();
}

void GetClientSize(int* width, int* height) {
  int w = 0, h = 0;
  if (g_window) {
    w = g_window->width();
    h = g_window->height();
  }
  if (width) *width = w;
  if (height) *height = h;
}

double MainWindowDeviceScale() { return g_window ? g_window->devicePixelRatio() : 1.0; }

void InvalidateMainWindow() {
  RunOnUi([] {
    if (g_window) g_window->update();
  });
}

void PostToMainWindow(uint32_t msg, uintptr_t w, intptr_t l) {
  // Window and handler are looked up on delivery, so a message goes to the handlers registered by
  // then, not to those at the time of posting.
  PostToUi([msg, w, l] {
    if (g_window && g_handlers.onMessage) g_handlers.onMessage(msg, w, l);
  });
}

bool SendToMainWindow(uint32_t msg, uintptr_t w, intptr_t l) {
  // Waiting here would block the very loop that has to answer, so the handler is called directly,
  // ahead of queued posts. The result is true even when no onMessage is set.
  if (IsUiThread()) {
    if (!g_window) return false;
    if (g_handlers.onMessage) g_handlers.onMessage(msg, w, l);
    return true;
  }
  return CallOnUi([msg, w, l] {
    if (g_window && g_handlers.onMessage) g_handlers.onMessage(msg, w, l);
  });
}

void SetTimer(int id, int milliseconds) {
  RunOnUi([id, milliseconds] {
    // A reference into the map: a new id starts as null and the assignment below stores its timer.
    // A known id reuses its QTimer, so the timeout stays connected once and start() only restarts
    // it with the new interval.
    QTimer*& t = g_timers[id];
    if (!t) {
      t = new QTimer();
      QObject::connect(t, &QTimer::timeout, [id] {
        if (g_handlers.onTimer) g_handlers.onTimer(id);
      });
    }
    // Negative times become 0, which makes the timer fire whenever the event loop has nothing else
    // waiting.
    t->start(std::max(milliseconds, 0));
  });
}

void KillTimer(int id) {
  RunOnUi([id] {
    auto it = g_timers.find(id);
    if (it == g_timers.end()) return;
    it->second->stop();
    // onTimer may kill its own timer while the timeout signal is still being delivered, so the
    // object has to outlive this call.
    it->second->deleteLater();
    g_timers.erase(it);
  });
}

bool TimerRunning(int id) {
  auto it = g_timers.find(id);
  return it != g_timers.end() && it->second->isActive();
}

void SetBusy(bool busy) {
  g_busy.store(busy);
  PostToUi(ApplyCursor);
}

bool IsBusy() { return g_busy.load(); }

void FocusMainWindow() {
  PostToUi([] {
    if (!g_window) return;
    g_window->activateWindow();
    g_window->setFocus();
  });
}

bool KeyHeld(int virtualKey) {
  const Qt::KeyboardModifiers mods = QGuiApplication::keyboardModifiers();
  if (virtualKey == VkShift) return mods.testFlag(Qt::ShiftModifier);
  if (virtualKey == VkControl) return mods.testFlag(Qt::ControlModifier);
  return false;
}

// Windows virtual-key code of a Qt key (0 for keys the code never asks
// about).
int VirtualKeyFromQt(int key) {
  // Letters and digits run in the same order in both sets, so the offset carries over: Key_C is 2
  // past Key_A and gives 0x43.
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return 0x41 + (key - Qt::Key_A);
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return 0x30 + (key - Qt::Key_0);
  switch (key) {
    case Qt::Key_Backspace: return VkBack;
    case Qt::Key_Tab: return VkTab;
    case Qt::Key_Return:
    // Key_Enter is the keypad's key; the handlers cannot tell it from Return.
    case Qt::Key_Enter: return VkReturn;
    case Qt::Key_Escape: return VkEscape;
    case Qt::Key_Space: return VkSpace;
    case Qt::Key_Left: return VkLeft;
    case Qt::Key_Up: return VkUp;
    case Qt::Key_Right: return VkRight;
    case Qt::Key_Down: return VkDown;
    case Qt::Key_Delete: return VkDelete;
    case Qt::Key_Control: return 0x11;
    case Qt::Key_Shift: return 0x10;
    default: return 0;
  }
}

}  // namespace platform
