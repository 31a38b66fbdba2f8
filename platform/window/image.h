#pragma once
// Decoded images: 32-bit pixels, 0xAARRGGBB in memory order B, G, R, A.
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

struct ImageData;

class Image {
 public:
  Image();
  explicit Image(std::unique_ptr<ImageData> data);
  ~Image();
  Image(Image&&) noexcept;
  Image& operator=(Image&&) noexcept;
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  bool Empty() const;
  int Width() const;
  int Height() const;
  // True for an image with an alpha channel: drawn by blending.
  // False: copied opaque.
  bool HasAlpha() const;
  // True once PremultiplyAlpha has run on it.
  bool Premultiplied() const;
  uint32_t Pixel(int x, int y) const;  // 0xAARRGGBB as stored; 0 outside

  // An image from straight (not premultiplied) ARGB pixels, row by row.
  static Image FromArgb(int width, int height, const uint32_t* pixels, bool alpha);

  ImageData* Data() const { return d_.get(); }

 private:
  std::unique_ptr<ImageData> d_;
};

// Decodes a PNG or JPEG file (path in UTF-8). An image with an alpha
// channel is converted to 32-bit ARGB with straight alpha; one without
// (the JPEG background) to opaque 32-bit RGB. A missing or unreadable
// file, one cut short and a PNG file with a damaged chunk give an empty
// image, and the decoders say nothing about them on standard error.
Image LoadImage(const std::string& path);

// Writes an image in the format its path's suffix names (.png, .jpg);
// premultiplied pixels are written back as straight alpha. False on failure.
bool SaveImage(const Image& image, const std::string& path);

// One pixel: each colour channel times alpha / 255, the remainder dropped.
uint32_t PremultiplyPixel(uint32_t argb);
// Premultiplies the whole image in place with PremultiplyPixel; an image
// without alpha channel is first given one (opaque), so that it is drawn
// by blending like every other premultiplied image. An empty image, or one
// already premultiplied, is left alone.
void PremultiplyAlpha(Image& image);

}  // namespace platform
