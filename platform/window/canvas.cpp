#include "platform/window/canvas.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/window/qt_internal.h"

namespace platform {
namespace {

// Colour of a stock brush or pen; -1 for the null objects.
int64_t StockColour(int stock) {
  switch (stock) {
    case StockWhiteBrush: return 0xFFFFFF;
    case StockLtGrayBrush: return 0xC0C0C0;
    case StockGrayBrush: return 0x808080;
    case StockDkGrayBrush: return 0x404040;
    case StockBlackBrush: return 0x000000;
    case StockWhitePen: return 0xFFFFFF;
    case StockBlackPen: return 0x000000;
    case StockDcBrush: return 0xFFFFFF;
    case StockDcPen: return 0x000000;
    default: return -1;
  }
}

bool IsPen(int stock) {
  return stock == StockWhitePen || stock == StockBlackPen || stock == StockNullPen ||
         stock == StockDcPen;
}

bool IsBrush(int stock) {
  return (stock >= StockWhiteBrush && stock <= StockNullBrush) || stock == StockDcBrush;
}

void Fill(QImage& img, int left, int top, int right, int bottom, uint32_t colour) {
  if (right <= left || bottom <= top) return;
  QRect r = QRect(left, top, right - left, bottom - top).intersected(img.rect());
  if (r.isEmpty()) return;
  uint32_t px = 0xFF000000u | ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
  for (int y = r.top(); y <= r.bottom(); ++y) {
    auto* line = reinterpret_cast<uint32_t*>(img.scanLine(y));
    for (int x = r.left(); x <= r.right(); ++x) line[x] = px;
  }
}

// How a picture of one size reaches a grid of device pixels of another:
// - Copy: the same size, pixel for pixel;
// - Repeat: the picture at its own size in client pixels on a screen of a
//   whole-number scale, each of its pixels a square of device pixels;
// - Smooth: any other size, interpolated between the four picture pixels
//   around the centre of each device pixel.
// Every device pixel's value depends on its own position only, never on
// which part of the grid is drawn, so a paint of a part of the window
// leaves exactly the pixels a paint of the whole of it leaves there.
enum class Filter { Copy, Repeat, Smooth };

struct Scaling {
  int pictureWidth = 0;
  int pictureHeight = 0;
  int deviceWidth = 0;   // the grid the whole picture covers
  int deviceHeight = 0;
  Filter filter = Filter::Copy;
};

// The picture shown at width x height client pixels, each of them
// scaleX x scaleY device pixels.
Scaling ScalingFor(const QImage& picture, int width, int height, double scaleX, double scaleY) {
  Scaling s;
  s.pictureWidth = picture.width();
  s.pictureHeight = picture.height();
  s.deviceWidth = std::max(0, static_cast<int>(std::lround(width * scaleX)));
  s.deviceHeight = std::max(0, static_cast<int>(std::lround(height * scaleY)));
  const bool ownSize = width == s.pictureWidth && height == s.pictureHeight;
  if (s.deviceWidth == s.pictureWidth && s.deviceHeight == s.pictureHeight) {
    s.filter = Filter::Copy;
  } else if (ownSize && s.deviceWidth % s.pictureWidth == 0 &&
             s.deviceHeight % s.pictureHeight == 0 &&
             s.deviceWidth / s.pictureWidth == s.deviceHeight / s.pictureHeight) {
    s.filter = Filter::Repeat;
  } else if (s.pictureWidth < 2 || s.pictureHeight < 2) {
    s.filter = Filter::Repeat;  // nothing to interpolate between
  } else {
    s.filter = Filter::Smooth;
  }
  return s;
}

// Where device pixel i of a grid of `device` samples a picture extent of
// `picture` pixels: the picture pixel at or before the sampling point and
// the weight (0..255, in 256ths) of the one after it. The sampling point is
// the device pixel's centre in picture pixels, (i + 0.5) x picture / device,
// measured from the centre of picture pixel 0; it stops at the first and
// the last pixel's centre.
struct Tap {
  int index;
  uint32_t weight;
};

Tap SmoothTap(int i, int picture, int device) {
  const int64_t num = (2 * static_cast<int64_t>(i) + 1) * picture - device;
  if (num <= 0) return {0, 0};
  const int64_t pos = num * 256 / (2 * static_cast<int64_t>(device));
  const int index = static_cast<int>(pos >> 8);
  if (index >= picture - 1) return {picture - 1, 0};
  return {index, static_cast<uint32_t>(pos & 255)};
}

// The picture pixel that device pixel i lies on.
int RepeatTap(int i, int picture, int device) {
  return static_cast<int>(static_cast<int64_t>(i) * picture / device);
}

// The device columns of an area, each as a pair of neighbouring picture
// pixels (left, left + 1) and their weights in 256ths, four times each
// (one per channel): the pair is always inside the picture row, the last
// pixel taken as the right one of the pair at full weight.
struct Columns {
  std::vector<int> left;
  std::vector<uint16_t> weights;  // per column: 4 x the left's, 4 x the right's
};

Columns SmoothColumns(const QRect& area, const Scaling& s) {
  Columns c;
  const size_t n = static_cast<size_t>(area.width());
  c.left.resize(n);
  c.weights.resize(8 * n);
  for (size_t i = 0; i < n; ++i) {
    Tap t = SmoothTap(area.left() + static_cast<int>(i), s.pictureWidth, s.deviceWidth);
    if (t.index == s.pictureWidth - 1) t = {t.index - 1, 256};
    c.left[i] = t.index;
    for (size_t k = 0; k < 4; ++k) {
      c.weights[8 * i + k] = static_cast<uint16_t>(256 - t.weight);
      c.weights[8 * i + 4 + k] = static_cast<uint16_t>(t.weight);
    }
  }
  return c;
}

// One picture row interpolated across the columns, each channel of each
// device pixel (p x (256 - w) + q x w + 128) / 256, truncated.
void SmoothRow(const uint8_t* row, const Columns& c, uint32_t* out) {
  const size_t n = c.left.size();
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i half = _mm_set1_epi16(128);
  for (; i + 2 <= n; i += 2) {
    __m128i a = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + 4 * c.left[i]));
    __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + 4 * c.left[i + 1]));
    a = _mm_mullo_epi16(_mm_unpacklo_epi8(a, zero),
                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(&c.weights[8 * i])));
    b = _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero),
                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(&c.weights[8 * i + 8])));
    __m128i sum = _mm_add_epi16(_mm_unpacklo_epi64(a, b), _mm_unpackhi_epi64(a, b));
    sum = _mm_srli_epi16(_mm_add_epi16(sum, half), 8);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(sum, sum));
  }
