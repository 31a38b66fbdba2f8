#pragma once
// The frame every panel painter shares: the page-arrow covers, the header,
// the panel image with its sliders and unit captions, option names with the
// clamp of their word, and the model name. Painters draw into
// g_BackBufferDC, on the UI thread, while ComposeMainWindow holds
// g_StateMutex; nothing here takes a lock.
#include <cstdint>
#include <string>

// Images of the frame.
constexpr int kImagePageArrowCover = 259;
constexpr int kImageModelHeader = 181;   // modules with a model list
constexpr int kImagePlainHeader = 176;   // SYNTH, VOL, FX LOOP

// Text styles of the panels (entries of g_TextStyles).
constexpr int kStyleValue = 1;        // black, bold, centred
constexpr int kStyleThin = 4;         // black, thin, centred
constexpr int kStyleRight = 20;       // black, bold, right-aligned
constexpr int kStyleGrey = 27;        // grey, bold, centred
constexpr int kStyleGreyRight = 28;   // grey, bold, right-aligned

// Where the model name stands (the model selector moved by (120, 3)).
constexpr int kModelNameX = 554;
constexpr int kModelNameY = 269;

// The unit captions beside a slider track.
enum PanelUnit : uint8_t {
  UnitNone = 0,
  UnitDb,     // "dB"   at (right + 85, top)
  UnitHz,     // "Hz"   at (right + 85, top)
  UnitMs,     // "ms"   at (right + 85, top)
  UnitBit,    // "bit"  at (right + 85, top)
  UnitCent,   // "Cent" at (right + 93, top)
  UnitRatio,  // ":1"   at (right + 80, top - 3)
};

// One slider of a layout and the unit caption beside it.
struct PanelSlider {
  int8_t slider;  // slot 0 .. 14 of g_ParamSliders
  PanelUnit unit;
};

constexpr int kPanelPictureMaxSliders = 10;

// A panel image and the sliders drawn on it, in ascending slider order.
struct PanelPicture {
  int16_t image;
  int16_t x;
  int16_t y;
  int8_t count;
  PanelSlider sliders[kPanelPictureMaxSliders];
};

// Image 259 over both page arrows, at (83, 294) and (931, 294).
void CoverPageArrows();
// Header image 181 at (123, 265).
void DrawModelHeader();
// Header image 176 at (105, 265).
void DrawPlainHeader();

// Text and anchor of a unit caption beside slider `slider` (0 .. 14);
// false for UnitNone or a slider outside 0 .. 14.
bool UnitCaption(int slider, PanelUnit unit, std::u16string* text, int* x, int* y);
// The unit caption in style `style` (style 1 unless said otherwise).
void DrawUnit(int slider, PanelUnit unit, int style = kStyleValue);
// ParamSlider::Draw of slot `slider` into g_BackBufferDC.
void DrawPanelSlider(int slider, int showText = 1);
// The image, then every slider with its value text, then the units.
void DrawPanelPicture(const PanelPicture& layout);

// A list-valued word: lowered to `limit` when above it. Returns the value.
int ClampListWord(uint16_t* word, int limit);
// Entry `value` of a list of `count` names at (x, y) in `style`; nothing
// for a value outside the list.
void DrawOptionName(const std::u16string* names, int count, int value, int x, int y,
                    int style);
// Clamps the word to count - 1 and draws the name it selects.
void DrawClampedOption(uint16_t* word, const std::u16string* names, int count, int x, int y,
                       int style);

// The model label of module `moduleId` for the model byte in style 4 at
// (554, 269); nothing for a byte beyond the module's list.
void DrawModelName(int moduleId, uint8_t model);

// Text in one of the g_TextStyles entries into g_BackBufferDC.
void DrawStyledText(int style, int x, int y, const std::u16string& text);
