#pragma once
// Drawing surfaces. Canvas is what the painters draw on, in the terms of a
// Windows device context: colours are COLORREF values (0x00BBGGRR),
// rectangles have exclusive right and bottom edges.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/window/image.h"
#include "platform/window/text_style.h"

namespace platform {

// Stock objects as the Windows stock object numbers.
enum StockObject : int {
  StockWhiteBrush = 0, StockLtGrayBrush = 1, StockGrayBrush = 2, StockDkGrayBrush = 3,
  StockBlackBrush = 4, StockNullBrush = 5, StockWhitePen = 6, StockBlackPen = 7,
  StockNullPen = 8, StockDcBrush = 18, StockDcPen = 19,
};

class Canvas {
 public:
  virtual ~Canvas() = default;
  // Fills [left, right) x [top, bottom) with a solid colour.
  virtual void FillRect(int left, int top, int right, int bottom, uint32_t colour) = 0;
  // Selects a stock pen or brush; it stays selected (a new canvas has the
  // black pen and the white brush).
  virtual void SelectStockObject(int stockObject) = 0;
  // A rectangle outlined with the selected pen and filled with the selected
  // brush, as the Windows Rectangle call draws it.
  virtual void Rectangle(int left, int top, int right, int bottom) = 0;
  // Draws an image at its own size with its top-left corner at (x, y):
  // blended over premultiplied pixels when it has alpha, copied otherwise.
  // imageId names the image for recording canvases; drawing ignores it.
  virtual void DrawImage(const Image& image, int x, int y, int imageId) = 0;
  // Draws a text, anchored at (x, y) by the style's alignment, without
  // a background.
  virtual void DrawText(const TextStyle& style, int x, int y, const std::u16string& text) = 0;
};

struct ImageCanvasData;

// A canvas over an opaque 32-bit image (the back buffer), created black.
class ImageCanvas : public Canvas {
 public:
  ImageCanvas(int width, int height);
  ~ImageCanvas() override;
  ImageCanvas(const ImageCanvas&) = delete;
  ImageCanvas& operator=(const ImageCanvas&) = delete;

  int Width() const;
  int Height() const;
  uint32_t Pixel(int x, int y) const;  // 0xFFRRGGBB; 0 outside
  bool SavePng(const std::string& path) const;

  void FillRect(int left, int top, int right, int bottom, uint32_t colour) override;
  void SelectStockObject(int stockObject) override;
  void Rectangle(int left, int top, int right, int bottom) override;
  void DrawImage(const Image& image, int x, int y, int imageId) override;
  void DrawText(const TextStyle& style, int x, int y, const std::u16string& text) override;

  ImageCanvasData* Data() const { return d_.get(); }

 private:
  std::unique_ptr<ImageCanvasData> d_;
};

// Copies source onto target's top-left corner at width x height client
// pixels of a screen of the given device scale (device pixels per client
// pixel), as the main window shows it there: the picture covers
// round(width x scale) x round(height x scale) of target's pixels, as far as
// target reaches. Pixel for pixel when that is the source's own size; at its
// own size on a screen of a whole-number scale each source pixel is a square
// of target's pixels; any other size is scaled smoothly.
void StretchCanvas(const ImageCanvas& source, ImageCanvas& target, int width, int height,
                   double deviceScale = 1.0);
// Whether two canvases hold the same pixels (false when their sizes differ).
bool SamePixels(const ImageCanvas& a, const ImageCanvas& b);
// Copies source's pixels into target, which takes source's size.
void CopyPixels(const ImageCanvas& source, ImageCanvas& target);
// The same onto the main window, in the window's device pixels; only inside
// the paint handler. A paint of a part of the window draws only the device
// pixels of that part, and leaves there exactly the pixels a paint of the
// whole window leaves.
void PresentCanvas(const ImageCanvas& source, int width, int height);
// Where the paint in progress lands (inside the paint handler): on the
// whole of the window's [0, width) x [0, height), on a part of it only (the
// window system asks to paint what a child control uncovered, for
// example; the rest of the window keeps its pixels), or elsewhere (a grab).
enum class PaintExtent { WholeWindow, PartOfWindow, Elsewhere };
PaintExtent CurrentPaintExtent(int width, int height);
// Paints the main window's client area into target (its top-left corner),
// running the paint handler as a repaint would. False without a window.
bool GrabMainWindow(ImageCanvas& target);
// Reads back what the main window's client area holds, child controls
// included, in device pixels (the window's own pixels as the window system
// takes them, at any device scale): the pixels its paints left there, once
// the paints already asked for have run (UI thread). No other paint runs.
// target takes the client area's size in device pixels. False without a
// shown window.
bool ReadMainWindowPixels(ImageCanvas& target);

}  // namespace platform