#endif
  for (; i < n; ++i) {
    uint32_t p = 0, q = 0;
    std::memcpy(&p, row + 4 * c.left[i], 4);
    std::memcpy(&q, row + 4 * c.left[i] + 4, 4);
    const uint32_t wp = c.weights[8 * i];
    const uint32_t wq = c.weights[8 * i + 4];
    const uint32_t rb =
        (((p & 0x00FF00FFu) * wp + (q & 0x00FF00FFu) * wq + 0x00800080u) >> 8) & 0x00FF00FFu;
    const uint32_t ag =
        (((p >> 8) & 0x00FF00FFu) * wp + ((q >> 8) & 0x00FF00FFu) * wq + 0x00800080u) &
        0xFF00FF00u;
    out[i] = rb | ag;
  }
}

// Two interpolated rows blended into device pixels, each channel
// (u x (256 - w) + l x w + 128) / 256, truncated. The compiler turns the
// loop into vector code.
void BlendRows(const uint32_t* upper, const uint32_t* lower, uint32_t weight, size_t pixels,
               uint32_t* out) {
  if (weight == 0) {
    std::memcpy(out, upper, 4 * pixels);
    return;
  }
  const auto* u = reinterpret_cast<const uint8_t*>(upper);
  const auto* l = reinterpret_cast<const uint8_t*>(lower);
  auto* o = reinterpret_cast<uint8_t*>(out);
  const uint32_t wu = 256 - weight;
  for (size_t k = 0; k < 4 * pixels; ++k) {
    o[k] = static_cast<uint8_t>((u[k] * wu + l[k] * weight + 128) >> 8);
  }
}

