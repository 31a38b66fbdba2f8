// The global pages, their sub-views and overlays, and the launcher's window.
// Every element sits on the layout rectangle that the page painters and the
// hit tests use.

#include <algorithm>
#include <cstdlib>

#include "tools/artgen/art_style.h"

using namespace art;

namespace {

QRect Gap(int row) { return R(g_ChainGapRects[row]); }
QRect Exp(int row) { return R(g_ExpPageRects[row]); }
QRect Ctrl(int row) { return R(g_CtrlPageRects[row]); }
QRect Geq(int row) { return R(g_GlobalEqRects[row]); }
QRect Ctl(int row) { return R(g_ControlRects[row]); }

// The selection highlight (image 164) is 107 pixels wide and drawn at a
// button's top-left corner; the buttons it marks are drawn as wide, so that
// none shows an edge beside it.
constexpr int kSelectWidth = 107;
QRect Selectable(QRect r) {
  r.setWidth(std::min(r.width(), kSelectWidth));
  return r;
}

void Card(QPainter& p, const QRect& r, const QString& title) {
  RoundBox(p, r, kCard, kCardLine, 8, 1.5);
  if (!title.isEmpty()) {
    QRect band(r.left(), r.top(), r.width(), 30);
    RoundBox(p, band, kChromeHi, kChromeLine, 8, 1);
    p.fillRect(QRect(band.left() + 1, band.bottom() - 8, band.width() - 2, 8), kChromeHi);
    FitText(p, band.adjusted(12, 0, -12, 0), title, Qt::AlignLeft | Qt::AlignVCenter, 16, kText);
  }
}

void Label(QPainter& p, const QRect& r, const QString& text, int flags = Qt::AlignLeft | Qt::AlignVCenter,
           int size = 14, const QColor& colour = kInk) {
  FitText(p, r, text, flags, size, colour);
}

// A caption right-aligned left of a control.
void LeftLabel(QPainter& p, const QRect& control, int left, const QString& text) {
  Label(p, QRect(left, control.center().y() - 11, control.left() - 10 - left, 22), text,
        Qt::AlignRight | Qt::AlignVCenter);
}

// A slider place: caption left of the track, a groove behind it.
void SliderRow(QPainter& p, int slot, int left, const QString& caption, int grooveRight = -1) {
  QRect t = R(SliderTrackRect(slot));
  if (grooveRight < 0) grooveRight = t.right() + 72;
  p.fillRect(QRect(left - 2, t.top() - 7, grooveRight - left + 2, 26), QColor(0xdc, 0xe0, 0xe5));
  LeftLabel(p, t, left, caption);
}

void Radio(QPainter& p, const QRect& r, int dx, int dy, const QString& text) {
  RadioRing(p, r.left() + dx - 3, r.top() + dy - 4);
  Label(p, QRect(r.left() + dx + 14, r.top() - 4, 110, r.height() + 8), text,
        Qt::AlignLeft | Qt::AlignVCenter, 13);
}

void SystemPage(QPainter& p) {
  Card(p, QRect(260, 18, 518, 736), "SYSTEM");
  const int left = 272;
  SliderRow(p, 31, left, "Master Level");
  // The output names are drawn centred 12 pixels left of the field's middle;
  // the field is drawn 12 pixels wider to the left so that the longest,
  // "1:Headphones&Output", keeps clear of its edge.
  const QRect output = Gap(16).adjusted(-12, 0, 0, 0);
  ListField(p, output);
  LeftLabel(p, output, left, "Output");
  SliderRow(p, 32, left, "Output Level");
  ListField(p, Gap(18));
  LeftLabel(p, Gap(18), left, "Routing");
  SliderRow(p, 33, left, "Balance");
  const char* const groups[3] = {"Level C", "Option B", "Option C"};
  const char* const on[3] = {"Fixed", "On", "On"};
  const char* const off[3] = {"Variable", "Off", "Off"};
  for (int k = 0; k < 3; ++k) {
    QRect a = Gap(20 + 2 * k);
    QRect b = Gap(21 + 2 * k);
    Label(p, QRect(left, a.top() - 4, a.left() - 10 - left, a.height() + 8), groups[k],
          Qt::AlignRight | Qt::AlignVCenter);
    int dy = k == 2 ? 3 : 4;
    Radio(p, a, 3, dy, on[k]);
    Radio(p, b, 3, dy, off[k]);
  }
  SliderRow(p, 34, left, "Level A");
  SliderRow(p, 35, left, "Level B");
  // The program covers the Level C row with image 250 at (330, 550) while
  // the level is fixed: its groove and caption stay inside that cover.
  SliderRow(p, 36, 332, "Level C", 668);
  QRect t0 = Gap(34), t1 = Gap(35);
  Label(p, QRect(left, t0.top() - 4, t0.left() - 10 - left, t0.height() + 8), "Tempo",
        Qt::AlignRight | Qt::AlignVCenter);
  Radio(p, t0, 4, 4, "Preset");
  Radio(p, t1, 4, 4, "Global");
  Button(p, Gap(36), "COLOURS");
  Button(p, Gap(30), "CLOSE");
  Button(p, Gap(31), "RESET");
}

void ColourView(QPainter& p, int layout) {
  Card(p, QRect(240, 18, 561, 358), "COLOURS");
  Button(p, QRect(QPoint(278, 75), QPoint(508, 110)), "LAYOUT 1", layout != 0);
  Button(p, QRect(QPoint(531, 74), QPoint(763, 110)), "LAYOUT 2", layout != 1);
  int first = layout == 0 ? 151 : 157;
  int count = layout == 0 ? 6 : 8;
  for (int k = 0; k < count; ++k) {
    if (k == 3 || (layout == 1 && k == 7)) continue;
    QRect f = Ctl(first + k);
    ListField(p, f);
    Label(p, QRect(f.left() - 6, f.top() - 20, f.width() + 60, 18), QString("Colour %1").arg(k + 1),
          Qt::AlignLeft | Qt::AlignVCenter, 12);
  }
  Button(p, QRect(QPoint(483, 336), QPoint(559, 355)), "CLOSE");
}

void CtrlPage(QPainter& p, int switches) {
  Card(p, QRect(260, 40, 518, 699), "CTRL");
  // The program writes every switch's name in white on the plates of rows
  // 16 to 18 and 20 to 22 whatever the page; with four switches the second
  // row (CTRLA to CTRLC) cannot be selected and is drawn greyed.
  const int rows8[6] = {16, 17, 18, 20, 21, 22};
  for (int k = 0; k < 6; ++k) {
    const bool greyed = switches != 8 && k >= 3;
    const QColor plate = greyed ? QColor(0x8a, 0x92, 0x9c) : kChromeHi;
    QRect b = Ctrl(rows8[k]);
    RoundBox(p, b, greyed ? QColor(0xd9, 0xdd, 0xe2) : kField, kCardLine, 5);
    QRect top(b.left(), b.top(), b.width(), 21);
    RoundBox(p, top, plate, greyed ? kCardLine : kChromeLine, 5);
    p.fillRect(QRect(top.left() + 1, top.bottom() - 5, top.width() - 2, 5), plate);
  }
  // Title plate of the selected switch (its name is drawn in white).
  RoundBox(p, QRect(280, 218, 88, 24), kChromeHi, kChromeLine, 5);
  Label(p, QRect(372, 218, 200, 24), "SETTINGS", Qt::AlignLeft | Qt::AlignVCenter, 13, kInkDim);
  Label(p, QRect(272, 255, 0, 0), "");
  QRect s0 = Ctrl(49), s1 = Ctrl(50);
  Label(p, QRect(272, s0.top() - 18, 120, 16), "SOURCE", Qt::AlignLeft | Qt::AlignVCenter, 11, kInkDim);
  Radio(p, s0, 3, 4, "Preset");
  Radio(p, s1, 4, 4, "Global");
  QRect o0 = Ctrl(51), o1 = Ctrl(52);
  Label(p, QRect(o0.left() - 4, o0.top() - 18, 120, 16), "OPTION", Qt::AlignLeft | Qt::AlignVCenter, 11, kInkDim);
  Radio(p, o0, 3, 4, "Mode 1");
  Radio(p, o1, 4, 4, "Mode 2");
  QRect c = Ctrl(53);
  ListField(p, c);
  Label(p, QRect(c.left() - 4, c.top() - 18, 120, 16), "COLOUR", Qt::AlignLeft | Qt::AlignVCenter, 11, kInkDim);
  Label(p, QRect(272, Ctrl(24).top() - 24, 200, 18), "FUNCTION", Qt::AlignLeft | Qt::AlignVCenter, 11, kInkDim);
  for (int r = 24; r <= 31; ++r) RoundBox(p, Ctrl(r), kField, kCardLine, 4);
  RoundBox(p, Ctrl(64), kField, kCardLine, 4);
  Label(p, QRect(272, Ctrl(54).top() - 24, 300, 18), "MODULES (ON/OFF)", Qt::AlignLeft | Qt::AlignVCenter, 11,
        kInkDim);
  for (int r = 54; r <= 60; ++r) ListField(p, Ctrl(r));
  Button(p, Ctrl(48), "CLOSE");
}

void GlobalEqPage(QPainter& p) {
  Card(p, QRect(260, 88, 451, 534), "GLOBAL EQ");
  const int left = 270;
  // The output names are drawn centred 13 pixels left of the field's middle;
  // the longest, "1:Headphones&Output", reaches the field's left edge, so
  // the field is drawn 16 pixels wider to the left.
  const QRect output = Geq(0).adjusted(-16, 0, 0, 0);
  ListField(p, output);
  LeftLabel(p, output, left, "Output");
  QRect a = Geq(1), b = Geq(2);
  Label(p, QRect(left, a.top() - 4, a.left() - 10 - left, a.height() + 8), "Type",
        Qt::AlignRight | Qt::AlignVCenter);
  Radio(p, a, 3, 4, "1");
  Radio(p, b, 5, 4, "2");
  const char* const names[8] = {"Low Freq", "Low Gain", "Mid Freq", "Mid Gain",
                                "High Freq", "High Gain", "Low Cut", "High Cut"};
  for (int k = 0; k < 8; ++k) SliderRow(p, 37 + k, left, names[k]);
  Button(p, Geq(3), "CLOSE");
}

void ExpPage(QPainter& p) {
  Card(p, QRect(342, 166, 384, 287), "EXP");
  for (int k = 0; k < 2; ++k) RoundBox(p, Selectable(Exp(k)), kField, kCardLine, 5);
  Label(p, QRect(360, Exp(5).top() - 4, Exp(5).left() - 10 - 360, 24), "Pedal", Qt::AlignRight | Qt::AlignVCenter,
        13);
  Radio(p, Exp(5), 3, 4, "A");
  Radio(p, Exp(6), 2, 4, "B");
  for (int k = 2; k < 4; ++k) RoundBox(p, Exp(k), QColor(0xb4, 0xbc, 0xc5), kCardLine, 5);
  Button(p, Exp(4), "CLOSE");
}

void FunctionPage(QPainter& p) {
  Card(p, QRect(296, 20, 519, 700), "EXP FUNCTION");
  Label(p, QRect(356, 52, 300, 18), "MODULE", Qt::AlignLeft | Qt::AlignVCenter, 11, kInkDim);
  for (int e = 10; e <= 23; ++e) RoundBox(p, Selectable(Exp(e)), kField, kCardLine, 5);
  Label(p, QRect(356, 336, 300, 18), "PARAMETER", Qt::AlignLeft | Qt::AlignVCenter, 11, kInkDim);
  RoundBox(p, QRect(QPoint(380, 359), QPoint(729, 389)), kField, kCardLine, 4);
  for (int k = 34; k <= 35; ++k) {
    RoundBox(p, Exp(k), QColor(0xb4, 0xbc, 0xc5), kCardLine, 3);
    Chevron(p, Exp(k), kInk, k == 34 ? 1 : 2);
  }
  Button(p, Exp(7), "BACK");
}

void MergePage(QPainter& p) {
  QRect r(50, 160, 1051, 580);
  Card(p, r, "EXP MERGE");
  // Dark band of the sliders: their unit labels are white.
  RoundBox(p, QRect(62, 318, 1027, 212), kChrome, kChromeLine, 6);
  RoundBox(p, Ctl(110), kField, kCardLine, 4);
  Label(p, QRect(380, 215, 120, 22), "MODEL", Qt::AlignRight | Qt::AlignVCenter, 13);
  for (int k = 108; k <= 109; ++k) {
    RoundBox(p, Ctl(k), QColor(0xb4, 0xbc, 0xc5), kCardLine, 3);
    Chevron(p, Ctl(k), kInk, k == 108 ? 1 : 2);
  }
  const char* const store[4] = {"EXP1 STORE 1", "EXP1 STORE 2", "EXP2 STORE 1", "EXP2 STORE 2"};
  for (int k = 0; k < 4; ++k) Button(p, Ctl(104 + k), store[k]);
  Label(p, QRect(110, 540, 300, 18), "MODULE", Qt::AlignLeft | Qt::AlignVCenter, 11, kInkDim);
  for (int k = 91; k <= 103; ++k) RoundBox(p, Selectable(Ctl(k)), kField, kCardLine, 5);
  Button(p, Exp(8), "BACK");
}

void LooperPage(QPainter& p) {
  Card(p, QRect(342, 166, 419, 365), "LOOPER");
  Button(p, Ctl(128), "IMPORT");
  Button(p, Ctl(129), "EXPORT");
  Label(p, QRect(360, 270, 380, 20), "Transfer", Qt::AlignLeft | Qt::AlignVCenter, 12, kInkDim);
  Button(p, Ctl(130), "CLOSE");
}

void MidiPage(QPainter& p, int tab) {
  Card(p, QRect(342, 166, 419, 365), "MIDI");
  Button(p, Ctl(132), "RECEIVE");
  Button(p, Ctl(133), "TRANSMIT");
  ListField(p, Ctl(135));
  LeftLabel(p, Ctl(135), 356, "Channel");
  QRect a = Ctl(138), b = Ctl(139);
  Label(p, QRect(356, a.top() - 4, a.left() - 10 - 356, a.height() + 8), "Program",
        Qt::AlignRight | Qt::AlignVCenter);
  Radio(p, a, 4, 4, "On");
  Radio(p, b, 3, 4, "Off");
  Button(p, Ctl(136), tab == 689 ? "PROGRAM TABLE" : "PROGRAM MAP");
  if (tab == 690) Button(p, Ctl(137), "CC CHART");
  Button(p, Ctl(134), "CLOSE");
}

void TableView(QPainter& p, int table) {
  const char* title = table == 693 ? "PROGRAM TABLE" : table == 694 ? "CC CHART" : "PROGRAM MAP";
  Card(p, QRect(342, 166, 419, 413), title);
  QRect area = Ctl(144);
  RoundBox(p, area.adjusted(-2, -2, 2, 2), kChrome, kChromeLine, 4);
  for (int i = 1; i < 12; ++i) {
    p.setPen(kChromeHi);
    int y = area.top() + 24 * i;
    p.drawLine(area.left() + 4, y, area.right() - 4, y);
  }
  RoundBox(p, Ctl(145), QColor(0x12, 0x14, 0x17), kChromeLine, 3);
  auto head = [&](int x, const char* text) {
    Label(p, QRect(x - 80, area.top() - 22, 160, 20), text, Qt::AlignCenter, 12, kInk);
  };
  if (table == 693) {
    head(area.left() + 97, "PRESET");
    head(area.right() - 97, "PROGRAM");
  } else if (table == 694) {
    head(area.left() + 79, "FUNCTION");
    head(area.left() + 192, "CC");
    head(area.left() + 307, "RANGE");
  } else {
    head(area.left() + 54, "BANK");
    head(area.left() + 163, "PROGRAM");
    head(area.left() + 302, "PRESET");
  }
  Button(p, Ctl(143), "CLOSE");
}

// 2035 opens when the imported preset's tone capture differs from the one
// the unit holds in the same slot: YES sends the imported one into that slot
// in place of the unit's, NO goes on to choose another slot (2036). 2037
// asks before a chosen slot that holds a capture is overwritten: YES
// overwrites it, NO goes back to the choice.
void Overlay(QPainter& p, int which) {
  Card(p, QRect(342, 166, 400, 200), "TONE CAPTURE IMPORT");
  if (which == 2035) {
    DrawOverlayQuestion(p, "This capture's slot holds another capture.\nReplace it? (NO: choose another slot)");
    Button(p, Ctl(165), "YES");
    Button(p, Ctl(166), "NO");
  } else if (which == 2036) {
    Label(p, QRect(360, 200, 364, 24), "Choose the slot for the capture:", Qt::AlignCenter, 14);
    ListField(p, Ctl(167));
    Button(p, Ctl(168), "OK");
  } else {
    DrawOverlayQuestion(p, "The slot holds another capture.\nOverwrite it?");
    Button(p, Ctl(169), "YES");
    Button(p, Ctl(170), "NO");
  }
}

}  // namespace

