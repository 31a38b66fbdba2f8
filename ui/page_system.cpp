/*
 * Paints the SYSTEM page from the general settings bytes, starting with the background and ending
 * with whichever popup is open. The shown output selects a group of three bytes for level, routing
 * and balance. Slider ranges and raw values are loaded from the bytes at each paint, so the
 * sliders follow a change of output. Painting also writes settings: byte 12 is held while byte 7
 * is 1, and an open list folds its byte into range.
 */
#include "ui/page_system.h"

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

constexpr int kOutputPopup = 432;
constexpr int kRoutingPopup = 434;
constexpr int kColourPopup = 2000;
constexpr int kOutputList = 62;
constexpr int kRoutingList = 63;

// Rows of g_ChainGapRects.
constexpr int kOutputRow = 16;
constexpr int kRoutingRow = 18;
constexpr int kByte7Rows = 20;   // 20 value 1, 21 otherwise
constexpr int kByte8Rows = 22;
constexpr int kByte9Rows = 24;
constexpr int kButton446Row = 30;
constexpr int kButton447Row = 31;
constexpr int kTempoModeRows = 34;
constexpr int kColourButtonRow = 36;

// Rows of g_ControlRects of the colour fields.
constexpr int kLayout0FieldRow = 151;
constexpr int kLayout1FieldRow = 157;

// Images.
constexpr int kArrowHover = 13;
constexpr int kRadioMark = 156;
constexpr int kButtonHover = 166;
constexpr int kBackground = 200;
constexpr int kButton447Hover = 202;
constexpr int kColourButtonHover = 244;
constexpr int kLayout0Background = 247;
constexpr int kLayout1Background = 248;
constexpr int kSliderCover = 250;

const LayoutRect& Gap(int row) { return g_ChainGapRects[row]; }
uint8_t* General() { return g_SystemSettings.general; }

void DrawRadio(int row, int dx, int dy) { DrawImage(kRadioMark, Gap(row).left + dx, Gap(row).top + dy); }

// One number k picks the rectangle, the settings byte and the control id together, so the three
// bases must stay in step. In layout 0, k = 1 means row 152, byte 18 and control 2002. The last 25
// pixels of a field are left free of colour for the arrow.
void DrawColourFields(int firstRow, int firstByte, const int* ks, int count, int firstControl) {
  for (int i = 0; i < count; ++i) {
    int k = ks[i];
    const ControlRect& r = g_ControlRects[firstRow + k];
    uint8_t colour = General()[firstByte + k];
    // A colour byte outside the eight colours paints no swatch.
    if (colour < kListColourCount) {
      FillSolidRect(g_BackBufferDC, r.left, r.top, r.right - 25, r.bottom, g_ListColours[colour]);
    }
    if (g_HoverControlId == firstControl + k) DrawImage(kArrowHover, r.right - 25, r.top - 1);
  }
}

}  // namespace

// Reads without writing back: a stored 5 is shown as output 1 and stays 5. The result is at most
// 1, which keeps the name lookup and the byte offsets of the page in bounds.
int SystemShownOutput() { return g_SystemSettings.systemOutput > 1 ? 1 : g_SystemSettings.systemOutput; }

