/*
 * Tests the drawing primitives in two ways. A RecordingCanvas shows which calls reach the canvas
 * and with what arguments, while an ImageCanvas shows the pixels that result. The anchor test
 * draws real glyphs and measures their extent with InkOf, so its comparisons allow a few pixels of
 * tolerance.
 */
#include "ui/draw.h"

#include <gtest/gtest.h>

#include "tests/support/recording_canvas.h"
#include "ui/back_buffer.h"
#include "ui/text_styles.h"

namespace {

TEST(FillSolidRectTest, FillsExclusiveRectangleAndReturnsOne) {
  platform::ImageCanvas c(50, 50);
  EXPECT_EQ(FillSolidRect(&c, 10, 10, 20, 15, 0x0000FF), 1);
  // A COLORREF keeps red in its low byte, while Pixel returns alpha, red, green, blue: 0x0000FF
  // reads back as 0xFFFF0000.
  EXPECT_EQ(c.Pixel(10, 10), 0xFFFF0000u);
  EXPECT_EQ(c.Pixel(19, 14), 0xFFFF0000u);
  // Right and bottom are exclusive, so column 20 and row 15 keep the canvas's initial black.
  EXPECT_EQ(c.Pixel(20, 14), 0xFF000000u);
  EXPECT_EQ(c.Pixel(19, 15), 0xFF000000u);
  EXPECT_EQ(FillSolidRect(nullptr, 0, 0, 5, 5, 0), 1);  // no canvas: harmless
}

TEST(OutlineRectTest, SelectsTheStockObjectThenDrawsAndKeepsIt) {
  RecordingCanvas rec;
  OutlineRect(&rec, 5, 6, 70, 29, platform::StockWhiteBrush);
  ASSERT_EQ(rec.Ops().size(), 2u);
  EXPECT_EQ(rec.Ops()[0].kind, DrawOpKind::SelectStock);
  EXPECT_EQ(rec.Ops()[0].stock, 0);
  EXPECT_EQ(rec.Ops()[1].kind, DrawOpKind::Rectangle);
  EXPECT_EQ(rec.Ops()[1].left, 5);
  EXPECT_EQ(rec.Ops()[1].bottom, 29);

  platform::ImageCanvas c(100, 40);
  c.FillRect(0, 0, 100, 40, 0x00FF00);
  OutlineRect(&c, 10, 5, 68, 28, platform::StockWhiteBrush);  // the value box of a slider
  EXPECT_EQ(c.Pixel(10, 5), 0xFF000000u);   // black pen
  // The rectangle ends at 68 and 28 exclusive, which puts its last border pixel at (67, 27).
  EXPECT_EQ(c.Pixel(67, 27), 0xFF000000u);
  EXPECT_EQ(c.Pixel(30, 15), 0xFFFFFFFFu);  // white brush
  EXPECT_EQ(c.Pixel(68, 15), 0xFF00FF00u);
  // Drawn directly, without selecting a brush, so a white inside proves the earlier selection
  // lasted.
  c.Rectangle(80, 5, 90, 15);  // the brush stayed selected
  EXPECT_EQ(c.Pixel(85, 10), 0xFFFFFFFFu);
  OutlineRect(nullptr, 0, 0, 1, 1, 0);
}

TEST(DrawTextAtTest, PassesTheStyleByValueAndSkipsEmptyTexts) {
  RecordingCanvas rec;
  DrawTextAt(&rec, g_TextStyles[18], 320, 45, u"120.0");
  DrawTextAt(&rec, g_TextStyles[3], 10, 10, u"");
  DrawTextAt(nullptr, g_TextStyles[3], 10, 10, u"x");
  // Of the three calls just the first is recorded: the second has no text and the third no canvas.
  ASSERT_EQ(rec.Texts().size(), 1u);
  const DrawOp* op = rec.FindText(u"120.0");
  ASSERT_NE(op, nullptr);
  EXPECT_EQ(op->left, 320);
  EXPECT_EQ(op->top, 45);
  EXPECT_EQ(op->style.height, 20);
  EXPECT_EQ(op->style.width, 10);
  EXPECT_EQ(op->style.colour, 0xFFFFFFu);
  EXPECT_EQ(op->style.alignment, 2u);
  EXPECT_EQ(op->style.weight, 800);
  EXPECT_EQ(op->style.face, u"Arial");
}

TEST(DrawTextAtTest, LongFaceNamesAreCutAt31Characters) {
  RecordingCanvas rec;
  TextStyle s = g_TextStyles[0];
  s.face = std::u16string(40, u'A');
  DrawTextAt(&rec, s, 0, 0, u"x");
  ASSERT_EQ(rec.Texts().size(), 1u);
  EXPECT_EQ(rec.Texts()[0].style.face.size(), 31u);
}

// Inked columns and rows of a canvas against its background.
struct Ink {
  // The bounds start inverted so that the first inked pixel sets all four. On a blank canvas right
  // stays -1, which the anchor test checks before using the rest.
  int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
};
Ink InkOf(const platform::ImageCanvas& c, uint32_t bg) {
  Ink k;
  for (int y = 0; y < c.Height(); ++y) {
    for (int x = 0; x < c.Width(); ++x) {
      if (c.Pixel(x, y) == bg) continue;
      k.left = std::min(k.left, x);
      k.right = std::max(k.right, x);
      k.top = std::min(k.top, y);
      k.bottom = std::max(k.bottom, y);
    }
  }
  return k;
}

TEST(DrawTextAtTest, AnchorsOfTheStyleTable) {
  // Style 0 left/bottom, 14 left/top, 4 centre/top, 20 right/top.
  struct Case {
    int style;
    const char* anchor;
  } cases[] = {{0, "left-bottom"}, {14, "left-top"}, {4, "centre-top"}, {20, "right-top"}};
  const int x = 150, y = 50;
  for (const auto& k : cases) {
    platform::ImageCanvas c(300, 100);
    c.FillRect(0, 0, 300, 100, 0xFFFFFF);
    TextStyle s = g_TextStyles[k.style];
    // Black on white lets InkOf find the glyphs whatever colour the style table holds.
    s.colour = 0x000000;
    DrawTextAt(&c, s, x, y, u"HELLO");
    Ink ink = InkOf(c, 0xFFFFFFFFu);
    ASSERT_GE(ink.right, 0) << k.anchor;
    platform::FontMapping m = platform::MapTextStyle(s);
    std::string a = k.anchor;
    if (a.rfind("left", 0) == 0) {
      EXPECT_NEAR(ink.left, x, 3) << a;
    }
    if (a.rfind("right", 0) == 0) {
      EXPECT_NEAR(ink.right, x, 3) << a;
    }
    if (a.rfind("centre", 0) == 0) {
      EXPECT_NEAR((ink.left + ink.right) / 2.0, x, 2) << a;
    }
    if (a.find("bottom") != std::string::npos) {
      // With a bottom anchor y is the lower edge of the text cell, so the baseline lies the font's
      // descent above it.
      EXPECT_NEAR(ink.bottom, y - m.descent, 2) << a;  // capitals sit on the baseline
      EXPECT_LT(ink.bottom, y) << a;
    } else {
      // With a top anchor the cell starts at y, and the capitals end on the baseline, one ascent
      // lower.
      EXPECT_NEAR(ink.bottom, y + m.ascent, 2) << a;
      EXPECT_GE(ink.top, y) << a;
    }
  }
}

}  // namespace
