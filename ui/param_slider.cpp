/*
 * Turns pointer positions into slider values, stores them in settings words or bytes, and draws
 * each slider with its value as text. A slider keeps a raw position between 0 and its step count;
 * the displayed value is worked out from it and the range. Press begins a drag, Drag follows it
 * and EndDrag ends it, with optional snapping of words to tempo subdivisions. The value text
 * depends on the selected module, its model and the open view as well as the slider, so these
 * globals must be current when Draw runs. Rectangles come from InitParamSliders, which has to run
 * first.
 */
#include "ui/param_slider.h"

#include "catalogue/module_ids.h"
#include "catalogue/preset_record.h"
#include "catalogue/tone_capture.h"
#include "link/link_ui_state.h"
#include "ui/back_buffer.h"
#include "ui/draw.h"
#include "ui/layout_tables.h"
#include "ui/number_format.h"
#include "ui/text_styles.h"

ParamSlider g_ParamSliders[kParamSliderCount] = {};
// 0 leaves words unsnapped. Other values go through QuantModeFamily in Press and Drag; the byte
// versions do not look at it.
int g_SliderQuantMode = 0;

// The order is fixed by the band numbers: entry i names band i of families B and C, so code 1001
// or 101 reads "1/1".
const std::u16string g_SubdivLongNames[kSubdivLongCount] = {
    u"1/1",  u"1/2",   u"1/2D",  u"1/2T", u"1/4",  u"1/4D",  u"1/4T",  u"1/8",
    u"1/8D", u"1/8T",  u"1/16",  u"1/16D", u"1/16T", u"1/32", u"1/32D", u"1/32T",
};

// Families A and D leave out the four whole and half entries, so band 0 is "1/4" here.
const std::u16string g_SubdivShortNames[kSubdivShortCount] = {
    u"1/4",  u"1/4D",  u"1/4T",  u"1/8",  u"1/8D",  u"1/8T",
    u"1/16", u"1/16D", u"1/16T", u"1/32", u"1/32D", u"1/32T",
};

// Indexed directly by the level slider's raw value, 0 to 21.
const std::u16string g_SystemLevelNames[kSystemLevelCount] = {
    u"-\u221E", u"- 60", u" - 45", u" - 35", u" - 30", u" - 25", u" - 20", u" - 10",
    u" - 5",    u" 0",   u"0.5",   u"1",     u"1.5",   u"2",     u"2.5",   u"3",
    u"3.5",     u"4",    u"4.5",   u"5",     u"5.5",   u"6",
};

