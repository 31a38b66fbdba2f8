/*
 * Ties the DELAY panel's sliders to the words of the edited preset. Constant tables list, for a
 * model and page, which slider slot edits which word, and LayoutOf picks the table that syncing,
 * pressing and dragging all walk. Syncing clamps the words, gives the sliders their ranges and
 * draws the time captions; pointer input writes slider values back. A time word packs two fields,
 * and the model's Tempo Sync word decides on both paths which field the slider shows and changes.
 * A slider must be synced before pointer input, because its range is set there.
 */
#include "panel/panel_delay.h"

#include <string>

#include "catalogue/module_ids.h"
#include "catalogue/preset_record.h"
#include "panel/panel_rows.h"
#include "panel/panel_tables.h"
#include "ui/back_buffer.h"
#include "ui/draw.h"
#include "ui/param_slider.h"
#include "ui/text_styles.h"

namespace {

constexpr int kCaptionStyle = 20;
constexpr float kTimeMin = 20;
constexpr float kTimeMax = 2000;
// Marks a plain row; real captions are indexes from 0, so -1 cannot clash with one.
constexpr int kNoCaption = -1;

// What is drawn left of a time slider, right-aligned at dx from its
// track's left end: the time caption on one line, kCaptionDy from the
// track's top, or the subdivision caption on two lines, "Sub-" at
// kSubdivDy above "division n" at kDivisionDy. "Sub-division n" is as wide
// as the whole room left of the track and more (up to 143 pixels in this
// style): on one line it would run out of the panel at every slider, so it
// stands on two lines within the slider's row.
struct TimeCaption {
  const char16_t* time;
  const char16_t* division;
  // Negative values move the caption left, away from the track.
  int dx;
};

// The values index kCaptions, so both lists must keep the same order. "Time 1" appears twice
// because model 7 needs another offset than model 8.
enum CaptionId { CaptionTime, CaptionTime1Dual, CaptionTime1Multi, CaptionTime2, CaptionTime3, CaptionTime4 };

const TimeCaption kCaptions[] = {
    {u"Time", u"division", -10},    {u"Time 1", u"division 1", 0},
    {u"Time 1", u"division 1", -10}, {u"Time 2", u"division 2", -5},
    {u"Time 3", u"division 3", -10}, {u"Time 4", u"division 4", -10},
};
constexpr int kCaptionDy = -2;
constexpr int kSubdivDy = -10;
constexpr int kDivisionDy = 6;

// A slider of a DELAY layout: a plain row, or a time slider (caption not
// kNoCaption) whose row names only the slot and the word.
struct DelaySlider {
  // For a time slider the range and clamp in here are not applied; SyncTimeSlider sets the range
  // from the Tempo Sync word.
  PanelSliderRow row;
  int caption;
};

constexpr DelaySlider P(PanelSliderRow row) { return DelaySlider{row, kNoCaption}; }
constexpr DelaySlider T(int slot, int word, int caption) {
  // 1980 steps are 2000 - 20, one per millisecond.
  return DelaySlider{Row(slot, word, kTimeMin, kTimeMax, 1980), caption};
}
// Raw 0 to 200 is shown as -100 to 100, so a stored 100 is the centre.
constexpr DelaySlider Pan(int slot, int word) { return P(Row(slot, word, -100, 100, 200)); }

// In these tables the slot usually equals the word. Gaps are intended: a model's Tempo Sync word
// appears in none of its tables, since no slider edits it.
const DelaySlider kBasic[] = {P(Percent(0, 0)), P(Percent(1, 1)), T(2, 2, CaptionTime), P(Out3(3, 3))};
const DelaySlider kDynamic[] = {P(Percent(0, 0)), P(Percent(1, 1)), P(Percent(2, 2)), T(3, 3, CaptionTime),
                                P(Out3(4, 4))};
const DelaySlider kTapeMod[] = {P(Percent(0, 0)), P(Percent(1, 1)), T(2, 2, CaptionTime),
                                P(Percent(3, 3)), P(Percent(4, 4)), P(Out3(5, 5))};
const DelaySlider kReverse[] = {P(Percent(0, 0)), P(Percent(1, 1)), T(2, 2, CaptionTime),
                                P(LowCut(3, 3)), P(HighCut(4, 4)), P(Out3(5, 5))};
const DelaySlider kDualPage0[] = {P(Percent(0, 0)), P(Percent(1, 1)), P(LowCut(2, 2)), P(HighCut(3, 3)),
                                  T(4, 4, CaptionTime1Dual), Pan(5, 5), P(Percent(6, 6)),
                                  T(7, 7, CaptionTime2), Pan(8, 8), P(Percent(9, 9))};
const DelaySlider kTwoPagesPage1[] = {P(Out3(11, 11))};
const DelaySlider kMultiPage0[] = {P(Percent(0, 0)), P(Percent(1, 1)), P(LowCut(2, 2)), P(HighCut(3, 3)),
                                   T(4, 4, CaptionTime1Multi), Pan(5, 5), P(Percent(6, 6)),
                                   T(7, 7, CaptionTime2), Pan(8, 8), P(Percent(9, 9))};
// The second page starts again at slot 0 while its words go on from 10, so a slot is the word
// minus 10; the output keeps this rule with slot 7 for word 17.
const DelaySlider kMultiPage1[] = {T(0, 10, CaptionTime3), Pan(1, 11), P(Percent(2, 12)),
                                   T(3, 13, CaptionTime4), Pan(4, 14), P(Percent(5, 15)), P(Out3(7, 17))};
const DelaySlider kPingPong[] = {P(Percent(0, 0)), P(Percent(1, 1)), T(2, 2, CaptionTime), P(Out3(4, 4))};
const DelaySlider kVintage[] = {P(Percent(0, 0)), P(Percent(1, 1)), T(2, 2, CaptionTime), P(Out3(3, 3)),
                                P(Percent(4, 4)), P(Percent(5, 5))};
const DelaySlider kModulated[] = {P(Percent(0, 0)), P(Percent(1, 1)), T(2, 2, CaptionTime),
                                  P(Percent(3, 3)), P(Percent(4, 4)), P(Percent(5, 5)), P(Out3(7, 7))};

struct DelayLayout {
  const DelaySlider* sliders;
  int count;
};

// Takes the array by reference so that N is deduced and the count cannot drift from the table. The
// result points into the array, which must outlive it; the tables here are static.
template <int N>
DelayLayout L(const DelaySlider (&s)[N]) {
  return DelayLayout{s, N};
}

// For models 7 and 8 any page other than 0 gives the second table. A model beyond the list gets an
// empty layout, so loops over it do nothing.
DelayLayout LayoutOf(uint8_t model, int page) {
  switch (model) {
    case 0: case 1: case 3: return L(kBasic);
    case 2: return L(kDynamic);
    case 4: case 5: return L(kTapeMod);
    case 6: return L(kReverse);
    case 7: return page == 0 ? L(kDualPage0) : L(kTwoPagesPage1);
    case 8: return page == 0 ? L(kMultiPage0) : L(kMultiPage1);
    case 9: return L(kPingPong);
    case 10: return L(kVintage);
    case 11: case 12: case 13: return L(kModulated);
    default: return DelayLayout{nullptr, 0};
  }
}

// Models with a single page report 0, whatever the page entries of models 7 and 8 hold.
int DelayPage(uint8_t model) {
  if (model == 7) return g_PanelPages[kPageDelayModel7];
  if (model == 8) return g_PanelPages[kPageDelayModel8];
  return 0;
}

void ClampPlain(const DelayLayout& layout, uint16_t* words) {
  for (int i = 0; i < layout.count; ++i) {
    const DelaySlider& s = layout.sliders[i];
    // Time words are skipped because a limit on the whole word would destroy the packed fields: (2
    // << 12) | 1500 is 9692, and lowering it to 1980 would lose subdivision 2.
    if (s.caption == kNoCaption && words[s.row.word] > s.row.clamp) words[s.row.word] = s.row.clamp;
  }
}

void DrawCaption(int slot, const std::u16string& text, int dx, int dy) {
  const ParamSlider& slider = g_ParamSliders[slot];
  DrawTextAt(g_BackBufferDC, g_TextStyles[kCaptionStyle], slider.left + dx, slider.top + dy, text);
}

// Ranges a time slider over the field in use and draws the matching caption. With a Tempo Sync
// value above 1 the slider keeps its earlier range and gets no caption.
void SyncTimeSlider(const DelaySlider& s, uint16_t* words, uint16_t tempoSync) {
  uint16_t* word = &words[s.row.word];
  const TimeCaption& c = kCaptions[s.caption];
  ParamSlider& slider = g_ParamSliders[s.row.slot];
  if (tempoSync == 0) {
    // The word goes in by pointer because reading also pulls an excessive field back in place: a
    // time field of 4000 becomes 1980 and the subdivision stays.
    uint16_t raw = GetTimeSubdivField(word, kTimeField);
    // The slider works on the raw field and shows it 20 higher, so raw 291 reads 311.
    slider.SetRange(raw, kTimeMin, kTimeMax, kMaxTimeField);
    DrawCaption(s.row.slot, c.time, c.dx, kCaptionDy);
  } else if (tempoSync == 1) {
    uint16_t raw = GetTimeSubdivField(word, kSubdivField);
    // Display range and steps are the same here, so the slider's value is the subdivision index
    // itself.
    slider.SetRange(raw, 0, kMaxSubdivField, kMaxSubdivField);
    DrawCaption(s.row.slot, u"Sub-", c.dx, kSubdivDy);
    DrawCaption(s.row.slot, c.division, c.dx, kDivisionDy);
  }
}

// Press and drag: plain sliders store into their word; a time slider
// stores its raw value into the field the Tempo Sync word names.
template <typename SliderCall>
void PointerDelay(uint8_t model, SliderCall call) {
  uint16_t* words = EditWords(ModuleDelay);
  // This check must come before the next line: beyond the list DelayTempoSyncWord returns -1,
  // which would index in front of the words.
  if (!words || model >= kDelayModelCount) return;
  const uint16_t tempoSync = words[DelayTempoSyncWord(model)];
  const DelayLayout layout = LayoutOf(model, DelayPage(model));
  for (int i = 0; i < layout.count; ++i) {
    const DelaySlider& s = layout.sliders[i];
    ParamSlider& slider = g_ParamSliders[s.row.slot];
    if (s.caption == kNoCaption) {
      call(slider, &words[s.row.word]);
      continue;
    }
    // The slider writes into a local value, as writing straight into the packed word would wipe
    // the other field.
    uint16_t value = 0;
    // A result of 0 means the slider took no value, so the word must not be touched with the
    // initial 0.
    if (call(slider, &value) == 0) continue;
    if (tempoSync == 0) {
      SetTimeSubdivField(&words[s.row.word], kTimeField, value);
    } else if (tempoSync == 1) {
      SetTimeSubdivField(&words[s.row.word], kSubdivField, value);
    }
  }
}

}  // namespace

