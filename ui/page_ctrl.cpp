/*
 * Paints the CTRL page in layers: background, hover mark, selected button, six switch summaries
 * and then the details of the selected switch. SourceOf decides for each switch whether function,
 * option and colour come from the edited preset or from the global settings, while the module
 * slots are read from the preset in both cases. DrawSummary condenses this into two texts, and
 * DrawDetails shows it in full and ends with the drop-down list that is open, so that the list
 * lies on top.
 */
#include "ui/page_ctrl.h"

#include "catalogue/option_lists.h"
#include "catalogue/preset_record.h"
#include "catalogue/settings_records.h"
#include "link/link_ui_state.h"
#include "ui/back_buffer.h"
#include "ui/draw.h"
#include "ui/drop_down_list.h"
#include "ui/image_table.h"
#include "ui/layout_tables.h"
#include "ui/text_styles.h"
#include "ui/ui_state.h"

namespace {

constexpr int kOnOffFunction = 2;
constexpr int kCtrlColourControl = 2016;
constexpr int kFirstModuleListControl = 416;
constexpr int kCtrlColourList = 100;
constexpr int kFirstModuleList = 102;
constexpr int kMaxColour = 7;

// Rows of g_CtrlPageRects.
constexpr int kSwitchRow = 16;     // + s: button of switch s
constexpr int kFunctionRow = 24;   // + f for f 0 .. 7
// Functions 0 to 7 occupy rows 24 to 31; function 8 breaks the run and needs a row of its own.
constexpr int kFunction8Row = 64;
constexpr int kButton99Row = 48;
constexpr int kSourcePresetRow = 49;
constexpr int kSourceGlobalRow = 50;
constexpr int kOption0Row = 51;
constexpr int kOption1Row = 52;
constexpr int kColourRow = 53;
constexpr int kModuleSlotRow = 54;  // + k

// Switches 3 and 7 have no summary here, yet they can be selected and then get their details
// drawn.
constexpr int kSummarySwitches[6] = {0, 1, 2, 4, 5, 6};

// Images.
constexpr int kArrowHover = 13;
constexpr int kRadioMark = 156;
constexpr int kButtonHover = 166;
constexpr int kBackgroundEight = 171;
constexpr int kSelectedSwitch = 172;
constexpr int kSelectedFunction = 173;
constexpr int kOptionCoverBack = 250;
constexpr int kOptionCover = 249;
constexpr int kModuleCover = 254;
constexpr int kBackgroundFour = 255;

const LayoutRect& Row(int row) { return g_CtrlPageRects[row]; }

const std::u16string& FunctionName(int f) {
  return OptionText(g_FootswitchFunctionNames, kFootswitchFunctionNameCount, f);
}

// Where the function, option and colour of switch s come from: null for a
// source byte other than 0 (preset) or 1 (global).
struct SwitchSource {
  // These point into the live records, so DrawDetails can lower the colour in whichever record the
  // switch uses.
  uint8_t* function;
  uint8_t* option;
  uint8_t* colour;
};

// Leaves *out untouched when it returns false. s is used as an index unchecked: callers pass a
// fixed summary switch or a selection that DrawCtrlPage has checked.
bool SourceOf(int s, SwitchSource* out) {
  uint8_t source = g_CtrlSettings.switchSource[s];
  if (source == 0) {
    *out = {&g_EditPreset.ctrl.switchFunction[s], &g_EditPreset.ctrl.switchOption[s],
            &g_EditPreset.ctrl.switchColour[s]};
    return true;
  }
  if (source == 1) {
    *out = {&g_CtrlSettings.switchFunction[s], &g_CtrlSettings.switchOption[s],
            &g_CtrlSettings.switchColour[s]};
    return true;
  }
  return false;
}

void DrawSummary(int s) {
  const LayoutRect& r = Row(kSwitchRow + s);
  // Drawn before the source lookup, so a switch with an unknown source byte still shows its name.
  DrawTextAt(g_BackBufferDC, g_TextStyles[6], r.left + 45, r.top + 2, g_CtrlNames[s]);
  SwitchSource src;
  if (!SourceOf(s, &src)) return;
  const int y = r.top + 22;
  const int f = *src.function;
  if (f != kOnOffFunction) {
    DrawTextAt(g_BackBufferDC, g_TextStyles[7], r.left + 45, y, FunctionName(f));
    return;
  }
  // Looks for a single module across the slots, skipping zeros and counting repeats once. {2, 0,
  // 2} leaves first at 2 with no difference and shows that module's name; {2, 12} differs and,
  // like an empty list, falls back to the function name.
  int first = 0;
  bool differ = false;
  for (int k = 0; k < kCtrlModuleListSize; ++k) {
    int m = g_EditPreset.ctrl.moduleList[s][k];
    if (m == 0) continue;
    if (first == 0) {
      first = m;
    } else if (m != first) {
      differ = true;
    }
  }
  if (first != 0 && !differ) {
    DrawTextAt(g_BackBufferDC, g_TextStyles[7], r.left + 46, y, CtrlModuleName(first));
  } else {
    DrawTextAt(g_BackBufferDC, g_TextStyles[7], r.left + 45, y, FunctionName(f));
  }
}

void DrawDetails(int sel) {
  SwitchSource src;
  if (!SourceOf(sel, &src)) return;
  const int f = *src.function;

  // Colour field; a colour byte outside the eight colours paints nothing.
  const LayoutRect& colour = Row(kColourRow);
  if (*src.colour < kListColourCount) {
    FillSolidRect(g_BackBufferDC, colour.left, colour.top, colour.right - 25, colour.bottom,
                  g_ListColours[*src.colour]);
  }
  // Source radio.
  if (g_CtrlSettings.switchSource[sel] == 0) {
    DrawImage(kRadioMark, Row(kSourcePresetRow).left + 3, Row(kSourcePresetRow).top + 4);
  } else {
    DrawImage(kRadioMark, Row(kSourceGlobalRow).left + 4, Row(kSourceGlobalRow).top + 4);
  }
  // Function grid.
  if (f >= 0 && f <= 7) {
    DrawImage(kSelectedFunction, Row(kFunctionRow + f).left, Row(kFunctionRow + f).top);
  } else if (f == 8) {
    DrawImage(kSelectedFunction, Row(kFunction8Row).left, Row(kFunction8Row).top);
  }
  for (int i = 0; i < kFootswitchFunctionNameCount; ++i) {
    const LayoutRect& r = Row(i < 8 ? kFunctionRow + i : kFunction8Row);
    DrawTextAt(g_BackBufferDC, g_TextStyles[7], r.left + 46, r.top + 5, g_FootswitchFunctionNames[i]);
  }
  // The module slots apply to ON/OFF only; for any other function the cover goes over their area,
  // starting 10 pixels up and left of slot 0.
  if (f != kOnOffFunction) {
    DrawImage(kModuleCover, Row(kModuleSlotRow).left - 10, Row(kModuleSlotRow).top - 10);
  }
  if (f == 0 || f == 3 || f == 5) {
    DrawImage(kOptionCoverBack, Row(kOption0Row).left - 63, Row(kOption0Row).top);
    DrawImage(kOptionCover, Row(kOption0Row).left - 63, Row(kOption0Row).top - 1);
  }
  // An option byte other than 0 or 1 marks neither radio.
  if (*src.option == 0) {
    DrawImage(kRadioMark, Row(kOption0Row).left + 3, Row(kOption0Row).top + 4);
  } else if (*src.option == 1) {
    DrawImage(kRadioMark, Row(kOption1Row).left + 4, Row(kOption1Row).top + 4);
  }
  if (f == kOnOffFunction) {
    for (int k = 0; k < kCtrlModuleListSize; ++k) {
      const LayoutRect& r = Row(kModuleSlotRow + k);
      DrawTextAt(g_BackBufferDC, g_TextStyles[7], r.left + 40, r.top + 4,
                 CtrlModuleName(g_EditPreset.ctrl.moduleList[sel][k]));
    }
  }

  // The colour list, with the colour lowered to the last of the eight.
  if (g_ClickedControlId == kCtrlColourControl) {
    // Lowered even when the list has closed again, as long as the control is still the clicked
    // one: 12 becomes 7. The colour field was painted earlier in this call, so it shows the new
    // colour from the next frame on.
    if (*src.colour > kMaxColour) *src.colour = kMaxColour;
    if (g_ColourListState[14] != kListStateClosed) {
      DrawDropDownList(kCtrlColourList, g_DigitNames, *src.colour);
    }
  }
  // The module lists.
  for (int k = 0; k < kCtrlModuleListSize; ++k) {
    // Control, slot and list run in step: 418 is slot 2 and list 104. Only one id can be the
    // clicked one, so at most one of these lists is drawn.
    if (g_ClickedControlId != kFirstModuleListControl + k) continue;
    if (g_CtrlModuleListState[k] == kListStateClosed) continue;
    int list = kFirstModuleList + k;
    // A module number is not a row of the list; module 15, for example, is shown at row 13.
    int shown = ListShownValue(list, g_EditPreset.ctrl.moduleList[sel][k]);
    DrawDropDownList(list, g_AssignTargetModuleNames, static_cast<uint8_t>(shown));
  }
}

}  // namespace

