#pragma once
// The parameter slider: a horizontal track with a 6-pixel knob, a white
// value box to its right and the value text in it. A plain record, not a
// window: every frame its owner sets the range (SetRange) and draws it
// (Draw); the owner hands it mouse presses and moves in design coordinates
// (1232 x 778) and it writes the new raw value straight into the parameter
// word or byte the owner names.
//
// Tempo-synchronisable words: above its plain range a word may hold a
// TempoSyncCode, standing for a note subdivision. g_SliderQuantMode tells
// Press and Drag which family of codes to snap to.
//
// UI thread only; no lock is taken here. Callers that pass a target inside
// a shared record hold g_StateMutex.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/window/canvas.h"

constexpr int kParamSliderCount = 50;
constexpr int kInitialisedSliderCount = 46;  // slots 0 .. 45 are set up at window creation

// Slot numbers shared by the panels and pages.
constexpr int kPanelSliderFirst = 0;        // 0 .. 14: module panel (left, right, middle column)
constexpr int kMergeSliderFirst = 16;       // 16 .. 30: EXP merge panel
constexpr int kSystemSliderFirst = 31;      // 31 .. 36: SYSTEM page
constexpr int kGlobalEqSliderFirst = 37;    // 37 .. 44: GLOBAL EQ page

// Knob colours and track colours (COLORREF, 0x00BBGGRR).
constexpr uint32_t kSliderKnobHover = 0x45AEF6;
constexpr uint32_t kSliderKnob = 0xFFFFFF;
constexpr uint32_t kSliderTrackDone = 0x5F5F5F;
constexpr uint32_t kSliderTrackRest = 0xCFCFCF;
constexpr int kSliderKnobWidth = 6;

#pragma pack(push, 1)
struct ParamSlider {
  int32_t left;        // track rectangle in design coordinates
  int32_t top;
  int32_t right;
  int32_t bottom;
  int32_t hover;       // 1 while the pointer is over the track or it is pressed
  int32_t pressed;     // 1 from a hitting press until EndDrag
  float displayMax;    // display value at the right end
  float displayMin;    // display value at the left end (may be above displayMax)
  float steps;         // the raw value runs from 0 to steps
  float raw;           // current raw position, 0 at the left end

  // Rectangle; pressed 0, range 0 .. 100 in 100 steps. hover and raw stay.
  void Init(int left, int top, int right, int bottom);
  void SetRange(float raw, float displayMin, float displayMax, float steps);
  // Press on a word target: true when (x, y) lies strictly inside the
  // track; stores the truncated raw value and snaps it by g_SliderQuantMode.
  bool Press(uint16_t x, uint16_t y, uint16_t* word);
  // The same on a byte target; never snaps.
  bool PressByte(uint16_t x, uint16_t y, uint8_t* byte);
  // Mouse move on a word target: 1 while pressed (after storing), else 0.
  int Drag(int16_t x, int16_t y, uint16_t* word);
  // The same on a byte target; also 1 for a pointer inside the track of an
  // unpressed slider; never snaps.
  int DragByte(int16_t x, int16_t y, uint8_t* byte);
  void EndDrag();
  // Track and knob into dc (the knob at most at the track's right end); with
  // showText 1 also the value box and value text into g_BackBufferDC.
  void Draw(platform::Canvas* dc, int showText);

  // raw / (steps / (displayMax - displayMin)) + displayMin, in float.
  float DisplayValue() const;
};
#pragma pack(pop)

static_assert(sizeof(ParamSlider) == 40);
static_assert(offsetof(ParamSlider, hover) == 16);
static_assert(offsetof(ParamSlider, pressed) == 20);
static_assert(offsetof(ParamSlider, displayMax) == 24);
static_assert(offsetof(ParamSlider, displayMin) == 28);
static_assert(offsetof(ParamSlider, steps) == 32);
static_assert(offsetof(ParamSlider, raw) == 36);

extern ParamSlider g_ParamSliders[kParamSliderCount];

// The SliderQuantMode of the next Press or Drag on a word target: panel
// handlers set it just before such a call and back to 0 just after.
extern int g_SliderQuantMode;

// ---- TempoSyncCode ---------------------------------------------------------

// Families of codes:
//   A: slider 0.2 .. 39.8 in 396 steps, plain 0 .. 197, codes 199 .. 210 (short list)
//   B: slider 0 .. 200 in 2000 steps, plain 0 .. 1000, codes 1001 .. 1016 (long list)
//   C: slider 0 .. 200 in 200 steps, plain 0 .. 100, codes 101 .. 116 (long list)
//   D: slider 0 .. 4000 in 4000 steps, plain 0 .. 2000, codes 2001 .. 2012 (short list)
enum TempoSyncFamily : int {
  TempoSyncNone = 0,
  TempoSyncA = 1,
  TempoSyncB = 2,
  TempoSyncC = 3,
  TempoSyncD = 4,
};

// Family of a SliderQuantMode: 1..3 A, 10..12 B, 13..39 and 41..43 C, 40 D,
// anything else none.
TempoSyncFamily QuantModeFamily(int quantMode);
// First code and number of codes of a family (0 for none).
int TempoSyncFirstCode(TempoSyncFamily family);
int TempoSyncCodeCount(TempoSyncFamily family);
// Raw value of the right end of a family's slider (396, 2000, 200, 4000).
int TempoSyncSteps(TempoSyncFamily family);
// A stored raw value snapped to its family: a value inside band i becomes
// first code + i; plain values stay.
uint16_t SnapTempoSync(TempoSyncFamily family, uint16_t word);
// The knob position (raw) of a stored word: plain values are their own
// position, a code sits at the top of its band (the last at the right
// end), anything else at 0.
int TempoSyncKnobPosition(TempoSyncFamily family, uint16_t word);

// Subdivision labels.
constexpr int kSubdivLongCount = 16;   // "1/1" .. "1/32T"
constexpr int kSubdivShortCount = 12;  // "1/4" .. "1/32T"; also the TimeSubdivWord list
constexpr int kSystemLevelCount = 22;  // "-∞" .. "6"
extern const std::u16string g_SubdivLongNames[kSubdivLongCount];
extern const std::u16string g_SubdivShortNames[kSubdivShortCount];
extern const std::u16string g_SystemLevelNames[kSystemLevelCount];

// The value text a slider shows and the index of its text style in
// g_TextStyles; a style of -1 means no text is drawn (the box still is).
// Reads the selected module, its model byte in g_EditPreset, the open view
// and the panel pages.
std::u16string SliderValueText(const ParamSlider& slider, int* styleIndex);

// Window creation: slots 0 .. 45 from their track rectangles.
void InitParamSliders();
// Button release and focus loss: EndDrag on slots 0 .. 45.
void EndSliderDrags();
