// Checks the generated artwork against the manifests and the layout tables:
// every image the editor loads exists at its exact path, has the size the
// manifest gives, is 32-bit with alpha (the background: 1232 x 778 JPEG),
// fits every place it is drawn at and is transparent in its keep-out areas.

#include <unistd.h>

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "launcher/start_decision.h"
#include "tools/artgen/art_manifest.h"
#include "tools/artgen/launcher_art_reader.h"
#include "ui/layout_tables.h"

namespace {

std::vector<ArtEntry> LoadOrDie(const char* path) {
  std::vector<ArtEntry> entries;
  std::string error;
  EXPECT_TRUE(LoadArtManifest(path, entries, error)) << error;
  return entries;
}

const std::vector<ArtEntry>& Editor() {
  static const std::vector<ArtEntry> entries = LoadOrDie(KV_ART_MANIFEST);
  return entries;
}

const ArtEntry* Find(int id) {
  for (const ArtEntry& e : Editor())
    if (e.id == id) return &e;
  return nullptr;
}

QImage Load(const std::string& dir, const ArtEntry& e) {
  return QImage(QString::fromStdString(dir + "/" + ArtRelativePath(e)));
}

// The folders of the image table, by id range, written out independently of
// the manifest.
struct FolderSpan {
  int first;
  int last;
  const char* folder;
};
const FolderSpan kFolders[] = {
    {1, 68, ""},           {153, 153, ""},      {176, 176, ""},      {180, 185, ""},
    {210, 214, ""},        {224, 225, ""},      {240, 241, ""},      {258, 263, ""},
    {69, 76, "ChainEffect/Comp"},   {77, 83, "ChainEffect/Wah"},     {84, 84, "ChainEffect/Dist"},
    {85, 87, "ChainEffect/NS"},     {88, 88, "ChainEffect/Tone"},    {204, 207, "ChainEffect/Tone"},
    {209, 209, "ChainEffect/Tone"}, {266, 273, "ChainEffect/Tone"},  {89, 98, "ChainEffect/EQ"},
    {99, 122, "ChainEffect/FxA"},   {123, 124, "ChainEffect/Cab"},   {242, 242, "ChainEffect/Cab"},
    {125, 136, "ChainEffect/Delay"}, {137, 149, "ChainEffect/Reverb"}, {264, 265, "ChainEffect/Reverb"},
    {150, 150, "ChainEffect/Vol"},  {151, 152, "ChainEffect/Amp"},   {256, 256, "ChainEffect/Amp"},
    {154, 169, "EXP"},              {215, 223, "EXP"},               {243, 243, "Exp"},
    {170, 174, "CTRL"},             {249, 250, "CTRL"},              {254, 255, "CTRL"},
    {175, 175, "ChainEffect/Synth"}, {177, 179, "ChainEffect/Synth"}, {251, 253, "ChainEffect/Synth"},
    {200, 202, "SYSTEM"},           {244, 248, "SYSTEM"},            {203, 203, "GLBEQ"},
    {208, 208, "ChainEffect/Fxloop"}, {257, 257, "ChainEffect/Fxloop"}, {226, 228, "LOOPER"},
    {229, 239, "MIDI"},
};

std::string ExpectedPath(int id) {
  if (id == 0) return "0.jpg";
  for (const FolderSpan& s : kFolders)
    if (id >= s.first && id <= s.last)
      return std::string(s.folder).empty() ? std::to_string(id) + ".png"
                                           : std::string(s.folder) + "/" + std::to_string(id) + ".png";
  return "";
}

bool Loaded(int id) { return (id >= 0 && id <= 185) || (id >= 200 && id <= 273); }

TEST(ArtManifest, NamesEveryLoadedIdOnceAtItsTablePath) {
  std::set<int> seen;
  for (const ArtEntry& e : Editor()) {
    EXPECT_TRUE(Loaded(e.id)) << e.id;
    EXPECT_TRUE(seen.insert(e.id).second) << "duplicate " << e.id;
    EXPECT_EQ(ArtRelativePath(e), ExpectedPath(e.id)) << e.id;
  }
  for (int id = 0; id < 300; ++id) EXPECT_EQ(seen.count(id) == 1, Loaded(id)) << id;
}

TEST(ArtFiles, EveryImageExistsWithItsFormatAndSize) {
  for (const ArtEntry& e : Editor()) {
    QImage img = Load(KV_ART_EDITOR_IMG, e);
    ASSERT_FALSE(img.isNull()) << ArtRelativePath(e);
    EXPECT_EQ(img.width(), e.width) << e.id;
    EXPECT_EQ(img.height(), e.height) << e.id;
    if (e.id == 0) {
      EXPECT_EQ(img.width(), kDesignWidth);
      EXPECT_EQ(img.height(), kDesignHeight);
      EXPECT_FALSE(img.hasAlphaChannel());
    } else {
      EXPECT_TRUE(img.hasAlphaChannel()) << e.id;
      EXPECT_EQ(img.depth(), 32) << e.id;
    }
  }
}

TEST(ArtFiles, PathsAreCaseExact) {
  // Only the exact spelling exists: "Exp/243.png" beside "EXP/154.png".
  std::string dir = KV_ART_EDITOR_IMG;
  EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(dir + "/Exp/243.png")));
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(dir + "/EXP/243.png")));
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(dir + "/exp/154.png")));
  EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(dir + "/ChainEffect/Fxloop/208.png")));
}

