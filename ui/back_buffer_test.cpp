/*
 * Tests the back buffer's life, the size it is stretched to and the pixels that reach the window
 * in a paint. The window tests share PaintFixture, which installs PaintMainWindow as the paint
 * handler and draws a known pattern. The scales are globals, so tests change them through
 * ScaleGuard. The last test checks that the edit box follows the same scales.
 */
#include "ui/back_buffer.h"

#include <gtest/gtest.h>

#include "platform/window/app.h"
#include "platform/window/edit_box.h"
#include "platform/window/main_window.h"
#include "ui/edit_placement.h"
#include "ui/scale.h"
#include "ui/text_styles.h"

namespace {

// Sets both scales for one scope. The destructor puts back 1.0, not the values found before, so
// guards must not be nested; it also runs when a failed ASSERT leaves the test early.
class ScaleGuard {
 public:
  ScaleGuard(float x, float y) {
    g_ScaleX = x;
    g_ScaleY = y;
  }
  ~ScaleGuard() {
    g_ScaleX = 1.0f;
    g_ScaleY = 1.0f;
  }
};

TEST(BackBufferTest, CreatedBlackAndDeletedIdempotently) {
  DeleteBackBuffer();  // before any creation: nothing
  CreateBackBuffer();
  ASSERT_NE(g_BackBufferDC, nullptr);
  EXPECT_EQ(g_BackBufferBitmap->Width(), 1232);
  EXPECT_EQ(g_BackBufferBitmap->Height(), 778);
  EXPECT_EQ(g_BackBufferBitmap->Pixel(0, 0), 0xFF000000u);
  EXPECT_EQ(g_BackBufferBitmap->Pixel(1231, 777), 0xFF000000u);
  DeleteBackBuffer();
  DeleteBackBuffer();
  EXPECT_EQ(g_BackBufferDC, nullptr);
  PaintMainWindow();  // without a back buffer: nothing, no crash
}

TEST(BackBufferTest, StretchedSizeTruncatesSinglePrecisionProducts) {
  struct Case {
    float sx, sy;
    int w, h;
  } cases[] = {{1.0f, 1.0f, 1232, 778},  {1.5f, 0.75f, 1848, 583}, {2.0f, 2.0f, 2464, 1556},
               {0.5f, 0.5f, 616, 389},   {1000 / 1232.0f, 700 / 778.0f, 1000, 700}};
  for (const auto& k : cases) {
    ScaleGuard g(k.sx, k.sy);
    int w = 0, h = 0;
    StretchedFrameSize(&w, &h);
    EXPECT_EQ(w, k.w) << k.sx;
    EXPECT_EQ(h, k.h) << k.sy;
  }
}

// The scales a resize sets (client extent / design extent, in single
// precision) stretch the picture over the whole client area, whatever the
// size: no last column or row is left out of the paint.
TEST(BackBufferTest, StretchedSizeIsTheClientSizeTheScalesCameFrom) {
  for (int n = 1; n <= 5000; ++n) {
    ScaleGuard g(static_cast<float>(n) / 1232.0f, static_cast<float>(n) / 778.0f);
    int w = 0, h = 0;
    StretchedFrameSize(&w, &h);
    ASSERT_EQ(w, n);
    ASSERT_EQ(h, n);
  }
}

class PaintFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::WindowHandlers h;
    h.onPaint = PaintMainWindow;
    platform::SetWindowHandlers(h);
    ASSERT_TRUE(platform::CreateMainWindow(u"KV710 LITE"));
    CreateBackBuffer();
    // Left half white, right half red, a green pixel at (100, 100).
    g_BackBufferDC->FillRect(0, 0, 616, 778, 0xFFFFFF);
    // Fill colours are written 0xBBGGRR while Pixel returns 0xAARRGGBB, so this red reads back as
    // 0xFFFF0000. Right and bottom edges are exclusive: the white half ends at column 615, and the
    // green fill covers a single pixel.
    g_BackBufferDC->FillRect(616, 0, 1232, 778, 0x0000FF);
    g_BackBufferDC->FillRect(100, 100, 101, 101, 0x00FF00);
  }
  void TearDown() override {
    // The back buffer goes first: a paint that still arrives while the window is destroyed finds
    // none and returns. Pending messages are handled before the handlers are cleared.
    DeleteBackBuffer();
    platform::DestroyMainWindow();
    platform::PumpMessages();
    platform::SetWindowHandlers({});
  }
};

