/*
 * Keeps at most one modeless progress dialog behind free functions, held in a guarded pointer.
 * Steps and close requests are queued with PostToUi and look the dialog up again when they run, so
 * one that arrives after the dialog is gone does nothing. Closing is left to the registered
 * handler: neither the close box nor a posted code destroys the dialog by itself.
 */
#include "platform/window/loading_dialog.h"

#include <QCloseEvent>
#include <QDialog>
#include <QGuiApplication>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>

#include "platform/window/app.h"
#include "platform/window/qt_internal.h"

namespace platform {
namespace {

void (*g_closeHandler)(intptr_t) = nullptr;

class LoadingDialog : public QDialog {
 public:
  LoadingDialog() : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    // 309 x 53 dialog units of an 8-point dialog font.
    setFixedSize(464, 86);
    bar = new QProgressBar(this);
    bar->setGeometry(32, 31, 390, 23);
    bar->setTextVisible(false);
  }
  QProgressBar* bar = nullptr;

 protected:
  void closeEvent(QCloseEvent* e) override {
    // Ignored so that Qt does not hide the dialog; with no handler set, the close box has no
    // effect.
    e->ignore();
    if (g_closeHandler) g_closeHandler(0);
  }
  // Escape does nothing: the dialog gets no dialog-key treatment.
  void reject() override {}
};

QPointer<LoadingDialog> g_dialog;

}  // namespace

QWidget* LoadingDialogWidget() { return g_dialog.data(); }

bool CreateLoadingDialog(const std::u16string& title, int maximum) {
  if (!ApplicationExists() || g_dialog) return false;
  g_dialog = new LoadingDialog();
  g_dialog->setWindowTitle(QString::fromStdU16String(title));
  g_dialog->setModal(false);
  g_dialog->bar->setRange(0, maximum);
  g_dialog->bar->setValue(0);
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect area = screen->availableGeometry();
    // move() takes the top-left corner, so half of 464 x 86, that is 232 and 43, comes off the
    // centre.
    g_dialog->move(area.center() - QPoint(g_dialog->width() / 2, g_dialog->height() / 2));
  }
  return true;
}

void ShowLoadingDialog() {
  if (g_dialog) g_dialog->show();
}

void DestroyLoadingDialog() {
  if (!g_dialog) return;
  LoadingDialog* d = g_dialog.data();
  // Cleared before the deferred delete, so a new dialog can be created at once. The delete is
  // deferred because the close handler may call this from inside the dialog's own closeEvent.
  g_dialog = nullptr;
  d->hide();
  d->deleteLater();
}

bool LoadingDialogExists() { return !g_dialog.isNull(); }

int LoadingDialogProgress() { return g_dialog ? g_dialog->bar->value() : -1; }

void StepLoadingDialog() {
  PostToUi([] {
    if (!g_dialog) return;
    QProgressBar* bar = g_dialog->bar;
    // Steps past the end are dropped: with a maximum of 3, five steps leave the bar at 3.
    if (bar->value() < bar->maximum()) bar->setValue(bar->value() + 1);
  });
}

void PostLoadingDialogClose(intptr_t code) {
  PostToUi([code] {
    if (g_dialog && g_closeHandler) g_closeHandler(code);
  });
}

void SetLoadingDialogCloseHandler(void (*handler)(intptr_t code)) { g_closeHandler = handler; }

}  // namespace platform
