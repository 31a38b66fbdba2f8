#pragma once

// Layout of the main window in design coordinates (1232 x 778, x to the
// right, y downwards). The painters draw at these rectangles and the hit
// tests of the pointer input test the same rows, so a control is always hit
// where it is drawn. The artwork generator reads them as well.
//
// Every row is {left, top, right, bottom}. Rows that no painter and no hit
// test names are zero.

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct ControlRect {
  int16_t left;
  int16_t top;
  int16_t right;
  int16_t bottom;
};

struct LayoutRect {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
};
#pragma pack(pop)

static_assert(sizeof(ControlRect) == 8);
static_assert(offsetof(ControlRect, bottom) == 6);
static_assert(sizeof(LayoutRect) == 16);
static_assert(offsetof(LayoutRect, bottom) == 12);

constexpr int kDesignWidth = 1232;
constexpr int kDesignHeight = 778;

constexpr int kControlRectCount = 200;
constexpr int kButtonRectCount = 60;     // 0..13 chain blocks, 14 + k slider k
constexpr int kChainGapRectCount = 37;   // 0..14 chain gaps, 15..36 SYSTEM page
constexpr int kExpPageRectCount = 36;
constexpr int kCtrlPageRectCount = 65;
constexpr int kGlobalEqRectCount = 4;
constexpr int kListRectCount = 200;

// The general layout rows: toolbar, page tabs, module view, selectors, list
// buttons of the module panels, page areas and page elements.
extern const ControlRect g_ControlRects[kControlRectCount];
// Rows 0..13: the effect-chain blocks of positions 0..13 (12 and 13 lie off
// the window); row 14 + k: the track of slider k (k = 0..45).
extern const LayoutRect g_ButtonRects[kButtonRectCount];
// Rows 0..14: the gaps between chain blocks (gap g in front of position g,
// gap 12 behind position 11; 13 and 14 off the window); rows 15..36: the
// elements of the SYSTEM page.
extern const LayoutRect g_ChainGapRects[kChainGapRectCount];
// The EXP page: tabs, buttons, FUNCTION module list and parameter list.
extern const LayoutRect g_ExpPageRects[kExpPageRectCount];
// The CTRL page: switch buttons, function buttons, radios, module slots.
extern const LayoutRect g_CtrlPageRects[kCtrlPageRectCount];
// The GLOBAL EQ page: output field, the two radios, the close button.
extern const LayoutRect g_GlobalEqRects[kGlobalEqRectCount];
// Initial rectangles of the drop-down lists. List k takes row k, except list
// 101 (row 83) and lists 102..108 (rows 101..107).
extern const LayoutRect g_ListRects[kListRectCount];
// The value label of a slider: (right + [0], top - [1]) to
// (right + [2], top + [3]) of its track.
extern const int32_t g_ValueLabelMargins[4];

// Row of g_ListRects that list `list` (0..199) takes; -1 outside.
int ListRectRow(int list);

// Track of slider `slot` (0..45) as a row of g_ButtonRects.
inline const LayoutRect& SliderTrackRect(int slot) { return g_ButtonRects[14 + slot]; }
