// What every panel draws for a given model and page: the panel image, the
// sliders, the captions beside them (units, option names, the model name)
// and whether the page arrows are covered.
#include <algorithm>
#include <initializer_list>
#include <tuple>

#include "catalogue/model_catalogue.h"
#include "panel/paint_test_support.h"
#include "ui/module_view.h"

namespace {

// Where a unit caption stands beside slider k: x 493 in the left column,
// 895 in the right one and 715 in the middle one; y the track's top.
constexpr int kUnitX[15] = {493, 493, 493, 493, 493, 895, 895, 895, 895, 895,
                            715, 715, 715, 715, 715};
// Left and right columns share their rows, so slots 0 and 5 both stand at 341; the middle column
// starts at 339 and joins the same rows from slot 11 on. The tops are written out here and not
// read from SliderTrackRect, so a moved track shows up as a failure.
constexpr int kTrackTop[15] = {341, 375, 411, 447, 483, 341, 375, 411, 447, 483,
                               339, 375, 411, 447, 483};

// Uses style 1, which is what DrawUnit takes when no style is given: Db(13) is "dB" at (715, 447).
DrawnText Db(int k) { return {u"dB", kUnitX[k], kTrackTop[k], 1}; }
DrawnText Hz(int k) { return {u"Hz", kUnitX[k], kTrackTop[k], 1}; }
DrawnText Ms(int k) { return {u"ms", kUnitX[k], kTrackTop[k], 1}; }
DrawnText Bit(int k) { return {u"bit", kUnitX[k], kTrackTop[k], 1}; }

// Stands 5 further left and 3 higher than "dB", because UnitCaption adds 80 and -3 for it where
// "dB" gets 85 and 0. Ratio(11) is thus ":1" at (710, 372).
DrawnText Ratio(int k) { return {u":1", kUnitX[k] - 5, kTrackTop[k] - 3, 1}; }
// Spells out a caption with its place, for option names, numbers and "Cent", which stands at 715 +
// 8 = 723. Style 4 is passed where the painter draws the name thin.
DrawnText Text(const char16_t* text, int x, int y, int style = 1) { return {text, x, y, style}; }

// One row of the table: the state to set up, then what the painter must draw from it. Rows are
// filled by position, so a field added in the middle shifts the values behind it.
struct LayoutCase {
  // Printed by SCOPED_TRACE with a failure, to tell which row of the loop it came from.
  const char* what;
  int module;
  // May be one past the last model of the module, as 40 for FX A and 35 for FX B; the row then
  // expects no panel image.
  int model;
  int pageEntry;  // entry of g_PanelPages to set; -1 none; 100: all of g_CabPanelPages
  // Used only when pageEntry is 0 or more. The EQ 5 rows expect page 7 to draw the same as page 1,
  // so a page other than 0 counts as the second one.
  int page;
  int image;      // -1: no panel image
  int imageX;
  int imageY;
  // Compared without sorting, so the order is part of the expectation; layouts keep their sliders
  // in ascending order.
  std::vector<int> sliders;        // drawn, in order
  // A subset of sliders: a slot named here must still be drawn, but no value box may be recorded
  // for it.
  std::vector<int> withoutValue;   // drawn without value text
  // The order is free, because both sides are sorted before they are compared, but a caption drawn
  // twice still fails.
  std::vector<DrawnText> captions; // every text but the value texts and the model name
  // False means that neither arrow may be covered, not just that one of them is left open.
  bool covered;                    // both page arrows covered
};

// A marker in pageEntry, not an index. It is above -1 like the real entries, so the test has to
// ask for it before it uses pageEntry as an index into g_PanelPages.
constexpr int kCabPages = 100;

// Images every panel of a module draws whatever its model (header, covers,
// the TONE CAP header): left out of the panel-image check.
bool IsFrameImage(int id) { return id == 259 || id == 181 || id == 176 || id == 185; }

// The row for FX A 22 shows how the numbers follow from the painter's tables: image 111 at (292,
// 336), slots 10, 11, 12 and 14, "dB" for slot 14 at (715, 483), and the option name at (526, 444)
// in style 4. FX B rows reuse the FX A numbers except where the image is shifted, as for model 3,
// which goes from x 352 to 357.
const std::vector<LayoutCase>& Cases() {
  // Static, so the rows are built once, on the first call, and the returned reference stays valid.
  // Option names such as "Mono" are those selected by the words that SetUp and SetModel leave
  // behind, so these texts depend on that starting state.
  static const std::vector<LayoutCase> cases = {
      // COMP
      {"COMP 0", ModuleComp, 0, -1, 0, 69, 320, 336, {10, 11}, {}, {Db(11)}, true},
      {"COMP 1", ModuleComp, 1, -1, 0, 69, 320, 336, {10, 11}, {}, {Db(11)}, true},
      {"COMP 2", ModuleComp, 2, -1, 0, 70, 322, 336, {10, 11, 12, 13}, {},
       {Db(10), Ratio(11), Db(13)}, true},
      {"COMP 3", ModuleComp, 3, -1, 0, 70, 322, 336, {10, 11, 12, 13}, {},
       {Db(10), Ratio(11), Db(13)}, true},
      {"COMP 4", ModuleComp, 4, -1, 0, 71, 355, 334, {10, 11, 12, 13, 14}, {},
       {Db(11), Db(12), Db(14)}, true},
      {"COMP 5", ModuleComp, 5, -1, 0, 72, 270, 336, {10, 11, 12, 13}, {}, {Db(13)}, true},
      {"COMP 6", ModuleComp, 6, -1, 0, 73, 100, 336, {0, 1, 2, 3, 4, 5}, {},
       {Db(0), Ratio(1), Db(5)}, true},
      {"COMP 7", ModuleComp, 7, -1, 0, 74, 118, 325, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {},
       {Text(u":1", 488, 338), Db(3), Db(4), Db(5), Db(6), Db(7), Db(8), Db(9)}, true},
      {"COMP 8", ModuleComp, 8, -1, 0, 75, 323, 338, {10, 11}, {}, {Db(10), Db(11)}, true},
      {"COMP 9", ModuleComp, 9, -1, 0, 76, 347, 336, {10, 11, 12}, {}, {Db(12)}, true},
      {"COMP 10", ModuleComp, 10, -1, 0, -1, 0, 0, {}, {}, {}, true},
      // WAH
      {"WAH 0", ModuleWah, 0, -1, 0, 77, 339, 338, {10, 11, 12, 13}, {}, {Db(13)}, true},
      {"WAH 2", ModuleWah, 2, -1, 0, 77, 339, 338, {10, 11, 12, 13}, {}, {Db(13)}, true},
      {"WAH 3", ModuleWah, 3, -1, 0, 78, 339, 338, {10, 11, 12, 13, 14}, {},
       {Hz(11), Hz(12), Db(14)}, true},
      {"WAH 4", ModuleWah, 4, -1, 0, 82, 339, 338, {10, 11, 12, 13}, {},
       {Hz(11), Hz(12), Db(13)}, true},
      {"WAH 5", ModuleWah, 5, -1, 0, 83, 117, 337, {0, 1, 2, 3, 4, 5, 6}, {},
       {Hz(1), Hz(2), Db(6)}, true},
      {"WAH 6", ModuleWah, 6, -1, 0, 79, 135, 335, {0, 1, 2, 3, 5}, {},
       {Db(5), Text(u"Trig", 304, 479, 4)}, true},
      {"WAH 7", ModuleWah, 7, -1, 0, 80, 107, 335, {0, 1, 2, 3, 5}, {},
       {Db(5), Text(u"Lo to Hi", 304, 479, 4)}, true},
      {"WAH 9", ModuleWah, 9, -1, 0, 81, 354, 338, {10, 11, 12, 13}, {}, {Db(13)}, true},
      {"WAH 10", ModuleWah, 10, -1, 0, -1, 0, 0, {}, {}, {}, true},
      // EQ
      {"EQ 0", ModuleEq, 0, -1, 0, 99, 359, 338, {10, 11, 12, 13}, {},
       {Db(10), Db(11), Db(12), Db(13)}, true},
      {"EQ 1", ModuleEq, 1, -1, 0, 90, 130, 338, {0, 1, 2, 3, 4, 5}, {},
       {Db(0), Db(1), Db(2), Db(3), Db(4), Db(5)}, true},
      {"EQ 2", ModuleEq, 2, -1, 0, 91, 129, 338, {0, 1, 2, 3, 4, 5}, {},
       {Db(0), Db(1), Db(2), Db(3), Db(4), Db(5)}, true},
      {"EQ 3", ModuleEq, 3, -1, 0, 92, 132, 338, {0, 1, 2, 3, 4, 5}, {},
       {Db(0), Db(1), Db(2), Db(3), Db(4), Db(5)}, true},
      {"EQ 4", ModuleEq, 4, -1, 0, 93, 130, 340, {0, 1, 2, 3, 4, 5, 6}, {},
       {Db(0), Db(1), Db(2), Db(3), Db(4), Db(5), Db(6)}, true},
      {"EQ 5 page 0", ModuleEq, 5, 1, 0, 94, 138, 339, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {},
       {Db(0), Db(1), Db(2), Db(3), Db(4), Db(5), Db(6), Db(7), Db(8), Db(9)}, false},
      {"EQ 5 page 1", ModuleEq, 5, 1, 1, 95, 354, 338, {10}, {},
       {Text(u"dB", 715, 339)}, false},
      {"EQ 5 page 7", ModuleEq, 5, 1, 7, 95, 354, 338, {10}, {}, {Db(10)}, false},
      {"EQ 6", ModuleEq, 6, -1, 0, 96, 110, 337, {0, 1, 2, 3, 4, 5, 6}, {},
       {Db(0), Hz(1), Db(2), Hz(3), Db(4), Hz(5), Db(6)}, true},
      {"EQ 7 page 0", ModuleEq, 7, 2, 0, 97, 115, 330, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {},
       {Db(0), Hz(1), Db(3), Hz(4), Db(6), Hz(7), Db(9)}, false},
      {"EQ 7 page 1", ModuleEq, 7, 2, 1, 98, 110, 331, {0, 1, 2, 3, 4, 5, 6, 7}, {},
       {Hz(0), Db(2), Hz(3), Db(5), Hz(6), Db(7)}, false},
      {"EQ 8", ModuleEq, 8, -1, 0, -1, 0, 0, {}, {}, {}, true},
      // DS/OD
      {"DS/OD 0", ModuleDsOd, 0, -1, 0, 84, 357, 335, {10, 11, 12, 13, 14}, {}, {}, true},
      {"DS/OD 41", ModuleDsOd, 41, -1, 0, 84, 357, 335, {10, 11, 12, 13, 14}, {}, {}, true},
      // AMP (tube word 0)
      {"AMP 0", ModuleAmp, 0, -1, 0, 256, 139, 331, {0, 1, 2, 3, 6, 7, 8, 9}, {},
       {Text(u"Original", 313, 480), Text(u"Off", 707, 335)}, true},
      // CAB
      {"CAB 5 mic", ModuleCab, 5, kCabPages, 0, 123, 104, 330, {1, 2, 4, 5, 6, 7, 8, 9}, {},
       {Hz(6), Hz(7), Db(9), Text(u"01:SM57", 306, 333), Text(u"01:SM57", 306, 443)}, false},
      {"CAB 5 mix", ModuleCab, 5, kCabPages, 1, 124, 300, 333, {11}, {11},
       {Text(u"512", 519, 337), Text(u"100", 381, 373), Text(u"0", 733, 373)}, false},
      {"CAB 42 mix", ModuleCab, 42, kCabPages, 1, 124, 300, 333, {11}, {11},
       {Text(u"512", 519, 337), Text(u"100", 381, 373), Text(u"0", 733, 373)}, false},
      {"CAB 50 user", ModuleCab, 50, kCabPages, 1, 242, 270, 337, {10, 11, 12, 13}, {},
       {Hz(10), Hz(11), Db(13), Text(u"512", 527, 477)}, true},
      // NS
      {"NS 0", ModuleNs, 0, -1, 0, 85, 320, 338, {10, 11}, {}, {Db(11)}, true},
      {"NS 1", ModuleNs, 1, -1, 0, 86, 320, 338, {10, 11, 12}, {}, {Db(12)}, true},
      {"NS 2", ModuleNs, 2, -1, 0, 87, 321, 336, {10, 11, 12, 13, 14}, {}, {Db(14)}, true},
      {"NS 3", ModuleNs, 3, -1, 0, -1, 0, 0, {}, {}, {}, true},
      // VOL and FX LOOP
      {"VOL", ModuleVol, 0, -1, 0, 150, 338, 338, {10, 11, 12}, {},
       {Text(u"log", 528, 444)}, true},
      {"FX LOOP serial", ModuleFxLoop, 0, -1, 0, 257, 299, 338, {10, 11, 12}, {12},
       {Text(u"100", 390, 408, 27), Text(u"0", 733, 408, 27), Text(u"dB", 715, 339),
        Text(u"dB", 715, 375), Text(u"Serial", 530, 446)},
       true},
      // FX A
      {"FX A 0", ModuleFxA, 0, -1, 0, 99, 359, 338, {10, 11, 12, 13}, {},
       {Db(10), Db(11), Db(12), Db(13)}, true},
      {"FX A 1", ModuleFxA, 1, -1, 0, 100, 114, 337, {0, 1, 2, 3, 4, 5}, {},
       {Db(0), Db(1), Db(2), Db(3), Db(4), Db(5)}, true},
      {"FX A 2 page 0", ModuleFxA, 2, 0, 0, 101, 144, 336, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {},
       {Hz(0), Db(2), Hz(3), Db(5), Hz(6), Db(8), Hz(9)}, false},
      {"FX A 2 page 1", ModuleFxA, 2, 0, 1, 102, 339, 336, {10, 11, 12, 13, 14}, {},
       {Db(11), Hz(12), Hz(13), Db(14)}, false},
      {"FX A 3", ModuleFxA, 3, -1, 0, 103, 352, 337, {10, 11}, {}, {Db(11)}, true},
      {"FX A 4", ModuleFxA, 4, -1, 0, 104, 95, 336, {0, 1, 2, 3, 4, 5}, {}, {Db(5)}, true},
      {"FX A 7", ModuleFxA, 7, -1, 0, 105, 351, 338, {10, 11, 12, 13}, {}, {Db(13)}, true},
      {"FX A 9", ModuleFxA, 9, -1, 0, 106, 310, 338, {10, 11, 12, 13}, {}, {Db(13)}, true},
      {"FX A 13", ModuleFxA, 13, -1, 0, 107, 325, 336, {10, 11, 12, 13, 14}, {}, {Db(14)},
       true},
      {"FX A 14", ModuleFxA, 14, -1, 0, 108, 104, 336, {0, 1, 2, 3, 4, 5}, {}, {Db(5)}, true},
      {"FX A 15", ModuleFxA, 15, -1, 0, 109, 336, 336, {10, 11, 12, 13, 14}, {}, {Db(14)},
       true},
      {"FX A 16", ModuleFxA, 16, -1, 0, 108, 104, 336, {0, 1, 2, 3, 4, 5}, {}, {Db(5)}, true},
      {"FX A 17", ModuleFxA, 17, -1, 0, 105, 358, 337, {10, 11, 12, 13}, {}, {Db(13)}, true},
      {"FX A 19", ModuleFxA, 19, -1, 0, 110, 333, 339, {10, 11, 12, 13}, {}, {Db(13)}, true},
      {"FX A 21", ModuleFxA, 21, -1, 0, 105, 358, 337, {10, 11, 12, 13}, {}, {Db(13)}, true},
      {"FX A 22", ModuleFxA, 22, -1, 0, 111, 292, 336, {10, 11, 12, 14}, {},
       {Db(14), Text(u"Mono", 526, 444, 4)}, true},
      {"FX A 23", ModuleFxA, 23, -1, 0, 111, 292, 336, {10, 11, 12, 14}, {},
       {Db(14), Text(u"Mono", 526, 444, 4)}, true},
      {"FX A 24", ModuleFxA, 24, -1, 0, 112, 141, 337, {0, 1, 2, 3, 5}, {},
       {Db(5), Text(u"Mono", 306, 475, 4)}, true},
      {"FX A 25", ModuleFxA, 25, -1, 0, 113, 141, 337, {0, 1, 2, 3, 5}, {},
       {Db(5), Text(u"Mono", 306, 475, 4)}, true},
      {"FX A 26", ModuleFxA, 26, -1, 0, 114, 127, 338, {0, 1, 2, 3, 4, 5, 6, 8}, {},
       {Db(8), Text(u"Mono", 706, 401, 4)}, true},
      {"FX A 27", ModuleFxA, 27, -1, 0, 115, 358, 338, {10, 11, 12, 13}, {}, {Db(13)}, true},
      {"FX A 28", ModuleFxA, 28, -1, 0, 116, 102, 336, {0, 1, 2, 3, 4, 5}, {},
       {Ms(0), Hz(3), Hz(4), Db(5)}, true},
      {"FX A 29", ModuleFxA, 29, -1, 0, 117, 358, 338, {10, 11, 12, 13}, {},
       {Text(u"Cent", 723, 339), Db(13)}, true},
      {"FX A 30", ModuleFxA, 30, -1, 0, 118, 353, 338, {10, 11, 12, 13, 14}, {},
       {Hz(10), Bit(11), Db(14)}, true},
      {"FX A 32", ModuleFxA, 32, -1, 0, 119, 358, 337, {10, 11, 12, 13, 14}, {}, {Db(14)},
       true},
      {"FX A 33", ModuleFxA, 33, -1, 0, 120, 135, 338, {0, 1, 2, 3, 4, 5}, {}, {Db(5)}, true},
      {"FX A 34", ModuleFxA, 34, -1, 0, 121, 358, 337, {10, 11, 12, 13}, {}, {Db(13)}, true},
      {"FX A 35", ModuleFxA, 35, -1, 0, 122, 358, 337, {10, 11, 12}, {}, {}, true},
      {"FX A 39", ModuleFxA, 39, -1, 0, 122, 358, 337, {10, 11, 12}, {}, {}, true},
      {"FX A 40", ModuleFxA, 40, -1, 0, -1, 0, 0, {}, {}, {}, true},
      // FX B: the same layouts; six images stand elsewhere.
      {"FX B 2 page 0", ModuleFxB, 2, 3, 0, 101, 139, 338, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {},
       {Hz(0), Db(2), Hz(3), Db(5), Hz(6), Db(8), Hz(9)}, false},
      {"FX B 2 page 1", ModuleFxB, 2, 3, 1, 102, 339, 336, {10, 11, 12, 13, 14}, {},
       {Db(11), Hz(12), Hz(13), Db(14)}, false},
      {"FX B 3", ModuleFxB, 3, -1, 0, 103, 357, 337, {10, 11}, {}, {Db(11)}, true},
      {"FX B 26", ModuleFxB, 26, -1, 0, 114, 127, 338, {0, 1, 2, 3, 4, 5, 6, 8}, {},
       {Db(8), Text(u"Mono", 706, 401, 4)}, true},
      {"FX B 27", ModuleFxB, 27, -1, 0, 115, 358, 336, {10, 11, 12, 13}, {}, {Db(13)}, true},
      {"FX B 29", ModuleFxB, 29, -1, 0, 117, 358, 336, {10, 11, 12, 13}, {},
       {Text(u"Cent", 723, 339), Db(13)}, true},
      {"FX B 30", ModuleFxB, 30, -1, 0, 118, 353, 335, {10, 11, 12, 13, 14}, {},
       {Hz(10), Bit(11), Db(14)}, true},
      {"FX B 33", ModuleFxB, 33, -1, 0, 120, 140, 338, {0, 1, 2, 3, 4, 5}, {}, {Db(5)}, true},
      {"FX B 34", ModuleFxB, 34, -1, 0, 121, 358, 337, {10, 11, 12, 13}, {}, {Db(13)}, true},
      {"FX B 35", ModuleFxB, 35, -1, 0, -1, 0, 0, {}, {}, {}, true},
      // DELAY, Tempo Sync 0: time sliders carry "ms".
      {"DELAY 0", ModuleDelay, 0, -1, 0, 126, 104, 329, {0, 1, 2, 3}, {},
       {Ms(2), Db(3), Text(u"Off", 305, 478), Text(u"Off", 711, 334)}, true},
      {"DELAY 1", ModuleDelay, 1, -1, 0, 126, 104, 329, {0, 1, 2, 3}, {},
       {Ms(2), Db(3), Text(u"Off", 305, 478), Text(u"Off", 711, 334)}, true},
      {"DELAY 2", ModuleDelay, 2, -1, 0, 125, 104, 329, {0, 1, 2, 3, 4}, {},
       {Text(u"ms", 493, 447), Text(u"dB", 493, 483), Text(u"Off", 711, 334),
        Text(u"Off", 711, 372)},
       true},
      {"DELAY 3", ModuleDelay, 3, -1, 0, 126, 104, 329, {0, 1, 2, 3}, {},
       {Ms(2), Db(3), Text(u"Off", 305, 478), Text(u"Off", 711, 334)}, true},
      {"DELAY 4", ModuleDelay, 4, -1, 0, 127, 99, 334, {0, 1, 2, 3, 4, 5}, {},
       {Ms(2), Db(5), Text(u"Off", 709, 370), Text(u"Off", 709, 408)}, true},
      {"DELAY 5", ModuleDelay, 5, -1, 0, 127, 99, 334, {0, 1, 2, 3, 4, 5}, {},
       {Ms(2), Db(5), Text(u"Off", 709, 370), Text(u"Off", 709, 408)}, true},
      {"DELAY 6", ModuleDelay, 6, -1, 0, 128, 107, 334, {0, 1, 2, 3, 4, 5}, {},
       {Ms(2), Hz(3), Hz(4), Db(5), Text(u"Off", 709, 370)}, true},
      {"DELAY 7 page 0", ModuleDelay, 7, 4, 0, 129, 112, 335, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {},
       {Hz(2), Hz(3), Ms(4), Ms(7)}, false},
      {"DELAY 7 page 1", ModuleDelay, 7, 4, 1, 130, 351, 324, {11}, {},
       {Text(u"dB", 715, 375), Text(u"Mono", 528, 329), Text(u"Off", 529, 401)}, false},
      {"DELAY 8 page 0", ModuleDelay, 8, 5, 0, 129, 112, 335, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {},
       {Hz(2), Hz(3), Ms(4), Ms(7)}, false},
      {"DELAY 8 page 1", ModuleDelay, 8, 5, 1, 131, 130, 338, {0, 1, 2, 3, 4, 5, 7}, {},
       {Ms(0), Ms(3), Text(u"dB", 895, 411), Text(u"Mono", 706, 366), Text(u"Off", 707, 445)},
       false},
      {"DELAY 9", ModuleDelay, 9, -1, 0, 132, 105, 329, {0, 1, 2, 4}, {},
       {Ms(2), Db(4), Text(u"Mono", 303, 437), Text(u"Off", 706, 335), Text(u"Off", 706, 373)},
       true},
      {"DELAY 10", ModuleDelay, 10, -1, 0, 133, 110, 336, {0, 1, 2, 3, 4, 5}, {},
       {Ms(2), Db(3), Text(u"Off", 710, 370)}, true},
      {"DELAY 11", ModuleDelay, 11, -1, 0, 134, 99, 336, {0, 1, 2, 3, 4, 5, 7}, {},
       {Ms(2), Db(7), Text(u"Mono", 706, 370), Text(u"Off", 709, 444)}, true},
      {"DELAY 12", ModuleDelay, 12, -1, 0, 135, 108, 336, {0, 1, 2, 3, 4, 5, 7}, {},
       {Ms(2), Db(7), Text(u"Off", 709, 370), Text(u"Off", 709, 442)}, true},
      {"DELAY 13", ModuleDelay, 13, -1, 0, 136, 99, 339, {0, 1, 2, 3, 4, 5, 7}, {},
       {Ms(2), Db(7), Text(u"Mono", 709, 373), Text(u"Off", 709, 447)}, true},
      {"DELAY 14", ModuleDelay, 14, -1, 0, -1, 0, 0, {}, {}, {}, true},
      // REVERB
      {"REVERB 0", ModuleReverb, 0, -1, 0, 137, 111, 331, {0, 1, 2, 3, 4, 6}, {},
       {Text(u"ms", 493, 341), Text(u"Hz", 493, 411), Text(u"Hz", 493, 447),
        Text(u"dB", 895, 375), Text(u"Mono", 712, 335), Text(u"Standard", 712, 406),
        Text(u"Off", 712, 444)},
       true},
      {"REVERB 2", ModuleReverb, 2, -1, 0, 137, 111, 331, {0, 1, 2, 3, 4, 6}, {},
       {Ms(0), Hz(2), Hz(3), Db(6), Text(u"Mono", 712, 335), Text(u"Standard", 712, 406),
        Text(u"Off", 712, 444)},
       true},
      {"REVERB 3 page 0", ModuleReverb, 3, 6, 0, 138, 111, 336, {0, 1, 2, 3, 4, 5, 6, 7, 8}, {},
       {Ms(0), Hz(2), Hz(3), Text(u"Mono", 711, 479)}, false},
      {"REVERB 3 page 1", ModuleReverb, 3, 6, 1, 139, 348, 337, {10}, {},
       {Text(u"dB", 715, 339), Text(u"Standard", 526, 373)}, false},
      {"REVERB 4 page 0", ModuleReverb, 4, 7, 0, 140, 111, 336, {0, 1, 2, 3, 4, 5, 6, 7, 8}, {},
       {Ms(0), Hz(2), Hz(3), Text(u"Mono", 710, 479)}, false},
      {"REVERB 4 page 1", ModuleReverb, 4, 7, 1, 141, 348, 337, {10}, {},
       {Db(10), Text(u"Standard", 526, 373), Text(u"Off", 526, 411)}, false},
      {"REVERB 5", ModuleReverb, 5, -1, 0, 142, 111, 332, {0, 1, 2, 3, 4, 6}, {},
       {Ms(0), Hz(2), Hz(3), Db(6), Text(u"Mono", 713, 336), Text(u"Standard", 713, 407)},
       true},
      {"REVERB 6", ModuleReverb, 6, -1, 0, 143, 111, 337, {0, 1, 2, 3, 4, 5, 7}, {},
       {Ms(0), Hz(2), Hz(3), Text(u"dB", 895, 411), Text(u"Mono", 709, 373),
        Text(u"Standard", 709, 445), Text(u"Off", 709, 483)},
       true},
      {"REVERB 7 page 0", ModuleReverb, 7, 12, 0, 144, 111, 331, {0, 1, 2, 3, 4, 5, 6, 8}, {},
       {Ms(0), Hz(2), Hz(3), Text(u"dB", 895, 447), Text(u"Mono", 709, 406),
        Text(u"Standard", 709, 479)},
       false},
      {"REVERB 7 page 1", ModuleReverb, 7, 12, 1, 264, 374, 338, {}, {},
       {Text(u"Off", 524, 342)}, false},
      {"REVERB 8 page 0", ModuleReverb, 8, 8, 0, 145, 111, 337, {0, 1, 2, 3, 4, 5, 6, 7, 9}, {},
       {Ms(0), Hz(2), Hz(3), Text(u"dB", 895, 483), Text(u"Mono", 709, 445)}, false},
      {"REVERB 8 page 1", ModuleReverb, 8, 8, 1, 146, 349, 338, {}, {},
       {Text(u"Standard", 524, 342), Text(u"Off", 524, 380)}, false},
      {"REVERB 9", ModuleReverb, 9, -1, 0, 147, 111, 336, {0, 1, 2, 3, 4, 5, 7}, {},
       {Ms(0), Hz(2), Hz(3), Db(7), Text(u"Mono", 709, 372), Text(u"Standard", 708, 444)},
       true},
      {"REVERB 10 page 0", ModuleReverb, 10, 9, 0, 148, 111, 337, {0, 1, 2, 3, 4, 5, 6, 7}, {},
       {Ms(0), Hz(2), Hz(3), Text(u"Off", 708, 445), Text(u"Mono", 708, 480)}, false},
      {"REVERB 10 page 1", ModuleReverb, 10, 9, 1, 149, 348, 337, {10}, {},
       {Db(10), Text(u"Standard", 526, 374)}, false},
      {"REVERB 11", ModuleReverb, 11, -1, 0, -1, 0, 0, {}, {}, {}, true},
  };
  return cases;
}

// Sorts by row, then column, then text and style. The last keys matter: two captions at one place
// that compared as equal could land in either order, and two lists with the same content would
// then differ.
bool ByPlace(const DrawnText& a, const DrawnText& b) {
  return std::tie(a.y, a.x, a.text, a.style) < std::tie(b.y, b.x, b.text, b.style);
}

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class PanelLayoutTest : public PanelPaintTest {};

// Takes one row at a time: start afresh, set model and page, paint, then compare the recorded
// drawing for image, sliders, value boxes, captions, arrow covers and model name. A failed EXPECT
// lets the later checks and rows go on; the two ASSERTs end the whole test.
TEST_F(PanelLayoutTest, EachModelAndPageDrawsItsImageSlidersAndCaptions) {
  for (const LayoutCase& c : Cases()) {
    SCOPED_TRACE(c.what);
    // GoogleTest calls SetUp once per test, not per loop pass. The checks compare whole lists of
    // what was drawn, so each row needs its own fresh start.
    SetUp();
    // The model is given twice, here and as the byte passed to Paint below, and both must name the
    // same one.
    SetModel(c.module, c.model);
    if (c.pageEntry == kCabPages) {
      // Sets each entry of the CAB table, so a row need not say which one the painter reads for
      // its model.
      for (int& p : g_CabPanelPages) p = c.page;
      // Entry 11 of the common table gets the same page, so the two places cannot disagree.
      g_PanelPages[11] = c.page;
    } else if (c.pageEntry >= 0) {
      // The entry numbers are those the painters read, as 0 for FX A and 3 for FX B. A row with -1
      // skips this and paints with the pages as SetUp left them.
      g_PanelPages[c.pageEntry] = c.page;
    }
    // Painters take the model as a byte. The rows stay at 50 or below, so the cast loses nothing.
    Paint(c.module, static_cast<uint8_t>(c.model));

    std::vector<DrawnImage> panelImages;
    // Headers and arrow covers are left out because they come before the panel image: for a
    // one-page model PaintFxPanel draws 259 twice and then 181 before it gets to DrawPanelPicture.
    for (const DrawnImage& i : DrawnImages()) {
      // Image 176 is the plain header at y 265, but when CAB draws it at y 509 it belongs to the
      // panel, so it is let back in there.
      if (!IsFrameImage(i.id) || (c.module == ModuleCab && i.id == 176 && i.y == 509)) {
        panelImages.push_back(i);
      }
    }
    // Past the end of the model list the header and the covers are still drawn, which is why the
    // filtered list must be empty and not DrawnImages itself.
    if (c.image < 0) {
      EXPECT_TRUE(panelImages.empty());
    } else {
      // An ASSERT, because front() on an empty vector is undefined.
      ASSERT_FALSE(panelImages.empty());
      // Compares the first remaining image with its place; further images of the same panel are
      // not checked here.
      EXPECT_EQ(panelImages.front(), (DrawnImage{c.image, c.imageX, c.imageY}));
    }

    // An empty list is a real expectation too: REVERB 7 page 1 has a panel image but no slider.
    EXPECT_EQ(DrawnSliders(), c.sliders);
    std::vector<int> boxed;
    // Takes out the slots of withoutValue and keeps the order. FX LOOP has 10, 11, 12 without 12,
    // so 10 and 11 must have a value box; the CAB mix page has 11 without 11, so none may be
    // there.
    for (int k : c.sliders) {
      if (std::find(c.withoutValue.begin(), c.withoutValue.end(), k) == c.withoutValue.end()) {
        boxed.push_back(k);
      }
    }
    EXPECT_EQ(SlidersWithValueBox(), boxed);

    std::vector<DrawnText> captions;
    for (const DrawnText& t : CaptionTexts()) {
      // The model name is told apart by its place alone and has its own check below, so no caption
      // of a row may stand at (554, 269).
      if (!(t.x == 554 && t.y == 269)) captions.push_back(t);
    }
    // A copy, because the rows are const and shared by later calls, while sort works in place.
    std::vector<DrawnText> expected = c.captions;
    // Painters draw the units in slider order and other names around them, so the draw order need
    // not match the row. Sorted, DELAY 0 runs through y 334, 411, 447 and 478, with the "Off" of
    // the right column first.
    std::sort(captions.begin(), captions.end(), ByPlace);
    std::sort(expected.begin(), expected.end(), ByPlace);
    EXPECT_EQ(captions, expected);

    EXPECT_EQ(ArrowsCovered(), c.covered);
    // The check above would also pass with one arrow covered. A model with two pages needs both
    // free, so a single cover fails here.
    if (!c.covered) {
      EXPECT_FALSE(AnyArrowCover());
    }

    // The model name, last, in the thin style; none beyond the list and
    // none for the modules without a model list.
    const std::u16string& label = ModelLabel(c.module, c.model);
    // Keeps the draw order, unlike the sorted captions, since the check on the last text depends
    // on it.
    const std::vector<DrawnText> texts = Texts();
    // With an empty label nothing at all may be recorded at the name's place, not even an empty
    // text.
    if (label.empty()) {
      for (const DrawnText& t : texts) EXPECT_FALSE(t.x == 554 && t.y == 269) << t;
    } else {
      // Guards back(), which is undefined on an empty vector and would otherwise be reached when
      // nothing was drawn.
      ASSERT_FALSE(texts.empty());
      // The name has to close the list, as in PaintFxPanel, where DrawModelName follows the
      // picture and the option names.
      EXPECT_EQ(texts.back(), (DrawnText{label, 554, 269, 4}));
    }
  }
}

// Paints each listed module with model 0 and checks its header both ways: the right image must be
// at its place, and neither of the other two headers may stand on the header line.
TEST_F(PanelLayoutTest, HeadersByModule) {
  struct HeaderCase {
    int module;
    int image;
    int x;
    int y;
  };
  // There are three groups: 181 for modules with a model list, 176 for SYNTH, VOL and FX LOOP, and
  // 185 at its own x for TONE CAP. A further module is checked only once it has a row here.
  const HeaderCase cases[] = {
      {ModuleSynth, 176, 105, 265},  {ModuleComp, 181, 123, 265},   {ModuleWah, 181, 123, 265},
      {ModuleFxA, 181, 123, 265},    {ModuleDsOd, 181, 123, 265},   {ModuleAmp, 181, 123, 265},
      {ModuleCab, 181, 123, 265},    {ModuleNs, 181, 123, 265},     {ModuleToneCap, 185, 343, 265},
      {ModuleEq, 181, 123, 265},     {ModuleFxB, 181, 123, 265},    {ModuleDelay, 181, 123, 265},
      {ModuleReverb, 181, 123, 265}, {ModuleVol, 176, 105, 265},    {ModuleFxLoop, 176, 105, 265},
  };
  for (const HeaderCase& c : cases) {
    SCOPED_TRACE(c.module);
    // Starts over for each module, since a header left in the record by the previous one would
    // count against this one.
    SetUp();
    Paint(c.module, 0);
    EXPECT_TRUE(HasImage(c.image, c.x, c.y));
    // Goes through the three header ids and skips the module's own, which leaves two to rule out.
    for (int other : {176, 181, 185}) {
      if (other == c.image) continue;
      // Limited to y 265, because a header id can also turn up further down: the layout test above
      // allows for CAB drawing 176 at y 509.
      for (const DrawnImage& i : DrawnImages()) {
        EXPECT_FALSE(i.id == other && i.y == 265) << i;
      }
    }
  }
}

// Draws the whole module view with a page arrow hovered. The hover image is expected in either
// case; on a one-page model it is hidden by the cover painted later at the same place, so the test
// compares positions in the draw order.
TEST_F(PanelLayoutTest, SinglePageCoverHidesTheArrowHoverOfTheModuleView) {
  // The hover field is the control id set as hovered, hoverImage the picture expected for it, and
  // x the arrow place that this picture and the cover share, both at y 294.
  struct HoverCase {
    int module;
    int model;
    int hover;
    int hoverImage;
    int x;
    bool covered;
  };
  // COMP 0 has one page, so both arrows are tried and both must be covered. DELAY 7 has two pages
  // and SYNTH is expected to leave its arrow open, so there the hover image stays in view.
  const HoverCase cases[] = {
      {ModuleComp, 0, 13, 18, 83, true},   {ModuleComp, 0, 14, 19, 931, true},
      {ModuleDelay, 7, 13, 18, 83, false}, {ModuleSynth, 0, 14, 19, 931, false},
  };
  for (const HoverCase& c : cases) {
    SetUp();
    // Puts the real panel handlers into the page hooks, so that drawing the view also runs the
    // painters, which are the source of the covers.
    g_PageHooks.panelPaintHandlers = g_PanelPaintHandlers;
    g_SelectedModule = c.module;
    SetModel(c.module, c.model);
    // Id 13 goes with the left arrow at x 83 and id 14 with the right one at x 931.
    g_HoverControlId = c.hover;
    // Drops what the preparation may have recorded, so the positions counted below belong to
    // DrawModuleView alone.
    rec_.Clear();
    DrawModuleView();
    // Here -1 stands for not drawn, since 0 is a valid position, that of the first image.
    int hoverAt = -1, coverAt = -1, i = 0;
    for (const DrawnImage& image : DrawnImages()) {
      // A repeated image overwrites its position, so the last drawing counts, which is the one
      // that ends up on top.
      if (image == DrawnImage{c.hoverImage, c.x, 294}) hoverAt = i;
      if (image == DrawnImage{259, c.x, 294}) coverAt = i;
      ++i;
    }
    SCOPED_TRACE(c.module);
    // Needed in both cases: if the hover image were never drawn, a missing or present cover would
    // prove nothing about hiding it.
    EXPECT_GE(hoverAt, 0);
    if (c.covered) {
      // A later position lies on top of an earlier one. A cover that was not drawn stays at -1 and
      // fails here as well.
      EXPECT_GT(coverAt, hoverAt);
    } else {
      // Looks at the hovered arrow alone; a cover on the other side has a different x and is not
      // matched.
      EXPECT_EQ(coverAt, -1);
    }
  }
}

}  // namespace
