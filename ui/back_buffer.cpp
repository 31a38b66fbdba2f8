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

void StretchedFrameSize(int* width, int* height) {
  *width = static_cast<int>(static_cast<float>(kDesignWidth) * g_ScaleX);
  *height = static_cast<int>(static_cast<float>(kDesignHeight) * g_ScaleY);
}

void PaintMainWindow() {
  if (!g_BackBufferBitmap) return;
  int width = 0, height = 0;
  StretchedFrameSize(&width, &height);
  platform::PresentCanvas(FrameToPaint(platform::CurrentPaintExtent(width, height)), width, height);
}
