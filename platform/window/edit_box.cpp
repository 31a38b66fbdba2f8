/*
 * Keeps one QLineEdit as a direct child of the main window and offers it to the program through
 * free functions. Each function that touches the box looks it up afresh through Box(), so calls
 * made before CreateEditBox, or after the window has gone, do nothing or return empty values. The
 * key handler is held apart from the box: it may be set before the box exists and also serves a
 * box made later.
 */
#include "platform/window/edit_box.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

#include "platform/window/app.h"
#include "platform/window/main_window.h"
#include "platform/window/qt_internal.h"

namespace platform {
namespace {

bool (*g_keyHandler)(int, bool) = nullptr;
QPointer<QLineEdit> g_boxWidget;

// The box, or null once its main window is gone (it is deleted later).
QLineEdit* Box() {
  // The parent check matters while an old box still awaits deletion: g_boxWidget is set then,
  // though the main window is already gone or another one.
  QWidget* window = MainWindowWidget();
  if (!window || !g_boxWidget || g_boxWidget->parentWidget() != window) return nullptr;
  return g_boxWidget.data();
}

class KeyFilter : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && g_keyHandler) {
      auto* k = static_cast<QKeyEvent*>(event);
      int vk = VirtualKeyFromQt(k->key());
      // A key that maps to 0 skips the handler and goes to the box. Of the modifiers only Ctrl is
      // passed on.
      if (vk && g_keyHandler(vk, (k->modifiers() & Qt::ControlModifier) != 0)) return true;
    }
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

bool CreateEditBox() {
  QWidget* parent = MainWindowWidget();
  if (!parent || Box()) return false;
  g_boxWidget = new QLineEdit(parent);
  QLineEdit* box = g_boxWidget.data();
  box->setFrame(true);
  box->setAlignment(Qt::AlignCenter);  // the text centred, as the value labels
  // The filter is a child of the box, so it is deleted with it.
  box->installEventFilter(new KeyFilter(box));
  box->hide();
  return true;
}

bool EditBoxExists() { return Box() != nullptr; }

void SetEditBoxGeometry(int x, int y, int width, int height) {
  QLineEdit* box = Box();
  if (box) box->setGeometry(x, y, std::max(width, 0), std::max(height, 0));
}

void GetEditBoxGeometry(int* x, int* y, int* width, int* height) {
  QLineEdit* box = Box();
  QRect r = box ? box->geometry() : QRect();
  if (x) *x = r.x();
  if (y) *y = r.y();
  if (width) *width = box ? r.width() : 0;
  if (height) *height = box ? r.height() : 0;
}

void ShowEditBox(bool show) {
  // The lambda may run after this call has returned, so it copies show and looks the box up only
  // when it runs on the UI thread.
  auto apply = [show] {
    QLineEdit* box = Box();
    if (!box) return;
    if (show) {
      box->show();
    } else {
      box->hide();
    }
  };
  if (IsUiThread()) {
    apply();
  } else {
    PostToUi(apply);
  }
}

bool EditBoxVisible() {
  QLineEdit* box = Box();
  // Qt reports a child as not visible while its window is hidden, even after ShowEditBox(true).
  return box && box->isVisible();
}

void SetEditBoxFont(const TextStyle& style) {
  QLineEdit* box = Box();
  if (box) box->setFont(FontForStyle(style));
}

FontMapping EditBoxFont() {
  QLineEdit* box = Box();
  FontMapping out;
  if (!box) return out;
  QFont f = box->font();
  QFontMetricsF m(f);
  out.pixelSize = f.pixelSize();
  // Qt gives 0 for a font with no stretch set, which is reported as the normal 100.
  out.stretch = f.stretch() == 0 ? 100 : f.stretch();
  out.weight = f.weight();
  // QFontInfo names the family really in use, which can differ from the one the style asked for.
  out.family = QFontInfo(f).family().toStdU16String();
  out.ascent = m.ascent();
  out.descent = m.descent();
  out.averageWidth = WeightedAverageWidth(f);
  return out;
}

void SetEditBoxText(const std::u16string& text) {
  QLineEdit* box = Box();
  if (box) box->setText(QString::fromStdU16String(text));
}

std::u16string EditBoxText() {
  QLineEdit* box = Box();
  return box ? box->text().toStdU16String() : std::u16string();
}

void FocusEditBox() {
  QLineEdit* box = Box();
  if (!box) return;
  box->setFocus();
  box->selectAll();
}

void SetEditBoxKeyHandler(bool (*handler)(int virtualKey, bool ctrl)) { g_keyHandler = handler; }

}  // namespace platform
