/*
 * Draws the primitives from which the artwork renderers compose their images: fitted text, rounded
 * boxes, list fields, buttons, chevrons and radio rings. A renderer calls Begin first, which binds
 * the painter and moves its origin, then draws with rectangles converted by R, and ends the
 * painter itself. Text is measured and drawn through the same Font function, so a size that fits
 * when measured also fits when drawn. The shape helpers restore the painter's state, while FitText
 * leaves its font and pen set.
 */
#include "tools/artgen/art_style.h"

#include <algorithm>

#include <QFontMetrics>
#include <QPainterPath>
#include <QPolygonF>

namespace art {

QFont Font(int pixelSize, bool bold) {
  QFont f(QStringLiteral("Liberation Sans"));
  f.setPixelSize(pixelSize);
  f.setBold(bold);
  f.setStyleStrategy(QFont::PreferAntialias);
  return f;
}

QString ContentText(const ArtEntry& entry, const char* key) {
  QString t = QString::fromStdString(ArtContent(entry, key));
  t.replace('_', ' ');
  return t;
}

// Steps down one pixel at a time from the requested size. Size 8 is accepted without measuring, so
// a very long text can still be wider than the box. Only the width is tested, not the height.
void FitText(QPainter& p, const QRect& box, const QString& text, int flags, int pixelSize,
             const QColor& colour, bool bold) {
  int size = pixelSize;
  for (; size > 8; --size) {
    QFontMetrics fm(Font(size, bold));
    // A text of several lines fits when its widest line does.
    int widest = 0;
    for (const QString& line : text.split('\n')) widest = std::max(widest, fm.horizontalAdvance(line));
    if (widest <= box.width()) break;
  }
  p.setFont(Font(size, bold));
  p.setPen(colour);
  p.drawText(box, flags, text);
}

namespace {

int FitSize(const QString& text, int width, int pixelSize, bool bold) {
  int size = pixelSize;
  for (; size > 8; --size)
    if (QFontMetrics(Font(size, bold)).horizontalAdvance(text) <= width) break;
  return size;
}

}  // namespace

void FitCaption(QPainter& p, const QRect& box, const QString& text, int flags, int pixelSize,
                const QColor& colour) {
  // Past this test the text holds at least one blank, so the search below always sets `best`.
  if (FitSize(text, box.width(), pixelSize, true) >= 12 || !text.contains(' ')) {
    FitText(p, box, text, flags, pixelSize, colour);
    return;
  }
  // Break at the blank that balances the two lines best.
  int best = -1;
  int bestWidth = 1 << 30;
  QFontMetrics fm(Font(12, true));
  for (int i = 0; i < text.size(); ++i) {
    if (text[i] != ' ') continue;
    int w = std::max(fm.horizontalAdvance(text.left(i)), fm.horizontalAdvance(text.mid(i + 1)));
    // The strict comparison keeps the earlier blank when two breaks are equally wide.
    if (w < bestWidth) {
      bestWidth = w;
      best = i;
    }
  }
  QString first = text.left(best), second = text.mid(best + 1);
  // Both lines take the smaller of the two sizes, so one caption does not mix sizes.
  int size = std::min(FitSize(first, box.width(), 12, true), FitSize(second, box.width(), 12, true));
  // The lines meet at the box's middle and may stick out of it: a box 24 high at y = 0 gives h =
  // 14, with lines at -3 to 10 and 11 to 24.
  int h = box.height() / 2 + 2;
  QRect top(box.left(), box.center().y() - h, box.width(), h);
  QRect bottom(box.left(), box.center().y(), box.width(), h);
  int horizontal = flags & Qt::AlignHorizontal_Mask;
  FitText(p, top, first, horizontal | Qt::AlignBottom, size, colour);
  FitText(p, bottom, second, horizontal | Qt::AlignTop, size, colour);
}

void RoundBox(QPainter& p, const QRectF& r, const QColor& fill, const QColor& line, qreal radius,
              qreal lineWidth) {
  p.save();
  p.setBrush(fill);
  if (lineWidth > 0)
    p.setPen(QPen(line, lineWidth));
  else
    p.setPen(Qt::NoPen);
  // A pen straddles its path, so the inset of half its width keeps the outline within r: a 1.5
  // pixel line moves each side in by 0.75.
  QRectF rr = r.adjusted(lineWidth / 2, lineWidth / 2, -lineWidth / 2, -lineWidth / 2);
  p.drawRoundedRect(rr, radius, radius);
  p.restore();
}

void Chevron(QPainter& p, const QRectF& r, const QColor& colour, int dir) {
  QPointF c = r.center();
  qreal s = std::min(r.width(), r.height()) * 0.28;
  QPolygonF tri;
  if (dir == 0)
    tri << QPointF(c.x() - s, c.y() - s * 0.6) << QPointF(c.x() + s, c.y() - s * 0.6)
        << QPointF(c.x(), c.y() + s * 0.7);
  else if (dir == 1)
    tri << QPointF(c.x() + s * 0.6, c.y() - s) << QPointF(c.x() + s * 0.6, c.y() + s)
        << QPointF(c.x() - s * 0.7, c.y());
  else
    tri << QPointF(c.x() - s * 0.6, c.y() - s) << QPointF(c.x() - s * 0.6, c.y() + s)
        << QPointF(c.x() + s * 0.7, c.y());
  p.save();
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  p.drawPolygon(tri);
  p.restore();
}

void ListField(QPainter& p, const QRect& r) {
  RoundBox(p, r, kField, kCardLine, 4);
  QRect arrow(r.right() - 24, r.top(), 25, r.height());
  p.save();
  p.setPen(QPen(kCardLine, 1));
  p.drawLine(arrow.left(), r.top() + 4, arrow.left(), r.bottom() - 4);
  p.restore();
  Chevron(p, arrow, kInk, 0);
}

void Button(QPainter& p, const QRect& r, const QString& label, bool dark) {
  RoundBox(p, r, dark ? kChromeHi : QColor(0xc9, 0xcf, 0xd6), dark ? kChromeLine : kCardLine, 5);
  FitText(p, r.adjusted(4, 0, -4, 0), label, Qt::AlignCenter, std::min(15, r.height() - 6),
          dark ? kText : kInk);
}

void RadioRing(QPainter& p, int left, int top, const QColor& line) {
  p.save();
  p.setPen(QPen(line, 1.5));
  p.setBrush(kField);
  p.drawEllipse(QPointF(left + 7, top + 8), 6.5, 6.5);
  p.restore();
}

// QRect's corner constructor includes both corners, hence the -1: left 10 and right 20 give pixels
// 10 to 19, width 10.
QRect R(const ControlRect& r) { return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)); }
QRect R(const LayoutRect& r) { return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)); }

void Begin(QPainter& p, QImage& image, const ArtEntry& entry) {
  p.begin(&image);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setRenderHint(QPainter::TextAntialiasing, true);
  // With a site at (260, 18), layout point (272, 30) lands on image pixel (12, 12). Without sites
  // the origin stays at the image's corner.
  if (!entry.sites.empty()) p.translate(-entry.sites[0].x, -entry.sites[0].y);
}

void RenderPlaceholder(const ArtEntry& entry, QImage& image) {
  QPainter p;
  Begin(p, image, entry);
  RoundBox(p, QRectF(0, 0, image.width(), image.height()), QColor(0x55, 0x5c, 0x66, 200), kChromeLine, 3);
  FitText(p, QRect(2, 0, image.width() - 4, image.height()), QString::number(entry.id), Qt::AlignCenter, 13,
          kText);
  p.end();
}

}  // namespace art
