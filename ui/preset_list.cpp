/*
 * Paints the preset list into the back buffer in layers: hover band, selection bands, current
 * band, row texts and last the scrollbar thumb. The order matters, since a later band covers an
 * earlier one on the same row and the texts must lie on top. Preset numbers become screen rows by
 * subtracting g_PresetListTop.
 */
#include "ui/preset_list.h"

#include "catalogue/preset_record.h"
#include "link/link_ui_state.h"
#include "ui/back_buffer.h"
#include "ui/draw.h"
#include "ui/image_table.h"
#include "ui/layout_tables.h"
#include "ui/pointer_state.h"
#include "ui/text_styles.h"
#include "ui/ui_state.h"

namespace {

constexpr int kListRow = 16;        // g_ControlRects row of the list
constexpr int kScrollbarRow = 17;   // and of its scrollbar
constexpr int kThumbImage = 60;
constexpr int kBandHeight = 20;
constexpr int kNameIndent = 40;
constexpr int kMarkIndent = 10;
constexpr double kThumbStep = 1.527426;

// Does no clipping: callers pass a row in 0 .. 18.
void FillBand(int row, uint32_t colour) {
  const ControlRect& r = g_ControlRects[kListRow];
  int top = r.top + kPresetListRowHeight * row;
  FillSolidRect(g_BackBufferDC, r.left, top, r.right, top + kBandHeight, colour);
}

// With top 10, presets 10 .. 28 pass.
bool Shown(int preset, int top) {
  return preset - top >= 0 && preset - top < kPresetListRows;
}

}  // namespace

// Truncates to whole pixels: with the bar at 184, top 100 gives 184 + 152.74, so 336.
int PresetListThumbY(int top) {
  const ControlRect& bar = g_ControlRects[kScrollbarRow];
  return static_cast<int>(bar.top + top * kThumbStep);
}

void DrawPresetList(int current, int loaded) {
  const ControlRect& r = g_ControlRects[kListRow];
  int top = g_PresetListTop;

  // kNoHover is 255 and fails this test, so it needs no check of its own.
  if (g_HoverPresetRow < kPresetListRows) FillBand(g_HoverPresetRow, kPresetHoverColour);

  for (int e = 0; e < kPresetSlotCount; ++e) {
    if (g_PresetSelectionFlags[e] == 1 && Shown(e, top)) FillBand(e - top, kPresetSelectedColour);
  }

  if (Shown(current, top)) {
    FillBand(current - top, kPresetCurrentColour);
    if (g_PresetModified == 1) {
      DrawTextAt(g_BackBufferDC, g_TextStyles[16], r.left - kMarkIndent,
                 r.top + kPresetListRowHeight * (loaded - top), u"*");
    }
  }

  for (int i = 0; i < kPresetListRows; ++i) {
    int preset = top + i;
    // A first row past the last slot leaves the rows without a preset empty.
    if (preset < 0 || preset >= kPresetSlotCount) continue;
    int baseline = r.top + kPresetListRowHeight * i + kBandHeight;
    DrawTextAt(g_BackBufferDC, g_TextStyles[0], r.left, baseline, g_PresetSlotLabels[preset]);
    // Unsaved edits live only in g_EditPreset, so the loaded preset's row takes its name from
    // there until the bank holds it.
    const PresetRecord& record =
        (preset == loaded && g_PresetModified != 0) ? g_EditPreset : g_PresetBank[preset];
    DrawTextAt(g_BackBufferDC, g_TextStyles[0], r.left + kNameIndent, baseline,
               PresetName(record));
  }

  DrawImage(kThumbImage, g_ControlRects[kScrollbarRow].left, PresetListThumbY(top));
}
