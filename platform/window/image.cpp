#include "platform/window/image.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QString>

#include <array>
#include <cstring>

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
bool JpegIsWhole(const QByteArray& bytes) {
  const qsizetype n = bytes.size();
  return n >= 4 && static_cast<unsigned char>(bytes[n - 2]) == 0xFF &&
         static_cast<unsigned char>(bytes[n - 1]) == 0xD9;
}

uint32_t BigEndian32(const QByteArray& bytes, qsizetype at) {
  uint32_t v = 0;
  for (qsizetype i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
  return v;
}

// The CRC-32 of PNG chunks (polynomial 0xEDB88320, reflected).
uint32_t Crc32(const char* data, qsizetype size) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  uint32_t crc = 0xFFFFFFFFu;
  for (qsizetype i = 0; i < size; ++i) {
    crc = table[(crc ^ static_cast<unsigned char>(data[i])) & 0xFFu] ^ (crc >> 8);
  }
  return crc ^ 0xFFFFFFFFu;
}

// The PNG decoder's library says on standard error itself what it finds
// wrong with a file ("libpng error: Read Error" where the file is cut
// short, a CRC error where a chunk is damaged) before Qt hears that the
// picture could not be read; the program's own line is the one to say it.
// A whole PNG file is its signature, then chunks (length, type, data, CRC
// of type and data), each inside the file and its CRC right, up to and
// with the IEND chunk; any other is not decoded.
bool PngIsWhole(const QByteArray& bytes) {
  static const char kSignature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
  if (bytes.size() < 8 || std::memcmp(bytes.constData(), kSignature, 8) != 0) return false;
  for (qsizetype at = 8; bytes.size() - at >= 12;) {
    const uint32_t length = BigEndian32(bytes, at);
    if (length > static_cast<uint64_t>(bytes.size() - at - 12)) return false;
    const qsizetype crcAt = at + 8 + static_cast<qsizetype>(length);
    if (Crc32(bytes.constData() + at + 4, 4 + static_cast<qsizetype>(length)) !=
        BigEndian32(bytes, crcAt)) {
      return false;
    }
    if (std::memcmp(bytes.constData() + at + 4, "IEND", 4) == 0) return true;
    at = crcAt + 4;
  }
  return false;
}

}  // namespace

Image LoadImage(const std::string& path) {
  Image img;
  QFile file(QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())));
  if (!file.open(QIODevice::ReadOnly)) return img;
  QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) return img;
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::ReadOnly)) return img;
  QImageReader reader(&buffer);
  reader.setAutoTransform(false);
  const QByteArray format = reader.format();
  if (format == "jpeg" && !JpegIsWhole(bytes)) return img;
  if (format == "png" && !PngIsWhole(bytes)) return img;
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
