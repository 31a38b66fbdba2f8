#pragma once
// Qt objects that the parts of the window layer share.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QRegion>
#include <QPainter>
#include <QWidget>

#include <string>
#include <utility>
#include <vector>

#include "platform/window/text_style.h"

namespace platform {

struct ImageData {
  QImage image;               // ARGB32 (straight), ARGB32_Premultiplied or RGB32
  bool alpha = false;
  bool premultiplied = false;
};

struct ImageCanvasData {
  QImage image;               // RGB32
  int pen = 7;                // selected stock pen
  int brush = 0;              // selected stock brush
};

QWidget* MainWindowWidget();     // null when there is none
// The close the window system gives the main window (its close box): its
// close handler runs, or without one the window is destroyed. True when a
// close handler took it; false without a handler or a window.
bool CloseMainWindowAsAsked();
// The application's loops watch for SIGTERM, SIGHUP and SIGINT from now
// on, when EndOnSignals has taken them (the application has just been made).
void WatchEndSignals();
// They stop watching, and a signal no loop took is forgotten (the
// application is being destroyed); the handling stays (EndOnSignals).
void StopWatchingEndSignals();
QWidget* LoadingDialogWidget();  // null when there is none
// Dialogs that CloseOpenDialogs may close (by title).
void RegisterClosableDialog(QWidget* dialog);

// The painter of the main window while its paint handler runs.
QPainter* CurrentWindowPainter();
void SetCurrentWindowPainter(QPainter* painter);
// What the paint in progress covers, in client coordinates.
QRegion CurrentPaintRegion();

// Windows virtual-key code of a Qt key, 0 for keys nothing asks about.
int VirtualKeyFromQt(int key);

// The buttons of a message box of this kind (Yes and No relabelled when a
// label is given), each with the answer it gives.
std::vector<std::pair<QPushButton*, int>> AddMessageButtons(QMessageBox& box, uint32_t kind,
                                                           const std::u16string& yesLabel,
                                                           const std::u16string& noLabel);

QFont FontForStyle(const TextStyle& style);
// The average character width as Windows measures it for Arial: the weighted
// mean advance of ' ' and 'a' .. 'z'.
double WeightedAverageWidth(const QFont& font);
// Drops the cached fonts (before the application object goes).
void ClearFontCache();
inline QColor ColourFromRef(uint32_t c) {
  return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                static_cast<int>((c >> 16) & 0xFF));
}

}  // namespace platform
