// The SYNTH panel: three voice pages and a common page, chosen by entry 10
// of g_PanelPages.
#include <string>

#include "catalogue/module_ids.h"
#include "catalogue/option_lists.h"
#include "catalogue/preset_record.h"
#include "link/link_ui_state.h"
#include "panel/paint_frame.h"
#include "panel/paint_panels.h"
#include "ui/image_table.h"
#include "ui/number_format.h"

namespace {

constexpr int kSynthPageEntry = 10;
constexpr int kSynthCommonPage = 3;
constexpr int kVoiceImageX = 87;
constexpr int kVoiceImageY = 336;
constexpr int kVoiceImages[3] = {175, 177, 178};     // filter on
constexpr int kVoiceImagesOff[3] = {251, 252, 253};  // filter Off
constexpr int kCommonImage = 179;

// Words of voice v at 10 v + offset.
constexpr int kWaveformWord = 0;
constexpr int kFilterWord = 4;
constexpr int kModeWord = 5;

// Slider 6's caption by the mode word, followed by " <voice>".
const char16_t* const kFilterCaptions[3] = {u"Fc", u"Sensitivity", u"Rate"};

void PaintVoicePage(int voice) {
  uint16_t* words = g_EditPreset.modules[ModuleSynth - 1].words;
  const int b = 10 * voice;
  ClampListWord(&words[b + kWaveformWord], kSynthWaveformNameCount - 1);
  ClampListWord(&words[b + kModeWord], kSynthModeNameCount - 1);
  ClampListWord(&words[b + kFilterWord], kSynthFilterNameCount - 1);

  const bool filterOff = words[b + kFilterWord] == 0;
  DrawImage(filterOff ? kVoiceImagesOff[voice] : kVoiceImages[voice], kVoiceImageX, kVoiceImageY);

  // The filter section: mode name, slider 6's unit and its caption, dimmed
  // while the filter is Off.
  const int mode = words[b + kModeWord];
  const int style = filterOff ? kStyleGrey : kStyleValue;
  DrawOptionName(g_SynthModeNames, kSynthModeNameCount, mode, 707, 339, style);
  DrawUnit(6, UnitHz, style);
  DrawStyledText(filterOff ? kStyleGreyRight : kStyleRight, 600, 375,
                 std::u16string(kFilterCaptions[mode]) + u" " + FormatInt(voice + 1));

  for (int slider : {1, 2, 3, 6, 7, 8, 9}) DrawPanelSlider(slider);

  DrawUnit(9, UnitHz);
  DrawOptionName(g_SynthWaveformNames, kSynthWaveformNameCount, words[b + kWaveformWord], 306,
                 339, kStyleValue);
  DrawOptionName(g_SynthFilterNames, kSynthFilterNameCount, words[b + kFilterWord], 306, 485,
                 kStyleValue);
}

}  // namespace

void PaintSynthPanel(uint8_t /*model*/) {
  DrawPlainHeader();
  const int page = g_PanelPages[kSynthPageEntry];
  if (page < 0 || page > kSynthCommonPage) return;
  if (page < kSynthCommonPage) {
    PaintVoicePage(page);
    return;
  }
  DrawImage(kCommonImage, 319, 336);
  DrawPanelSlider(10);
  DrawPanelSlider(11);
}
