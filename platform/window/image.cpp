/*
 * Holds decoded pictures as 32-bit QImage pixels and moves them between files, raw arrays and the
 * premultiplied form. LoadImage and FromArgb both end in ARGB32 with straight alpha or in RGB32,
 * and record which in ImageData's alpha flag. PremultiplyAlpha later rewrites the pixels and sets
 * a second flag, which SaveImage reads to turn them back. A failed load gives an empty Image, with
 * no reason attached.
 */
#include "platform/window/image.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QString>


#include "platform/window/png_check.h"
#include "platform/window/qt_internal.h"

namespace platform {

Image::Image() = default;
Image::Image(std::unique_ptr<ImageData> data) : d_(std::move(data)) {}
Image::~Image() = default;
Image::Image(Image&&) noexcept = default;
Image& Image::operator=(Image&&) noexcept = default;

// A null d_ (default-constructed or moved-from) counts as empty, like a null QImage; the accessors
// below test this before they touch d_.
bool Image::Empty() const { return !d_ || d_->image.isNull() || d_->image.width() == 0; }
int Image::Width() const { return Empty() ? 0 : d_->image.width(); }
int Image::Height() const { return Empty() ? 0 : d_->image.height(); }
bool Image::HasAlpha() const { return !Empty() && d_->alpha; }
bool Image::Premultiplied() const { return !Empty() && d_->premultiplied; }

uint32_t Image::Pixel(int x, int y) const {
  // The 0 returned outside the image is also a valid transparent pixel, so the result alone cannot
  // tell the two apart.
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
      // The source rows are packed without padding: at width 3, pixel (2, 1) is pixels[5].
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
bool JpegIsWhole(const QByteArray& bytes) {
  const qsizetype n = bytes.size();
  return n >= 4 && static_cast<unsigned char>(bytes[n - 2]) == 0xFF &&
         static_cast<unsigned char>(bytes[n - 1]) == 0xD9;
}

}  // namespace

Image LoadImage(const std::string& path) {
  Image img;
  QFile file(QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())));
  if (!file.open(QIODevice::ReadOnly)) return img;
  // The completeness checks and the decoder work on this one copy of the bytes.
  QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) return img;
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::ReadOnly)) return img;
  QImageReader reader(&buffer);
  reader.setAutoTransform(false);
  // With only a buffer to go by, the format is found from the content; the path's suffix plays no
  // part.
  const QByteArray format = reader.format();
  if (format == "jpeg" && !JpegIsWhole(bytes)) return img;
  // The PNG decoder's library would say itself on standard error what it
  // finds wrong with a file cut short or damaged.
  if (format == "png" &&
      !PngIsWhole(reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size()))) {
    return img;
  }
  QImage decoded = reader.read();
  if (decoded.isNull()) return img;
  bool alpha = decoded.hasAlphaChannel();
  // Palettes and other depths end here too, so Pixel can read every row as uint32_t.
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
  // The conversion makes a new QImage; the caller's image stays premultiplied.
  if (image.Premultiplied()) q = q.convertToFormat(QImage::Format_ARGB32);
  return q.save(QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())), nullptr, 100);
}

uint32_t PremultiplyPixel(uint32_t argb) {
  uint32_t a = argb >> 24;
  uint32_t r = ((argb >> 16) & 0xFF) * a / 255;
  // A quotient never exceeds a, so no channel spills into its neighbour: 255 * 255 / 255 is 255 at
  // most.
  uint32_t g = ((argb >> 8) & 0xFF) * a / 255;
  uint32_t b = (argb & 0xFF) * a / 255;
  return (a << 24) | (r << 16) | (g << 8) | b;
}

void PremultiplyAlpha(Image& image) {
  // A second pass would darken again: at alpha 128, 200 becomes 100, then 50.
  if (image.Empty() || image.Premultiplied()) return;
  ImageData* d = image.Data();
  // RGB32 pixels get alpha 255 here, and c * 255 / 255 leaves their colours as they were.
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