TEST(ArtFit, EveryPlacedImageStaysInsideItsArea) {
  for (const ArtEntry& e : Editor()) {
    if (!e.hasFit) continue;
    for (const ArtPoint& s : e.sites) {
      EXPECT_GE(s.x, e.fit.left) << e.id;
      EXPECT_GE(s.y, e.fit.top) << e.id;
      EXPECT_LE(s.x + e.width - 1, e.fit.right) << e.id << " at " << s.x;
      EXPECT_LE(s.y + e.height - 1, e.fit.bottom) << e.id << " at " << s.y;
    }
  }
}

// Images drawn at the top-left corner of a control must not spill out of it.
struct ControlFit {
  int id;
  int row;
  int dx;  // offset of the draw point from the row's corner
  int dy;
};
const ControlFit kControlFits[] = {
    {1, 1, 0, 0},   {2, 2, -2, 0},  {3, 3, -1, 0},  {4, 4, 0, 0},   {5, 1, 0, 0},    {6, 2, -2, 0},
    {7, 3, -1, 0},  {8, 4, 0, 0},   {14, 8, 0, 0},  {15, 9, 0, 0},  {16, 10, 0, 0},  {17, 11, 0, 0},
    {214, 89, 0, 0}, {224, 112, 0, 0}, {18, 13, 0, 0}, {19, 14, 0, 0}, {180, 41, 0, 0}, {12, 6, 0, 0},
    {269, 165, 0, 0}, {270, 166, 0, 0}, {271, 168, 0, 0}, {272, 169, 0, 0}, {273, 170, 0, 0},
    {228, 128, 0, 0}, {226, 129, 0, 0}, {231, 132, 0, 0}, {232, 133, 0, 0}, {233, 136, 0, 0},
    {234, 137, 0, 0}, {161, 108, 0, 0}, {162, 109, 0, 0}, {260, 5, 0, 0},  {263, 5, 0, 0},
};

TEST(ArtFit, HighlightsFitTheirControls) {
  for (const ControlFit& f : kControlFits) {
    const ArtEntry* e = Find(f.id);
    ASSERT_NE(e, nullptr) << f.id;
    const ControlRect& r = g_ControlRects[f.row];
    int x = r.left + f.dx, y = r.top + f.dy;
    EXPECT_LE(x + e->width, r.right + (f.row == 6 ? 23 : 1)) << f.id;  // the header bar carries the right arrow
    EXPECT_LE(y + e->height, r.bottom + 1) << f.id;
  }
}

