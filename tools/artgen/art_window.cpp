// The main window's artwork: background, toolbar and tab states, preset
// strip, module header, chain blocks, markers, icons and small highlights.

#include <QPainterPath>
#include <QPolygonF>

#include "tools/artgen/art_style.h"

using namespace art;

namespace {

// Draws one image of the main window per manifest entry, choosing the painter by the entry's role
// string. RenderWindowArt is the way in: it returns true once a role is drawn, or false so that
// the caller can try the next renderer. The background and the roles that call Begin work in
// window coordinates, while the other painters work in the image's own. State images lie over the
// background, so both sides take their places from the same g_ControlRects rows. RenderManifest
// hands each image over filled with transparency, and whatever a painter leaves untouched stays
// see-through.
const char* const kModuleShort[15] = {"",     "SYNTH", "COMP", "WAH",  "FX A",   "DS/OD", "AMP", "CAB",
                                      "NS",   "TONE CAP", "EQ", "FX B", "DELAY", "REVERB", "VOL"};

// Where a control's label sits in the background, so that hover and pressed
// states can draw it at the very same place.
QRect LabelRectOf(int id) {
  switch (id) {
    case 1: case 5: return R(g_ControlRects[1]);
    case 2: case 6: return R(g_ControlRects[2]);
    case 3: case 7: return R(g_ControlRects[3]);
    case 4: case 8: return R(g_ControlRects[4]);
    case 14: return R(g_ControlRects[8]);
    case 15: return R(g_ControlRects[9]);
    case 16: return R(g_ControlRects[10]);
    case 17: return R(g_ControlRects[11]);
    case 214: return R(g_ControlRects[89]);
    case 224: return R(g_ControlRects[112]);
    case 180: return R(g_ControlRects[41]);
    // A null rectangle tells RenderWindowArt to centre the label in the image itself.
    default: return QRect();
  }
}

// Image and window coordinates are the same here, so no offsets are needed. Later fills cover
// earlier ones, which is why each area is filled before its lines and labels.
void DrawBackground(QImage& image) {
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.fillRect(image.rect(), kWindow);

  // Title band.
  p.fillRect(QRect(0, 0, kDesignWidth, 34), kChrome);
  p.setPen(kChromeLine);
  p.drawLine(0, 34, kDesignWidth, 34);
  FitText(p, QRect(20, 0, 300, 34), "TAVEL STUDIO", Qt::AlignVCenter | Qt::AlignLeft, 17, kAccent);
  FitText(p, QRect(178, 0, 320, 34), "KV710 Lite  editor", Qt::AlignVCenter | Qt::AlignLeft, 14, kTextDim, false);

  // Toolbar.
  FitText(p, QRect(22, 40, 300, 32), "KV710 LITE", Qt::AlignVCenter | Qt::AlignLeft, 26, kText);
  const char* const toolbar[4] = {"SAVE", "IMPORT", "EXPORT", "FIRMWARE"};
  for (int k = 0; k < 4; ++k) Button(p, R(g_ControlRects[1 + k]), toolbar[k], true);

  // Tempo display.
  QRect tempo = R(g_ControlRects[80]).adjusted(-4, -3, 4, 3);
  RoundBox(p, tempo, QColor(0x10, 0x12, 0x15), kChromeLine, 4);
  FitText(p, QRect(tempo.left() - 60, tempo.top(), 56, tempo.height()), "TEMPO",
          Qt::AlignVCenter | Qt::AlignRight, 12, kTextDim);
  FitText(p, QRect(tempo.right() + 5, tempo.top(), 40, tempo.height()), "BPM", Qt::AlignVCenter | Qt::AlignLeft,
          12, kTextDim);

  // FX LOOP switch and the page tabs.
  Button(p, R(g_ControlRects[41]), "FX LOOP", true);
  // These are the rows LabelRectOf returns for the images 14, 214, 15, 16 and 17, in this order.
  // If a tab moves to another row, change both, or its state image draws the name beside the one
  // in the background.
  const int tabRows[5] = {8, 89, 9, 10, 11};
  const char* const tabNames[5] = {"SYSTEM", "MIDI", "CTRL", "GLOBAL EQ", "EXP"};
  for (int k = 0; k < 5; ++k) Button(p, R(g_ControlRects[tabRows[k]]), tabNames[k], true);

  // Preset strip place (the strip images cover it).
  RoundBox(p, R(g_ControlRects[5]), kCard, kCardLine, 6);

  // Module view: header place and panel area, framed by one-pixel lines at
  // x 83 and 952 and y 527 (the header bar closes it at the top). The frame
  // of every module's panel: the panels draw inside it.
  p.fillRect(R(g_ControlRects[6]).adjusted(0, 0, 22, 0), kHeader);
  // Covers x 83 to 952 and y 314 to 527, both ends included: 870 by 214 pixels. It is filled
  // before the frame because the frame lines run along its outermost columns and its last row.
  QRect area(83, 314, 952 - 83 + 1, 528 - 314);
  p.fillRect(area, kArea);
  p.fillRect(QRect(83, 265, 1, 527 - 265 + 1), kCardLine);
  p.fillRect(QRect(952, 265, 1, 527 - 265 + 1), kCardLine);
  p.fillRect(QRect(83, 527, 952 - 83 + 1, 1), kCardLine);

  // Preset list and its scrollbar track.
  QRect list = R(g_ControlRects[16]);
  FitText(p, QRect(list.left(), list.top() - 22, 150, 20), "PRESETS", Qt::AlignLeft | Qt::AlignVCenter, 13,
          kTextDim);
  p.fillRect(list, kCard);
  p.setPen(kCardLine);
  // drawRect paints its outline one pixel beyond the given width and height, so the rectangle is
  // shrunk by one to keep the right and bottom lines inside the list.
  p.drawRect(list.adjusted(0, 0, -1, -1));
  // Eighteen separators make nineteen rows of 23 pixels. The first line is at top + 21 and the
  // last at top + 412, and none is drawn below the final row.
  for (int i = 1; i < 19; ++i) {
    p.setPen(QColor(0xd2, 0xd7, 0xdd));
    p.drawLine(list.left() + 2, list.top() + 23 * i - 2, list.right() - 2, list.top() + 23 * i - 2);
  }
  // The track has fixed coordinates, y 184 to 609, and does not follow g_ControlRects if the list
  // is moved there.
  QRect track(1183, 184, 20, 596 - 184 + 14);
  RoundBox(p, track, QColor(0x12, 0x14, 0x17), kChromeLine, 6);

  // Chain area with its signal path.
  QRect chain(20, 530, 950 - 20, 748 - 530);
  RoundBox(p, chain, kChrome, kChromeLine, 8);
  FitText(p, QRect(28, 532, 60, 16), "IN", Qt::AlignLeft | Qt::AlignVCenter, 12, kTextDim);
  FitText(p, QRect(28, 628, 60, 16), "OUT", Qt::AlignLeft | Qt::AlignVCenter, 12, kTextDim);
  QPen path(kChromeLine, 3);
  p.setPen(path);
  // Positions 0 to 5 form the upper row and 6 to 11 the lower one, running back from right to
  // left. The path is 80 pixels below a block's top, where a block's body (4 to 90) covers it, so
  // it shows between the blocks.
  int y1 = g_ButtonRects[0].top + 80;
  int y2 = g_ButtonRects[6].top + 80;
  int xr = 905;
  p.drawLine(40, y1, xr, y1);
  p.drawLine(xr, y1, xr, y2);
  p.drawLine(xr, y2, 40, y2);
  // Chevron directions used in this file are 0 down, 1 left and 2 right. Gaps 1 to 5 therefore
  // point right and 7 to 12 left, each centred 80 pixels below the gap's top. Gap 6 falls between
  // the two directions and is skipped; the turn gets its own chevron after the loop.
  for (int g = 1; g <= 12; ++g) {
    if (g == 6) continue;
    const LayoutRect& gr = g_ChainGapRects[g];
    QRectF c(gr.left, gr.top + 80 - 7, gr.right - gr.left, 14);
    Chevron(p, c, kTextDim, g < 6 ? 2 : 1);
  }
  Chevron(p, QRectF(xr - 8, (y1 + y2) / 2 - 8, 16, 16), kTextDim, 0);
}

// trail is a bit mask: bit 0 lights DELAY TRAIL and bit 1 REVERB TRAIL. With trail 2, the first
// pill stays grey and the second is lit.
void DrawStrip(QImage& image, int trail) {
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, true);
  RoundBox(p, QRectF(0, 0, image.width(), image.height()), kCard, kCardLine, 6);
  FitText(p, QRect(8, 2, 80, 14), "PRESET", Qt::AlignLeft | Qt::AlignVCenter, 10, kInkDim);
  p.setPen(QPen(kCardLine, 1));
  p.drawLine(90, 10, 90, 58);
  p.drawLine(440 + 122, 10, 440 + 122, 58);
  const char* const names[2] = {"DELAY TRAIL", "REVERB TRAIL"};
  for (int k = 0; k < 2; ++k) {
    bool on = (trail >> k) & 1;
    // The pills start at y 9 and 37. They end ten pixels before the divider at 562, and the radius
    // of 11, half their height, gives them fully round ends.
    QRect pill(452, 9 + 28 * k, 100, 22);
    RoundBox(p, pill, on ? kAccent : QColor(0xd3, 0xd8, 0xde), on ? QColor(0xb8, 0x7a, 0x22) : kCardLine, 11);
    FitText(p, pill.adjusted(6, 0, -6, 0), names[k], Qt::AlignCenter, 11, on ? kInk : kInkDim);
  }
}