TEST_F(PaintFixture, ScaleOneCopiesPixelForPixel) {
  platform::ImageCanvas shot(1232, 778);
  ASSERT_TRUE(platform::GrabMainWindow(shot));
  // Columns 615 and 616 lie on either side of the colour border, and 99 to 101 surround the green
  // pixel, so smoothing at scale 1 would show.
  for (auto [x, y] : {std::pair{0, 0}, {99, 100}, {100, 100}, {101, 100}, {615, 5}, {616, 5},
                      {1231, 777}}) {
    EXPECT_EQ(shot.Pixel(x, y), g_BackBufferBitmap->Pixel(x, y)) << x << "," << y;
  }
}

TEST_F(PaintFixture, OtherScalesStretchTheWholePicture) {
  platform::SetClientSize(1848, 583);
  ScaleGuard g(1.5f, 0.75f);
  platform::ImageCanvas shot(1848, 583);
  ASSERT_TRUE(platform::GrabMainWindow(shot));
  EXPECT_EQ(shot.Pixel(10, 10), 0xFFFFFFFFu);
  EXPECT_EQ(shot.Pixel(1847, 582), 0xFFFF0000u);
  EXPECT_EQ(shot.Pixel(900, 300), 0xFFFFFFFFu);  // 900 / 1.5 = 600: still white
  EXPECT_EQ(shot.Pixel(950, 300), 0xFFFF0000u);  // 950 / 1.5 = 633: red
  // Smooth: the one green pixel is spread, not copied whole.
  uint32_t p = shot.Pixel(150, 75);
  // Design pixel (100, 100) lands at (150, 75): 100 x 1.5 and 100 x 0.75.
  EXPECT_NE(p, 0xFF00FF00u);
}

TEST_F(PaintFixture, EditBoxPlacementFollowsTheScale) {
  ASSERT_TRUE(platform::CreateEditBox());
  platform::ShowMainWindow(true);
  {
    ScaleGuard g(2.0f, 0.5f);
    // Expected below: x 100 x 2 = 200, y 100 x 0.5 = 50, width 58 x 2 = 116, height 23 x 0.5 =
    // 11.5, truncated to 11.
    SetWindowPosScaled(100, 100, 58, 23, SwpShowWindow);
    int x, y, w, h;
    platform::GetEditBoxGeometry(&x, &y, &w, &h);
    EXPECT_EQ(x, 200);
    EXPECT_EQ(y, 50);
    EXPECT_EQ(w, 116);
    EXPECT_EQ(h, 11);
    EXPECT_TRUE(platform::EditBoxVisible());
    // SwpNoMove drops the position, so x stays 200 although 0 is passed, while the size still
    // changes.
    SetWindowPosScaled(0, 0, 10, 10, SwpNoMove | SwpHideWindow);
    platform::GetEditBoxGeometry(&x, &y, &w, &h);
    EXPECT_EQ(x, 200);
    EXPECT_EQ(w, 20);
    EXPECT_EQ(h, 5);
    EXPECT_FALSE(platform::EditBoxVisible());
  }
  SetEditFont(nullptr, g_TextStyles[24]);
  platform::FontMapping f = platform::EditBoxFont();
  EXPECT_EQ(f.weight, 800);
  EXPECT_EQ(f.family, u"Liberation Sans");
  EXPECT_NEAR(f.ascent + f.descent, 20, 1.0);  // design height, not scaled
  EXPECT_NEAR(f.averageWidth, 9, 0.75);

  SetEditFont(nullptr, g_TextStyles[12]);  // weight 400 in the style, 800 in the box
  EXPECT_EQ(platform::EditBoxFont().weight, 800);

  platform::DestroyMainWindow();
  SetWindowPosScaled(1, 1, 1, 1, SwpShowWindow);  // no box: nothing
  SetEditFont(nullptr, g_TextStyles[24]);
  EXPECT_FALSE(platform::EditBoxExists());
}

}  // namespace