// Draws the device pixels of an area of the grid of a scaling, row after
// row from its top down, in as many calls as the caller likes. Both a paint
// of the whole window and a paint of a part of it come here.
class AreaScaler {
 public:
  AreaScaler(const QImage& picture, const Scaling& s, const QRect& area)
      : picture_(picture), s_(s), area_(area), pixels_(static_cast<size_t>(area.width())) {
    if (s.filter == Filter::Repeat) {
      rows_.resize(pixels_);
      repeat_.resize(pixels_);
      for (size_t i = 0; i < pixels_; ++i) {
        repeat_[i] = RepeatTap(area.left() + static_cast<int>(i), s.pictureWidth, s.deviceWidth);
      }
    } else if (s.filter == Filter::Smooth) {
      columns_ = SmoothColumns(area, s);
      rows_.resize(2 * pixels_);
    }
  }

  // Device rows [top, top + count) of the area into rows of out,
  // bytesPerLine apart.
  void Rows(int top, int count, uint8_t* out, qsizetype bytesPerLine) {
    for (int y = top; y < top + count; ++y) {
      Row(y, reinterpret_cast<uint32_t*>(out + (y - top) * bytesPerLine));
    }
  }

 private:
  void Row(int y, uint32_t* out) {
    switch (s_.filter) {
      case Filter::Copy:
        std::memcpy(out, picture_.constScanLine(y) + 4 * static_cast<qsizetype>(area_.left()),
                    4 * pixels_);
        return;
      case Filter::Repeat: {
        // Device rows on the same picture row are the same: the last one
        // is kept and copied.
        const int r = RepeatTap(y, s_.pictureHeight, s_.deviceHeight);
        if (r != rowOf_[0]) {
          const auto* row = reinterpret_cast<const uint32_t*>(picture_.constScanLine(r));
          for (size_t i = 0; i < pixels_; ++i) rows_[i] = row[repeat_[i]];
          rowOf_[0] = r;
        }
        std::memcpy(out, rows_.data(), 4 * pixels_);
        return;
      }
      case Filter::Smooth: {
        const Tap t = SmoothTap(y, s_.pictureHeight, s_.deviceHeight);
        const uint32_t* upper = Interpolated(t.index, t.weight != 0 ? t.index + 1 : -1);
        const uint32_t* lower = t.weight != 0 ? Interpolated(t.index + 1, t.index) : upper;
        BlendRows(upper, lower, t.weight, pixels_, out);
        return;
      }
    }
  }

  // A picture row interpolated across the area's columns. The last two
  // are kept: device rows that fall between the same picture rows
  // reuse them. keep: the picture row whose slot must stay.
  const uint32_t* Interpolated(int pictureRow, int keep) {
    for (int slot = 0; slot < 2; ++slot) {
      if (rowOf_[slot] == pictureRow) return rows_.data() + slot * pixels_;
    }
    const int slot = rowOf_[0] == keep ? 1 : 0;
    rowOf_[slot] = pictureRow;
    SmoothRow(picture_.constScanLine(pictureRow), columns_, rows_.data() + slot * pixels_);
    return rows_.data() + slot * pixels_;
  }

  const QImage& picture_;
  const Scaling s_;
  const QRect area_;
  const size_t pixels_;
  std::vector<int> repeat_;
  Columns columns_;
  std::vector<uint32_t> rows_;
  int rowOf_[2] = {-1, -1};
};

// The picture drawn at width x height by the painter's own smooth scaling:
// only where the painter's device has no grid of pixels that the client
// area's maps onto by a scale (a turned or sheared painter).
void DrawScaledByQt(QPainter& p, const QImage& picture, int width, int height) {
  p.save();
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.setRenderHint(QPainter::SmoothPixmapTransform, true);
  p.drawImage(QRect(0, 0, width, height), picture);
  p.restore();
}

