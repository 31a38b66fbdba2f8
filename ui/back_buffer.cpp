#include "ui/back_buffer.h"

#include "ui/repaint.h"
#include "ui/scale.h"

platform::Canvas* g_BackBufferDC = nullptr;
std::unique_ptr<platform::ImageCanvas> g_BackBufferBitmap;
std::unique_ptr<platform::ImageCanvas> g_ShownPicture;

void CreateBackBuffer() {
  if (g_BackBufferBitmap) return;
  g_BackBufferBitmap = std::make_unique<platform::ImageCanvas>(kDesignWidth, kDesignHeight);
  g_ShownPicture = std::make_unique<platform::ImageCanvas>(kDesignWidth, kDesignHeight);
  g_BackBufferDC = g_BackBufferBitmap.get();
  ResetRepaintState();
}

void DeleteBackBuffer() {
  g_BackBufferDC = nullptr;
  g_BackBufferBitmap.reset();
  g_ShownPicture.reset();
}

namespace {

// The design extent times the scale, truncated. The scale is a client
// extent over the design extent in single precision, and its product with
// the design extent can come out a hair below that client extent (1240 /
// 1232.0f x 1232 is 1239.9999): truncated as it stands, it would leave the
// window's last column or row out of every paint, showing whatever was there
// before. So the product is taken in double precision and forgiven a
// rounding error far below a pixel; a true fraction (778 x 0.75 = 583.5)
// still truncates.
int StretchedExtent(int design, float scale) {
  return static_cast<int>(static_cast<double>(design) * static_cast<double>(scale) + 1.0 / 1024);
}

}  // namespace

void StretchedFrameSize(int* width, int* height) {
  *width = StretchedExtent(kDesignWidth, g_ScaleX);
  *height = StretchedExtent(kDesignHeight, g_ScaleY);
}

void PaintMainWindow() {
  if (!g_BackBufferBitmap) return;
  int width = 0, height = 0;
  StretchedFrameSize(&width, &height);
  platform::PresentCanvas(FrameToPaint(platform::CurrentPaintExtent(width, height)), width, height);
}