TEST(ArtFit, ChainImagesFitTheBlocksAndGaps) {
  for (int id = 20; id <= 49; ++id) {
    const ArtEntry* e = Find(id);
    ASSERT_NE(e, nullptr);
    for (int row = 0; row < 12; ++row) {
      EXPECT_LE(e->width, g_ButtonRects[row].right - g_ButtonRects[row].left) << id;
      EXPECT_LE(e->height, g_ButtonRects[row].bottom - g_ButtonRects[row].top) << id;
    }
  }
  const int markers[8] = {50, 52, 53, 55, 56, 57, 58, 59};
  for (int id : markers) {
    const ArtEntry* e = Find(id);
    ASSERT_NE(e, nullptr);
    for (int g = 0; g <= 12; ++g)  // drawn at (left + 3, top + 11 .. 60)
      EXPECT_LE(3 + e->width, g_ChainGapRects[g].right - g_ChainGapRects[g].left + 1) << id << " gap " << g;
    EXPECT_LE(e->height, 15) << id;  // markers stand 14 to 20 pixels apart
  }
  const ArtEntry* gap = Find(153);
  ASSERT_NE(gap, nullptr);
  for (int g = 0; g <= 12; ++g)
    EXPECT_LE(4 + gap->width, g_ChainGapRects[g].right - g_ChainGapRects[g].left + 1) << g;
}

TEST(ArtFit, SliderThumbTravelsInsideThePresetScrollbar) {
  const ArtEntry* e = Find(60);
  ASSERT_NE(e, nullptr);
  const ControlRect& bar = g_ControlRects[17];
  int lastTop = static_cast<int>(184 + 236 * 1.527426);
  EXPECT_LE(lastTop + e->height, bar.bottom + 1);
  EXPECT_LE(e->width, 16);  // list thumbs sit 16 pixels left of the list's right edge
}

TEST(ArtKeepout, KeepoutAreasAreTransparent) {
  int checked = 0;
  for (const ArtEntry& e : Editor()) {
    if (e.keepouts.empty()) continue;
    QImage img = Load(KV_ART_EDITOR_IMG, e).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(img.isNull()) << e.id;
    for (const ArtRect& k : e.keepouts) {
      for (int y = std::max(0, k.top); y <= std::min(k.bottom, img.height() - 1); ++y)
        for (int x = std::max(0, k.left); x <= std::min(k.right, img.width() - 1); ++x)
          ASSERT_EQ(qAlpha(img.pixel(x, y)), 0) << e.id << " at " << x << "," << y;
      ++checked;
    }
  }
  EXPECT_GT(checked, 10);
}

// The DELAY time captions are drawn before the panel image, right-aligned
// at these right ends beside the slider whose track stands at this top: a
// time on one line, or "Sub-" and "division n" on two, from ten pixels above
// the track to 26 below its top; the widest line ("division 1") reaches
// about 100 pixels left of its right end. The panel must let them show
// through.
struct TimeCaption {
  int image;
  int right;
  int trackTop;
};
const TimeCaption kTimeCaptions[] = {
    {126, 198, 411}, {125, 198, 447}, {127, 198, 411}, {128, 198, 411}, {129, 208, 483}, {129, 198, 483},
    {129, 605, 411}, {131, 198, 341}, {131, 198, 447}, {132, 198, 411}, {133, 198, 411}, {134, 198, 411},
    {135, 198, 411}, {136, 198, 411},
};

TEST(ArtKeepout, DelayTimeCaptionsShowThroughThePanel) {
  for (const TimeCaption& c : kTimeCaptions) {
    const ArtEntry* e = Find(c.image);
    ASSERT_NE(e, nullptr);
    QImage img = Load(KV_ART_EDITOR_IMG, *e).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(img.isNull());
    const ArtPoint& s = e->sites[0];
    for (int y = c.trackTop - 10; y < c.trackTop + 26; ++y)
      for (int x = c.right - 100; x <= c.right; ++x) {
        int ix = x - s.x, iy = y - s.y;
        if (ix < 0 || iy < 0 || ix >= img.width() || iy >= img.height()) continue;
        ASSERT_EQ(qAlpha(img.pixel(ix, iy)), 0) << c.image << " at " << x << "," << y;
      }
  }
}