// The body leaves a margin around itself that must stay transparent: the hover and selection rings
// of DrawFrame lie in it and have to remain visible when the block is drawn over them.
void DrawChainBlock(QImage& image, int module, bool on) {
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, true);
  QRectF body(4, 4, 81, 86);
  QColor fill = on ? kOn : kChromeHi;
  QColor line = on ? QColor(0x3d, 0x8f, 0x49) : kChromeLine;
  RoundBox(p, body, fill, line, 7, 1.5);
  // Lamp.
  p.setPen(Qt::NoPen);
  p.setBrush(on ? QColor(0xe9, 0xff, 0xe4) : QColor(0x20, 0x23, 0x28));
  p.drawEllipse(QPointF(74, 15), 5, 5);
  // kModuleShort is indexed from 1 and its entry 0 is empty, so a missing module value, which
  // arrives here as 0, shows a question mark, as does a number above 14.
  QString name = module >= 1 && module <= 14 ? kModuleShort[module] : "?";
  FitText(p, QRect(8, 26, 73, 36), name, Qt::AlignCenter, 17, on ? kInk : kText);
  FitText(p, QRect(8, 66, 73, 18), on ? "ON" : "OFF", Qt::AlignCenter, 12,
          on ? QColor(0x1b, 0x4d, 0x24) : kTextDim);
}

