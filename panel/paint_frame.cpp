/*
 * Turns slider slots, unit codes, list words and model bytes into images, sliders and text in the
 * shared back buffer. DrawPanelPicture is the path for a whole panel: the image goes down first,
 * then the sliders on top of it, then a caption beside each slider that has a unit. Text drawn
 * here ends in DrawStyledText, and slots or styles out of range draw nothing. DrawClampedOption
 * also writes to the word it is given.
 */
#include "panel/paint_frame.h"

#include "catalogue/model_catalogue.h"
#include "catalogue/option_lists.h"
#include "ui/back_buffer.h"
#include "ui/draw.h"
#include "ui/image_table.h"
#include "ui/layout_tables.h"
#include "ui/param_slider.h"
#include "ui/text_styles.h"

namespace {

constexpr int kPanelSliderCount = 15;

}  // namespace

void CoverPageArrows() {
  DrawImage(kImagePageArrowCover, 83, 294);
  DrawImage(kImagePageArrowCover, 931, 294);
}

void DrawModelHeader() { DrawImage(kImageModelHeader, 123, 265); }

void DrawPlainHeader() { DrawImage(kImagePlainHeader, 105, 265); }

// The outputs hold a caption only when this returns true. The slot is checked before
// SliderTrackRect reads it. A track whose right edge is 408 puts "dB" at x 493.
bool UnitCaption(int slider, PanelUnit unit, std::u16string* text, int* x, int* y) {
  if (slider < 0 || slider >= kPanelSliderCount) return false;
  const LayoutRect& track = SliderTrackRect(slider);
  int dx = 85;
  int dy = 0;
  switch (unit) {
    case UnitDb: *text = u"dB"; break;
    case UnitHz: *text = u"Hz"; break;
    case UnitMs: *text = u"ms"; break;
    case UnitBit: *text = u"bit"; break;
    case UnitCent: *text = u"Cent"; dx = 93; break;
    case UnitRatio: *text = u":1"; dx = 80; dy = -3; break;
    default: return false;
  }
  *x = track.right + dx;
  *y = track.top + dy;
  return true;
}

void DrawUnit(int slider, PanelUnit unit, int style) {
  std::u16string text;
  int x = 0, y = 0;
  if (UnitCaption(slider, unit, &text, &x, &y)) DrawStyledText(style, x, y, text);
}

void DrawPanelSlider(int slider, int showText) {
  if (slider < 0 || slider >= kPanelSliderCount) return;
  g_ParamSliders[slider].Draw(g_BackBufferDC, showText);
}

void DrawPanelPicture(const PanelPicture& layout) {
  DrawImage(layout.image, layout.x, layout.y);
  for (int i = 0; i < layout.count; ++i) DrawPanelSlider(layout.sliders[i].slider);
  for (int i = 0; i < layout.count; ++i) DrawUnit(layout.sliders[i].slider, layout.sliders[i].unit);
}

// Writes back to the caller's word, so painting can change a stored value: limit 1 turns a word of
// 7 into 1. The limit must not be negative.
int ClampListWord(uint16_t* word, int limit) {
  if (*word > limit) *word = static_cast<uint16_t>(limit);
  return *word;
}

void DrawOptionName(const std::u16string* names, int count, int value, int x, int y,
                    int style) {
  DrawStyledText(style, x, y, OptionText(names, count, value));
}

void DrawClampedOption(uint16_t* word, const std::u16string* names, int count, int x, int y,
                       int style) {
  int value = ClampListWord(word, count - 1);
  DrawOptionName(names, count, value, x, y, style);
}

void DrawModelName(int moduleId, uint8_t model) {
  DrawStyledText(kStyleThin, kModelNameX, kModelNameY, ModelLabel(moduleId, model));
}

void DrawStyledText(int style, int x, int y, const std::u16string& text) {
  if (style < 0 || style >= kTextStyleCapacity) return;
  DrawTextAt(g_BackBufferDC, g_TextStyles[style], x, y, text);
}