// The switch covers models 0 to 13, matching kDelayModelCount; callers must check the model before
// using the result as an index.
int DelayTempoSyncWord(uint8_t model) {
  switch (model) {
    case 0: case 1: case 3: return 4;
    case 2: case 9: return 5;
    case 4: case 5: case 6: case 10: return 6;
    case 11: case 12: case 13: return 8;
    case 7: return 12;
    case 8: return 18;
    default: return -1;
  }
}

void PressDelayPanel(uint16_t x, uint16_t y, uint8_t model) {
  PointerDelay(model, [x, y](ParamSlider& slider, uint16_t* target) {
    return slider.Press(x, y, target) ? 1 : 0;
  });
}

void DragDelayPanel(uint16_t x, uint16_t y, uint8_t model) {
  PointerDelay(model, [x, y](ParamSlider& slider, uint16_t* target) {
    // The signed cast brings back positions left of or above the origin: 65531 becomes -5 rather
    // than a point far to the right.
    return slider.Drag(static_cast<int16_t>(x), static_cast<int16_t>(y), target);
  });
}

void SyncDelayPanel(uint8_t model) {
  // Stored ahead of the model check, so that an unknown model still resets the page byte to 0.
  StorePageByte(ModuleDelay, DelayPage(model));
  uint16_t* words = EditWords(ModuleDelay);
  if (!words || model >= kDelayModelCount) return;
  const int page = DelayPage(model);
  if (model == 7 || model == 8) {
    // Both pages are clamped, since the words of the hidden page belong to the preset too and
    // would otherwise keep values out of range until shown.
    ClampPlain(LayoutOf(model, 0), words);
    ClampPlain(LayoutOf(model, 1), words);
  }
  const DelayLayout layout = LayoutOf(model, page);
  // Clamping comes before the rows are synced, so that the sliders start from the corrected words.
  ClampPlain(layout, words);
  const uint16_t tempoSync = words[DelayTempoSyncWord(model)];
  for (int i = 0; i < layout.count; ++i) {
    const DelaySlider& s = layout.sliders[i];
    if (s.caption == kNoCaption) {
      SyncRow(s.row, words);
    } else {
      SyncTimeSlider(s, words, tempoSync);
    }
  }
}
