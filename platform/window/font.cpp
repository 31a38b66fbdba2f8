// Text styles to fonts. A Windows LOGFONT names the cell height (ascent plus
// descent) and the average character width; Qt wants the em size and a
// stretch factor. Both are derived from the face's own measures, so that
// "Arial" (served by Liberation Sans, which has Arial's metrics) comes out
// at the sizes the styles were made for.
//
// The average character width is the one Windows reports for Arial: the
// weighted mean advance of the lower-case letters and the blank. Newer
// fonts (Liberation Sans 2 among them) store a plain mean over every glyph
// in their tables instead, about a third wider, which would squeeze all
// text; the width is therefore measured from the glyphs themselves.
#include <QFontInfo>
#include <QFontMetricsF>
#include <QString>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <tuple>

#include "platform/window/qt_internal.h"
#include "platform/window/text_style.h"

namespace platform {
namespace {

constexpr int kReferencePixels = 256;

struct Key {
  int32_t height;
  int32_t width;
  int32_t weight;
  std::u16string face;
  bool operator<(const Key& o) const {
    return std::tie(height, width, weight, face) < std::tie(o.height, o.width, o.weight, o.face);
  }
};

// Weights per thousand of ' ' and 'a' .. 'z' in the average character width.
constexpr int kSpaceWeight = 166;
constexpr int kLetterWeights[26] = {64, 14, 27, 35, 100, 20, 14, 42, 63, 3, 6, 35, 20,
                                    56, 56, 17, 4,  49, 56, 71, 31, 10, 18, 3,  18, 2};

std::mutex g_fontMutex;
std::map<Key, QFont> g_fontCache;

QFont BaseFont(const std::u16string& face, int32_t weight) {
  QFont f(QString::fromStdU16String(face));
  int w = weight <= 0 ? 400 : std::min(weight, 1000);
  f.setWeight(static_cast<QFont::Weight>(w));
  f.setKerning(false);
  f.setHintingPreference(QFont::PreferNoHinting);
  return f;
}

QFont BuildFont(const TextStyle& style) {
  QFont f = BaseFont(style.face, style.weight);
  f.setPixelSize(kReferencePixels);
  QFontMetricsF ref(f);
  const double refAverage = WeightedAverageWidth(f);
  double cellPerEm = (ref.ascent() + ref.descent()) / kReferencePixels;
  if (cellPerEm <= 0) cellPerEm = 1.0;
  int pixels = 12;
  if (style.height > 0) {
    pixels = static_cast<int>(std::lround(style.height / cellPerEm));
  } else if (style.height < 0) {
    pixels = -style.height;
  }
  pixels = std::max(pixels, 1);
  f.setPixelSize(pixels);
  if (style.width > 0) {
    double natural = refAverage * pixels / kReferencePixels;
    if (natural > 0) {
      int stretch = static_cast<int>(std::lround(100.0 * style.width / natural));
      f.setStretch(std::clamp(stretch, 1, 4000));
    }
  }
  return f;
}

}  // namespace

double WeightedAverageWidth(const QFont& font) {
  QFontMetricsF m(font);
  double sum = kSpaceWeight * m.horizontalAdvance(QChar(u' '));
  for (int i = 0; i < 26; ++i) {
    sum += kLetterWeights[i] * m.horizontalAdvance(QChar(static_cast<char16_t>(u'a' + i)));
  }
  return sum / 1000.0;
}

QFont FontForStyle(const TextStyle& style) {
  Key key{style.height, style.width, style.weight, style.face};
  std::lock_guard<std::mutex> lock(g_fontMutex);
  auto it = g_fontCache.find(key);
  if (it != g_fontCache.end()) return it->second;
  QFont f = BuildFont(style);
  g_fontCache.emplace(key, f);
  return f;
}

void ClearFontCache() {
  std::lock_guard<std::mutex> lock(g_fontMutex);
  g_fontCache.clear();
}

FontMapping MapTextStyle(const TextStyle& style) {
  QFont f = FontForStyle(style);
  QFontMetricsF m(f);
  FontMapping out;
  out.pixelSize = f.pixelSize();
  out.stretch = f.stretch() == 0 ? 100 : f.stretch();
  out.weight = f.weight();
  out.family = QFontInfo(f).family().toStdU16String();
  out.ascent = m.ascent();
  out.descent = m.descent();
  out.averageWidth = WeightedAverageWidth(f);
  return out;
}

double TextWidth(const TextStyle& style, const std::u16string& text) {
  QFontMetricsF m(FontForStyle(style));
  return m.horizontalAdvance(QString::fromStdU16String(text));
}

}  // namespace platform
