// The DELAY panel: fourteen models; models 7 and 8 have two pages. The time
// sliders show a time or a subdivision by the model's Tempo Sync word; their
// captions are drawn by SyncDelayPanel.
#include "catalogue/module_ids.h"
#include "catalogue/option_lists.h"
#include "catalogue/preset_record.h"
#include "link/link_ui_state.h"
#include "panel/paint_frame.h"
#include "panel/paint_panels.h"
#include "ui/image_table.h"

namespace {

constexpr int kDelayModelCount = 14;
constexpr int kDualModel = 7;
constexpr int kMultiTapModel = 8;
// The two paged models keep their pages in separate entries of g_PanelPages, an array the EQ panel
// uses too, so these numbers must not clash with its entries.
constexpr int kDualPageEntry = 4;
constexpr int kMultiTapPageEntry = 5;

// A time slider's unit: "ms" while Tempo Sync is 0, nothing otherwise.
constexpr PanelUnit UnitTime = static_cast<PanelUnit>(0x80);

struct DelayPanel {
  PanelPicture layout;   // units of time sliders given as UnitTime
  // Index into the module's words, which differs by model: 4 for kBasic, 12 for model 7, 18 for
  // model 8. It must agree with the ListTempoSync row of the same model in kOptions, or captions
  // and option name would follow different words.
  int8_t tempoSyncWord;
};

constexpr PanelPicture kBasic{
    126, 104, 329, 4, {{0, UnitNone}, {1, UnitNone}, {2, UnitTime}, {3, UnitDb}}};
constexpr PanelPicture kDynamic{
    125, 104, 329, 5, {{0, UnitNone}, {1, UnitNone}, {2, UnitNone}, {3, UnitTime}, {4, UnitDb}}};
constexpr PanelPicture kTape{127, 99, 334, 6,
                            {{0, UnitNone}, {1, UnitNone}, {2, UnitTime}, {3, UnitNone},
                             {4, UnitNone}, {5, UnitDb}}};
constexpr PanelPicture kReverse{
    128, 107, 334, 6,
    {{0, UnitNone}, {1, UnitNone}, {2, UnitTime}, {3, UnitHz}, {4, UnitHz}, {5, UnitDb}}};
// First page of both models 7 and 8. It has two time sliders, 4 and 7, and both follow the one
// Tempo Sync word.
constexpr PanelPicture kTwoTimesFirst{129, 112, 335, 10,
                                     {{0, UnitNone}, {1, UnitNone}, {2, UnitHz}, {3, UnitHz},
                                      {4, UnitTime}, {5, UnitNone}, {6, UnitNone}, {7, UnitTime},
                                      {8, UnitNone}, {9, UnitNone}}};
constexpr PanelPicture kDualSecond{130, 351, 324, 1, {{11, UnitDb}}};
constexpr PanelPicture kMultiTapSecond{131, 130, 338, 7,
                                      {{0, UnitTime}, {1, UnitNone}, {2, UnitNone}, {3, UnitTime},
                                       {4, UnitNone}, {5, UnitNone}, {7, UnitDb}}};
// Slider 3 is skipped because word 3 is this model's output mode, listed in kOptions.
constexpr PanelPicture kPingPong{
    132, 105, 329, 4, {{0, UnitNone}, {1, UnitNone}, {2, UnitTime}, {4, UnitDb}}};
constexpr PanelPicture kVintage{133, 110, 336, 6,
                               {{0, UnitNone}, {1, UnitNone}, {2, UnitTime}, {3, UnitDb},
                                {4, UnitNone}, {5, UnitNone}}};
// The image and position are zero here because WithImage fills them in for models 11 to 13. Slider
// 6 is skipped: word 6 is an option list in those three models.
constexpr PanelPicture kSevenSliders{0, 0, 0, 7,
                                    {{0, UnitNone}, {1, UnitNone}, {2, UnitTime}, {3, UnitNone},
                                     {4, UnitNone}, {5, UnitNone}, {7, UnitDb}}};

// The layout is taken by value, so the shared kSevenSliders stays as it is and each call yields
// its own copy; model 11 gets image 134 at 99, 336.
constexpr PanelPicture WithImage(PanelPicture layout, int16_t image, int16_t x, int16_t y) {
  layout.image = image;
  layout.x = x;
  layout.y = y;
  return layout;
}

// Models with one page; models 7 and 8 are set apart below.
constexpr DelayPanel kOnePagePanels[kDelayModelCount] = {
    {kBasic, 4},
    {kBasic, 4},
    {kDynamic, 5},
    {kBasic, 4},
    {kTape, 6},
    {kTape, 6},
    {kReverse, 6},
    {kTwoTimesFirst, 12},
    {kTwoTimesFirst, 18},
    {kPingPong, 5},
    {kVintage, 6},
    {WithImage(kSevenSliders, 134, 99, 336), 8},
    {WithImage(kSevenSliders, 135, 108, 336), 8},
    {WithImage(kSevenSliders, 136, 99, 339), 8},
};

// An option list of the panel: its word, its list and where its name goes.
enum DelayList : uint8_t { ListTempoSync, ListTrail, ListOutputMode, ListCab };

struct DelayOption {
  uint8_t model;
  int8_t page;  // -1 a one-page model
  uint8_t word;
  DelayList list;
  int16_t x;
  int16_t y;
};

// Models 7 and 8 have rows for page 1 and none for page 0, so their first page shows no option
// names. A one-page model needs page -1 to match the value PaintDelayPanel starts from.
constexpr DelayOption kOptions[] = {
    {0, -1, 4, ListTempoSync, 305, 478},  {0, -1, 5, ListTrail, 711, 334},
    {1, -1, 4, ListTempoSync, 305, 478},  {1, -1, 5, ListTrail, 711, 334},
    {2, -1, 5, ListTempoSync, 711, 334},  {2, -1, 6, ListTrail, 711, 372},
    {3, -1, 4, ListTempoSync, 305, 478},  {3, -1, 5, ListTrail, 711, 334},
    {4, -1, 6, ListTempoSync, 709, 370},  {4, -1, 7, ListTrail, 709, 408},
    {5, -1, 6, ListTempoSync, 709, 370},  {5, -1, 7, ListTrail, 709, 408},
    {6, -1, 6, ListTempoSync, 709, 370},
    {7, 1, 10, ListOutputMode, 528, 329}, {7, 1, 12, ListTempoSync, 529, 401},
    {8, 1, 16, ListOutputMode, 706, 366}, {8, 1, 18, ListTempoSync, 707, 445},
    {9, -1, 3, ListOutputMode, 303, 437}, {9, -1, 5, ListTempoSync, 706, 335},
    {9, -1, 6, ListTrail, 706, 373},
    {10, -1, 6, ListTempoSync, 710, 370},
    {11, -1, 6, ListOutputMode, 706, 370}, {11, -1, 8, ListTempoSync, 709, 444},
    {12, -1, 6, ListCab, 709, 370},       {12, -1, 8, ListTempoSync, 709, 442},
    {13, -1, 6, ListOutputMode, 709, 373}, {13, -1, 8, ListTempoSync, 709, 447},
};

// Tempo Sync, Trail and Cab share one off/on list; only the output mode has names of its own.
const std::u16string* ListNames(DelayList list) {
  return list == ListOutputMode ? g_MonoStereoNames : g_DelayTrailNames;
}

// Must pick the same list as ListNames, since the count minus one is the highest index the clamp
// lets through.
int ListCount(DelayList list) {
  return list == ListOutputMode ? kMonoStereoNameCount : kDelayTrailNameCount;
}

}  // namespace