namespace {

// Raw-axis bands of a family: band i runs above base + width x i up to
// base + width x (i + 1); the last band has no upper bound.
struct FamilyBands {
  double base;
  double width;
  // Band i is stored as firstCode + i.
  int firstCode;
  int codes;
  int plainMax;   // a word at or below this is its own knob position
  int steps;      // right end of the slider
};

// Rows stand in the order of the family enum, with an unused row for no family, so a new family
// needs its row at the matching place.
const FamilyBands* BandsOf(TempoSyncFamily family) {
  static const FamilyBands kBands[5] = {
      {0, 0, 0, 0, 0, 0},
      {197.0, 16.58, 199, 12, 198, 396},
      {1000.0, 62.5, 1001, 16, 1000, 2000},
      {100.0, 6.25, 101, 16, 100, 200},
      {2000.0, 166.67, 2001, 12, 2000, 4000},
  };
  if (family < TempoSyncA || family > TempoSyncD) return nullptr;
  return &kBands[family];
}

// Band index of a value on an axis (-1 at or below the first lower bound).
int BandOf(double value, double base, double width, int count) {
  // Written as a negation so that a NaN also ends up as "no band". With base 100 and width 6.25,
  // 103 lies in band 0, 110 in band 1, and anything past the last bound in the final band.
  if (!(value > base)) return -1;
  for (int i = 0; i < count - 1; ++i) {
    if (value <= base + width * (i + 1)) return i;
  }
  return count - 1;
}

// The borders themselves do not count as inside.
bool Inside(const ParamSlider& s, int x, int y) {
  return s.left < x && x < s.right && s.top < y && y < s.bottom;
}

// Linear and unclamped: x left of the track gives a negative result and x to its right more than
// steps, so Drag and DragByte correct both ends.
float RawAt(const ParamSlider& s, int x) {
  return static_cast<float>(x - s.left) * s.steps / static_cast<float>(s.right - s.left);
}

// (int) of a float raw value, kept inside what a 32-bit int holds.
int TruncRaw(float raw) {
  // Converting a float that does not fit into an int is undefined in C++, so the limits are tested
  // first. The negated comparison also catches NaN, which becomes 0.
  if (!(raw > -2147483520.0f)) return raw != raw ? 0 : -2147483647;
  if (raw > 2147483520.0f) return 2147483647;
  return static_cast<int>(raw);
}

const ModuleRecord* SelectedRecord() {
  return ModuleRecordOf(&g_EditPreset, g_SelectedModule);
}

// -1 stands for a module without a record and matches none of the model rules below.
int SelectedModel() {
  const ModuleRecord* record = SelectedRecord();
  return record ? record->model : -1;
}

// Exact float comparison works because SetRange stores the limits unchanged; a page must pass
// exactly these numbers for a text rule to apply.
bool RangeIs(const ParamSlider& s, float min, float max, float steps) {
  return s.displayMin == min && s.displayMax == max && s.steps == steps;
}

// The two "OFF" tests of the low-cut / high-cut style sliders.
bool OffText(const ParamSlider& s, float value, std::u16string* text) {
  if (RangeIs(s, 0.0f, 800.0f, 800.0f) && value == 0.0f) {
    *text = u"OFF";
    return true;
  }
  // This range runs downwards: raw 0 is 20001 and raw 19001 is 1000, so "OFF" sits at the left
  // end.
  if (RangeIs(s, 20001.0f, 1000.0f, 19001.0f) && value == 20001.0f) {
    *text = u"OFF";
    return true;
  }
  return false;
}

// Rule 5 (FX A) and rule 8 (FX B): subdivision labels of the C and D
// families by model, then the two "OFF" tests of models 2 and 28.
void FxText(const ParamSlider& s, float value, int model, std::u16string* text) {
  // These ranges have one step per unit, so value and raw agree. Up to 100 (or 2000 for model 28)
  // the number already in the text stays; above that a label replaces it, as 103 becomes "1/1".
  if (RangeIs(s, 0.0f, 200.0f, 200.0f) &&
      ((model >= 5 && model <= 26) || model == 31 || model == 32 || model == 33)) {
    int band = BandOf(value, 100.0, 6.25, kSubdivLongCount);
    if (band >= 0) *text = g_SubdivLongNames[band];
  } else if (RangeIs(s, 0.0f, 4000.0f, 4000.0f) && model == 28) {
    int band = BandOf(value, 2000.0, 166.67, kSubdivShortCount);
    if (band >= 0) *text = g_SubdivShortNames[band];
  }
  if (model == 2 || model == 28) OffText(s, value, text);
}

// A missing record or a word index out of range reads as 0, the same as a stored 0.
int WordOf(int moduleId, int word) {
  const ModuleRecord* record = ModuleRecordOf(&g_EditPreset, moduleId);
  if (!record || word < 0 || word >= kModuleWordCount) return 0;
  return record->words[word];
}

// Returns an index into g_TextStyles, or -1 for no text at all, which Draw acts on.
int TextStyleFor(const ParamSlider& s, bool centre) {
  if (centre) return 17;
  switch (g_SelectedModule) {
    case ModuleSynth: {
      int voice = g_PanelPages[10];
      // Each voice takes ten words, so voice 1 is judged by word 14. The special style needs that
      // word at 0, one of the listed ranges and a slider in the right-hand part.
      if (voice >= 0 && voice <= 2 && WordOf(ModuleSynth, 10 * voice + 4) == 0) {
        bool minMatch = s.displayMin == 60.0f || s.displayMin == 0.0f;
        bool maxMatch = s.displayMax == 100.0f || s.displayMax == 10000.0f ||
                        s.displayMax == 200.0f;
        return (minMatch && maxMatch && s.right > 700) ? 27 : 1;
      }
      return 1;
    }
    case ModuleAmp:
      if (WordOf(ModuleAmp, 5) == 0) {
        return (s.right > 700 && s.bottom < 470 && s.top > 400) ? 27 : 1;
      }
      return 1;
    case ModuleToneCap: {
      int kind = WordOf(ModuleToneCap, 5);
      int slot = SelectedModel();
      // A kind or slot outside the table reads as "no capture of that kind".
      int marked = 0;
      if (kind >= 0 && kind < kToneCaptureKinds && slot >= 0 && slot < kToneCaptureSlots) {
        // The table is flat, one run of slots per kind.
        marked = g_ToneCapSlotKinds[kind * kToneCaptureSlots + slot];
      }
      if (marked == 0) {
        // On these three views only sliders ending beyond x = 800 get style 27.
        if (g_OpenView == 5 || g_OpenView == 7 || g_OpenView == 8) {
          return s.right > 800 ? 27 : 1;
        }
        return 27;
      }
      if (marked == 1) return 1;
      return -1;
    }
    default:
      return 1;
  }
}

}  // namespace

