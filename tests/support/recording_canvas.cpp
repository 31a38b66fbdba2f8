/*
 * Turns each drawing call into one DrawOp appended to ops_, so the list keeps the order of the
 * calls. The queries scan that list from the front and change nothing. Fields a call does not set
 * keep their DrawOp defaults.
 */
#include "tests/support/recording_canvas.h"

void RecordingCanvas::FillRect(int left, int top, int right, int bottom, uint32_t colour) {
  DrawOp op;
  op.kind = DrawOpKind::Fill;
  op.left = left;
  op.top = top;
  op.right = right;
  op.bottom = bottom;
  op.colour = colour;
  ops_.push_back(std::move(op));
}

void RecordingCanvas::SelectStockObject(int stockObject) {
  DrawOp op;
  op.kind = DrawOpKind::SelectStock;
  op.stock = stockObject;
  ops_.push_back(std::move(op));
}

// No colour is recorded here; a test finds the stock objects selected before it among the earlier
// SelectStock ops.
void RecordingCanvas::Rectangle(int left, int top, int right, int bottom) {
  DrawOp op;
  op.kind = DrawOpKind::Rectangle;
  op.left = left;
  op.top = top;
  op.right = right;
  op.bottom = bottom;
  ops_.push_back(std::move(op));
}

void RecordingCanvas::DrawImage(const platform::Image& image, int x, int y, int imageId) {
  DrawOp op;
  op.kind = DrawOpKind::Image;
  op.left = x;
  op.top = y;
  // Right and bottom lie one past the image: x 10 and width 32 give 42.
  op.right = x + image.Width();
  op.bottom = y + image.Height();
  op.imageId = imageId;
  // An empty image is recorded too, so a test can tell a draw from an empty slot from no draw at
  // all.
  op.imageEmpty = image.Empty();
  ops_.push_back(std::move(op));
}

// The text is not measured, so right and bottom stay 0.
void RecordingCanvas::DrawText(const platform::TextStyle& style, int x, int y,
                               const std::u16string& text) {
  DrawOp op;
  op.kind = DrawOpKind::Text;
  op.left = x;
  op.top = y;
  op.colour = style.colour;
  op.style = style;
  op.text = text;
  ops_.push_back(std::move(op));
}

std::vector<DrawOp> RecordingCanvas::OfKind(DrawOpKind kind) const {
  std::vector<DrawOp> out;
  for (const DrawOp& op : ops_) {
    if (op.kind == kind) out.push_back(op);
  }
  return out;
}

// The whole text must match. The pointer leads into ops_, so a further drawing call or Clear can
// invalidate it.
const DrawOp* RecordingCanvas::FindText(const std::u16string& text) const {
  for (const DrawOp& op : ops_) {
    if (op.kind == DrawOpKind::Text && op.text == text) return &op;
  }
  return nullptr;
}

const DrawOp* RecordingCanvas::FindImage(int imageId) const {
  for (const DrawOp& op : ops_) {
    if (op.kind == DrawOpKind::Image && op.imageId == imageId) return &op;
  }
  return nullptr;
}

// Looks past the first draw of the image, since the same id may be drawn at several places.
bool RecordingCanvas::HasImageAt(int imageId, int x, int y) const {
  for (const DrawOp& op : ops_) {
    if (op.kind == DrawOpKind::Image && op.imageId == imageId && op.left == x && op.top == y) {
      return true;
    }
  }
  return false;
}

int RecordingCanvas::CountImage(int imageId) const {
  int n = 0;
  for (const DrawOp& op : ops_) n += (op.kind == DrawOpKind::Image && op.imageId == imageId) ? 1 : 0;
  return n;
}