// A panel image draws no frame of its own: every pixel of its outermost
// ring is the plain panel area or, in a keep-out area, transparent. (The
// value boxes of most panels' first row start above a panel image's top,
// and the frame around the panels is the module view's.)
TEST(ArtLook, PanelImagesDrawNoFrameOfTheirOwn) {
  const QRgb area = qRgb(0xe6, 0xe9, 0xed);
  int checked = 0;
  for (const ArtEntry& e : Editor()) {
    if (e.role != "panel") continue;
    QImage img = Load(KV_ART_EDITOR_IMG, e).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(img.isNull()) << e.id;
    auto plain = [&](int x, int y) {
      QRgb p = img.pixel(x, y);
      return qAlpha(p) == 0 || p == area;
    };
    for (int x = 0; x < img.width(); ++x) {
      ASSERT_TRUE(plain(x, 0)) << e.id << " at " << x << ",0";
      ASSERT_TRUE(plain(x, img.height() - 1)) << e.id << " at " << x << "," << img.height() - 1;
    }
    for (int y = 0; y < img.height(); ++y) {
      ASSERT_TRUE(plain(0, y)) << e.id << " at 0," << y;
      ASSERT_TRUE(plain(img.width() - 1, y)) << e.id << " at " << img.width() - 1 << "," << y;
    }
    ++checked;
  }
  EXPECT_GT(checked, 80);
}

// Every captioned slider of a panel shows ink left of its track, inside the
// image: a caption that comes out empty (a word without a name) or clipped
// away is caught here.
TEST(ArtLook, PanelSlidersCarryTheirCaptions) {
  int checked = 0;
  for (const ArtEntry& e : Editor()) {
    if (e.role != "panel") continue;
    QImage img = Load(KV_ART_EDITOR_IMG, e).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(img.isNull()) << e.id;
    const ArtPoint& s = e.sites[0];
    for (const ArtItem& item : ArtItems(e, "s")) {
      const LayoutRect& t = SliderTrackRect(item.place);
      const int left = t.left >= 560 ? std::max(s.x + 8, 510) : s.x + 8;
      const int right = t.left - 10;
      const int mid = (t.top + t.bottom) / 2;
      bool covered = false;
      for (const ArtRect& k : e.keepouts)
        covered = covered || (s.x + k.right >= left && s.x + k.left <= right && s.y + k.top <= mid + 12 &&
                              s.y + k.bottom >= mid - 12);
      if (covered) continue;
      int ink = 0;
      for (int y = mid - 9; y <= mid + 9; ++y)
        for (int x = left; x < right; ++x) {
          int ix = x - s.x, iy = y - s.y;
          if (ix < 0 || iy < 0 || ix >= img.width() || iy >= img.height()) continue;
          QRgb p = img.pixel(ix, iy);
          if (qAlpha(p) > 200 && 0.3 * qRed(p) + 0.59 * qGreen(p) + 0.11 * qBlue(p) < 190) ++ink;
        }
      EXPECT_GT(ink, 20) << e.id << " (" << e.label << ") slider " << item.place;
      ++checked;
    }
  }
  EXPECT_GT(checked, 300);
}

double MeanLuma(const QImage& img) {
  double sum = 0;
  int n = 0;
  for (int y = 10; y < img.height() - 10; ++y)
    for (int x = 10; x < img.width() - 10; ++x) {
      QRgb p = img.pixel(x, y);
      sum += 0.3 * qRed(p) + 0.59 * qGreen(p) + 0.11 * qBlue(p);
      ++n;
    }
  return sum / n;
}