void DrawOverlayQuestion(QPainter& p, const QString& question) {
  FitText(p, QRect(360, 206, 364, 60), question, Qt::AlignCenter | Qt::TextWordWrap, 14, kInk);
}

bool RenderPageArt(const ArtEntry& e, QImage& image) {
  const std::string& role = e.role;
  if (role == "note" || role == "note_dark") {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    if (e.id == 249) {
      image.fill(Qt::transparent);
    } else {
      p.fillRect(image.rect(), kCard);
    }
    FitText(p, image.rect().adjusted(6, 0, -6, 0), ContentText(e, "text"), Qt::AlignCenter, 13, kInkDim);
    return true;
  }
  static const char* const kPages[] = {"page_system", "page_colours", "page_ctrl", "page_geq",   "page_exp",
                                       "page_function", "page_merge", "page_looper", "page_midi", "page_table",
                                       "overlay"};
  bool known = false;
  for (const char* k : kPages) known = known || role == k;
  if (!known) return false;
  QPainter p;
  Begin(p, image, e);
  if (role == "page_system") SystemPage(p);
  if (role == "page_colours") ColourView(p, std::atoi(ArtContent(e, "layout", "0").c_str()));
  if (role == "page_ctrl") CtrlPage(p, std::atoi(ArtContent(e, "switches", "8").c_str()));
  if (role == "page_geq") GlobalEqPage(p);
  if (role == "page_exp") ExpPage(p);
  if (role == "page_function") FunctionPage(p);
  if (role == "page_merge") MergePage(p);
  if (role == "page_looper") LooperPage(p);
  if (role == "page_midi") MidiPage(p, std::atoi(ArtContent(e, "tab", "689").c_str()));
  if (role == "page_table") TableView(p, std::atoi(ArtContent(e, "table", "693").c_str()));
  if (role == "overlay") Overlay(p, std::atoi(ArtContent(e, "overlay", "2035").c_str()));
  p.end();
  return true;
}

