// The VOL and FX LOOP panels: the two modules without a model list, both on
// the middle column (sliders 10 to 12).
#include "catalogue/module_ids.h"
#include "catalogue/option_lists.h"
#include "catalogue/preset_record.h"
#include "panel/paint_frame.h"
#include "panel/paint_panels.h"
#include "ui/image_table.h"
#include "ui/number_format.h"

namespace {

constexpr int kVolCurveWord = 3;
constexpr int kPercentMax = 100;

template <typename T>
void ClampTo(T* value, int limit) {
  if (*value > limit) *value = static_cast<T>(limit);
}

}  // namespace

void PaintVolPanel(uint8_t /*model*/) {
  CoverPageArrows();
  DrawPlainHeader();
  DrawImage(150, 338, 338);
  DrawPanelSlider(10);
  DrawPanelSlider(11);
  DrawPanelSlider(12);
  DrawClampedOption(&g_EditPreset.modules[ModuleVol - 1].words[kVolCurveWord], g_VolCurveNames,
                    kVolCurveNameCount, 528, 444, kStyleValue);
}

void PaintFxLoopPanel(uint8_t /*model*/) {
  FxLoopRecord& loop = g_EditPreset.fxLoop;
  CoverPageArrows();
  DrawPlainHeader();
  // The mix as two percentages, the complement on the left; grey over the
  // serial picture. The mode is tested before its clamp.
  const int mix = loop.dryWet;
  const bool serial = loop.loopMode == 0;
  DrawImage(serial ? 257 : 208, 299, 338);
  const int style = serial ? kStyleGrey : kStyleValue;
  DrawStyledText(style, 390, 408, FormatInt(kPercentMax - mix));
  DrawStyledText(style, 733, 408, FormatInt(mix));
  DrawPanelSlider(10);
  DrawPanelSlider(11);
  DrawPanelSlider(12, 0);
  DrawUnit(10, UnitDb);
  DrawUnit(11, UnitDb);
  ClampTo(&loop.loopMode, kLoopModeNameCount - 1);
  ClampTo(&loop.outputMode, kMonoStereoAutoNameCount - 1);
  DrawOptionName(g_LoopModeNames, kLoopModeNameCount, loop.loopMode, 530, 446, kStyleValue);
}
