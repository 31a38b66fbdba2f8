/*
 * Paints the EXP page into the back buffer in layers: images first, labels over them, and last the
 * sub-page that g_OpenPopup selects, so the order of the calls decides what stays visible. The
 * edited pedal picks the entry in the pedal settings and in the preset's assignment. Painting is
 * not read-only: DrawFunctionSubPage stores a default target in g_EditPreset for a pedal that has
 * none.
 */
#include "exp/exp_page_frame.h"

#include <cstdint>

#include "catalogue/model_catalogue.h"
#include "catalogue/module_ids.h"
#include "catalogue/preset_record.h"
#include "catalogue/settings_records.h"
#include "exp/exp_page_merge.h"
#include "exp/param_lists.h"
#include "link/link_ui_state.h"
#include "ui/back_buffer.h"
#include "ui/draw.h"
#include "ui/image_table.h"
#include "ui/layout_tables.h"
#include "ui/text_styles.h"
#include "ui/ui_state.h"

namespace {

constexpr uint32_t kGrey = 0x888888;
constexpr int kStyleBlack = 4;
constexpr int kStyleWhite = 5;
constexpr int kPopupFunction = 62;
constexpr int kPopupMerge = 63;

void Label(int style, int x, int y, const char16_t* text) {
  DrawTextAt(g_BackBufferDC, g_TextStyles[style], x, y, text);
}

// Model byte handed to a target's list painter: the record of the target's
// module (FX LOOP and VOL lists do not use it).
uint8_t TargetModel(int target) {
  const ModuleRecord* r = ModuleRecordOf(&g_EditPreset, ModuleOfTarget(target));
  // Model 0 stands in for VOL and for a target without a module record.
  return (r != nullptr && target != TargetVol) ? r->model : 0;
}

}  // namespace

int ExpEditedPedal() { return EditedPedal(); }

void DrawFunctionSubPage() {
  const int p = ExpEditedPedal();
  DrawImage(157, 296, 20);
  FillSolidRect(g_BackBufferDC, 480, 270, 755, 320, kGrey);
  if (g_HoverControlId == 69) {
    DrawImage(166, 518, 678);
  } else if (g_HoverControlId == 85) {
    DrawImage(158, 335, 391);
  } else if (g_HoverControlId == 86) {
    DrawImage(159, 759, 391);
  }
  int t = g_EditPreset.expAssign.target[p];
  if (t == TargetNone) {
    g_EditPreset.expAssign.target[p] = TargetComp;
    // t was read before the store, so it has to follow for the highlight and list below.
    t = TargetComp;
  }
  // A target beyond VOL (only from outside the editor) shows no module.
  if (t <= TargetVol) {
    // Filled before the highlight and the list are drawn, so that it cannot cover them.
    if (t == TargetFxLoop) FillSolidRect(g_BackBufferDC, 380, 359, 730, 390, kGrey);
    // Target 1 uses rectangle 10, so target 13 uses 22, the last one that also gets a name below.
    const LayoutRect& r = g_ExpPageRects[t + 9];
    DrawImage(164, r.left, r.top);
    CallAssignParamPainter(t, TargetModel(t), g_EditPreset.expAssign.param[p]);
  }
  for (int i = 10; i <= 22; ++i) {
    const LayoutRect& r = g_ExpPageRects[i];
    // Drawn after the highlight so the name stays readable on it; rectangle 10 takes name 1.
    DrawTextAt(g_BackBufferDC, g_TextStyles[kStyleBlack], r.left + 55, r.top + 10, g_ModuleNames[i - 9]);
  }
}

void DrawExpPage() {
  const int p = ExpEditedPedal();
  DrawImage(155, 342, 166);
  DrawImage(164, p == 0 ? 404 : 547, 219);
  DrawImage(156, g_CtrlSettings.pedalSetting[p] == 0 ? 526 : 603, 297);
  Label(kStyleBlack, 462, 229, u"EXP1");
  Label(kStyleBlack, 604, 229, u"EXP2");
  if (g_HoverControlId == 66) DrawImage(166, 496, 410);
  Label(g_HoverControlId == 62 ? kStyleWhite : kStyleBlack, 462, 340, u"FUNCTION");
  Label(g_HoverControlId == 63 ? kStyleWhite : kStyleBlack, 604, 340, u"MERGE");
  // Another popup value leaves the bare page frame.
  if (g_OpenPopup == kPopupFunction) {
    DrawFunctionSubPage();
  } else if (g_OpenPopup == kPopupMerge) {
    DrawMergeSubPage();
  }
}