// Device pixels a paint draws at once: the areas are drawn in bands of
// about this many, so that no buffer of the window's size is ever needed.
constexpr int kBandPixels = 16 * 1024;

}  // namespace

ImageCanvas::ImageCanvas(int width, int height) : d_(std::make_unique<ImageCanvasData>()) {
  d_->image = QImage(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
  d_->image.fill(0xFF000000u);
}

ImageCanvas::~ImageCanvas() = default;

int ImageCanvas::Width() const { return d_->image.width(); }
int ImageCanvas::Height() const { return d_->image.height(); }

uint32_t ImageCanvas::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= d_->image.width() || y >= d_->image.height()) return 0;
  return reinterpret_cast<const uint32_t*>(d_->image.constScanLine(y))[x];
}

bool ImageCanvas::SavePng(const std::string& path) const {
  return d_->image.save(QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())), "PNG");
}

void ImageCanvas::FillRect(int left, int top, int right, int bottom, uint32_t colour) {
  Fill(d_->image, left, top, right, bottom, colour);
}

void ImageCanvas::SelectStockObject(int stockObject) {
  if (IsPen(stockObject)) d_->pen = stockObject;
  if (IsBrush(stockObject)) d_->brush = stockObject;
}

void ImageCanvas::Rectangle(int left, int top, int right, int bottom) {
  int64_t pen = StockColour(d_->pen);
  int64_t brush = StockColour(d_->brush);
  if (pen < 0) {
    // Without a pen the filled area is one pixel smaller each way.
    if (brush >= 0) Fill(d_->image, left, top, right - 1, bottom - 1, static_cast<uint32_t>(brush));
    return;
  }
  if (right - left < 1 || bottom - top < 1) return;
  if (brush >= 0) Fill(d_->image, left + 1, top + 1, right - 1, bottom - 1, static_cast<uint32_t>(brush));
  uint32_t c = static_cast<uint32_t>(pen);
  Fill(d_->image, left, top, right, top + 1, c);
  Fill(d_->image, left, bottom - 1, right, bottom, c);
  Fill(d_->image, left, top, left + 1, bottom, c);
  Fill(d_->image, right - 1, top, right, bottom, c);
}

void ImageCanvas::DrawImage(const Image& image, int x, int y, int /*imageId*/) {
  if (image.Empty()) return;
  QPainter p(&d_->image);
  p.setCompositionMode(image.HasAlpha() ? QPainter::CompositionMode_SourceOver
                                        : QPainter::CompositionMode_Source);
  p.drawImage(x, y, image.Data()->image);
}

void ImageCanvas::DrawText(const TextStyle& style, int x, int y, const std::u16string& text) {
  if (text.empty()) return;
  QFont font = FontForStyle(style);
  QString s = QString::fromStdU16String(text);
  QFontMetricsF m(font);
  double width = m.horizontalAdvance(s);
  double left = x;
  switch (style.alignment & 6u) {
    case TextAlignRight: left = x - width; break;
    case TextAlignCenter: left = x - width / 2.0; break;
    default: break;
  }
  double baseline = y + m.ascent();
  switch (style.alignment & 24u) {
    case TextAlignBottom: baseline = y - m.descent(); break;
    case TextAlignBaseline: baseline = y; break;
    default: break;
  }
  QPainter p(&d_->image);
  p.setRenderHint(QPainter::TextAntialiasing, true);
  p.setFont(font);
  p.setPen(ColourFromRef(style.colour));
  p.drawText(QPointF(left, baseline), s);
}

void StretchCanvas(const ImageCanvas& source, ImageCanvas& target, int width, int height,
                   double deviceScale) {
  const QImage& picture = source.Data()->image;
  QImage& image = target.Data()->image;
  const Scaling s = ScalingFor(picture, width, height, deviceScale, deviceScale);
  const QRect area = QRect(0, 0, s.deviceWidth, s.deviceHeight) & image.rect();
  if (area.isEmpty()) return;
  AreaScaler(picture, s, area).Rows(0, area.height(), image.bits(), image.bytesPerLine());
}