namespace {

void LauncherButton(QPainter& p, const QRectF& r, const QString& label, const QString& look) {
  QColor fill = kAccent, line = kAccent.darker(150), ink = kInk;
  if (look == "unavailable") {
    // Pressing it does nothing: flat and greyed, the word dim.
    fill = QColor(0xd3, 0xd8, 0xde);
    line = QColor(0xb4, 0xbb, 0xc4);
    ink = QColor(0x8c, 0x94, 0x9e);
  } else if (look == "readout") {
    // A reading, not a button.
    fill = kField;
    line = kCardLine;
  }
  RoundBox(p, r, fill, line, 5);
  FitText(p, r.toRect().adjusted(3, 0, -3, 0), label, Qt::AlignCenter, 13, ink);
}

}  // namespace

bool RenderLauncherArt(const ArtEntry& e, QImage& image) {
  const std::string& role = e.role;
  if (role == "launcher_background") {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.fillRect(image.rect(), kCard);
    p.fillRect(QRect(0, 0, image.width(), 26), kChrome);
    FitText(p, QRect(10, 0, 360, 26), "Tavel Studio For KV710 Lite  -  Firmware update",
            Qt::AlignLeft | Qt::AlignVCenter, 13, kText);
    // Close button (385, 2)-(396, 15).
    p.setPen(QPen(kText, 1.6));
    p.drawLine(QPointF(387.5, 4.5), QPointF(394, 12.5));
    p.drawLine(QPointF(394, 4.5), QPointF(387.5, 12.5));
    // Frame around the progress bar place (32, 64), 337 x 40.
    RoundBox(p, QRect(28, 60, 345, 48), kField, kCardLine, 5);
    FitText(p, QRect(28, 36, 345, 20), "Progress", Qt::AlignLeft | Qt::AlignVCenter, 12, kInkDim);
    // The update button before the start: the word the update notice tells
    // the user to press.
    LauncherButton(p, kLauncherButton, ContentText(e, "button"), "ready");
    p.setPen(kCardLine);
    p.drawRect(image.rect().adjusted(0, 0, -1, -1));
    return true;
  }
  if (role == "launcher_button") {
    // Drawn over the background's button: opaque over all of it, the button
    // itself in the very same place.
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.fillRect(image.rect(), kCard);
    const QPointF site(e.sites[0].x, e.sites[0].y);
    LauncherButton(p, kLauncherButton.translated(-site), ContentText(e, "text"),
                   QString::fromStdString(ArtContent(e, "look")));
    return true;
  }
  if (role == "launcher_close") {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    RoundBox(p, QRectF(0, 0, image.width(), image.height()), QColor(0xd9, 0x4a, 0x3d), QColor(0xd9, 0x4a, 0x3d),
             2, 0);
    p.setPen(QPen(Qt::white, 1.5));
    p.drawLine(QPointF(2.5, 3.5), QPointF(8.5, 9.5));
    p.drawLine(QPointF(8.5, 3.5), QPointF(2.5, 9.5));
    return true;
  }
  return false;
}
