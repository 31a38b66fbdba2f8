// kv_artgen: renders the artwork of the editor and of the launcher from the
// manifests.
//
//   kv_artgen <editor manifest> <editor img dir> [<launcher manifest> <launcher img dir>]
//   kv_artgen --preview <editor manifest> <editor img dir> <out.png> [panel id] [page id]
//   kv_artgen --sheet <editor manifest> <editor img dir> <out.png> <panel id>...
//
// Every PNG is written as 32-bit ARGB with its keep-out areas transparent;
// the JPEG background at quality 92.

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/artgen/art_manifest.h"
#include "tools/artgen/art_style.h"

namespace {

// Turns manifest entries into image files, or composes files already written into one picture for
// viewing. main chooses the mode from the arguments. A normal run loads a manifest, draws each
// entry through the first renderer that knows its role, clears its keep-out areas and saves it
// under the output folder. Preview and PanelSheet draw no artwork themselves but read the saved
// images back, so a normal run has to come first. The exit code is 0 on success, 1 on a failure
// and 2 for a wrong number of arguments.
bool RenderEntry(const ArtEntry& e, QImage& image) {
  // The order matters if two renderers know the same role: the earlier one draws it and the later
  // one is not asked.
  if (RenderWindowArt(e, image)) return true;
  if (RenderPanelArt(e, image)) return true;
  if (RenderPageArt(e, image)) return true;
  if (RenderLauncherArt(e, image)) return true;
  if (e.role == "placeholder") {
    art::RenderPlaceholder(e, image);
    return true;
  }
  return false;
}

void ClearKeepouts(const ArtEntry& e, QImage& image) {
  if (e.keepouts.empty()) return;
  QPainter p(&image);
  // In Clear mode the fill sets the pixels to zero. In the default mode, painting with a
  // transparent colour would change nothing.
  p.setCompositionMode(QPainter::CompositionMode_Clear);
  // Right and bottom are inclusive, which suits this QRect constructor. A manifest keep-out of
  // 1,2,3,4 is stored with right 3 and bottom 5 and clears 3 by 4 pixels.
  for (const ArtRect& k : e.keepouts)
    p.fillRect(QRect(QPoint(k.left, k.top), QPoint(k.right, k.bottom)), Qt::transparent);
}

int RenderManifest(const std::string& manifest, const QString& outDir) {
  std::vector<ArtEntry> entries;
  std::string error;
  if (!LoadArtManifest(manifest, entries, error)) {
    std::fprintf(stderr, "kv_artgen: %s\n", error.c_str());
    return 1;
  }
  // A failed entry is counted and the loop goes on, so one run reports every failing image; a
  // single failure still makes the result 1.
  int failures = 0;
  for (const ArtEntry& e : entries) {
    // The comparison is case-sensitive, and any other ending is saved as PNG.
    bool jpeg = e.file.size() > 4 && e.file.substr(e.file.size() - 4) == ".jpg";
    QImage image(e.width, e.height, jpeg ? QImage::Format_RGB32 : QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, and many painters cover only part of the image.
    image.fill(Qt::transparent);
    if (!RenderEntry(e, image)) {
      std::fprintf(stderr, "kv_artgen: image %d: unknown role %s\n", e.id, e.role.c_str());
      ++failures;
      continue;
    }
    // Has to come after rendering, or the painter would cover the cleared areas again.
    ClearKeepouts(e, image);
    QString path = outDir + "/" + QString::fromStdString(ArtRelativePath(e));
    QDir().mkpath(QFileInfo(path).absolutePath());
    bool ok = jpeg ? image.save(path, "JPG", 92) : image.convertToFormat(QImage::Format_ARGB32).save(path, "PNG");
    if (!ok) {
      std::fprintf(stderr, "kv_artgen: cannot write %s\n", path.toLocal8Bit().constData());
      ++failures;
    }
  }
  return failures == 0 ? 0 : 1;
}

// A sample frame for people to look at: the background with the preset
// strip, the module header, one panel, the chain and its markers placed where
// the painters put them.
int Preview(const std::string& manifest, const QString& imgDir, const QString& out, int panel, int page) {
  std::vector<ArtEntry> entries;
  std::string error;
  if (!LoadArtManifest(manifest, entries, error)) return 1;
  auto find = [&](int id) -> const ArtEntry* {
    for (const ArtEntry& e : entries)
      if (e.id == id) return &e;
    return nullptr;
  };
  QImage frame(kDesignWidth, kDesignHeight, QImage::Format_ARGB32_Premultiplied);
  QPainter p(&frame);
  // An id missing from the manifest is skipped without a message, so a preview can be incomplete
  // and still return 0.
  auto draw = [&](int id, int x, int y) {
    const ArtEntry* e = find(id);
    if (e) p.drawImage(x, y, QImage(imgDir + "/" + QString::fromStdString(ArtRelativePath(*e))));
  };
  auto drawAt = [&](int id) {
    const ArtEntry* e = find(id);
    if (e && !e->sites.empty()) draw(id, e->sites[0].x, e->sites[0].y);
  };
  draw(0, 0, 0);
  draw(2, 689, 42);
  draw(214, 334, 120);
  draw(180, 84, 119);
  const int chain[12] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
  const int markerGaps[4] = {0, 3, 7, 12};
  const int markerImages[4] = {56, 58, 50, 53};
  const int yk[4] = {11, 25, 45, 60};
  // Each marker has its own height in the gap: k 1 puts image 58 into gap 3, 25 pixels below its
  // top.
  for (int k = 0; k < 4; ++k)
    draw(markerImages[k], g_ChainGapRects[markerGaps[k]].left + 3, g_ChainGapRects[markerGaps[k]].top + yk[k]);
  draw(153, g_ChainGapRects[5].left + 4, g_ChainGapRects[5].top + 36);
  draw(261, 82, 171);
  draw(12, 83, 265);
  draw(181, 123, 265);
  draw(259, 931, 294);
  drawAt(panel);
  // The two rings go under the block images drawn next and stay visible through the blocks'
  // transparent margin.
  draw(48, g_ButtonRects[3].left, g_ButtonRects[3].top);
  draw(49, g_ButtonRects[10].left, g_ButtonRects[10].top);
  // A module's off image is its number plus 19 and its on image plus 33. Every third position is
  // shown off: position 0 draws 21, position 1 draws 36.
  for (int pos = 0; pos < 12; ++pos)
    draw(chain[pos] + ((pos % 3) ? 33 : 19), g_ButtonRects[pos].left, g_ButtonRects[pos].top);
  draw(60, 1181, 240);
  // Drawn last so that the page covers the module view; 0 means no page.
  if (page > 0) drawAt(page);
  p.end();
  return frame.save(out) ? 0 : 1;
}

// A sheet of module panels, one module view per row, each panel drawn at its
// place over the background and the header.
int PanelSheet(const std::string& manifest, const QString& imgDir, const QString& out,
               const std::vector<int>& ids) {
  std::vector<ArtEntry> entries;
  std::string error;
  // Without ids the sheet would have no height, so an empty list counts as a failure.
  if (!LoadArtManifest(manifest, entries, error) || ids.empty()) return 1;
  QImage background(imgDir + "/0.jpg");
  QImage header;
  for (const ArtEntry& e : entries)
    if (e.id == 12) header = QImage(imgDir + "/" + QString::fromStdString(ArtRelativePath(e)));
  const QRect view(83, 265, 952 - 83 + 1, 528 - 265);
  QImage sheet(view.width(), view.height() * static_cast<int>(ids.size()), QImage::Format_ARGB32_Premultiplied);
  QPainter p(&sheet);
  for (size_t k = 0; k < ids.size(); ++k) {
    p.save();
    // Moves the view's corner (83, 265) to the start of row k, so the drawing below can use window
    // coordinates. Rows are 263 pixels high, and row 1 starts at y 263.
    p.translate(-view.left(), -view.top() + view.height() * static_cast<int>(k));
    // Set after the translation, hence in window coordinates; it keeps the full background from
    // painting over the neighbouring rows.
    p.setClipRect(view);
    p.drawImage(0, 0, background);
    p.drawImage(83, 265, header);
    for (const ArtEntry& e : entries)
      if (e.id == ids[k] && !e.sites.empty())
        p.drawImage(e.sites[0].x, e.sites[0].y, QImage(imgDir + "/" + QString::fromStdString(ArtRelativePath(e))));
    p.restore();
  }
  p.end();
  return sheet.save(out) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 6 && std::string(argv[1]) == "--sheet") {
    // Drawing text needs a QGuiApplication, so each mode creates one before any painting.
    QGuiApplication app(argc, argv);
    std::vector<int> ids;
    for (int i = 5; i < argc; ++i) ids.push_back(std::atoi(argv[i]));
    return PanelSheet(argv[2], QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]), ids);
  }
  if (argc >= 5 && std::string(argv[1]) == "--preview") {
    QGuiApplication app(argc, argv);
    // Without the optional arguments the preview shows panel 126 and no page.
    return Preview(argv[2], QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]),
                   argc > 5 ? std::atoi(argv[5]) : 126, argc > 6 ? std::atoi(argv[6]) : 0);
  }
  if (argc != 3 && argc != 5) {
    std::fprintf(stderr, "usage: kv_artgen <manifest> <img dir> [<launcher manifest> <launcher img dir>]\n");
    return 2;
  }
  QGuiApplication app(argc, argv);
  int rc = RenderManifest(argv[1], QString::fromLocal8Bit(argv[2]));
  // The launcher's artwork is rendered only if the editor's succeeded completely.
  if (argc == 5 && rc == 0) rc = RenderManifest(argv[3], QString::fromLocal8Bit(argv[4]));
  return rc;
}
