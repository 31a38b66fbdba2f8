// The FX A and FX B panels. FX B offers the first 35 FX A models and draws
// them as FX A does; six of its panel images stand a few pixels away.
#include "catalogue/module_ids.h"
#include "catalogue/option_lists.h"
#include "catalogue/preset_record.h"
#include "link/link_ui_state.h"
#include "panel/paint_frame.h"
#include "panel/paint_panels.h"

namespace {

constexpr int kFxAModelCount = 40;
constexpr int kFxBModelCount = 35;
constexpr int kStudioEqModel = 2;
constexpr int kFxAPageEntry = 0;
constexpr int kFxBPageEntry = 3;

// The sliders and units of the FX layouts; the panel image comes from the
// model table.
struct FxSliders {
  int8_t count;
  PanelSlider sliders[kPanelPictureMaxSliders];
};

enum FxSliderSet : uint8_t {
  SetThreeBand,    // 10 .. 13, all dB
  SetFiveBand,     // 0 .. 5, all dB
  SetStudioFirst,  // 0 .. 9
  SetStudioSecond, // 10 .. 14
  SetSlowGear,     // 10, 11 dB
  SetOctave,       // 0 .. 4, 5 dB
  SetFourMiddle,   // 10 .. 12, 13 dB
  SetFiveMiddle,   // 10 .. 13, 14 dB
  SetSixLeft,      // 0 .. 4, 5 dB
  SetRotary,       // 10, 11, 12, 14 dB
  SetChorus,       // 0 .. 3, 5 dB
  SetTriChorus,    // 0 .. 6, 8 dB
  SetDelay,        // 0 ms, 1, 2, 3 Hz, 4 Hz, 5 dB
  SetDetune,       // 10 Cent, 11, 12, 13 dB
  SetLofi,         // 10 Hz, 11 bit, 12, 13, 14 dB
  SetDrive,        // 10 .. 12, no units
};

constexpr FxSliders kSliderSets[] = {
    {4, {{10, UnitDb}, {11, UnitDb}, {12, UnitDb}, {13, UnitDb}}},
    {6, {{0, UnitDb}, {1, UnitDb}, {2, UnitDb}, {3, UnitDb}, {4, UnitDb}, {5, UnitDb}}},
    {10,
     {{0, UnitHz}, {1, UnitNone}, {2, UnitDb}, {3, UnitHz}, {4, UnitNone}, {5, UnitDb},
      {6, UnitHz}, {7, UnitNone}, {8, UnitDb}, {9, UnitHz}}},
    {5, {{10, UnitNone}, {11, UnitDb}, {12, UnitHz}, {13, UnitHz}, {14, UnitDb}}},
    {2, {{10, UnitNone}, {11, UnitDb}}},
    {6,
     {{0, UnitNone}, {1, UnitNone}, {2, UnitNone}, {3, UnitNone}, {4, UnitNone}, {5, UnitDb}}},
    {4, {{10, UnitNone}, {11, UnitNone}, {12, UnitNone}, {13, UnitDb}}},
    {5, {{10, UnitNone}, {11, UnitNone}, {12, UnitNone}, {13, UnitNone}, {14, UnitDb}}},
    {6,
     {{0, UnitNone}, {1, UnitNone}, {2, UnitNone}, {3, UnitNone}, {4, UnitNone}, {5, UnitDb}}},
    {4, {{10, UnitNone}, {11, UnitNone}, {12, UnitNone}, {14, UnitDb}}},
    {5, {{0, UnitNone}, {1, UnitNone}, {2, UnitNone}, {3, UnitNone}, {5, UnitDb}}},
    {8,
     {{0, UnitNone}, {1, UnitNone}, {2, UnitNone}, {3, UnitNone}, {4, UnitNone}, {5, UnitNone},
      {6, UnitNone}, {8, UnitDb}}},
    {6, {{0, UnitMs}, {1, UnitNone}, {2, UnitNone}, {3, UnitHz}, {4, UnitHz}, {5, UnitDb}}},
    {4, {{10, UnitCent}, {11, UnitNone}, {12, UnitNone}, {13, UnitDb}}},
    {5, {{10, UnitHz}, {11, UnitBit}, {12, UnitNone}, {13, UnitNone}, {14, UnitDb}}},
    {3, {{10, UnitNone}, {11, UnitNone}, {12, UnitNone}}},
};

struct FxModelPanel {
  int16_t image;
  int16_t x;
  int16_t y;
  FxSliderSet set;
};

// FX A, by model; model 2 is its first page (the second page follows).
constexpr FxModelPanel kFxAPanels[kFxAModelCount] = {
    {99, 359, 338, SetThreeBand},   {100, 114, 337, SetFiveBand},
    {101, 144, 336, SetStudioFirst}, {103, 352, 337, SetSlowGear},
    {104, 95, 336, SetOctave},      {105, 351, 338, SetFourMiddle},
    {105, 351, 338, SetFourMiddle}, {105, 351, 338, SetFourMiddle},
    {106, 310, 338, SetFourMiddle}, {106, 310, 338, SetFourMiddle},
    {105, 351, 338, SetFourMiddle}, {105, 351, 338, SetFourMiddle},
    {107, 325, 336, SetFiveMiddle}, {107, 325, 336, SetFiveMiddle},
    {108, 104, 336, SetSixLeft},    {109, 336, 336, SetFiveMiddle},
    {108, 104, 336, SetSixLeft},    {105, 358, 337, SetFourMiddle},
    {110, 333, 339, SetFourMiddle}, {110, 333, 339, SetFourMiddle},
    {105, 358, 337, SetFourMiddle}, {105, 358, 337, SetFourMiddle},
    {111, 292, 336, SetRotary},     {111, 292, 336, SetRotary},
    {112, 141, 337, SetChorus},     {113, 141, 337, SetChorus},
    {114, 127, 338, SetTriChorus},  {115, 358, 338, SetFourMiddle},
    {116, 102, 336, SetDelay},      {117, 358, 338, SetDetune},
    {118, 353, 338, SetLofi},       {119, 358, 337, SetFiveMiddle},
    {119, 358, 337, SetFiveMiddle}, {120, 135, 338, SetSixLeft},
    {121, 358, 337, SetFourMiddle}, {122, 358, 337, SetDrive},
    {122, 358, 337, SetDrive},      {122, 358, 337, SetDrive},
    {122, 358, 337, SetDrive},      {122, 358, 337, SetDrive},
};
constexpr FxModelPanel kStudioEqSecondPage{102, 339, 336, SetStudioSecond};

// Where an FX B panel image stands apart from its FX A place.
struct FxBShift {
  uint8_t model;
  int16_t x;
  int16_t y;
};
constexpr FxBShift kFxBShifts[] = {
    {2, 139, 338}, {3, 357, 337}, {27, 358, 336}, {29, 358, 336}, {30, 353, 335}, {33, 140, 338},
};

// The Output Mode list of models 22 to 26: its word and where its name goes.
struct FxOutputMode {
  uint8_t model;
  uint8_t word;
  int16_t x;
  int16_t y;
};
constexpr FxOutputMode kOutputModes[] = {
    {22, 3, 526, 444}, {23, 3, 526, 444}, {24, 4, 306, 475}, {25, 4, 306, 475}, {26, 7, 706, 401},
};

void PaintFxPanel(int moduleId, uint8_t model) {
  const bool fxB = moduleId == ModuleFxB;
  if (model != kStudioEqModel) CoverPageArrows();
  DrawModelHeader();
  const int modelCount = fxB ? kFxBModelCount : kFxAModelCount;
  if (model < modelCount) {
    FxModelPanel panel = kFxAPanels[model];
    const int page = g_PanelPages[fxB ? kFxBPageEntry : kFxAPageEntry];
    if (model == kStudioEqModel && page != 0) {
      panel = kStudioEqSecondPage;
    } else if (fxB) {
      for (const FxBShift& shift : kFxBShifts) {
        if (shift.model != model) continue;
        panel.x = shift.x;
        panel.y = shift.y;
      }
    }
    const FxSliders& set = kSliderSets[panel.set];
    PanelPicture layout{panel.image, panel.x, panel.y, set.count, {}};
    for (int i = 0; i < set.count; ++i) layout.sliders[i] = set.sliders[i];
    DrawPanelPicture(layout);

    for (const FxOutputMode& mode : kOutputModes) {
      if (mode.model != model) continue;
      DrawClampedOption(&g_EditPreset.modules[moduleId - 1].words[mode.word], g_MonoStereoNames,
                        kMonoStereoNameCount, mode.x, mode.y, kStyleThin);
    }
  }
  DrawModelName(moduleId, model);
}

}  // namespace

void PaintFxAPanel(uint8_t model) { PaintFxPanel(ModuleFxA, model); }

void PaintFxBPanel(uint8_t model) { PaintFxPanel(ModuleFxB, model); }
