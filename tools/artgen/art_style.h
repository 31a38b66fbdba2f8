#pragma once

// Drawing style of the generated artwork: one palette and a few helpers,
// shared by every renderer. Dark window chrome; light surfaces wherever the
// program draws black text (module view, preset list, pages).

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QRectF>
#include <QString>

#include "tools/artgen/art_manifest.h"
#include "ui/layout_tables.h"

namespace art {

// Chrome.
inline const QColor kWindow{0x1b, 0x1e, 0x23};
inline const QColor kChrome{0x27, 0x2b, 0x32};
inline const QColor kChromeHi{0x34, 0x3a, 0x44};
inline const QColor kChromeLine{0x48, 0x50, 0x5c};
inline const QColor kText{0xe8, 0xea, 0xed};
inline const QColor kTextDim{0x9a, 0xa3, 0xad};
inline const QColor kAccent{0xf6, 0xae, 0x45};
inline const QColor kOn{0x5c, 0xc2, 0x6a};
// Light surfaces.
inline const QColor kArea{0xe6, 0xe9, 0xed};
inline const QColor kCard{0xe6, 0xe9, 0xed};
inline const QColor kCardLine{0x8e, 0x97, 0xa2};
inline const QColor kField{0xfa, 0xfb, 0xfc};
inline const QColor kInk{0x22, 0x26, 0x2b};
inline const QColor kInkDim{0xa4, 0xaa, 0xb2};
inline const QColor kHeader{0xbd, 0xc4, 0xcc};

// The update button of the launcher's window, in the place every one of its
// pictures gives it (the background's, 1.png's and 2.png's): (161, 154),
// 80 x 25 in window pixels, one pixel inside the button's hit area.
inline const QRectF kLauncherButton(161, 154, 80, 25);

QFont Font(int pixelSize, bool bold = true);

// A text of the entry's content (key=value), '_' standing for a blank.
QString ContentText(const ArtEntry& entry, const char* key);

// Text inside `box`, shrunk (down to 8 px) until its widest line fits the box
// width.
void FitText(QPainter& p, const QRect& box, const QString& text, int flags, int pixelSize,
             const QColor& colour, bool bold = true);

// Like FitText, but a caption that would shrink below 12 pixels on one line
// is broken at a blank into two lines.
void FitCaption(QPainter& p, const QRect& box, const QString& text, int flags, int pixelSize,
                const QColor& colour);

void RoundBox(QPainter& p, const QRectF& r, const QColor& fill, const QColor& line,
              qreal radius = 5, qreal lineWidth = 1);

// A field with a drop-down chevron in its last 25 pixels.
void ListField(QPainter& p, const QRect& r);
// A push button with a label.
void Button(QPainter& p, const QRect& r, const QString& label, bool dark = false);
// An empty radio ring, sized so that the 8 x 8 mark drawn at
// (left + 3, top + 4) sits in its middle.
void RadioRing(QPainter& p, int left, int top, const QColor& line = kCardLine);
void Chevron(QPainter& p, const QRectF& r, const QColor& colour, int dir);  // 0 down, 1 left, 2 right

// Layout rectangles as Qt rectangles (inclusive right/bottom kept as the
// exclusive end, which is what the painters fill).
QRect R(const ControlRect& r);
QRect R(const LayoutRect& r);

// A painter on an image, with antialiasing and the origin moved to the
// image's first draw site, so that layout rectangles can be used as they
// stand.
void Begin(QPainter& p, QImage& image, const ArtEntry& entry);

// Placeholder: a small labelled tile for an image that no painter draws.
void RenderPlaceholder(const ArtEntry& entry, QImage& image);

}  // namespace art

// The question of a TONE CAP import overlay in its text place, in window
// coordinates, as the overlay pictures carry it.
void DrawOverlayQuestion(QPainter& p, const QString& question);

// Renderers by role group.
bool RenderWindowArt(const ArtEntry& entry, QImage& image);
bool RenderPanelArt(const ArtEntry& entry, QImage& image);
bool RenderPageArt(const ArtEntry& entry, QImage& image);
bool RenderLauncherArt(const ArtEntry& entry, QImage& image);