void DrawFrame(QImage& image, const QColor& colour) {
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(QPen(colour, 3));
  p.setBrush(Qt::NoBrush);
  // The pen is three pixels wide and reaches 1.5 to each side of the outline, so the ring fills
  // exactly 89 by 94 pixels, the size of a chain block. Its inner edge is at 3, just outside the
  // block body, which starts at 4.
  p.drawRoundedRect(QRectF(1.5, 1.5, 86, 91), 9, 9);
}

const QColor kMarkerColours[4] = {QColor(0x4f, 0xc3, 0xf7), QColor(0xba, 0x68, 0xc8), QColor(0xff, 0xd5, 0x4f),
                                  QColor(0xef, 0x53, 0x50)};

void DrawMarker(QImage& image, int k, bool dragged) {
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, true);
  // The mask keeps the index within the four colours, while the printed number goes on counting: k
  // 5 takes colour 1 and shows 6.
  QColor c = kMarkerColours[k & 3];
  RoundBox(p, QRectF(0, 0, image.width(), image.height()), c, dragged ? Qt::white : c.darker(160), 4,
           dragged ? 2 : 1);
  FitText(p, QRect(0, 0, image.width(), image.height()), QString::number(k + 1), Qt::AlignCenter, 11, kInk);
}

// Strokes are placed relative to r, and save and restore keep the pen and brush changes from
// reaching the caller. A name that matches no branch gets the edit mark.
void DrawIcon(QPainter& p, const QString& icon, const QRectF& r, const QColor& ink) {
  p.save();
  p.setPen(QPen(ink, 1.8, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  QPointF c = r.center();
  if (icon == "clear" || icon == "clear1" || icon == "clear2") {
    // The cross reaches a quarter of the width to each side of the centre: in a 16 pixel icon s is
    // 4 and the cross spans 8.
    qreal s = r.width() * 0.25;
    p.drawLine(QPointF(c.x() - s, c.y() - s), QPointF(c.x() + s, c.y() + s));
    p.drawLine(QPointF(c.x() + s, c.y() - s), QPointF(c.x() - s, c.y() + s));
  } else if (icon == "load") {
    p.drawLine(QPointF(c.x(), r.top() + 3), QPointF(c.x(), c.y() + 2));
    p.drawLine(QPointF(c.x() - 3, c.y() - 1), QPointF(c.x(), c.y() + 2));
    p.drawLine(QPointF(c.x() + 3, c.y() - 1), QPointF(c.x(), c.y() + 2));
    p.drawLine(QPointF(r.left() + 3, r.bottom() - 3), QPointF(r.right() - 3, r.bottom() - 3));
  } else if (icon == "rename") {
    p.drawLine(QPointF(r.left() + 3, r.bottom() - 3), QPointF(r.right() - 3, r.top() + 4));
    p.drawLine(QPointF(r.left() + 3, r.bottom() - 2), QPointF(r.left() + 6, r.bottom() - 2));
  } else {  // edit mark
    p.setBrush(ink);
    p.drawEllipse(c, r.width() * 0.22, r.width() * 0.22);
  }
  p.restore();
}

}  // namespace

bool RenderWindowArt(const ArtEntry& e, QImage& image) {
  const std::string& role = e.role;
  const QRectF whole(0, 0, image.width(), image.height());
  if (role == "background") {
    DrawBackground(image);
    return true;
  }
  if (role == "hover" || role == "pressed" || role == "tab" || role == "lit") {
    QPainter p;
    Begin(p, image, e);
    // place is where the image stands in the window, taken from its first site, so entries with
    // these roles must list one. Drawing in window coordinates lets label rectangles from
    // g_ControlRects be used unchanged.
    QRect place(QPoint(e.sites[0].x, e.sites[0].y), QSize(image.width(), image.height()));
    // Selects the controls that get a fainter fill and kText. The others get a stronger fill and
    // kInk: a hover with id 1 has alpha 70, one with id 161 has 95.
    bool chrome = e.id < 30 || e.id == 214 || e.id == 224 || e.id == 180;
    QColor fill = kAccent;
    if (role == "hover") fill.setAlpha(chrome ? 70 : 95);
    if (role == "pressed") fill.setAlpha(200);
    if (role == "tab") fill.setAlpha(chrome ? 110 : 190);
    // Replaces the accent colour altogether, so none of the alpha values above applies to a lit
    // control.
    if (role == "lit") fill = kOn;
    RoundBox(p, place, fill, role == "lit" ? kOn.darker(140) : kAccent, 5, 2);
    // The image's place cannot stand in for the control: image 2 is drawn two pixels left of
    // control rectangle 2, and a label centred in the image would be off by a pixel or so.
    QRect label = LabelRectOf(e.id);
    if (label.isNull()) label = place;
    QColor ink = (role == "pressed" || role == "lit" || !chrome) ? kInk : kText;
    Q_UNUSED(ink);
    // The size limit is 15, or less in a low control: a label 18 pixels high allows 12.
    FitText(p, label.adjusted(4, 0, -4, 0), ContentText(e, "text"), Qt::AlignCenter, std::min(15, label.height() - 6),
            (role == "pressed" || role == "lit" || !chrome) ? kInk : kText);
    if (role == "tab") {
      // The underline takes the three rows above the last one, leaving the last row to the border.
      p.fillRect(QRect(place.left() + 6, place.bottom() - 3, place.width() - 12, 3), kAccent);
    }
    p.end();
    return true;
  }
  if (role == "header_bar") {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.fillRect(image.rect(), kHeader);
    p.setPen(kCardLine);
    p.drawLine(0, image.height() - 1, image.width(), image.height() - 1);
    // The page arrows: left at (83, 294), right at (931, 294).
    for (int k = 0; k < 2; ++k) {
      // Control rectangles are in window coordinates and the bar stands at (83, 265), so that
      // corner is subtracted. The left arrow at (83, 294) lands at (0, 29) in the image.
      const ControlRect& a = g_ControlRects[k == 0 ? 13 : 14];
      QRectF r(a.left - 83, a.top - 265, a.right - a.left, a.bottom - a.top);
      RoundBox(p, r, QColor(0xa6, 0xae, 0xb8), kCardLine, 3);
      Chevron(p, r, kInk, k == 0 ? 1 : 2);
    }
    return true;
  }
  if (role == "cover_bar" || role == "cover_card") {
    image.fill(role == "cover_bar" ? kHeader : kCard);
    return true;
  }
  if (role == "arrow_hover") {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    RoundBox(p, whole, kAccent, kAccent.darker(130), 3);
    // Any direction other than "left", a missing one included, points right.
    Chevron(p, whole, kInk, ArtContent(e, "dir") == "left" ? 1 : 2);
    return true;
  }
  if (role == "header" || role == "header_slot") {
    QPainter p;
    Begin(p, image, e);
    QRect place(QPoint(e.sites[0].x, e.sites[0].y), QSize(image.width(), image.height()));
    p.fillRect(place, kHeader);
    QRect field = R(g_ControlRects[7]);
    // The caption ends eight pixels left of the field: it starts four pixels inside the image, and
    // its width is the distance to the field less 12.
    FitText(p, QRect(place.left() + 4, field.top(), field.left() - place.left() - 12, field.height()),
            role == "header" ? "MODEL" : "SLOT", Qt::AlignRight | Qt::AlignVCenter, 13, kInk);
    ListField(p, field);
    p.end();
    return true;
  }
  if (role == "header_plain") {
    // Nothing is painted, so the header bar beneath shows through.
    image.fill(Qt::transparent);
    return true;
  }
  if (role == "strip") {
    // A missing or non-numeric value becomes 0, which draws both trails off.
    DrawStrip(image, std::atoi(ArtContent(e, "trail", "0").c_str()));
    return true;
  }
  if (role == "chain_off" || role == "chain_on") {
    DrawChainBlock(image, std::atoi(ArtContent(e, "module", "0").c_str()), role == "chain_on");
    return true;
  }
  if (role == "frame_hover") {
    DrawFrame(image, QColor(0xff, 0xff, 0xff, 170));
    return true;
  }
  if (role == "frame_select") {
    DrawFrame(image, kAccent);
    return true;
  }
  if (role == "marker" || role == "marker_drag") {
    DrawMarker(image, std::atoi(ArtContent(e, "marker", "0").c_str()), role == "marker_drag");
    return true;
  }
  if (role == "gap") {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    QColor glow = kAccent;
    glow.setAlpha(90);
    RoundBox(p, whole, glow, kAccent, 4, 1);
    // The insertion bar is four pixels wide and centred: in an image 20 wide it covers x 8 to 12,
    // with two pixels free above and below.
    p.fillRect(QRectF(image.width() / 2.0 - 2, 2, 4, image.height() - 4), kAccent);
    return true;
  }
  if (role == "thumb") {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    // The radius never exceeds half the width, so a thumb 8 pixels wide gets 4 instead of 6.
    RoundBox(p, whole, QColor(0xc9, 0xcf, 0xd6), QColor(0x6a, 0x73, 0x7e), std::min(6, image.width() / 2), 1);
    return true;
  }
  if (role == "list_arrow") {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    RoundBox(p, whole, kAccent, kAccent.darker(130), 4);
    Chevron(p, whole, kInk, 0);
    return true;
  }
  if (role == "icon" || role == "icon_hover") {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    bool hover = role == "icon_hover";
    QString icon = QString::fromStdString(ArtContent(e, "icon"));
    QColor ink = kInk;
    QColor fill = hover ? kAccent : QColor(0xf2, 0xf4, 0xf6);
    // These two fills replace the hover fill too, so for clear1 and clear2 only the border shows
    // the hover. merge_marker uses the same two colours; keep them equal.
    if (icon == "clear1") fill = QColor(0, 204, 255);
    if (icon == "clear2") fill = QColor(214, 41, 172);
    RoundBox(p, whole, fill, hover ? kAccent.darker(140) : kCardLine, 3);
    DrawIcon(p, icon, whole, ink);
    return true;
  }
  if (role == "radio") {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(QColor(0x8a, 0x55, 0x10), 1));
    p.setBrush(kAccent);
    // With a one pixel pen this circle fills 8 by 8 pixels, edge to edge.
    p.drawEllipse(QRectF(0.5, 0.5, 7, 7));
    return true;
  }
  if (role == "hover_button") {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    QColor fill = kAccent;
    fill.setAlpha(90);
    RoundBox(p, whole, fill, kAccent, 5, 2);
    return true;
  }
  if (role == "select") {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    QColor fill = kAccent;
    // The switch buttons carry a white name on their dark top: only a ring.
    fill.setAlpha(e.id == 172 ? 0 : (e.id == 173 ? 210 : 150));
    RoundBox(p, whole, fill, kAccent, 5, e.id == 172 ? 3 : 2);
    return true;
  }
  if (role == "frame_row") {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    RoundBox(p, whole, QColor(0, 0, 0, 0), kCardLine, 5, 1);
    return true;
  }
  if (role == "merge_marker") {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    // Kinds 0 and 1 point down in the first colour, 2 and 3 point up in the second; the odd kinds
    // are filled and the even ones light. Kind 3 is thus a filled triangle pointing up. The
    // half-pixel insets keep the outline within the image.
    int kind = std::atoi(ArtContent(e, "kind", "0").c_str());
    QColor c = kind < 2 ? QColor(0, 204, 255) : QColor(214, 41, 172);
    QPolygonF tri;
    qreal w = image.width(), h = image.height();
    if (kind < 2)
      tri << QPointF(0.5, 0.5) << QPointF(w - 0.5, 0.5) << QPointF(w / 2, h - 0.5);
    else
      tri << QPointF(0.5, h - 0.5) << QPointF(w - 0.5, h - 0.5) << QPointF(w / 2, 0.5);
    p.setPen(QPen(c.darker(150), 1));
    p.setBrush((kind == 1 || kind == 3) ? c : QColor(0xf2, 0xf4, 0xf6));
    p.drawPolygon(tri);
    return true;
  }
  if (role == "valuebox") {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    RoundBox(p, whole, kField, kCardLine, 4);
    return true;
  }
  // The role belongs to another renderer; the image has not been touched.
  return false;
}
