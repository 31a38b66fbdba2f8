#include "platform/window/image.h"

#include <QFile>
#include <QImageReader>
#include <QString>

#include "platform/window/qt_internal.h"

namespace platform {

Image::Image() = default;
Image::Image(std::unique_ptr<ImageData> data) : d_(std::move(data)) {}
Image::~Image() = default;
Image::Image(Image&&) noexcept = default;
Image& Image::operator=(Image&&) noexcept = default;

bool Image::Empty() const { return !d_ || d_->image.isNull() || d_->image.width() == 0; }
int Image::Width() const { return Empty() ? 0 : d_->image.width(); }
int Image::Height() const { return Empty() ? 0 : d_->image.height(); }
bool Image::HasAlpha() const { return !Empty() && d_->alpha; }
bool Image::Premultiplied() const { return !Empty() && d_->premultiplied; }

uint32_t Image::Pixel(int x, int y) const {
  if (Empty() || x < 0 || y < 0 || x >= d_->image.width() || y >= d_->image.height()) return 0;
  return reinterpret_cast<const uint32_t*>(d_->image.constScanLine(y))[x];
}

Image Image::FromArgb(int width, int height, const uint32_t* pixels, bool alpha) {
  Image img;
  if (width <= 0 || height <= 0 || !pixels) return img;
  img.d_ = std::make_unique<ImageData>();
  QImage q(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    auto* line = reinterpret_cast<uint32_t*>(q.scanLine(y));
    for (int x = 0; x < width; ++x) {
      uint32_t p = pixels[y * width + x];
      line[x] = alpha ? p : (p | 0xFF000000u);
    }
  }
  img.d_->image = std::move(q);
  img.d_->alpha = alpha;
  return img;
}

namespace {

// The JPEG decoder pads a file cut short with grey and calls it a picture;
// a whole JPEG file ends with the end-of-image marker.
bool JpegFileIsWhole(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly) || file.size() < 4 || !file.seek(file.size() - 2)) {
    return false;
  }
  const QByteArray tail = file.read(2);
  return tail.size() == 2 && static_cast<unsigned char>(tail[0]) == 0xFF &&
         static_cast<unsigned char>(tail[1]) == 0xD9;
}

}  // namespace

Image LoadImage(const std::string& path) {
  Image img;
  const QString file = QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size()));
  QImageReader reader(file);
  reader.setAutoTransform(false);
  if (reader.format() == "jpeg" && !JpegFileIsWhole(file)) return img;
  QImage decoded = reader.read();
  if (decoded.isNull()) return img;
  bool alpha = decoded.hasAlphaChannel();
  QImage converted = decoded.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  if (converted.isNull()) return img;
  auto data = std::make_unique<ImageData>();
  data->image = std::move(converted);
  data->alpha = alpha;
  return Image(std::move(data));
}

bool SaveImage(const Image& image, const std::string& path) {
  if (image.Empty()) return false;
  QImage q = image.Data()->image;
  if (image.Premultiplied()) q = q.convertToFormat(QImage::Format_ARGB32);
  return q.save(QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())), nullptr, 100);
}

uint32_t PremultiplyPixel(uint32_t argb) {
  uint32_t a = argb >> 24;
  uint32_t r = ((argb >> 16) & 0xFF) * a / 255;
  uint32_t g = ((argb >> 8) & 0xFF) * a / 255;
  uint32_t b = (argb & 0xFF) * a / 255;
  return (a << 24) | (r << 16) | (g << 8) | b;
}

void PremultiplyAlpha(Image& image) {
  if (image.Empty() || image.Premultiplied()) return;
  ImageData* d = image.Data();
  QImage q = d->image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < q.height(); ++y) {
    auto* line = reinterpret_cast<uint32_t*>(q.scanLine(y));
    for (int x = 0; x < q.width(); ++x) line[x] = PremultiplyPixel(line[x]);
  }
  // The bits are premultiplied now; tell Qt without converting them again.
  q.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
  d->image = std::move(q);
  d->alpha = true;
  d->premultiplied = true;
}

}  // namespace platform
