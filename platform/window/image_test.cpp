/*
 * Checks the premultiplying arithmetic, and what LoadImage makes of good, odd and broken files.
 * Pictures are built with QImage, saved into a temporary folder of the test's own and read back,
 * so no fixture files are needed. The last test rewrites one file over and over, cut or altered,
 * while StandardErrorOf collects what the process prints.
 */
#include "platform/window/image.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>
#include <QTemporaryDir>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using platform::Image;

namespace {

struct PremultiplyCase {
  uint32_t in;
  uint32_t out;
};

// Each channel is c * a / 255 with the remainder dropped (not rounded).
const PremultiplyCase kPremultiplyCases[] = {
    {0x80C86432u, 0x80643219u},  // a 128, (200, 100, 50) -> (100, 50, 25)
    {0x00FFFFFFu, 0x00000000u},  // transparent becomes zero
    {0xFF123456u, 0xFF123456u},  // opaque unchanged
    {0x01FFFFFFu, 0x01010101u},  // 255 * 1 / 255 = 1
    {0xFE010101u, 0xFE000000u},  // 1 * 254 / 255 = 0.996 -> 0
    {0x7F0101FFu, 0x7F00007Fu},  // 255 * 127 / 255 = 127; 1 * 127 / 255 = 0
    {0x80FF0001u, 0x80800000u},  // 255 * 128 / 255 = 128
    {0xC0C0C0C0u, 0xC0909090u},  // 192 * 192 / 255 = 144.56 -> 144
    {0x40FF7F01u, 0x40401F00u},  // 255*64/255 = 64; 127*64/255 = 31.87 -> 31; 0
};

TEST(PremultiplyTest, TruncatesEveryChannel) {
  for (const auto& c : kPremultiplyCases) {
    EXPECT_EQ(platform::PremultiplyPixel(c.in), c.out) << std::hex << c.in;
  }
}

TEST(PremultiplyTest, ImageInPlaceAndOnlyOnce) {
  // One half-transparent and one opaque pixel: the first must change, the second must not.
  uint32_t px[2] = {0x80C86432u, 0xFF0000FFu};
  Image img = Image::FromArgb(2, 1, px, true);
  ASSERT_TRUE(img.HasAlpha());
  EXPECT_FALSE(img.Premultiplied());
  platform::PremultiplyAlpha(img);
  EXPECT_TRUE(img.Premultiplied());
  EXPECT_EQ(img.Pixel(0, 0), 0x80643219u);
  EXPECT_EQ(img.Pixel(1, 0), 0xFF0000FFu);
  platform::PremultiplyAlpha(img);  // a second call must not halve again
  EXPECT_EQ(img.Pixel(0, 0), 0x80643219u);
}

TEST(PremultiplyTest, EmptyImageIsLeftAlone) {
  Image img;
  platform::PremultiplyAlpha(img);
  EXPECT_TRUE(img.Empty());
  // A default Image has no ImageData, so this also shows that Width copes with that.
  EXPECT_EQ(img.Width(), 0);
}

TEST(PremultiplyTest, ImageWithoutAlphaBecomesOpaqueAlphaImage) {
  // The zero top byte is not alpha here: FromArgb sets it to 0xFF when alpha is false. Taken as
  // alpha, it would wipe the colour out to 0.
  uint32_t px[1] = {0x00102030u};
  Image img = Image::FromArgb(1, 1, px, false);
  EXPECT_FALSE(img.HasAlpha());
  platform::PremultiplyAlpha(img);
  EXPECT_TRUE(img.HasAlpha());
  EXPECT_EQ(img.Pixel(0, 0), 0xFF102030u);
}

TEST(LoadImageTest, MissingFileGivesEmptyImage) {
  EXPECT_TRUE(platform::LoadImage("/nonexistent/img/1.png").Empty());
  EXPECT_TRUE(platform::LoadImage("").Empty());
}

TEST(LoadImageTest, UndecodableFileGivesEmptyImage) {
  QTemporaryDir dir;
  std::string path = dir.path().toStdString() + "/bad.png";
  FILE* f = fopen(path.c_str(), "wb");
  ASSERT_TRUE(f);
  // The suffix promises a PNG but the bytes do not, and LoadImage judges by the bytes.
  fputs("not a png", f);
  fclose(f);
  EXPECT_TRUE(platform::LoadImage(path).Empty());
}

TEST(LoadImageTest, PngWithAlphaKeepsStraightPixels) {
  QTemporaryDir dir;
  QImage q(3, 2, QImage::Format_ARGB32);
  q.fill(0x80C86432u);
  // White with alpha 0 shows the difference between the two forms: straight alpha can keep the
  // colour, premultiplying turns the pixel into 0.
  q.setPixel(2, 1, 0x00FFFFFFu);
  // The blank and the non-ASCII letters check that the path is taken as UTF-8.
  std::string path = dir.path().toStdString() + "/ünï 5.png";
  ASSERT_TRUE(q.save(QString::fromStdString(path), "PNG"));
  Image img = platform::LoadImage(path);
  ASSERT_FALSE(img.Empty());
  EXPECT_EQ(img.Width(), 3);
  EXPECT_EQ(img.Height(), 2);
  EXPECT_TRUE(img.HasAlpha());
  EXPECT_EQ(img.Pixel(0, 0), 0x80C86432u);
  platform::PremultiplyAlpha(img);
  EXPECT_EQ(img.Pixel(0, 0), 0x80643219u);
  EXPECT_EQ(img.Pixel(2, 1), 0x00000000u);
}

TEST(LoadImageTest, PalettedPngIsConvertedTo32Bits) {
  QTemporaryDir dir;
  QImage q(2, 1, QImage::Format_Indexed8);
  // The second entry's alpha of 0x40 makes Qt report an alpha channel for the palette; with opaque
  // entries only, the picture would load as RGB32.
  q.setColorTable({0xFF112233u, 0x40FFFFFFu});
  q.setPixel(0, 0, 0);
  q.setPixel(1, 0, 1);
  std::string path = dir.path().toStdString() + "/pal.png";
  ASSERT_TRUE(q.save(QString::fromStdString(path), "PNG"));
  Image img = platform::LoadImage(path);
  ASSERT_FALSE(img.Empty());
  EXPECT_TRUE(img.HasAlpha());
  EXPECT_EQ(img.Pixel(0, 0), 0xFF112233u);
  EXPECT_EQ(img.Pixel(1, 0), 0x40FFFFFFu);
}

TEST(LoadImageTest, JpegHasNoAlpha) {
  QTemporaryDir dir;
  QImage q(8, 8, QImage::Format_RGB32);
  q.fill(0xFF808080u);
  std::string path = dir.path().toStdString() + "/0.jpg";
  ASSERT_TRUE(q.save(QString::fromStdString(path), "JPEG", 100));
  Image img = platform::LoadImage(path);
  ASSERT_FALSE(img.Empty());
  EXPECT_FALSE(img.HasAlpha());
  EXPECT_EQ(img.Pixel(3, 3) >> 24, 0xFFu);
  // JPEG is lossy even at quality 100, so the grey may be off by a little.
  EXPECT_NEAR(static_cast<int>(img.Pixel(3, 3) & 0xFF), 0x80, 2);
}

// What is written to standard error (by this process and the libraries in
// it) while it runs fn.
template <typename Fn>
std::string StandardErrorOf(Fn fn) {
  // Text buffered earlier must go to the real standard error, not into the capture.
  std::fflush(stderr);
  FILE* capture = std::tmpfile();
  // This text is not empty, so a caller that expects silence fails instead of passing unchecked.
  if (!capture) return "(no capture)";
  // The swap is made on the file descriptor, so output from C libraries is caught as well as the
  // test's own.
  const int saved = ::dup(STDERR_FILENO);
  ::dup2(::fileno(capture), STDERR_FILENO);
  fn();
  // Flushed before the descriptor is put back, or the last words of fn would miss the capture.
  std::fflush(stderr);
  ::dup2(saved, STDERR_FILENO);
  ::close(saved);
  std::string said;
  // Both descriptors share one file position, which stands at the end after the writing.
  std::rewind(capture);
  // An int keeps EOF apart from a byte of 0xFF.
  for (int c; (c = std::fgetc(capture)) != EOF;) said += static_cast<char>(c);
  std::fclose(capture);
  return said;
}

std::vector<char> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes the first size bytes, so size must not exceed bytes.size(); trunc drops what a longer
// earlier version left behind.
void WriteBytes(const std::string& path, const std::vector<char>& bytes, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(size));
}

