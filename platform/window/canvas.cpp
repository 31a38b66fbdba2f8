#include "platform/window/canvas.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QString>

#include <cstring>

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

void Stretch(QPainter& p, const QImage& src, int width, int height) {
  if (width <= 0 || height <= 0) return;
  p.setCompositionMode(QPainter::CompositionMode_Source);
  if (width == src.width() && height == src.height()) {
    p.drawImage(0, 0, src);
  } else {
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.drawImage(QRect(0, 0, width, height), src);
  }
}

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

void StretchCanvas(const ImageCanvas& source, ImageCanvas& target, int width, int height) {
  QPainter p(&target.Data()->image);
  Stretch(p, source.Data()->image, width, height);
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
  if (!p) return;
  const QImage& picture = source.Data()->image;
  const bool oneToOne = width == picture.width() && height == picture.height();
  if (oneToOne || CurrentPaintExtent(width, height) != PaintExtent::PartOfWindow) {
    Stretch(*p, picture, width, height);
    return;
  }
  // A smooth stretch clipped to a part of the window does not give the
  // pixels that part has in the picture stretched as a whole (the filter
  // starts from the clip's edge), so the paint would leave a patch that
  // differs from the rest of the window: stretch the whole picture, then
  // copy it where the paint reaches.
  static QImage stretched;
  if (stretched.width() != width || stretched.height() != height) {
    stretched = QImage(width, height, QImage::Format_RGB32);
  }
  {
    QPainter whole(&stretched);
    Stretch(whole, picture, width, height);
  }
  p->setCompositionMode(QPainter::CompositionMode_Source);
  p->drawImage(0, 0, stretched);
}

}  // namespace platform
