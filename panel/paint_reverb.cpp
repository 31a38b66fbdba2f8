// The REVERB panel: eleven models; models 3, 4, 7, 8 and 10 have two pages.
#include "catalogue/module_ids.h"
#include "catalogue/option_lists.h"
#include "catalogue/preset_record.h"
#include "link/link_ui_state.h"
#include "panel/paint_frame.h"
#include "panel/paint_panels.h"

namespace {

// Draws the REVERB panel from constant tables: kModels gives a model its picture for one or two
// pages, and kOptions places the words that are shown as names from a list. PaintReverbPanel gets
// a page number of -1, 0 or 1 from ShownPage and uses it to pick both the picture and the options.
// PageEntryOf, kModels and kOptions therefore have to agree on which models have two pages. The
// page is read from g_PanelPages and the option values from g_EditPreset, where they are also
// clamped.
constexpr int kReverbModelCount = 11;

// Entry of g_PanelPages of a two-page model; -1 for a one-page model.
int PageEntryOf(int model) {
  // The entries do not follow the model order: model 7 uses entry 12 while model 8 uses entry 8.
  // Entry 10 holds the SYNTH page, so a further two-page model needs an entry that no other panel
  // uses.
  switch (model) {
    case 3: return 6;
    case 4: return 7;
    case 7: return 12;
    case 8: return 8;
    case 10: return 9;
    default: return -1;
  }
}

// The page the panel shows: -1 for a one-page model, else 0 or 1.
int ShownPage(int model) {
  const int entry = PageEntryOf(model);
  if (entry < 0) return -1;
  // Any nonzero entry counts as the second page, so a stored 5 gives 1 and the result can be
  // compared with ReverbOption::page.
  return g_PanelPages[entry] == 0 ? 0 : 1;
}

// Sliders 0 to 4 (words 0 to 4) open every first page: Pre Delay "ms",
// Delay, Low Cut "Hz", High Cut "Hz", Mix; slider k shows word k.
constexpr PanelPicture kRoom{137, 111, 331, 6,
                            {{0, UnitMs}, {1, UnitNone}, {2, UnitHz}, {3, UnitHz}, {4, UnitNone},
                             {6, UnitDb}}};
// The fourth number is how many slider and unit pairs follow, nine here, and has to change
// together with the list.
constexpr PanelPicture kFilterFirst{138, 111, 336, 9,
                                   {{0, UnitMs}, {1, UnitNone}, {2, UnitHz}, {3, UnitHz},
                                    {4, UnitNone}, {5, UnitNone}, {6, UnitNone}, {7, UnitNone},
                                    {8, UnitNone}}};
constexpr PanelPicture kFilterSecond{139, 348, 337, 1, {{10, UnitDb}}};
constexpr PanelPicture kFlangerFirst{140, 111, 336, 9,
                                    {{0, UnitMs}, {1, UnitNone}, {2, UnitHz}, {3, UnitHz},
                                     {4, UnitNone}, {5, UnitNone}, {6, UnitNone}, {7, UnitNone},
                                     {8, UnitNone}}};
constexpr PanelPicture kFlangerSecond{141, 348, 337, 1, {{10, UnitDb}}};
constexpr PanelPicture kReverse{142, 111, 332, 6,
                               {{0, UnitMs}, {1, UnitNone}, {2, UnitHz}, {3, UnitHz},
                                {4, UnitNone}, {6, UnitDb}}};
// Slider 6 is left out because word 6 of this model is its output mode, which kOptions shows as a
// name.
constexpr PanelPicture kSwell{143, 111, 337, 7,
                             {{0, UnitMs}, {1, UnitNone}, {2, UnitHz}, {3, UnitHz}, {4, UnitNone},
                              {5, UnitNone}, {7, UnitDb}}};
constexpr PanelPicture kSpringFirst{144, 111, 331, 8,
                                   {{0, UnitMs}, {1, UnitNone}, {2, UnitHz}, {3, UnitHz},
                                    {4, UnitNone}, {5, UnitNone}, {6, UnitNone}, {8, UnitDb}}};
// No sliders: the page's only value is the trail option, word 10 in kOptions.
constexpr PanelPicture kSpringSecond{264, 374, 338, 0, {}};
constexpr PanelPicture kModFirst{145, 111, 337, 9,
                                {{0, UnitMs}, {1, UnitNone}, {2, UnitHz}, {3, UnitHz},
                                 {4, UnitNone}, {5, UnitNone}, {6, UnitNone}, {7, UnitNone},
                                 {9, UnitDb}}};
constexpr PanelPicture kModSecond{146, 349, 338, 0, {}};
constexpr PanelPicture kShimmer{147, 111, 336, 7,
                               {{0, UnitMs}, {1, UnitNone}, {2, UnitHz}, {3, UnitHz},
                                {4, UnitNone}, {5, UnitNone}, {7, UnitDb}}};
constexpr PanelPicture kDistFirst{148, 111, 337, 8,
                                 {{0, UnitMs}, {1, UnitNone}, {2, UnitHz}, {3, UnitHz},
                                  {4, UnitNone}, {5, UnitNone}, {6, UnitNone}, {7, UnitNone}}};
constexpr PanelPicture kDistSecond{149, 348, 337, 1, {{10, UnitDb}}};

// Page 0 (or the only page) and page 1 of each model.
struct ReverbModel {
  const PanelPicture* first;
  const PanelPicture* second;  // null for a one-page model
};
// Indexed by the model byte. Models 0 to 2 share kRoom, so a change to that picture shows in all
// three.
constexpr ReverbModel kModels[kReverbModelCount] = {
    {&kRoom, nullptr},          {&kRoom, nullptr},          {&kRoom, nullptr},
    {&kFilterFirst, &kFilterSecond}, {&kFlangerFirst, &kFlangerSecond},
    {&kReverse, nullptr},       {&kSwell, nullptr},         {&kSpringFirst, &kSpringSecond},
    {&kModFirst, &kModSecond},  {&kShimmer, nullptr},       {&kDistFirst, &kDistSecond},
};

const PanelPicture& PageOf(int model, int page) {
  const ReverbModel& m = kModels[model];
  // Page -1 and page 0 both give the first picture, and so does page 1 where a model has no second
  // one.
  return page == 1 && m.second ? *m.second : *m.first;
}

// Option lists of the panel.
enum ReverbList : uint8_t { ListOutputMode, ListQuality, ListTrail };

// One list-valued word of one model, with the page it appears on and the position of its name.
struct ReverbOption {
  uint8_t model;
  int8_t page;  // -1 a one-page model
  uint8_t word;
  ReverbList list;
  int16_t x;
  int16_t y;
};

// The same option sits in different words from model to model: quality is word 7 in model 0 but
// word 11 in model 3. A wrong word here would clamp, and so alter, some other parameter.
constexpr ReverbOption kOptions[] = {
    {0, -1, 5, ListOutputMode, 712, 335}, {0, -1, 7, ListQuality, 712, 406},
    {0, -1, 8, ListTrail, 712, 444},
    {1, -1, 5, ListOutputMode, 712, 335}, {1, -1, 7, ListQuality, 712, 406},
    {1, -1, 8, ListTrail, 712, 444},
    {2, -1, 5, ListOutputMode, 712, 335}, {2, -1, 7, ListQuality, 712, 406},
    {2, -1, 8, ListTrail, 712, 444},
    {3, 0, 9, ListOutputMode, 711, 479},  {3, 1, 11, ListQuality, 526, 373},
    {4, 0, 9, ListOutputMode, 710, 479},  {4, 1, 11, ListQuality, 526, 373},
    {4, 1, 12, ListTrail, 526, 411},
    {5, -1, 5, ListOutputMode, 713, 336}, {5, -1, 7, ListQuality, 713, 407},
    {6, -1, 6, ListOutputMode, 709, 373}, {6, -1, 8, ListQuality, 709, 445},
    {6, -1, 9, ListTrail, 709, 483},
    {7, 0, 7, ListOutputMode, 709, 406},  {7, 0, 9, ListQuality, 709, 479},
    {7, 1, 10, ListTrail, 524, 342},
    {8, 0, 8, ListOutputMode, 709, 445},  {8, 1, 10, ListQuality, 524, 342},
    {8, 1, 11, ListTrail, 524, 380},
    {9, -1, 6, ListOutputMode, 709, 372}, {9, -1, 8, ListQuality, 708, 444},
    {10, 0, 8, ListTrail, 708, 445},      {10, 0, 9, ListOutputMode, 708, 480},
    {10, 1, 11, ListQuality, 526, 374},
};

// Has to stay in step with ListCount: a list added to only one of the two would fall into the
// trail case of the other and pair names with the wrong count.
const std::u16string* ListNames(ReverbList list) {
  switch (list) {
    case ListOutputMode: return g_MonoStereoNames;
    case ListQuality: return g_ReverbQualityNames;
    default: return g_ReverbTrailNames;
  }
}

int ListCount(ReverbList list) {
  switch (list) {
    case ListOutputMode: return kMonoStereoNameCount;
    case ListQuality: return kReverbQualityNameCount;
    default: return kReverbTrailNameCount;
  }
}

}  // namespace