TEST(ArtLook, ChainBlocksDifferClearlyOnAndOff) {
  for (int module = 1; module <= 14; ++module) {
    QImage off = Load(KV_ART_EDITOR_IMG, *Find(module + 19)).convertToFormat(QImage::Format_ARGB32);
    QImage on = Load(KV_ART_EDITOR_IMG, *Find(module + 33)).convertToFormat(QImage::Format_ARGB32);
    EXPECT_GT(std::abs(MeanLuma(on) - MeanLuma(off)), 40.0) << module;
    // The frame ring of the hovered and selected block stays visible around
    // every icon: its outer two pixels are transparent.
    EXPECT_EQ(qAlpha(on.pixel(1, 47)), 0);
    EXPECT_EQ(qAlpha(off.pixel(87, 47)), 0);
  }
}

TEST(ArtLook, BlackTextSurfacesAreLight) {
  // The program draws black text on the preset list, the preset strip, the
  // module view and the pages; those surfaces must be light.
  QImage bg = Load(KV_ART_EDITOR_IMG, *Find(0)).convertToFormat(QImage::Format_RGB32);
  auto light = [](QRgb p) { return 0.3 * qRed(p) + 0.59 * qGreen(p) + 0.11 * qBlue(p) > 170; };
  EXPECT_TRUE(light(bg.pixel(1100, 400)));  // preset list
  EXPECT_TRUE(light(bg.pixel(500, 420)));   // module area
  EXPECT_FALSE(light(bg.pixel(600, 700)));  // chain area: white block names
  QImage strip = Load(KV_ART_EDITOR_IMG, *Find(260)).convertToFormat(QImage::Format_ARGB32);
  EXPECT_TRUE(light(strip.pixel(666 - 82, 190 - 171)));
  QImage header = Load(KV_ART_EDITOR_IMG, *Find(181)).convertToFormat(QImage::Format_ARGB32);
  EXPECT_TRUE(light(header.pixel(554 - 123, 278 - 265)));  // model name field
}

TEST(ArtLauncher, FilesAndSizes) {
  std::vector<ArtEntry> entries = LoadOrDie(KV_ART_LAUNCHER_MANIFEST);
  ASSERT_EQ(entries.size(), 4u);
  for (const ArtEntry& e : entries) {
    QImage img = Load(KV_ART_LAUNCHER_IMG, e);
    ASSERT_FALSE(img.isNull()) << e.file;
    EXPECT_EQ(img.size(), QSize(e.width, e.height)) << e.file;
    EXPECT_EQ(img.hasAlphaChannel(), e.file != "0.jpg") << e.file;
    for (const ArtPoint& s : e.sites) {
      EXPECT_LE(s.x + e.width - 1, e.fit.right) << e.file;
      EXPECT_LE(s.y + e.height - 1, e.fit.bottom) << e.file;
    }
  }
  QImage bg = Load(KV_ART_LAUNCHER_IMG, entries[0]);
  EXPECT_EQ(bg.size(), QSize(401, 201));
}

// The word the update notice tells the user to press ("5.Press Start to
// begin the update"), in capitals.
std::string NoticeButtonWord() {
  const std::u16string notice(kUpdateInstructionsText);
  const std::u16string before = u"5.Press ", after = u" to begin the update";
  const size_t from = notice.find(before);
  const size_t to = notice.find(after);
  if (from == std::u16string::npos || to == std::u16string::npos || to <= from) return "";
  std::string word;
  for (size_t i = from + before.size(); i < to; ++i) word += static_cast<char>(std::toupper(notice[i]));
  return word;
}

// The window's picture as it shows launcher image `id` on the button: the
// background, and the image at its site.
QImage LauncherWindowWith(const std::vector<ArtEntry>& entries, int id) {
  QImage window = Load(KV_ART_LAUNCHER_IMG, entries[0]).convertToFormat(QImage::Format_ARGB32);
  if (id > 0) {
    QPainter p(&window);
    p.drawImage(entries[id].sites[0].x, entries[id].sites[0].y, Load(KV_ART_LAUNCHER_IMG, entries[id]));
  }
  return window;
}