void PaintDelayPanel(uint8_t model) {
  const bool paged = model == kDualModel || model == kMultiTapModel;
  // The two paged models keep their page arrows uncovered.
  if (!paged) CoverPageArrows();
  DrawModelHeader();
  if (model < kDelayModelCount) {
    uint16_t* words = g_EditPreset.modules[ModuleDelay - 1].words;
    const DelayPanel& panel = kOnePagePanels[model];
    int page = -1;
    if (paged) {
      // Both list words of the second page are clamped whichever page shows.
      for (const DelayOption& option : kOptions) {
        // One-page models need no such pass, because the option loop at the end clamps their words
        // as it draws them. On the first page of model 7 a stored 4 in word 12 becomes 1 here
        // although no name is drawn.
        if (option.model == model) ClampListWord(&words[option.word], ListCount(option.list) - 1);
      }
      // Any nonzero entry counts as the second page, so page is exactly 0 or 1 and can be compared
      // with the rows of kOptions.
      page = g_PanelPages[model == kDualModel ? kDualPageEntry : kMultiTapPageEntry] == 0 ? 0 : 1;
    }
    // A copy, because the second page replaces it. The Tempo Sync word still comes from panel, so
    // model 8 reads word 18 on either page.
    PanelPicture layout = panel.layout;
    if (page == 1) layout = model == kDualModel ? kDualSecond : kMultiTapSecond;

    // For one-page models this is read before the clamp, which makes no difference: the highest
    // allowed value is 1, so a stored 3 counts as on both before and after.
    const bool tempoSyncOff = words[panel.tempoSyncWord] == 0;
    // The picture, sliders and units are drawn step by step here because UnitTime is a marker of
    // this panel alone and has to be replaced before DrawUnit sees it.
    DrawImage(layout.image, layout.x, layout.y);
    for (int i = 0; i < layout.count; ++i) DrawPanelSlider(layout.sliders[i].slider);
    for (int i = 0; i < layout.count; ++i) {
      PanelUnit unit = layout.sliders[i].unit;
      if (unit == UnitTime) unit = tempoSyncOff ? UnitMs : UnitNone;
      DrawUnit(layout.sliders[i].slider, unit);
    }
    for (const DelayOption& option : kOptions) {
      if (option.model != model || option.page != page) continue;
      DrawClampedOption(&words[option.word], ListNames(option.list), ListCount(option.list),
                        option.x, option.y, kStyleValue);
    }
  }
  DrawModelName(ModuleDelay, model);
}
