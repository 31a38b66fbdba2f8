// The COMP and WAH panels: ten models each, one page, one layout per model.
#include "catalogue/module_ids.h"
#include "catalogue/option_lists.h"
#include "catalogue/preset_record.h"
#include "panel/paint_frame.h"
#include "panel/paint_panels.h"

namespace {

// Sizes both layout tables and bounds the model in both paint functions, so the two modules must
// keep the same number of models.
constexpr int kModelsPerModule = 10;

constexpr PanelPicture kCompS{69, 320, 336, 2, {{10, UnitNone}, {11, UnitDb}}};
constexpr PanelPicture kCompYellow{
    70, 322, 336, 4, {{10, UnitDb}, {11, UnitRatio}, {12, UnitNone}, {13, UnitDb}}};
constexpr PanelPicture kCompBoost{
    71, 355, 334, 5, {{10, UnitNone}, {11, UnitDb}, {12, UnitDb}, {13, UnitNone}, {14, UnitDb}}};
constexpr PanelPicture kCompStudio{
    72, 270, 336, 4, {{10, UnitNone}, {11, UnitNone}, {12, UnitNone}, {13, UnitDb}}};
constexpr PanelPicture kCompDeluxe{
    73, 100, 336, 6,
    {{0, UnitDb}, {1, UnitRatio}, {2, UnitNone}, {3, UnitNone}, {4, UnitNone}, {5, UnitDb}}};
constexpr PanelPicture kCompThreeBand{74, 118, 325, 10,
                                     {{0, UnitRatio}, {1, UnitNone}, {2, UnitNone}, {3, UnitDb},
                                      {4, UnitDb}, {5, UnitDb}, {6, UnitDb}, {7, UnitDb},
                                      {8, UnitDb}, {9, UnitDb}}};
constexpr PanelPicture kCompLimit{75, 323, 338, 2, {{10, UnitDb}, {11, UnitDb}}};
constexpr PanelPicture kCompBlood{
    76, 347, 336, 3, {{10, UnitNone}, {11, UnitNone}, {12, UnitDb}}};

// Indexed by model number. Pointers let models share a layout: 0 and 1 use kCompS, 2 and 3 use
// kCompYellow.
const PanelPicture* const kCompLayouts[kModelsPerModule] = {
    &kCompS,      &kCompS,       &kCompYellow,    &kCompYellow, &kCompBoost,
    &kCompStudio, &kCompDeluxe,  &kCompThreeBand, &kCompLimit,  &kCompBlood,
};

constexpr PanelPicture kWahCry{
    77, 339, 338, 4, {{10, UnitNone}, {11, UnitNone}, {12, UnitNone}, {13, UnitDb}}};
constexpr PanelPicture kWah847{
    78, 339, 338, 5, {{10, UnitNone}, {11, UnitHz}, {12, UnitHz}, {13, UnitNone}, {14, UnitDb}}};
constexpr PanelPicture kWahMae{
    82, 339, 338, 4, {{10, UnitNone}, {11, UnitHz}, {12, UnitHz}, {13, UnitDb}}};
constexpr PanelPicture kWahCustom{83, 117, 337, 7,
                                 {{0, UnitNone}, {1, UnitHz}, {2, UnitHz}, {3, UnitNone},
                                  {4, UnitNone}, {5, UnitNone}, {6, UnitDb}}};
// Slider 4 is missing on purpose, here and in kWahTouch: its place is taken by the option name
// that PaintWahPanel draws.
constexpr PanelPicture kWahAuto{
    79, 135, 335, 5, {{0, UnitNone}, {1, UnitNone}, {2, UnitNone}, {3, UnitNone}, {5, UnitDb}}};
constexpr PanelPicture kWahTouch{
    80, 107, 335, 5, {{0, UnitNone}, {1, UnitNone}, {2, UnitNone}, {3, UnitNone}, {5, UnitDb}}};
constexpr PanelPicture kWahTalk{
    81, 354, 338, 4, {{10, UnitNone}, {11, UnitNone}, {12, UnitNone}, {13, UnitDb}}};

// Entries 6 and 7 must remain the layouts without slider 4, because PaintWahPanel tests for those
// two model numbers when it draws the list name. Models 0 to 2 share one layout, as do 8 and 9.
const PanelPicture* const kWahLayouts[kModelsPerModule] = {
    &kWahCry,    &kWahCry,  &kWahCry,   &kWah847,  &kWahMae,
    &kWahCustom, &kWahAuto, &kWahTouch, &kWahTalk, &kWahTalk,
};

// WAH models 6 and 7 put an option list in place of slider 4.
constexpr int kWahListWord = 4;
// One position serves both lists, since a model shows either the curve or the direction.
constexpr int kWahListNameX = 304;
constexpr int kWahListNameY = 479;

}  // namespace

// A model past the table still gets its header and name; only the picture is left out, which keeps
// the index inside kCompLayouts.
void PaintCompPanel(uint8_t model) {
  CoverPageArrows();
  DrawModelHeader();
  if (model < kModelsPerModule) DrawPanelPicture(*kCompLayouts[model]);
  DrawModelName(ModuleComp, model);
}

void PaintWahPanel(uint8_t model) {
  CoverPageArrows();
  DrawModelHeader();
  if (model < kModelsPerModule) {
    DrawPanelPicture(*kWahLayouts[model]);
    // The address is taken for any model in range, but the word is passed on only for models 6 and
    // 7. Elsewhere word 4 is no list choice and must not be lowered: for model 5 a stored 9 stays
    // 9.
    uint16_t* word = &g_EditPreset.modules[ModuleWah - 1].words[kWahListWord];
    // The picture goes first and the list name after it. The curve list has four entries, so a
    // stored 9 is written back as 3 and drawn as "Rand".
    if (model == 6) {
      DrawClampedOption(word, g_WahCurveNames, kWahCurveNameCount, kWahListNameX, kWahListNameY,
                        kStyleThin);
    } else if (model == 7) {
      // Two entries here, so a stored 300 becomes 1 and is drawn as "Hi to Lo".
      DrawClampedOption(word, g_WahDirectionNames, kWahDirectionNameCount, kWahListNameX,
                        kWahListNameY, kStyleThin);
    }
  }
  DrawModelName(ModuleWah, model);
}