// Each picture on the update button, read off the generated files: the
// background's (Ready: a press starts the update) reads the notice's word
// ready to press; 1.png (while an update runs, at 100 % too, and after it
// failed: a press does nothing) the same word, unavailable; 2.png (once the
// update succeeded) a reading of the progress, 100 %. Each is the
// manifest's own label.
TEST(ArtLauncher, TheUpdateButtonSaysWhatIsTrueInEachState) {
  std::vector<ArtEntry> entries = LoadOrDie(KV_ART_LAUNCHER_MANIFEST);
  ASSERT_EQ(entries.size(), 4u);
  const std::string word = NoticeButtonWord();
  ASSERT_EQ(word, "START");
  EXPECT_EQ(ArtContent(entries[0], "button"), word);
  struct Expected {
    int image;
    LauncherButtonLook look;
  };
  const Expected expected[] = {
      {0, {word, "ready"}}, {1, {word, "unavailable"}}, {2, {"100_%", "readout"}}};
  for (const Expected& x : expected) {
    if (x.image > 0) {
      EXPECT_EQ(ArtContent(entries[x.image], "text"), x.look.text) << x.image;
      EXPECT_EQ(ArtContent(entries[x.image], "look"), x.look.look) << x.image;
    }
    const LauncherButtonReading r = ReadLauncherButton(LauncherWindowWith(entries, x.image));
    EXPECT_EQ(r.look, x.look) << "image " << x.image;
    EXPECT_LT(r.distance, 8.0) << "image " << x.image;  // the JPEG's own noise
    EXPECT_GT(r.runnerUp, r.distance + 5.0) << "image " << x.image;
  }
}

// 1.png and 2.png hide the background's button wholly: no stroke of its word
// shows beside them.
TEST(ArtLauncher, ButtonPicturesCoverTheBackgroundsButton) {
  std::vector<ArtEntry> entries = LoadOrDie(KV_ART_LAUNCHER_MANIFEST);
  ASSERT_EQ(entries.size(), 4u);
  for (int id : {1, 2}) {
    QImage img = Load(KV_ART_LAUNCHER_IMG, entries[id]).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(img.isNull());
    const ArtPoint& s = entries[id].sites[0];
    for (int y = 154; y < 179; ++y)
      for (int x = 161; x < 241; ++x) ASSERT_EQ(qAlpha(img.pixel(x - s.x, y - s.y)), 255) << id << " at " << x << "," << y;
  }
}

// The close button under the pointer (drawn only while a press closes the
// window): a white cross on red.
TEST(ArtLauncher, CloseHoverShowsACross) {
  std::vector<ArtEntry> entries = LoadOrDie(KV_ART_LAUNCHER_MANIFEST);
  ASSERT_EQ(entries.size(), 4u);
  QImage img = Load(KV_ART_LAUNCHER_IMG, entries[3]).convertToFormat(QImage::Format_ARGB32);
  ASSERT_FALSE(img.isNull());
  auto white = [&](int x, int y) {
    QRgb p = img.pixel(x, y);
    return qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) > 200;
  };
  auto red = [&](int x, int y) {
    QRgb p = img.pixel(x, y);
    return qAlpha(p) == 255 && qRed(p) > 180 && qGreen(p) < 120 && qBlue(p) < 120;
  };
  for (int k = 0; k <= 4; ++k) {
    EXPECT_TRUE(white(3 + k, 4 + k)) << k;  // both strokes of the cross
    EXPECT_TRUE(white(7 - k, 4 + k)) << k;
  }
  EXPECT_TRUE(red(5, 1));
  EXPECT_TRUE(red(1, 6));
  EXPECT_TRUE(red(9, 6));
  EXPECT_TRUE(red(5, 11));
}