// Numbers 14 and 15 share entry 13, and 0 shares entry 0 with 1. Anything else is passed on as -1,
// which gives the empty text.
const std::u16string& CtrlModuleName(int m) {
  if (m >= 1 && m <= 14) return AssignTargetModuleText(m - 1);
  if (m == 15) return AssignTargetModuleText(13);
  if (m == 0) return AssignTargetModuleText(0);
  return AssignTargetModuleText(-1);
}

void DrawCtrlPage() {
  const uint8_t eightSwitches = g_SystemSettings.general[14];
  if (eightSwitches == 1) {
    DrawImage(kBackgroundEight, 260, 40);
  } else if (eightSwitches == 0) {
    // Has to come before sel is read below, so that title, highlight and details follow the new
    // selection. A byte other than 0 or 1 draws no background and leaves the selection alone.
    if (g_SelectedCtrlSwitch >= 4) g_SelectedCtrlSwitch = 0;
    DrawImage(kBackgroundFour, 260, 40);
  }
  if (g_HoverControlId == 99) {
    DrawImage(kButtonHover, Row(kButton99Row).left, Row(kButton99Row).top);
  } else if (g_HoverControlId == kCtrlColourControl) {
    DrawImage(kArrowHover, Row(kColourRow).left + 28, Row(kColourRow).top);
  }

  // A selection outside the eight switches shows no selected switch.
  const int sel = g_SelectedCtrlSwitch;
  const bool selValid = sel >= 0 && sel < kCtrlSwitchCount;
  if (selValid) {
    DrawImage(kSelectedSwitch, Row(kSwitchRow + sel).left, Row(kSwitchRow + sel).top);
    DrawTextAt(g_BackBufferDC, g_TextStyles[6], 323, 222, g_CtrlNames[sel]);
  }
  for (int s : kSummarySwitches) DrawSummary(s);
  if (selValid) DrawDetails(sel);
}