// A picture file cut short anywhere, or with any byte of a PNG file's
// chunks changed, is no picture, and the decoders say nothing about it:
// the program's own line is all the user reads.
TEST(LoadImageTest, AFileCutShortOrDamagedGivesAnEmptyImageAndSaysNothing) {
  QTemporaryDir dir;
  QImage q(13, 9, QImage::Format_ARGB32);
  for (int y = 0; y < q.height(); ++y) {
    // Varied pixels give the encoders real data to store. The sum can carry into the top byte, so
    // alpha is 0x80 or 0x81: pixel (12, 8) is 0x813EECEC.
    for (int x = 0; x < q.width(); ++x) q.setPixel(x, y, 0x80000000u | (x * 0x131F07u + y * 0x0B2F13u));
  }
  for (const char* name : {"cut.png", "cut.jpg"}) {
    const std::string path = dir.path().toStdString() + "/" + name;
    ASSERT_TRUE(q.save(QString::fromStdString(path)));
    const std::vector<char> whole = FileBytes(path);
    ASSERT_GT(whole.size(), 60u);
    // The whole file must load first; otherwise the refusals below would prove nothing.
    ASSERT_FALSE(platform::LoadImage(path).Empty()) << name;
    const bool png = std::string(name).find(".png") != std::string::npos;
    // Google Test reports failures on standard output, so a failed expectation inside does not end
    // up in the captured text.
    const std::string said = StandardErrorOf([&] {
      // Runs from the empty file up to one byte short of the whole.
      for (size_t size = 0; size < whole.size(); ++size) {
        WriteBytes(path, whole, size);
        EXPECT_TRUE(platform::LoadImage(path).Empty()) << name << " cut to " << size;
      }
      // Every byte after the signature belongs to a chunk.
      for (size_t at = 8; png && at < whole.size(); ++at) {
        // A fresh copy each time, so that exactly one byte differs from the good file. JPEG is
        // left out of this loop: it has no checksum, and a changed byte may still decode.
        std::vector<char> damaged = whole;
        // Flipping one bit always changes the byte, whatever its value: 0x49 becomes 0x59.
        damaged[at] = static_cast<char>(damaged[at] ^ 0x10);
        WriteBytes(path, damaged, damaged.size());
        EXPECT_TRUE(platform::LoadImage(path).Empty()) << name << " changed at " << at;
      }
    });
    EXPECT_EQ(said, "") << name;
  }
}

}  // namespace
