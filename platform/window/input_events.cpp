/*
 * Feeds made-up pointer, key and wheel input to the main window and closes modal dialogs. Pointer
 * and key events enter at the QWindow, so Qt finds the receiving widget and applies modality
 * itself; the wheel goes straight to a widget and has to do both by hand. The held buttons and a
 * running clock persist between calls, so a drag is a press, moves and a release, in that order.
 * The calls belong on Qt's GUI thread.
 */
#include "platform/window/input_events.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPointer>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include "platform/window/main_window.h"
#include "platform/window/qt_internal.h"

// The window system's entry points for input (exported by Qt Gui, as its
// test library declares them): the event is delivered at once, as from a
// real device.
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
                                      Qt::MouseButtons state, Qt::MouseButton button,
                                      QEvent::Type type, Qt::KeyboardModifiers mods, int timestamp);
// Both declarations must match Qt's signatures exactly and stay outside the namespace; inside it
// they would name other functions and fail to link.
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* window, QEvent::Type type, int key,
                                    Qt::KeyboardModifiers mods, const QString& text,
                                    bool autorep, ushort count);

namespace platform {
namespace {

// Kept between calls so that a move after a press, or a wheel turn during one, reports the left
// button as held.
Qt::MouseButtons g_buttons;
int g_timestamp = 0;

// Null when there is no main window or it is hidden; the Deliver functions then return false and
// send nothing.
QWindow* ShownWindow() {
  QWidget* w = MainWindowWidget();
  if (!w || !w->isVisible()) return nullptr;
  return w->windowHandle();
}

bool Mouse(QEvent::Type type, int x, int y) {
  QWindow* window = ShownWindow();
  if (!window) return false;
  const QPointF local(x, y);
  const QPointF global = window->mapToGlobal(QPoint(x, y));
  // A move changes no button, so it names none; buttons already held travel in g_buttons.
  Qt::MouseButton button = Qt::NoButton;
  if (type == QEvent::MouseButtonPress) {
    button = Qt::LeftButton;
    // The state is updated before sending, because Qt expects it as it is after the change: a
    // press includes its button, a release no longer does.
    g_buttons |= Qt::LeftButton;
  } else if (type == QEvent::MouseButtonRelease) {
    button = Qt::LeftButton;
    g_buttons &= ~Qt::MouseButtons(Qt::LeftButton);
  }
  // Time has to advance from event to event. Press, release, press puts the two presses 20 ms
  // apart, close enough for Qt to see a double click.
  g_timestamp += 10;
  qt_handleMouseEvent(window, local, global, g_buttons, button, type, Qt::NoModifier, g_timestamp);
  return true;
}

int QtKeyOf(int virtualKey) {
  // Letters and digits map by offset: 0x43 is 2 past 0x41 and gives Qt::Key_C. Codes not listed
  // give 0, which Key refuses.
  if (virtualKey >= 0x41 && virtualKey <= 0x5A) return Qt::Key_A + (virtualKey - 0x41);
  if (virtualKey >= 0x30 && virtualKey <= 0x39) return Qt::Key_0 + (virtualKey - 0x30);
  switch (virtualKey) {
    case VkBack: return Qt::Key_Backspace;
    case VkTab: return Qt::Key_Tab;
    case VkReturn: return Qt::Key_Return;
    case VkEscape: return Qt::Key_Escape;
    case VkSpace: return Qt::Key_Space;
    case VkLeft: return Qt::Key_Left;
    case VkUp: return Qt::Key_Up;
    case VkRight: return Qt::Key_Right;
    case VkDown: return Qt::Key_Down;
    case VkDelete: return Qt::Key_Delete;
    default: return 0;
  }
}

bool Key(int key, Qt::KeyboardModifiers mods, const QString& text) {
  QWindow* window = ShownWindow();
  if (!window || key == 0) return false;
  // Press and release go out as a pair, so no key stays down between calls.
  qt_handleKeyEvent(window, QEvent::KeyPress, key, mods, text, false, 1);
  qt_handleKeyEvent(window, QEvent::KeyRelease, key, mods, text, false, 1);
  return true;
}

}  // namespace

bool DeliverPointerMove(int x, int y) { return Mouse(QEvent::MouseMove, x, y); }
bool DeliverPointerPress(int x, int y) { return Mouse(QEvent::MouseButtonPress, x, y); }
bool DeliverPointerRelease(int x, int y) { return Mouse(QEvent::MouseButtonRelease, x, y); }

bool DeliverWheel(int x, int y, int delta) {
  QWidget* main = MainWindowWidget();
  if (!ShownWindow()) return false;
  // A modal dialog holds the wheel away from the window, as it does the
  // rest of the input.
  if (QApplication::activeModalWidget()) return true;
  // Null where no child covers the point; the window itself then takes the wheel.
  QWidget* target = main->childAt(x, y);
  if (!target) target = main;
  // The receiver expects the position in its own coordinates, not the window's.
  const QPointF local = target->mapFrom(main, QPointF(x, y));
  // The delta is passed as the vertical angle, in eighths of a degree, so 120 is one notch of a
  // common wheel; the pixel delta stays empty.
  QWheelEvent e(local, main->mapToGlobal(QPointF(x, y)), QPoint(), QPoint(0, delta),
                g_buttons, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(target, &e);
  return true;
}

bool DeliverKey(int virtualKey, bool ctrl) {
  const int key = QtKeyOf(virtualKey);
  QString text;
  // With Ctrl the text stays empty, so the key can act as a shortcut without typing a letter.
  if (!ctrl) {
    // No Shift is sent, so letters are lower case: 0x41 + 0x20 is 0x61, 'a'.
    if (virtualKey >= 0x41 && virtualKey <= 0x5A) text = QChar(virtualKey + 0x20);
    if (virtualKey >= 0x30 && virtualKey <= 0x39) text = QChar(virtualKey);
    if (virtualKey == VkReturn) text = QStringLiteral("\r");
    if (virtualKey == VkEscape) text = QChar(0x1B);
    if (virtualKey == VkSpace) text = QStringLiteral(" ");
    if (virtualKey == VkBack) text = QChar(0x08);
  }
  return Key(key, ctrl ? Qt::ControlModifier : Qt::NoModifier, text);
}

bool DeliverChar(char16_t ch) {
  int key = 0;
  if (ch >= u'a' && ch <= u'z') {
    // 'c' and 'C' both give Qt::Key_C; only the text sent along keeps the case.
    key = Qt::Key_A + (ch - u'a');
  } else if (ch >= 0x20 && ch < 0x7F) {
    key = ch;  // Qt's keys of printable ASCII are their upper-case codes
  }
  // For a character outside printable ASCII key is still 0, so nothing is sent and the result is
  // false.
  return Key(key, Qt::NoModifier, QString(QChar(ch)));
}

bool ModalDialogOpen() { return QApplication::activeModalWidget() != nullptr; }

bool CloseModalDialog() {
  QWidget* modal = QApplication::activeModalWidget();
  if (!modal) return false;
  if (auto* dialog = qobject_cast<QDialog*>(modal)) {
    // Ends the dialog with the Rejected result, as Escape normally does.
    dialog->reject();
  } else {
    modal->close();
  }
  // True means a modal widget was found, not that it has gone: close() can be refused. Nested
  // dialogs take one call each.
  return true;
}

}  // namespace platform
