#include "platform/window/canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

using platform::Image;
using platform::ImageCanvas;

namespace {

int Channel(uint32_t px, int shift) { return static_cast<int>((px >> shift) & 0xFF); }

// Expected AlphaBlend result of one channel: src + dst * (255 - a) / 255.
int Blend(int srcPremultiplied, int dst, int alpha) {
  return srcPremultiplied + dst * (255 - alpha) / 255;
}

TEST(ImageCanvasTest, CreatedBlack) {
  ImageCanvas c(1232, 778);
  EXPECT_EQ(c.Width(), 1232);
  EXPECT_EQ(c.Height(), 778);
  for (auto [x, y] : {std::pair{0, 0}, {1231, 777}, {600, 400}}) EXPECT_EQ(c.Pixel(x, y), 0xFF000000u);
}

TEST(ImageCanvasTest, FillIsExclusiveOfRightAndBottomAndUsesColorref) {
  ImageCanvas c(20, 20);
  c.FillRect(2, 3, 5, 7, 0x00332211u);  // COLORREF: red 0x11, green 0x22, blue 0x33
  EXPECT_EQ(c.Pixel(2, 3), 0xFF112233u);
  EXPECT_EQ(c.Pixel(4, 6), 0xFF112233u);
  EXPECT_EQ(c.Pixel(5, 6), 0xFF000000u);
  EXPECT_EQ(c.Pixel(4, 7), 0xFF000000u);
  EXPECT_EQ(c.Pixel(1, 3), 0xFF000000u);
  c.FillRect(10, 10, 5, 5, 0xFFFFFF);  // reversed: nothing
  c.FillRect(-5, -5, 1, 1, 0x0000FF);  // clipped at the edges
  EXPECT_EQ(c.Pixel(0, 0), 0xFFFF0000u);
  EXPECT_EQ(c.Pixel(7, 7), 0xFF000000u);
}

TEST(ImageCanvasTest, RectangleWithBlackPenAndStockBrushes) {
  struct Case {
    int stock;
    uint32_t inside;
  } cases[] = {{platform::StockWhiteBrush, 0xFFFFFFFFu},
               {platform::StockGrayBrush, 0xFF808080u},
               {platform::StockBlackBrush, 0xFF000000u}};
  for (const auto& k : cases) {
    ImageCanvas c(30, 30);
    c.FillRect(0, 0, 30, 30, 0x0000FF);  // red background
    c.SelectStockObject(k.stock);
    c.Rectangle(5, 5, 15, 12);
    EXPECT_EQ(c.Pixel(5, 5), 0xFF000000u);    // outline
    EXPECT_EQ(c.Pixel(14, 11), 0xFF000000u);  // outline, last pixel inside
    EXPECT_EQ(c.Pixel(15, 11), 0xFFFF0000u);  // right is exclusive
    EXPECT_EQ(c.Pixel(10, 8), k.inside);
  }
  ImageCanvas c(30, 30);
  c.FillRect(0, 0, 30, 30, 0x0000FF);
  c.SelectStockObject(platform::StockNullBrush);
  c.Rectangle(5, 5, 15, 12);
  EXPECT_EQ(c.Pixel(10, 8), 0xFFFF0000u);  // hollow
  EXPECT_EQ(c.Pixel(5, 8), 0xFF000000u);
  c.SelectStockObject(platform::StockWhiteBrush);
  c.SelectStockObject(platform::StockNullPen);  // a pen keeps the brush
  c.Rectangle(5, 5, 15, 12);
  EXPECT_EQ(c.Pixel(5, 5), 0xFFFFFFFFu);
  EXPECT_EQ(c.Pixel(13, 10), 0xFFFFFFFFu);
  EXPECT_EQ(c.Pixel(14, 10), 0xFF000000u);  // one pixel smaller without a pen
}

TEST(ImageCanvasTest, DrawImageBlendsPremultipliedPixels) {
  // One row of source pixels of several alphas over a known background.
  const uint32_t src[] = {0x80C86432u, 0x00FFFFFFu, 0xFF0000FFu, 0x40FF8000u, 0xC0204080u};
  Image img = Image::FromArgb(5, 1, src, true);
  platform::PremultiplyAlpha(img);
  ImageCanvas c(20, 10);
  const uint32_t bg = 0x00406080u;  // COLORREF: red 0x80, green 0x60, blue 0x40
  c.FillRect(0, 0, 20, 10, bg);
  c.DrawImage(img, 7, 4, 42);
  for (int i = 0; i < 5; ++i) {
    uint32_t pre = img.Pixel(i, 0);
    int a = static_cast<int>(pre >> 24);
    uint32_t out = c.Pixel(7 + i, 4);
    EXPECT_NEAR(Channel(out, 16), Blend(Channel(pre, 16), 0x80, a), 1) << i;
    EXPECT_NEAR(Channel(out, 8), Blend(Channel(pre, 8), 0x60, a), 1) << i;
    EXPECT_NEAR(Channel(out, 0), Blend(Channel(pre, 0), 0x40, a), 1) << i;
  }
  EXPECT_EQ(c.Pixel(6, 4), 0xFF806040u);  // untouched around it
  EXPECT_EQ(c.Pixel(12, 4), 0xFF806040u);
  EXPECT_EQ(c.Pixel(8, 5), 0xFF806040u);
}

TEST(ImageCanvasTest, ImageWithoutAlphaIsCopied) {
  const uint32_t src[] = {0x00112233u, 0x00445566u};
  Image img = Image::FromArgb(2, 1, src, false);
  ImageCanvas c(4, 4);
  c.FillRect(0, 0, 4, 4, 0xFFFFFF);
  c.DrawImage(img, 1, 2, 0);
  EXPECT_EQ(c.Pixel(1, 2), 0xFF112233u);
  EXPECT_EQ(c.Pixel(2, 2), 0xFF445566u);
  EXPECT_EQ(c.Pixel(0, 2), 0xFFFFFFFFu);
  Image empty;
  c.DrawImage(empty, 0, 0, 5);  // draws nothing
  EXPECT_EQ(c.Pixel(0, 0), 0xFFFFFFFFu);
}

// A picture with hard edges: stripes one pixel wide.
void Stripes(ImageCanvas& c) {
  for (int x = 0; x < c.Width(); ++x) {
    c.FillRect(x, 0, x + 1, c.Height(), (x % 2) ? 0xFFFFFF : 0x000000);
  }
}

TEST(StretchTest, DesignSizeIsCopiedPixelForPixel) {
  ImageCanvas src(1232, 778);
  Stripes(src);
  src.FillRect(100, 100, 101, 101, 0x0000FF);
  ImageCanvas dst(1232, 778);
  platform::StretchCanvas(src, dst, 1232, 778);
  for (int x : {0, 1, 99, 100, 101, 1231}) {
    for (int y : {0, 100, 777}) EXPECT_EQ(dst.Pixel(x, y), src.Pixel(x, y)) << x << "," << y;
  }
}

TEST(StretchTest, OtherSizesAreScaledSmoothly) {
  struct Case {
    int width;
    int height;
  } cases[] = {{1848, 583}, {2464, 1556}, {924, 583}};
  for (const auto& k : cases) {
    ImageCanvas src(1232, 778);
    src.FillRect(0, 0, 616, 778, 0xFFFFFF);  // left half white, right half black
    ImageCanvas dst(2500, 1600);
    dst.FillRect(0, 0, 2500, 1600, 0x0000FF);
    platform::StretchCanvas(src, dst, k.width, k.height);
    EXPECT_EQ(dst.Pixel(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(dst.Pixel(k.width - 1, k.height - 1), 0xFF000000u);
    EXPECT_EQ(dst.Pixel(k.width, 0), 0xFFFF0000u);  // nothing beyond the target size
    EXPECT_EQ(dst.Pixel(0, k.height), 0xFFFF0000u);
  }
  // Smooth: one-pixel stripes halved in width average to grey.
  ImageCanvas src(1232, 778);
  Stripes(src);
  ImageCanvas dst(1232, 778);
  platform::StretchCanvas(src, dst, 616, 389);
  int grey = Channel(dst.Pixel(300, 200), 0);
  EXPECT_GT(grey, 64);
  EXPECT_LT(grey, 192);
}

// The smooth scaling's integers, worked out here one pixel at a time: each
// target pixel samples the picture at its centre, (i + 0.5) x picture /
// target - 0.5 in picture pixels, in 256ths rounded down and held to the
// first and last pixel; the two columns around it are mixed per channel
// (p x (256 - w) + q x w + 128) / 256, then the two rows the same way.
// Across the scaling loops' vector and one-pixel steps (odd widths), every
// pixel has exactly this value.
struct Sample {
  int index;
  int weight;
};
Sample SampleAt(int i, int picture, int target) {
  const long long num = (2LL * i + 1) * picture - target;
  if (num <= 0) return {0, 0};
  const long long pos = num * 256 / (2LL * target);
  if ((pos >> 8) >= picture - 1) return {picture - 1, 0};
  return {static_cast<int>(pos >> 8), static_cast<int>(pos & 255)};
}
uint32_t Mix(uint32_t p, uint32_t q, int w) {
  uint32_t mixed = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const uint32_t a = (p >> shift) & 255, b = (q >> shift) & 255;
    mixed |= ((a * (256 - w) + b * w + 128) >> 8) << shift;
  }
  return mixed;
}

TEST(StretchTest, SmoothScalingGivesTheseIntegers) {
  const int pictures[][2] = {{1232, 778}, {2, 2}, {3, 7}, {17, 5}};
  const int targets[][2] = {{1, 1}, {3, 2}, {929, 587}, {2466, 31}, {37, 1001}, {5003, 17}};
  uint32_t seed = 11;
  for (const auto& pd : pictures) {
    ImageCanvas src(pd[0], pd[1]);
    for (int y = 0; y < pd[1]; ++y) {
      for (int x = 0; x < pd[0]; ++x) {
        seed = seed * 1664525u + 1013904223u;
        src.FillRect(x, y, x + 1, y + 1, seed >> 8);
      }
    }
    for (const auto& td : targets) {
      ImageCanvas dst(td[0], td[1]);
      platform::StretchCanvas(src, dst, td[0], td[1]);
      int wrong = 0;
      for (int y = 0; y < td[1]; ++y) {
        const Sample row = SampleAt(y, pd[1], td[1]);
        for (int x = 0; x < td[0]; ++x) {
          const Sample col = SampleAt(x, pd[0], td[0]);
          auto across = [&](int r) {
            return Mix(src.Pixel(col.index, r), src.Pixel(std::min(col.index + 1, pd[0] - 1), r),
                       col.weight);
          };
          const uint32_t upper = across(row.index);
          const uint32_t want = row.weight != 0 ? Mix(upper, across(row.index + 1), row.weight) : upper;
          wrong += dst.Pixel(x, y) != want;
        }
      }
      EXPECT_EQ(wrong, 0) << pd[0] << "x" << pd[1] << " to " << td[0] << "x" << td[1];
    }
  }
}

// On a screen of a device scale the picture covers round(width x scale) x
// round(height x scale) device pixels: at its own size and a whole-number
// scale each of its pixels is a square of them, at any other size it is
// scaled smoothly, its first and last pixels in the corners; where that
// comes out at the picture's own size it is copied.
TEST(StretchTest, AtADeviceScaleThePictureCoversItsDevicePixels) {
  enum Look { Squares, Smooth, Copied };
  struct Case {
    int width;
    int height;
    double scale;
    Look look;
  } cases[] = {
      {1232, 778, 2.0, Squares}, {1232, 778, 3.0, Squares}, {1232, 778, 1.5, Smooth},
      {1233, 779, 2.0, Smooth},  {929, 587, 1.5, Smooth},   {616, 389, 2.0, Copied},
  };
  ImageCanvas src(1232, 778);
  Stripes(src);
  src.FillRect(0, 0, 1, 1, 0x0000FF);          // red top-left
  src.FillRect(1231, 777, 1232, 778, 0x00FF00);  // green bottom-right
  constexpr uint32_t kBlue = 0xFF0000FFu;
  for (const Case& k : cases) {
    const std::string name = std::to_string(k.width) + "x" + std::to_string(k.height) + " at " +
                             std::to_string(k.scale);
    const int dw = static_cast<int>(std::lround(k.width * k.scale));
    const int dh = static_cast<int>(std::lround(k.height * k.scale));
    ImageCanvas dst(dw + 1, dh + 1);
    dst.FillRect(0, 0, dw + 1, dh + 1, 0xFF0000);
    platform::StretchCanvas(src, dst, k.width, k.height, k.scale);
    EXPECT_EQ(dst.Pixel(0, 0), 0xFFFF0000u) << name;
    EXPECT_EQ(dst.Pixel(dw - 1, dh - 1), 0xFF00FF00u) << name;
    EXPECT_EQ(dst.Pixel(dw, 0), kBlue) << name;  // nothing beyond
    EXPECT_EQ(dst.Pixel(0, dh), kBlue) << name;
    // One row of stripes across.
    const int y = dh / 2;
    int grey = 0, wrong = 0;
    for (int x = 0; x < dw; ++x) {
      const uint32_t p = dst.Pixel(x, y);
      grey += p != 0xFF000000u && p != 0xFFFFFFFFu;
      switch (k.look) {
        case Squares: {
          const int n = static_cast<int>(k.scale);
          wrong += p != src.Pixel(x / n, y / n);
          break;
        }
        case Copied: wrong += p != src.Pixel(x, y); break;
        case Smooth: break;
      }
    }
    EXPECT_EQ(wrong, 0) << name;
    if (k.look == Smooth) {
      EXPECT_GT(grey, dw / 4) << name;
    } else {
      EXPECT_EQ(grey, 0) << name;
    }
  }
}

// The bounding box of every pixel that is not the background.
struct Box {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};
Box Ink(const ImageCanvas& c, uint32_t background) {
  Box b;
  for (int y = 0; y < c.Height(); ++y) {
    for (int x = 0; x < c.Width(); ++x) {
      if (c.Pixel(x, y) != background) {
        b.left = std::min(b.left, x);
        b.right = std::max(b.right, x);
        b.top = std::min(b.top, y);
        b.bottom = std::max(b.bottom, y);
      }
    }
  }
  return b;
}

platform::TextStyle Style(uint32_t align) {
  platform::TextStyle s;
  s.height = 20;
  s.width = 8;
  s.face = u"Arial";
  s.colour = 0x000000;
  s.alignment = align;
  s.weight = 400;
  return s;
}

TEST(DrawTextTest, AnchorsFollowTheAlignment) {
  // "HH": capitals have no descender, so the ink ends on the baseline.
  const std::u16string text = u"HH";
  struct Case {
    uint32_t align;
  } cases[] = {{platform::TextAlignLeft}, {platform::TextAlignRight},
               {platform::TextAlignCenter}, {platform::TextAlignBottom}};
  const int x = 100, y = 40;
  for (const auto& k : cases) {
    platform::TextStyle s = Style(k.align);
    ImageCanvas c(200, 80);
    c.FillRect(0, 0, 200, 80, 0xFFFFFF);
    c.DrawText(s, x, y, text);
    Box b = Ink(c, 0xFFFFFFFFu);
    ASSERT_GE(b.right, 0) << k.align;
    double width = platform::TextWidth(s, text);
    platform::FontMapping m = platform::MapTextStyle(s);
    switch (k.align & 6u) {
      case platform::TextAlignLeft:
        EXPECT_NEAR(b.left, x, 3);
        EXPECT_LE(b.right, x + width + 1);
        break;
      case platform::TextAlignRight:
        EXPECT_NEAR(b.right, x, 3);
        EXPECT_GE(b.left, x - width - 1);
        break;
      case platform::TextAlignCenter:
        EXPECT_NEAR((b.left + b.right) / 2.0, x, 2);
        break;
    }
    if (k.align & platform::TextAlignBottom) {
      // Bottom of the cell at y: the baseline lies a descent above it.
      EXPECT_NEAR(b.bottom, y - m.descent, 2);
    } else {
      // Top of the cell at y: the baseline lies an ascent below it.
      EXPECT_NEAR(b.bottom, y + m.ascent, 2);
      EXPECT_GT(b.top, y);
    }
  }
}

TEST(DrawTextTest, ColourIsColorrefAndBackgroundStays) {
  platform::TextStyle s = Style(platform::TextAlignLeft);
  s.colour = 0x0000FF;  // red
  s.weight = 800;
  ImageCanvas c(100, 40);
  c.FillRect(0, 0, 100, 40, 0x00FF00);
  c.DrawText(s, 5, 5, u"IIII");
  bool sawRed = false;
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 100; ++x) {
      uint32_t p = c.Pixel(x, y);
      if (p == 0xFFFF0000u) sawRed = true;
      EXPECT_EQ(Channel(p, 0), 0);  // never any blue
    }
  }
  EXPECT_TRUE(sawRed);
  EXPECT_EQ(c.Pixel(99, 39), 0xFF00FF00u);
}

TEST(DrawTextTest, EmptyTextDrawsNothing) {
  ImageCanvas c(50, 50);
  c.DrawText(Style(platform::TextAlignLeft), 10, 10, u"");
  EXPECT_LT(Ink(c, 0xFF000000u).right, 0);
}

TEST(ImageCanvasTest, SamePixelsAndCopyPixels) {
  ImageCanvas a(8, 4), b(8, 4), c(4, 8);
  EXPECT_TRUE(SamePixels(a, b));
  EXPECT_FALSE(SamePixels(a, c));
  b.FillRect(7, 3, 8, 4, 0x0000FF);  // the last pixel
  EXPECT_FALSE(SamePixels(a, b));
  CopyPixels(b, a);
  EXPECT_TRUE(SamePixels(a, b));
  CopyPixels(b, c);
  EXPECT_EQ(c.Width(), 8);
  EXPECT_TRUE(SamePixels(b, c));
}

}  // namespace