// The TONE CAP import overlays ask what their YES does. 2035 opens when the
// imported capture differs from the one the unit holds in its slot: YES
// sends it into that slot in place of the unit's, NO goes on to the choice
// of another slot (so a question whether to import the capture at all would
// be answered wrongly by either button). 2037 asks before a chosen slot's
// capture is overwritten. The question's pixels of each picture are those
// of these words.
TEST(ArtLook, ToneCapOverlaysAskWhatTheirYesDoes) {
  struct Question {
    int image;
    const char* words;
  };
  const Question questions[] = {
      {266, "This capture's slot holds another capture.\nReplace it? (NO: choose another slot)"},
      {268, "The slot holds another capture.\nOverwrite it?"},
  };
  for (const Question& q : questions) {
    const ArtEntry* e = Find(q.image);
    ASSERT_NE(e, nullptr) << q.image;
    const QImage img = Load(KV_ART_EDITOR_IMG, *e).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(img.isNull()) << q.image;
    QImage want(img.size(), QImage::Format_ARGB32);
    want.fill(art::kCard);
    {
      QPainter p(&want);
      p.setRenderHint(QPainter::Antialiasing, true);
      p.translate(-e->sites[0].x, -e->sites[0].y);
      DrawOverlayQuestion(p, q.words);
    }
    // Ink where the question stands (18, 40), 364 x 60 in the picture.
    auto ink = [](const QImage& i, int x, int y) { return qGray(i.pixel(x, y)) < 128; };
    int inked = 0, differ = 0;
    for (int y = 40; y < 100; ++y)
      for (int x = 18; x < 18 + 364; ++x) {
        inked += ink(want, x, y);
        differ += ink(want, x, y) != ink(img, x, y);
      }
    EXPECT_GT(inked, 300) << q.image;
    EXPECT_LT(differ, inked / 20) << q.image << ": the picture's question is not \"" << q.words << "\"";
    // In the overlays' 14-pixel font, not shrunk as if its lines stood on
    // one: from the first line's capitals to the second's descenders.
    int top = 100, bottom = 0;
    for (int y = 40; y < 100; ++y)
      for (int x = 18; x < 18 + 364; ++x)
        if (ink(img, x, y)) top = std::min(top, y), bottom = std::max(bottom, y);
    EXPECT_GE(bottom - top + 1, 28) << q.image;
  }
}

// ---- the manifest reader --------------------------------------------------

struct BadLine {
  const char* line;
  const char* why;
};
const BadLine kBadLines[] = {
    {"1\t-\t1.png\t10\t10\thover\tx\t0,0\t-\t-", "ten fields"},
    {"x\t-\t1.png\t10\t10\thover\tx\t0,0\t-\t-\t-", "id"},
    {"1\t-\t1.png\t0\t10\thover\tx\t0,0\t-\t-\t-", "width 0"},
    {"1\t-\t1.png\t10\t-4\thover\tx\t0,0\t-\t-\t-", "negative height"},
    {"1\t-\t1.png\t10\t10\thover\tx\t0\t-\t-\t-", "site with one number"},
    {"1\t-\t1.png\t10\t10\thover\tx\t0,0\t1,2,3\t-\t-", "fit with three numbers"},
    {"1\t-\t1.png\t10\t10\thover\tx\t0,0\t-\t1,2,0,4\t-", "keep-out of width 0"},
    {"1\t-\t1.png\t10\t10\thover\tx\t0,0\t-\t-\tnovalue", "content without ="},
};

// The test run starts each test in its own process, several at once: each
// process writes its own file.
std::string WriteTemp(const std::string& text) {
  std::string path =
      ::testing::TempDir() + "/artgen_manifest_test_" + std::to_string(getpid()) + ".tsv";
  std::ofstream(path) << text;
  return path;
}

TEST(ArtManifestReader, RejectsMalformedLines) {
  for (const BadLine& b : kBadLines) {
    std::vector<ArtEntry> entries;
    std::string error;
    EXPECT_FALSE(LoadArtManifest(WriteTemp(std::string("# comment\n") + b.line + "\n"), entries, error)) << b.why;
    EXPECT_NE(error.find(":2:"), std::string::npos) << b.why << ": " << error;
  }
}