// ---- TempoSyncCode -------------------------------------------------------------

TempoSyncFamily QuantModeFamily(int quantMode) {
  if (quantMode >= 1 && quantMode <= 3) return TempoSyncA;
  if (quantMode >= 10 && quantMode <= 12) return TempoSyncB;
  // Has to be tested before the next line, whose range 13 to 43 also contains 40.
  if (quantMode == 40) return TempoSyncD;
  if (quantMode >= 13 && quantMode <= 43) return TempoSyncC;
  return TempoSyncNone;
}

int TempoSyncFirstCode(TempoSyncFamily family) {
  const FamilyBands* b = BandsOf(family);
  return b ? b->firstCode : 0;
}

int TempoSyncCodeCount(TempoSyncFamily family) {
  const FamilyBands* b = BandsOf(family);
  return b ? b->codes : 0;
}

int TempoSyncSteps(TempoSyncFamily family) {
  const FamilyBands* b = BandsOf(family);
  return b ? b->steps : 0;
}

// Takes a knob position, not a code. In family C position 110 is in band 1 and becomes 102, but
// passing 102 in again would give 101. Positions at or below the base are returned unchanged.
uint16_t SnapTempoSync(TempoSyncFamily family, uint16_t word) {
  const FamilyBands* b = BandsOf(family);
  if (!b) return word;
  int band = BandOf(word, b->base, b->width, b->codes);
  if (band < 0) return word;
  return static_cast<uint16_t>(b->firstCode + band);
}

// Goes back from a stored code to a position near the upper end of its band: in family C, 102
// gives 100 + 6.25 x 2 = 112.5, cut to 112, which snaps to 102 again. A word past the last code
// gives 0.
int TempoSyncKnobPosition(TempoSyncFamily family, uint16_t word) {
  const FamilyBands* b = BandsOf(family);
  if (!b) return word;
  if (word <= b->plainMax) return word;
  int i = word - b->firstCode;
  if (i < 0 || i >= b->codes) return 0;
  // The formula could fall short of the right end: in family A, 197 + 16.58 x 12 = 395.96 would be
  // cut to 395 instead of 396.
  if (i == b->codes - 1) return b->steps;
  return static_cast<int>(b->base + b->width * (i + 1));
}

// ---- ParamSlider ---------------------------------------------------------------

void ParamSlider::Init(int l, int t, int r, int b) {
  // Leaves raw and hover as they were; only the rectangle, the drag mark and the default range of
  // 0 to 100 are set.
  left = l;
  top = t;
  right = r;
  bottom = b;
  pressed = 0;
  displayMax = 100.0f;
  displayMin = 0.0f;
  steps = 100.0f;
}

// DisplayValue divides by the width of the range and by the steps per unit, so min and max must
// differ and stepCount must not be 0. A drag in progress is not disturbed.
void ParamSlider::SetRange(float rawValue, float min, float max, float stepCount) {
  raw = rawValue;
  displayMin = min;
  displayMax = max;
  steps = stepCount;
}

float ParamSlider::DisplayValue() const {
  // Raw 40 of 200 steps on -100 to 100 is 40 / 1 - 100 = -60; raw 1030 of 2000 steps on 0 to 200
  // is 103.
  return raw / (steps / (displayMax - displayMin)) + displayMin;
}

// A miss changes nothing, neither the slider nor the word. On a hit raw keeps the exact pointer
// position, and only the word is snapped.
bool ParamSlider::Press(uint16_t x, uint16_t y, uint16_t* word) {
  if (!Inside(*this, x, y)) return false;
  pressed = 1;
  raw = RawAt(*this, x);
  if (word) {
    *word = static_cast<uint16_t>(TruncRaw(raw));
    if (g_SliderQuantMode != 0) *word = SnapTempoSync(QuantModeFamily(g_SliderQuantMode), *word);
  }
  return true;
}