void PaintReverbPanel(uint8_t model) {
  uint16_t* words = g_EditPreset.modules[ModuleReverb - 1].words;
  // A model byte of 11 or more takes page -1 and skips both table blocks below, so kModels is not
  // indexed past its end; the header and the model name are still drawn.
  const int page = model < kReverbModelCount ? ShownPage(model) : -1;
  if (page < 0) CoverPageArrows();
  DrawModelHeader();
  if (model < kReverbModelCount) {
    // The two-page models clamp the list words of both pages first.
    if (page >= 0) {
      for (const ReverbOption& option : kOptions) {
        // The limit is the last valid index, one below the count. For model 7 this reaches words
        // 7, 9 and 10 whichever page is shown, while the drawing loop below handles only the shown
        // page's options.
        if (option.model == model) ClampListWord(&words[option.word], ListCount(option.list) - 1);
      }
    }
    // The picture goes first so that the option names land on top of it.
    DrawPanelPicture(PageOf(model, page));
    for (const ReverbOption& option : kOptions) {
      // One-page models match because both sides are -1. Model 4 on page 1 keeps just words 11 and
      // 12, drawn at y 373 and 411.
      if (option.model != model || option.page != page) continue;
      DrawClampedOption(&words[option.word], ListNames(option.list), ListCount(option.list),
                        option.x, option.y, kStyleValue);
    }
  }
  DrawModelName(ModuleReverb, model);
}
