/*
 * Paints the equaliser page from back to front: background, output name, hover image, then the
 * radio and sliders of the group that ShownEqGroup finds, and last the output list, so that it
 * covers what lies below. The sliders take their values from the settings on every paint.
 */
#include "ui/page_global_eq.h"

#include "catalogue/option_lists.h"
#include "catalogue/settings_records.h"
#include "link/link_ui_state.h"
#include "ui/back_buffer.h"
#include "ui/draw.h"
#include "ui/drop_down_list.h"
#include "ui/image_table.h"
#include "ui/layout_tables.h"
#include "ui/param_slider.h"
#include "ui/text_styles.h"
#include "ui/ui_state.h"

namespace {

constexpr int kOutputPopup = 470;
constexpr int kOutputList = 64;

struct EqSliderRange {
  float min;
  float max;
  // The number of steps across the range: -10 to 10 dB in 40 steps is 0.5 dB each, 40 to 16000 Hz
  // in 15960 is 1 Hz. The last slider runs downward, from 20001 to 1000.
  float steps;
  const char16_t* unit;
};

// Sliders 37 .. 44 on words 1 .. 8 of the shown group.
constexpr EqSliderRange kEqSliders[8] = {
    {40, 16000, 15960, u"Hz"}, {-10, 10, 40, u"dB"},   {40, 16000, 15960, u"Hz"},
    {-10, 10, 40, u"dB"},      {40, 16000, 15960, u"Hz"}, {-10, 10, 40, u"dB"},
    {0, 800, 800, u"Hz"},      {20001, 1000, 19001, u"Hz"},
};

}  // namespace

void DrawGlobalEqPage() {
  const LayoutRect& field = g_GlobalEqRects[0];
  DrawImage(203, 260, 88);
  DrawTextAt(g_BackBufferDC, g_TextStyles[1], field.left + 112, field.top + 4,
             GlobalEqOutputText(g_OutputSettings.eqOutput));
  if (g_HoverControlId == kOutputPopup) {
    DrawImage(13, field.right - 25, field.top);
  } else if (g_HoverControlId == 473) {
    DrawImage(166, g_GlobalEqRects[3].left, g_GlobalEqRects[3].top);
  }

  // An output byte other than 1 or 2 names no group: no radio, no sliders.
  if (const uint16_t* group = ShownEqGroup(&g_OutputSettings)) {
    if (group[0] == 0) {
      DrawImage(156, g_GlobalEqRects[1].left + 3, g_GlobalEqRects[1].top + 4);
    } else {
      DrawImage(156, g_GlobalEqRects[2].left + 5, g_GlobalEqRects[2].top + 4);
    }
    for (int i = 0; i < 8; ++i) {
      ParamSlider& s = g_ParamSliders[kGlobalEqSliderFirst + i];
      const EqSliderRange& r = kEqSliders[i];
      // Word 0 belongs to the radios, so slider i shows word i + 1.
      s.SetRange(group[i + 1], r.min, r.max, r.steps);
      DrawTextAt(g_BackBufferDC, g_TextStyles[1], s.right + 85, s.top, r.unit);
      s.Draw(g_BackBufferDC, 1);
    }
  }

  if (g_OpenPopup == kOutputPopup) {
    // Keeps the byte within 0 to 2, for example 4 becomes 1. The list counts from 0, so output 1
    // is passed as item 0.
    g_OutputSettings.eqOutput = static_cast<uint8_t>(g_OutputSettings.eqOutput % 3);
    DrawDropDownList(kOutputList, g_OutputSelectNames,
                     static_cast<uint8_t>(g_OutputSettings.eqOutput - 1));
  }
}
