/*
 * Shows a handler the first character of each key press in the edit box before the box takes it,
 * by an event filter on the main window's direct QLineEdit children. Call SetEditBoxCharHandler
 * once the box exists: earlier, the handler is stored but no filter is installed until the next
 * call.
 */
#include "platform/window/edit_box_chars.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

#include "platform/window/qt_internal.h"

namespace platform {
namespace {

bool (*g_charHandler)(char16_t) = nullptr;

class CharFilter : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && g_charHandler) {
      auto* k = static_cast<QKeyEvent*>(event);
      QString text = k->text();
      char16_t ch = 0;
      if (!text.isEmpty()) {
        ch = static_cast<char16_t>(text.at(0).unicode());
      } else if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
        // Enter counts as a carriage return even when its event carries no text.
        ch = u'\r';
      }
      if (ch && g_charHandler(ch)) return true;
    }
    return QObject::eventFilter(watched, event);
  }
};

QPointer<QLineEdit> g_filtered;

}  // namespace

void SetEditBoxCharHandler(bool (*handler)(char16_t ch)) {
  g_charHandler = handler;
  QWidget* window = MainWindowWidget();
  if (!window) return;
  for (QLineEdit* box : window->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly)) {
    // A second filter on the same box would hand the handler each unconsumed key twice.
    if (g_filtered == box) continue;
    box->installEventFilter(new CharFilter(box));
    g_filtered = box;
  }
}

}  // namespace platform