void DrawSystemPage() {
  uint8_t* b = General();
  const int o = SystemShownOutput();

  // Has to come first, because everything else is painted over it.
  DrawImage(kBackground, 260, 18);
  switch (g_HoverControlId) {
    case kOutputPopup:
      DrawImage(kArrowHover, Gap(kOutputRow).right - 25, Gap(kOutputRow).top);
      break;
    case kRoutingPopup:
      DrawImage(kArrowHover, Gap(kRoutingRow).right - 23, Gap(kRoutingRow).top - 1);
      break;
    case 446:
      DrawImage(kButtonHover, Gap(kButton446Row).left, Gap(kButton446Row).top);
      break;
    case 447:
      DrawImage(kButton447Hover, Gap(kButton447Row).left, Gap(kButton447Row).top);
      break;
    case kColourPopup:
      DrawImage(kColourButtonHover, Gap(kColourButtonRow).left, Gap(kColourButtonRow).top);
      break;
    default:
      break;
  }

  // Output o owns bytes 1 + 3o (level), 2 + 3o (routing) and 3 + 3o (balance), so output 1 uses
  // bytes 4, 5 and 6. A routing byte above 3 is shown as the last name; 6 reads as entry 3.
  const int routing = b[2 + 3 * o] > 3 ? 3 : b[2 + 3 * o];
  DrawTextAt(g_BackBufferDC, g_TextStyles[1], Gap(kOutputRow).left + 117, Gap(kOutputRow).top + 4,
             g_OutputSelectNames2[o]);
  DrawTextAt(g_BackBufferDC, g_TextStyles[1], Gap(kRoutingRow).left + 100, Gap(kRoutingRow).top + 4,
             g_OutputRoutingNames[routing]);

  ParamSlider* s = &g_ParamSliders[kSystemSliderFirst];
  s[0].SetRange(b[0], 0, 21, 21);
  s[1].SetRange(b[1 + 3 * o], 0, 100, 100);
  // The byte runs from 0 to 200 and is shown from -100 to 100, so 100 is the centre and 40 is
  // shown as 60 to the left.
  s[2].SetRange(b[3 + 3 * o], -100, 100, 200);
  s[3].SetRange(b[10], 0, 100, 100);
  s[4].SetRange(b[11], 0, 100, 100);
  s[5].SetRange(b[12], 0, 100, 100);
  DrawTextAt(g_BackBufferDC, g_TextStyles[1], s[0].right + 85, s[0].top, u"dB");

  // With byte 7 at 1 the sixth slider is not drawn and a cover image goes over its place. Byte 12
  // is set to 100 again at each such paint, so it holds that value when the slider comes back.
  if (b[7] == 1) {
    for (int i = 0; i < 5; ++i) s[i].Draw(g_BackBufferDC, 1);
    DrawRadio(kByte7Rows, 3, 4);
    DrawImage(kSliderCover, 330, 550);
    b[12] = 100;
  } else {
    for (int i = 0; i < 6; ++i) s[i].Draw(g_BackBufferDC, 1);
    DrawRadio(kByte7Rows + 1, 3, 4);
  }
  // Each two-way option has two neighbouring rows; the mark goes on the first for value 1 here,
  // but for value 0 in the tempo mode.
  DrawRadio(b[8] == 1 ? kByte8Rows : kByte8Rows + 1, 3, 4);
  DrawRadio(b[9] == 1 ? kByte9Rows : kByte9Rows + 1, 3, 3);
  DrawRadio(b[16] == 0 ? kTempoModeRows : kTempoModeRows + 1, 4, 4);

  // Popups are painted last so that they lie over the page. The byte is folded before the list is
  // drawn, so the highlighted row matches what is now stored.
  if (g_OpenPopup == kOutputPopup) {
    g_SystemSettings.systemOutput = static_cast<uint8_t>(g_SystemSettings.systemOutput % 2);
    DrawDropDownList(kOutputList, g_OutputSelectNames2, g_SystemSettings.systemOutput);
  } else if (g_OpenPopup == kRoutingPopup) {
    // A reference, so the folded value lands in the settings of the shown output.
    uint8_t& byte = b[2 + 3 * o];
    byte = static_cast<uint8_t>(byte % 4);
    DrawDropDownList(kRoutingList, g_OutputRoutingNames, byte);
  } else if (g_OpenPopup == kColourPopup) {
    // Number 3 is left out of both layouts, so its row, byte and control are passed over while the
    // later fields keep their numbers.
    static const int kLayout0[5] = {0, 1, 2, 4, 5};
    static const int kLayout1[6] = {0, 1, 2, 4, 5, 6};
    // A selector other than 0 or 1 paints neither layout.
    if (g_CtrlSettings.systemSelector == 0) {
      DrawImage(kLayout0Background, 240, 18);
      DrawColourFields(kLayout0FieldRow, 17, kLayout0, 5, 2001);
    } else if (g_CtrlSettings.systemSelector == 1) {
      DrawImage(kLayout1Background, 240, 18);
      DrawColourFields(kLayout1FieldRow, 23, kLayout1, 6, 2007);
    }
    if (g_HoverControlId == 2015) DrawImage(kButtonHover, 482, 336);
  }
}
