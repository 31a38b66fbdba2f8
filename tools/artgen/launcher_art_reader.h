#pragma once
// Reads the launcher's update button off a picture of its window: which of
// a set of labels and looks it shows, by drawing each one the way the
// generator draws it and keeping the one nearest to the picture's pixels
// over the button's face. Header only; used by the artwork tests and the
// screenshot tests.
#include <QImage>
#include <QRect>
#include <QString>

#include <cstdlib>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "tools/artgen/art_manifest.h"
#include "tools/artgen/art_style.h"

// A label and a look of the button, as the manifest gives them ("100_%"
// for "100 %"; looks: ready, unavailable, readout).
struct LauncherButtonLook {
  std::string text;
  std::string look;
  bool operator==(const LauncherButtonLook&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const LauncherButtonLook& l) {
  return os << l.text << " (" << l.look << ")";
}

// What the launcher's button may be read as: the words its pictures carry
// and the ones they must not.
inline std::vector<LauncherButtonLook> LauncherButtonCandidates() {
  std::vector<LauncherButtonLook> out;
  for (const char* text : {"START", "UPDATE", "UPDATING", "DONE", "CLOSE", "100_%"})
    for (const char* look : {"ready", "unavailable", "readout"}) out.push_back({text, look});
  return out;
}

// The face of the button in window pixels: inside its outline.
inline QRect LauncherButtonFace() { return art::kLauncherButton.toRect().adjusted(3, 3, -3, -3); }

// The window picture (401 x 201) with the button drawn as `look` would draw
// it: the generator's own rendering of a button picture as large as the
// window, the button in its place.
inline QImage LauncherButtonReference(const LauncherButtonLook& look) {
  ArtEntry e;
  e.id = 1;
  e.file = "1.png";
  e.width = 401;
  e.height = 201;
  e.role = "launcher_button";
  e.sites = {{0, 0}};
  e.content["text"] = look.text;
  e.content["look"] = look.look;
  QImage window(e.width, e.height, QImage::Format_ARGB32);
  window.fill(Qt::transparent);
  RenderLauncherArt(e, window);
  return window;
}

// Mean difference per channel (0 .. 255) of two window pictures over the
// button's face.
inline double LauncherFaceDistance(const QImage& a, const QImage& b) {
  double sum = 0;
  int n = 0;
  const QRect face = LauncherButtonFace();
  for (int y = face.top(); y <= face.bottom(); ++y)
    for (int x = face.left(); x <= face.right(); ++x) {
      QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
      n += 3;
    }
  return sum / n;
}

struct LauncherButtonReading {
  LauncherButtonLook look;
  double distance = 0;      // to the picture
  double runnerUp = 0;      // distance of the next nearest candidate
};

// The candidate nearest to the button in `window` (a 401 x 201 picture).
inline LauncherButtonReading ReadLauncherButton(const QImage& window) {
  const QImage w = window.convertToFormat(QImage::Format_ARGB32);
  LauncherButtonReading best;
  best.distance = best.runnerUp = std::numeric_limits<double>::max();
  for (const LauncherButtonLook& c : LauncherButtonCandidates()) {
    const double d = LauncherFaceDistance(w, LauncherButtonReference(c));
    if (d < best.distance) {
      best.runnerUp = best.distance;
      best.distance = d;
      best.look = c;
    } else if (d < best.runnerUp) {
      best.runnerUp = d;
    }
  }
  return best;
}