bool SamePixels(const ImageCanvas& a, const ImageCanvas& b) {
  const QImage& x = a.Data()->image;
  const QImage& y = b.Data()->image;
  if (x.size() != y.size() || x.format() != y.format()) return false;
  const size_t row = static_cast<size_t>(x.width()) * 4;
  for (int line = 0; line < x.height(); ++line) {
    if (std::memcmp(x.constScanLine(line), y.constScanLine(line), row) != 0) return false;
  }
  return true;
}

void CopyPixels(const ImageCanvas& source, ImageCanvas& target) {
  const QImage& from = source.Data()->image;
  QImage& to = target.Data()->image;
  if (to.size() != from.size() || to.format() != from.format()) {
    to = QImage(from.size(), from.format());
  }
  const size_t row = static_cast<size_t>(from.width()) * 4;
  for (int line = 0; line < from.height(); ++line) {
    std::memcpy(to.scanLine(line), from.constScanLine(line), row);
  }
}

void PresentCanvas(const ImageCanvas& source, int width, int height) {
  QPainter* p = CurrentWindowPainter();
  if (!p || width <= 0 || height <= 0) return;
  const QImage& picture = source.Data()->image;
  const QTransform toDevice = p->deviceTransform();
  const double scaleX = toDevice.m11();
  const double scaleY = toDevice.m22();
  if (toDevice.type() > QTransform::TxScale || scaleX <= 0 || scaleY <= 0) {
    DrawScaledByQt(*p, picture, width, height);  // no grid of device pixels to keep to
    return;
  }
  const Scaling s = ScalingFor(picture, width, height, scaleX, scaleY);
  const QRect grid(0, 0, s.deviceWidth, s.deviceHeight);

  // The device pixels the paint reaches: the whole picture, or the part of
  // it the window asked for, widened to whole device pixels (the window
  // system clips the paint to what it asked for).
  QRegion reach(grid);
  if (CurrentPaintExtent(width, height) == PaintExtent::PartOfWindow) {
    reach = QRegion();
    for (const QRect& r : CurrentPaintRegion()) {
      const int left = static_cast<int>(std::floor(r.left() * scaleX));
      const int top = static_cast<int>(std::floor(r.top() * scaleY));
      const int right = static_cast<int>(std::ceil((r.right() + 1) * scaleX));
      const int bottom = static_cast<int>(std::ceil((r.bottom() + 1) * scaleY));
      reach += QRect(left, top, right - left, bottom - top) & grid;
    }
  }
  if (reach.isEmpty()) return;

  // Drawn in device pixels, one band of rows at a time, each copied
  // unscaled to where it belongs.
  p->save();
  p->setWorldTransform(QTransform::fromScale(1.0 / scaleX, 1.0 / scaleY));
  p->setCompositionMode(QPainter::CompositionMode_Source);
  p->setRenderHint(QPainter::SmoothPixmapTransform, false);
  if (p->deviceTransform().type() > QTransform::TxTranslate) {
    p->restore();
    DrawScaledByQt(*p, picture, width, height);
    return;
  }
  const QRect bounds = reach.boundingRect();
  const int bandRows = std::clamp(kBandPixels / bounds.width(), 1, bounds.height());
  QImage band(bounds.width(), bandRows, QImage::Format_RGB32);
  for (const QRect& r : reach) {
    AreaScaler scaler(picture, s, r);
    for (int top = r.top(); top <= r.bottom(); top += bandRows) {
      const int rows = std::min(bandRows, r.bottom() + 1 - top);
      scaler.Rows(top, rows, band.bits(), band.bytesPerLine());
      p->drawImage(QPoint(r.left(), top), band, QRect(0, 0, r.width(), rows));
    }
  }
  p->restore();
}

}  // namespace platform