bool ParamSlider::PressByte(uint16_t x, uint16_t y, uint8_t* byte) {
  if (!Inside(*this, x, y)) return false;
  pressed = 1;
  raw = RawAt(*this, x);
  // The narrowing keeps the low eight bits, so a byte slider needs at most 255 steps: 256 would be
  // stored as 0.
  if (byte) *byte = static_cast<uint8_t>(TruncRaw(raw));
  return true;
}

int ParamSlider::Drag(int16_t x, int16_t y, uint16_t* word) {
  if (Inside(*this, x, y)) {
    // While the knob is held, hover is not cleared by leaving the track.
    hover = 1;
  } else if (pressed == 0) {
    hover = 0;
  }
  // From here the slider is held: y no longer matters, and the value follows x even outside the
  // track.
  if (pressed != 1) return 0;
  hover = 1;
  raw = RawAt(*this, x);
  // Both ends are pinned before the conversion to a word, since a negative raw would turn into a
  // large unsigned number.
  if (x < left) {
    raw = 0.0f;
  } else if (x > right) {
    raw = steps;
  }
  if (word) {
    *word = static_cast<uint16_t>(TruncRaw(raw));
    if (g_SliderQuantMode != 0) *word = SnapTempoSync(QuantModeFamily(g_SliderQuantMode), *word);
  }
  return 1;
}

// Unlike Drag, this also returns 1 when the pointer is merely over the track; in that case the
// byte is not written.
int ParamSlider::DragByte(int16_t x, int16_t y, uint8_t* byte) {
  int result = 0;
  if (Inside(*this, x, y)) {
    hover = 1;
    result = 1;
  } else if (pressed == 0) {
    hover = 0;
  }
  if (pressed != 1) return result;
  hover = 1;
  raw = RawAt(*this, x);
  if (x < left) {
    raw = 0.0f;
  } else if (x > right) {
    raw = steps;
  }
  if (byte) *byte = static_cast<uint8_t>(TruncRaw(raw));
  return 1;
}

// Hover is left alone; the next Drag call outside the track clears it.
void ParamSlider::EndDrag() { pressed = 0; }

void ParamSlider::Draw(platform::Canvas* dc, int showText) {
  // A word above the slider's steps (a Pattern of 60 on its 0 .. 50 track,
  // which the clamp of 100 lets stand) shows its value, but its knob stays
  // at the track's right end instead of running on past the panel.
  const float shown = raw > steps ? steps : raw;
  // The knob's travel is the track less the knob's own width, so at full steps its right edge
  // meets the track's right edge.
  float offset = static_cast<float>(right - left - kSliderKnobWidth) * shown / steps;
  int knobLeft = TruncRaw(static_cast<float>(left) + offset);
  int knobRight = TruncRaw(static_cast<float>(left + kSliderKnobWidth) + offset);
  FillSolidRect(dc, knobLeft, top - 1, knobRight, bottom + 1,
                hover == 1 ? kSliderKnobHover : kSliderKnob);
  FillSolidRect(dc, left, top, knobLeft, bottom, kSliderTrackDone);
  FillSolidRect(dc, knobRight, top, right, bottom, kSliderTrackRest);
  // The track goes to the canvas passed in, but the value box and text go to g_BackBufferDC.
  if (showText != 1) return;

  OutlineRect(g_BackBufferDC, right + g_ValueLabelMargins[0], top - g_ValueLabelMargins[1],
              right + g_ValueLabelMargins[2], top + g_ValueLabelMargins[3],
              platform::StockWhiteBrush);
  int style = 1;
  std::u16string text = SliderValueText(*this, &style);
  // The box is already outlined at this point, so a style of -1 leaves it empty.
  if (style < 0 || style >= kTextStyleCapacity) return;
  DrawTextAt(g_BackBufferDC, g_TextStyles[style], right + 42, top - 3, text);
}

