#pragma once
// A canvas that records what was drawn, where and in which style, instead
// of drawing it.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/window/canvas.h"

enum class DrawOpKind { Fill, SelectStock, Rectangle, Image, Text };

struct DrawOp {
  DrawOpKind kind = DrawOpKind::Fill;
  int left = 0;     // x for images and texts
  int top = 0;      // y for images and texts
  int right = 0;
  int bottom = 0;
  uint32_t colour = 0;         // fill colour, or the text colour
  int stock = 0;               // selected stock object
  int imageId = -1;
  bool imageEmpty = true;      // the image slot held nothing
  platform::TextStyle style;   // texts
  std::u16string text;
};

class RecordingCanvas : public platform::Canvas {
 public:
  void FillRect(int left, int top, int right, int bottom, uint32_t colour) override;
  void SelectStockObject(int stockObject) override;
  void Rectangle(int left, int top, int right, int bottom) override;
  void DrawImage(const platform::Image& image, int x, int y, int imageId) override;
  void DrawText(const platform::TextStyle& style, int x, int y,
                const std::u16string& text) override;

  const std::vector<DrawOp>& Ops() const { return ops_; }
  void Clear() { ops_.clear(); }
  // Filters.
  std::vector<DrawOp> OfKind(DrawOpKind kind) const;
  std::vector<DrawOp> Texts() const { return OfKind(DrawOpKind::Text); }
  std::vector<DrawOp> Images() const { return OfKind(DrawOpKind::Image); }
  // The first text op with this text; null when none.
  const DrawOp* FindText(const std::u16string& text) const;
  // The first image op of this id; null when none.
  const DrawOp* FindImage(int imageId) const;
  // Whether image imageId was drawn with its top-left corner at (x, y), and
  // how often it was drawn anywhere.
  bool HasImageAt(int imageId, int x, int y) const;
  int CountImage(int imageId) const;

 private:
  std::vector<DrawOp> ops_;
};