TEST(ArtManifestReader, ReadsAllFields) {
  std::vector<ArtEntry> entries;
  std::string error;
  ASSERT_TRUE(LoadArtManifest(
      WriteTemp("7\tChainEffect/Delay\t7.png\t30\t20\tpanel\tA label\t1,2;3,4\t0,0,99,99\t1,2,3,4\t"
                "row=11 s=0:0,2:=Sub_div!,117+36:7\n"),
      entries, error))
      << error;
  ASSERT_EQ(entries.size(), 1u);
  const ArtEntry& e = entries[0];
  EXPECT_EQ(ArtRelativePath(e), "ChainEffect/Delay/7.png");
  EXPECT_EQ(e.label, "A label");
  ASSERT_EQ(e.sites.size(), 2u);
  EXPECT_EQ(e.sites[1].x, 3);
  ASSERT_EQ(e.keepouts.size(), 1u);
  EXPECT_EQ(e.keepouts[0].right, 3);   // x 1, width 3
  EXPECT_EQ(e.keepouts[0].bottom, 5);  // y 2, height 4
  std::vector<ArtItem> items = ArtItems(e, "s");
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].word, 0);
  EXPECT_EQ(items[1].caption, "Sub div");
  EXPECT_TRUE(items[1].dim);
  EXPECT_EQ(items[2].place, 117);
  EXPECT_EQ(items[2].dy, 36);
  EXPECT_EQ(items[2].word, 7);
}

// ---- the layout tables ------------------------------------------------------

TEST(LayoutTables, ChainBlocksAndSliderTracks) {
  for (int row = 0; row < 14; ++row) {
    EXPECT_EQ(g_ButtonRects[row].right - g_ButtonRects[row].left, 89) << row;
    EXPECT_EQ(g_ButtonRects[row].bottom - g_ButtonRects[row].top, 94) << row;
  }
  // Positions 6..11 run right to left under 5..0.
  for (int k = 6; k < 11; ++k) EXPECT_LT(g_ButtonRects[k + 1].left, g_ButtonRects[k].left);
  for (int slot = 0; slot <= 45; ++slot) {
    const LayoutRect& t = SliderTrackRect(slot);
    EXPECT_EQ(t.bottom - t.top, 12) << slot;
    EXPECT_GT(t.right - t.left, 100) << slot;
  }
  EXPECT_EQ(SliderTrackRect(10).top, 339);
  EXPECT_EQ(SliderTrackRect(21).left, 740);
  EXPECT_EQ(SliderTrackRect(44).top, 522);
}

TEST(LayoutTables, ListRows) {
  EXPECT_EQ(ListRectRow(0), 0);
  EXPECT_EQ(ListRectRow(83), 83);
  EXPECT_EQ(ListRectRow(101), 83);
  EXPECT_EQ(ListRectRow(102), 101);
  EXPECT_EQ(ListRectRow(108), 107);
  EXPECT_EQ(ListRectRow(109), 109);
  EXPECT_EQ(ListRectRow(200), -1);
  EXPECT_EQ(ListRectRow(-1), -1);
  const LayoutRect& amp = g_ListRects[ListRectRow(5)];
  EXPECT_EQ((amp.bottom - amp.top) / 23, 25);  // 25 rows shown
  const LayoutRect& delay = g_ListRects[ListRectRow(11)];
  EXPECT_EQ((delay.bottom - delay.top) / 23, 14);
  const LayoutRect& ctrl = g_ListRects[ListRectRow(108)];
  EXPECT_EQ(ctrl.left, 312);
  EXPECT_EQ(ctrl.top, 272);
  EXPECT_EQ(g_ValueLabelMargins[2] - g_ValueLabelMargins[0], 58);
}

}  // namespace