std::u16string SliderValueText(const ParamSlider& s, int* styleIndex) {
  const float value = s.DisplayValue();
  const int module = g_SelectedModule;
  const int model = SelectedModel();
  std::u16string text;

  // 1. The number.
  const bool oneDecimal = s.steps / (s.displayMax - s.displayMin) > 1.0f;
  // More than one step per unit calls for a decimal: 40 steps on -10 to 10 is 2 per unit, so the
  // middle reads "0.0". The rules after this one may replace the text, and where two apply the
  // later one wins.
  text = FormatFixed(value, oneDecimal ? 1 : 0);
  if (value > 0.0f && s.displayMin < 0.0f) text.insert(text.begin(), u'+');

  // 2. Family A.
  if (s.steps == 396.0f && s.displayMin > 0.1f && s.displayMin < 0.3f && s.displayMax > 39.7f &&
      s.displayMax < 39.9f) {
    // The bands are given in displayed units, a tenth of the raw ones. With limits 0.2 and 39.8,
    // code 199 is 199 / 10 + 0.2 = 20.1, which is band 0, "1/4".
    int band = BandOf(value, 20.0, 1.658, kSubdivShortCount);
    if (band >= 0) text = g_SubdivShortNames[band];
  }
  // 3. Family B.
  if (RangeIs(s, 0.0f, 200.0f, 2000.0f)) {
    // Ten steps make one unit here, so code 1001 is displayed as 100.1 and falls in band 0.
    int band = BandOf(value, 100.0, 6.25, kSubdivLongCount);
    if (band >= 0) text = g_SubdivLongNames[band];
  }
  // 4. WAH, family C.
  if (module == ModuleWah && RangeIs(s, 0.0f, 200.0f, 200.0f) &&
      (model == 6 || model == 8 || model == 9)) {
    int band = BandOf(value, 100.0, 6.25, kSubdivLongCount);
    if (band >= 0) text = g_SubdivLongNames[band];
  }
  // 5. FX A.
  if (module == ModuleFxA) FxText(s, value, model, &text);
  // 6. CAB.
  if (module == ModuleCab) OffText(s, value, &text);
  // 7. EQ model 7.
  if (module == ModuleEq && model == 7) OffText(s, value, &text);
  // 8. FX B.
  if (module == ModuleFxB) FxText(s, value, model, &text);
  // 9. DELAY models 6 to 8.
  if (module == ModuleDelay && model >= 6 && model <= 8) OffText(s, value, &text);
  // 10. DELAY subdivision slider.
  if (s.steps == 11.0f && static_cast<int>(s.displayMin) == 0 &&
      static_cast<int>(s.displayMax) == 11 && module == ModuleDelay) {
    // The value is itself the index of the name, with no bands involved.
    int index = TruncRaw(value);
    if (index >= 0 && index < kSubdivShortCount) text = g_SubdivShortNames[index];
  }
  // 11. Balance: "L", "R", "Center".
  bool centre = false;
  if (s.steps == 200.0f && static_cast<int>(s.displayMin) == -100 &&
      static_cast<int>(s.displayMax) == 100) {
    // With DELAY selected the model decides; with other modules it has to be view 5.
    bool applies = module == ModuleDelay ? (model == 7 || model == 8) : g_OpenView == 5;
    if (applies) {
      // The letter takes the place of the sign, so -60 becomes "L60". Above 0 the whole text is
      // rebuilt, which also drops the plus sign added earlier.
      if (value < 0.0f) {
        text = u"L" + FormatFixed(-value, 0);
      } else if (value > 0.0f) {
        text = u"R" + FormatFixed(value, oneDecimal ? 1 : 0);
      } else {
        text = u"Center";
        // Makes TextStyleFor return style 17 whatever the module.
        centre = true;
      }
    }
  }
  // 12. REVERB.
  if (module == ModuleReverb) OffText(s, value, &text);
  // 13. GLOBAL EQ page.
  if (g_OpenView == 7) OffText(s, value, &text);
  // 14. SYSTEM page level list.
  if (g_OpenView == 5 && RangeIs(s, 0.0f, 21.0f, 21.0f)) {
    int index = TruncRaw(value);
    if (index >= 0 && index < kSystemLevelCount) text = g_SystemLevelNames[index];
  }
  // 15. SYNTH "off".
  if (module == ModuleSynth && RangeIs(s, 0.0f, 50.0f, 50.0f) && value == 0.0f) text = u"off";

  // Comes last because the style depends on whether the balance rule found the centre.
  if (styleIndex) *styleIndex = TextStyleFor(s, centre);
  return text;
}

// Also ends drags and puts ranges back to the default, so a page must call SetRange again before
// it draws.
void InitParamSliders() {
  for (int slot = 0; slot < kInitialisedSliderCount; ++slot) {
    const LayoutRect& r = SliderTrackRect(slot);
    g_ParamSliders[slot].Init(r.left, r.top, r.right, r.bottom);
  }
}

// Clears the mark on all initialised sliders, so the caller need not know which one was held or
// where the pointer is.
void EndSliderDrags() {
  for (int slot = 0; slot < kInitialisedSliderCount; ++slot) g_ParamSliders[slot].EndDrag();
}
