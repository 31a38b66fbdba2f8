// The DS/OD, AMP, CAB and NS panels.
#include "catalogue/module_ids.h"
#include "catalogue/option_lists.h"
#include "catalogue/preset_record.h"
#include "link/link_ui_state.h"
#include "panel/paint_frame.h"
#include "panel/paint_panels.h"
#include "ui/image_table.h"
#include "ui/number_format.h"

namespace {

// ---- DS/OD ----------------------------------------------------------------

constexpr PanelPicture kDrive{84, 357, 335, 5,
                             {{10, UnitNone}, {11, UnitNone}, {12, UnitNone}, {13, UnitNone},
                              {14, UnitNone}}};

// ---- AMP ------------------------------------------------------------------

constexpr int kAmpModeWord = 4;
// Word 5 does two jobs: being zero or not picks the amp image, and its clamped value picks the
// tube name.
constexpr int kAmpTubeWord = 5;
constexpr int kAmpTubeLimit = 11;  // "Baby bomb"; the "Empty" entries are never shown

// ---- CAB ------------------------------------------------------------------

constexpr int kCabFirstUserModel = 43;
constexpr int kCabMic1Word = 0;
constexpr int kCabMic2Word = 3;
constexpr int kCabPointsWord = 10;
constexpr int kCabMixWord = 11;
constexpr int kMixPercent = 100;

// Sliders 0 and 3 are left out because words 0 and 3 hold the two microphone choices, which
// PaintCabPanel writes as names instead.
constexpr PanelPicture kCabMicPage{123, 104, 330, 8,
                                  {{1, UnitNone}, {2, UnitNone}, {4, UnitNone}, {5, UnitNone},
                                   {6, UnitHz}, {7, UnitHz}, {8, UnitNone}, {9, UnitDb}}};
constexpr PanelPicture kCabUser{
    242, 270, 337, 4, {{10, UnitHz}, {11, UnitHz}, {12, UnitNone}, {13, UnitDb}}};

// ---- NS -------------------------------------------------------------------

constexpr int kNsModelCount = 3;
// Indexed by model number, so the row order is fixed, and kNsModelCount is also the bound
// PaintNsPanel tests before it reads a row.
constexpr PanelPicture kNsLayouts[kNsModelCount] = {
    {85, 320, 338, 2, {{10, UnitNone}, {11, UnitDb}}},
    {86, 320, 338, 3, {{10, UnitNone}, {11, UnitNone}, {12, UnitDb}}},
    {87, 321, 336, 5,
     {{10, UnitNone}, {11, UnitNone}, {12, UnitNone}, {13, UnitNone}, {14, UnitDb}}},
};

}  // namespace

// One picture serves whichever model is passed; the model number only selects the name drawn at
// the end.
void PaintDsOdPanel(uint8_t model) {
  CoverPageArrows();
  DrawModelHeader();
  DrawPanelPicture(kDrive);
  DrawModelName(ModuleDsOd, model);
}

void PaintAmpPanel(uint8_t model) {
  // Module ids count from 1 and the array from 0, hence the subtraction. The pointer goes into the
  // edit preset itself, so the clamps below change the stored words.
  uint16_t* words = g_EditPreset.modules[ModuleAmp - 1].words;
  CoverPageArrows();
  DrawModelHeader();
  // The tube test uses the word before its clamp; the clamp never lowers a
  // value to 0, so the choice is the same either way.
  if (words[kAmpTubeWord] == 0) {
    DrawImage(256, 139, 331);
  } else {
    DrawImage(151, 139, 330);
  }
  // Sliders 4 and 5 are skipped: words 4 and 5 are list choices, shown as names below.
  for (int slider : {0, 1, 2, 3, 6, 7, 8, 9}) DrawPanelSlider(slider);
  ClampListWord(&words[kAmpModeWord], kAmpModeNameCount - 1);
  // The limit is the last tube to be shown, not the last list entry, so a stored 15 becomes 11.
  // Clamping before DrawOptionName keeps the drawn name and the stored word in step.
  ClampListWord(&words[kAmpTubeWord], kAmpTubeLimit);
  DrawOptionName(g_AmpModeNames, kAmpModeNameCount, words[kAmpModeWord], 313, 480, kStyleValue);
  DrawOptionName(g_AmpTubeNames, kAmpTubeNameCount, words[kAmpTubeWord], 707, 335, kStyleValue);
  DrawModelName(ModuleAmp, model);
}

void PaintCabPanel(uint8_t model) {
  uint16_t* words = g_EditPreset.modules[ModuleCab - 1].words;
  // The three list words are lowered before the page is chosen, so a stored microphone 30 becomes
  // 20 even while the mix page or a user model leaves its name undrawn.
  ClampListWord(&words[kCabMic1Word], kMicNameCount - 1);
  ClampListWord(&words[kCabMic2Word], kMicNameCount - 1);
  ClampListWord(&words[kCabPointsWord], kCabPointsNameCount - 1);

  if (model < kCabFirstUserModel) {
    DrawModelHeader();
    // The page is kept per model here, and the test against kCabFirstUserModel bounds the index.
    if (g_CabPanelPages[model] == 0) {
      DrawPanelPicture(kCabMicPage);
      DrawOptionName(g_MicNames, kMicNameCount, words[kCabMic1Word], 306, 333, kStyleValue);
      DrawOptionName(g_MicNames, kMicNameCount, words[kCabMic2Word], 306, 443, kStyleValue);
    } else {
      DrawImage(124, 300, 333);
      DrawPanelSlider(11, 0);
      DrawOptionName(g_CabPointsNames, kCabPointsNameCount, words[kCabPointsWord], 519, 337,
                     kStyleValue);
      // The word is the share shown on the right and the left gets the rest: 30 draws 70 at x 381
      // and 30 at x 733.
      const int mix = words[kCabMixWord];
      DrawStyledText(kStyleValue, 381, 373, FormatInt(kMixPercent - mix));
      DrawStyledText(kStyleValue, 733, 373, FormatInt(mix));
    }
  } else {
    CoverPageArrows();
    DrawModelHeader();
    DrawPanelPicture(kCabUser);
    DrawImage(124, 308, 473);
    DrawImage(176, 298, 509);
    DrawOptionName(g_CabPointsNames, kCabPointsNameCount, words[kCabPointsWord], 527, 477,
                   kStyleValue);
  }
  DrawModelName(ModuleCab, model);
}

void PaintNsPanel(uint8_t model) {
  CoverPageArrows();
  DrawModelHeader();
  // Models from 3 up have no row in the table and get only the header and the name.
  if (model < kNsModelCount) DrawPanelPicture(kNsLayouts[model]);
  DrawModelName(ModuleNs, model);
}
