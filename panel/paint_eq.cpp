// The EQ panel: eight models; models 5 and 7 have two pages each.
#include "catalogue/module_ids.h"
#include "link/link_ui_state.h"
#include "panel/paint_frame.h"
#include "panel/paint_panels.h"

namespace {

constexpr int kEqModelCount = 8;
constexpr int kTenBandModel = 5;
constexpr int kStudioProModel = 7;
// Entries of g_PanelPages, which the DELAY panel shares using 4 and 5; a new paged panel needs an
// entry of its own.
constexpr int kTenBandPageEntry = 1;
constexpr int kStudioProPageEntry = 2;

constexpr PanelPicture kThreeBand{
    99, 359, 338, 4, {{10, UnitDb}, {11, UnitDb}, {12, UnitDb}, {13, UnitDb}}};
// The three five-band layouts have the same sliders and units and differ only in image and x
// position.
constexpr PanelPicture kFiveBand1{
    90, 130, 338, 6,
    {{0, UnitDb}, {1, UnitDb}, {2, UnitDb}, {3, UnitDb}, {4, UnitDb}, {5, UnitDb}}};
constexpr PanelPicture kFiveBand2{
    91, 129, 338, 6,
    {{0, UnitDb}, {1, UnitDb}, {2, UnitDb}, {3, UnitDb}, {4, UnitDb}, {5, UnitDb}}};
constexpr PanelPicture kFiveBand3{
    92, 132, 338, 6,
    {{0, UnitDb}, {1, UnitDb}, {2, UnitDb}, {3, UnitDb}, {4, UnitDb}, {5, UnitDb}}};
constexpr PanelPicture kSixBand{93, 130, 340, 7,
                               {{0, UnitDb}, {1, UnitDb}, {2, UnitDb}, {3, UnitDb}, {4, UnitDb},
                                {5, UnitDb}, {6, UnitDb}}};
constexpr PanelPicture kTenBandFirst{94, 138, 339, 10,
                                    {{0, UnitDb}, {1, UnitDb}, {2, UnitDb}, {3, UnitDb},
                                     {4, UnitDb}, {5, UnitDb}, {6, UnitDb}, {7, UnitDb},
                                     {8, UnitDb}, {9, UnitDb}}};
// Slider 10 is the one that does not fit the first page, which already holds 0 to 9.
constexpr PanelPicture kTenBandSecond{95, 354, 338, 1, {{10, UnitDb}}};
constexpr PanelPicture kCustom{96, 110, 337, 7,
                              {{0, UnitDb}, {1, UnitHz}, {2, UnitDb}, {3, UnitHz}, {4, UnitDb},
                               {5, UnitHz}, {6, UnitDb}}};
constexpr PanelPicture kStudioProFirst{97, 115, 330, 10,
                                      {{0, UnitDb}, {1, UnitHz}, {2, UnitNone}, {3, UnitDb},
                                       {4, UnitHz}, {5, UnitNone}, {6, UnitDb}, {7, UnitHz},
                                       {8, UnitNone}, {9, UnitDb}}};
// The low-cut slider (5) carries "dB", the high-cut slider (6) "Hz".
constexpr PanelPicture kStudioProSecond{98, 110, 331, 8,
                                       {{0, UnitHz}, {1, UnitNone}, {2, UnitDb}, {3, UnitHz},
                                        {4, UnitNone}, {5, UnitDb}, {6, UnitHz}, {7, UnitDb}}};

// Models 5 and 7 are the two that consult a page entry; 0 gives the first page and any other value
// the second. The result points at a constant of this panel, so the caller has nothing to free,
// and it is null for a model without a case.
const PanelPicture* LayoutOf(uint8_t model) {
  switch (model) {
    case 0: return &kThreeBand;
    case 1: return &kFiveBand1;
    case 2: return &kFiveBand2;
    case 3: return &kFiveBand3;
    case 4: return &kSixBand;
    case kTenBandModel:
      return g_PanelPages[kTenBandPageEntry] == 0 ? &kTenBandFirst : &kTenBandSecond;
    case 6: return &kCustom;
    case kStudioProModel:
      return g_PanelPages[kStudioProPageEntry] == 0 ? &kStudioProFirst : &kStudioProSecond;
    default: return nullptr;
  }
}

}  // namespace

// The header and name are drawn whatever the model; an unknown one merely lacks a picture.
void PaintEqPanel(uint8_t model) {
  // Models 5 and 7 leave the arrows uncovered because they have a second page to turn to.
  if (model != kTenBandModel && model != kStudioProModel) CoverPageArrows();
  DrawModelHeader();
  if (model < kEqModelCount) {
    // The null test backs up the range test: if kEqModelCount grew without a new case in LayoutOf,
    // the panel would lose its picture instead of dereferencing null.
    if (const PanelPicture* layout = LayoutOf(model)) DrawPanelPicture(*layout);
  }
  DrawModelName(ModuleEq, model);
}
