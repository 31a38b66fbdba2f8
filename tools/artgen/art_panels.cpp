// Module panels: the caption of every slider and list button of the layout
// on the light module area, placed at the rows the panel painters use.
// Captions are the catalogue's parameter names of the words the sliders
// show.
//
// A panel image carries no frame of its own: its place is fixed, and for
// most panels its top edge lies below the top of the value boxes of its
// first row (drawn at the track's top less five), so the program would draw
// over any outline there. The frame around every panel is the module view's,
// which the background draws where no row reaches.

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "tools/artgen/art_style.h"

#ifdef KV_ARTGEN_CATALOGUE
#include "catalogue/param_tables.h"
#endif

using namespace art;

namespace {

// Left end of the room for a caption that ends left of `controlLeft`:
// right-column controls start after the left column's value box and unit.
int CaptionLeft(int controlLeft, int imageLeft) {
  if (controlLeft >= 560) return std::max(imageLeft + 8, 510);
  return imageLeft + 8;
}

QString CaptionOf(const ArtEntry& e, const ArtItem& item) {
  if (item.word < 0) return QString::fromStdString(item.caption);
#ifdef KV_ARTGEN_CATALOGUE
  int row = std::atoi(ArtContent(e, "row", "-1").c_str());
  int model = std::atoi(ArtContent(e, "model", "0").c_str());
  // DS/OD, AMP and CAB keep one set of names, at model 0, for every model
  // (the user cabinets 43 and up included).
  if (ParamCount(row, model) == 0) model = 0;
  std::u16string_view name = ParamName(row, model, item.word);
  return QString::fromUtf16(name.data(), static_cast<qsizetype>(name.size()));
#else
  (void)e;
  return QString();
#endif
}

// `keepouts` in design coordinates: a caption stops short of them. A row
// that reaches past the card's top or bottom edge (`inner`) is cut back to
// it, so that a caption beside the first or last slider is never clipped.
void Caption(QPainter& p, const QRect& control, int imageLeft, const QString& text, bool dim,
             const std::vector<QRect>& keepouts, const QRect& inner) {
  if (text.isEmpty()) return;
  int left = CaptionLeft(control.left(), imageLeft);
  int right = control.left() - 10;
  QRect row(left, control.top() + control.height() / 2 - 12, right - left, 24);
  for (const QRect& k : keepouts)
    if (k.intersects(row)) right = std::min(right, k.left() - 4);
  if (right - left < 24) return;
  int top = std::max(row.top(), inner.top());
  int bottom = std::min(row.bottom(), inner.bottom());
  if (bottom - top < 11) return;
  QRect box(left, top, right - left, bottom - top + 1);
  FitCaption(p, box, text, Qt::AlignRight | Qt::AlignVCenter, std::min(14, box.height() - 4),
             dim ? kInkDim : kInk);
}

QRect ButtonRect(const ArtItem& item) {
  if (item.place < 0 || item.place >= kControlRectCount) return QRect();
  QRect r = R(g_ControlRects[item.place]);
  return r.translated(0, item.dy);
}

}  // namespace

bool RenderPanelArt(const ArtEntry& e, QImage& image) {
  if (e.role != "panel" && e.role != "points") return false;
  QPainter p;
  Begin(p, image, e);
  const int x0 = e.sites[0].x;
  const int y0 = e.sites[0].y;
  QRect card(x0, y0, image.width(), image.height());
  if (e.role == "panel") p.fillRect(card, kCard);
  std::vector<QRect> keepouts;
  for (const ArtRect& k : e.keepouts)
    keepouts.push_back(QRect(QPoint(x0 + k.left, y0 + k.top), QPoint(x0 + k.right, y0 + k.bottom)));
  // Rows stay a little inside the image.
  const QRect inner = card.adjusted(2, 2, -2, -2);
  p.setClipRect(inner);

  for (const ArtItem& item : ArtItems(e, "s")) {
    if (item.place < 0 || item.place > 14) continue;
    QRect track = R(SliderTrackRect(item.place));
    // A faint groove behind the slider row ties caption and track together.
    p.fillRect(QRect(CaptionLeft(track.left(), x0) - 2, track.top() - 7, track.right() + 72 -
                         CaptionLeft(track.left(), x0) + 2, 26),
               QColor(0xdc, 0xe0, 0xe5));
    Caption(p, track, x0, CaptionOf(e, item), item.dim, keepouts, inner);
  }
  for (const ArtItem& item : ArtItems(e, "nc")) {
    if (item.place < 0 || item.place > 14) continue;
    QRect track = R(SliderTrackRect(item.place));
    p.fillRect(QRect(track.left() - 6, track.top() - 7, track.width() + 78, 26), QColor(0xdc, 0xe0, 0xe5));
  }
  for (const ArtItem& item : ArtItems(e, "b")) {
    QRect box = ButtonRect(item);
    if (box.isNull()) continue;
    RoundBox(p, box, item.dim ? QColor(0xee, 0xf0, 0xf2) : kField, item.dim ? kInkDim : kCardLine, 4);
    QRect arrow(box.right() - 24, box.top(), 25, box.height());
    Chevron(p, arrow, item.dim ? kInkDim : kInk, 0);
    Caption(p, box, x0, CaptionOf(e, item), item.dim, keepouts, inner);
  }
  if (!ArtContent(e, "steps").empty()) {
    const int lefts[4] = {160, 342, 524, 706};
    bool dim = !ArtItems(e, "s").empty() && ArtItems(e, "s")[0].dim;
    for (int k = 0; k < 4; ++k) {
      QRect box(QPoint(lefts[k], 450), QPoint(lefts[k] + 169 - 1, 518 - 1));
      RoundBox(p, box, dim ? QColor(0xd9, 0xdd, 0xe2) : kField, kCardLine, 6);
    }
  }
  p.end();
  return true;
}
