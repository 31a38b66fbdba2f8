#include "ui/module_view.h"

#include <string>

#include "catalogue/model_catalogue.h"
#include "catalogue/module_ids.h"
#include "catalogue/param_tables.h"
#include "catalogue/preset_record.h"
#include "link/link_ui_state.h"
#include "ui/back_buffer.h"
#include "ui/chain_view.h"
#include "ui/draw.h"
#include "ui/image_table.h"
#include "ui/layout_tables.h"
#include "ui/page_hooks.h"
#include "ui/text_styles.h"
#include "ui/ui_state.h"

namespace {

constexpr int kStripImage = 260;       // + trail state
constexpr int kHeaderImage = 12;
constexpr int kListArrowImage = 13;
constexpr int kLeftArrowImage = 18;
constexpr int kRightArrowImage = 19;
constexpr int kFxLoopOnImage = 180;
constexpr int kStripRow = 5, kHeaderRow = 6, kLeftArrowRow = 13, kRightArrowRow = 14;
constexpr int kFxLoopRow = 41;
constexpr int kCabUserModelFirst = 43;
constexpr int kSynthPagesCommon = 3;

// When a selector's highlight is drawn.
enum SelectorCondition : int {
  Always = 0,
  CabPageZero,        // g_CabPanelPages of the CAB model is 0
  SynthVoicePage,     // g_PanelPages[10] is not 3 (a voice page)
  DelayPageFourSet,   // g_PanelPages[4] is not 0
  DelayPageFiveSet,   // g_PanelPages[5] is not 0
  CabPointsRow,       // row 88, or 147 for the user cabinets
};

struct SelectorHighlight {
  int controlId;
  int layoutRow;
  int dx;
  int dy;
  SelectorCondition condition;
};

constexpr SelectorHighlight kSelectors[] = {
    {12, 7, 236, 0, Always},
    {52, 23, 191, 0, CabPageZero},
    {53, 24, 191, 0, CabPageZero},
    {100, 31, 192, 0, SynthVoicePage},
    {101, 32, 198, 0, SynthVoicePage},
    {102, 33, 192, 0, SynthVoicePage},
    {103, 34, 192, 0, Always},
    {104, 35, 186, 0, Always},
    {105, 36, 200, 0, DelayPageFourSet},
    {106, 37, 198, 0, DelayPageFiveSet},
    {107, 38, 200, 0, Always},
    {108, 39, 201, 0, Always},
    {109, 40, 198, 0, Always},
    {112, 43, 191, 0, Always}, {113, 44, 191, 0, Always}, {114, 45, 191, 0, Always},
    {115, 46, 191, 0, Always}, {116, 47, 191, 0, Always}, {117, 48, 191, 0, Always},
    {118, 49, 191, 0, Always}, {119, 50, 191, 0, Always}, {120, 51, 191, 0, Always},
    {121, 52, 191, 0, Always}, {122, 53, 191, 0, Always}, {123, 54, 191, 0, Always},
    {124, 55, 191, 0, Always},
    {125, 56, 197, 0, Always}, {126, 57, 197, 0, Always}, {127, 58, 197, 0, Always},
    {128, 59, 197, 0, Always}, {129, 60, 197, 0, Always}, {130, 61, 197, 0, Always},
    {131, 62, 197, 0, Always},
    {132, 63, 198, 0, Always}, {133, 64, 198, 0, Always}, {134, 65, 198, 0, Always},
    {135, 66, 198, 0, Always},
    {136, 67, 197, 0, Always}, {137, 68, 197, 0, Always}, {138, 69, 197, 0, Always},
    {139, 70, 197, 0, Always}, {140, 71, 197, 0, Always}, {141, 72, 197, 0, Always},
    {142, 73, 197, 0, Always},
    {143, 74, 198, 0, Always},
    {144, 75, 197, 0, Always},
    {145, 76, 198, 0, Always}, {146, 77, 198, 0, Always}, {147, 78, 198, 0, Always},
    {321, 86, 191, 1, Always},
    {323, 88, 192, 0, CabPointsRow},
    {372, 113, 198, 0, Always}, {373, 114, 198, 0, Always}, {374, 115, 198, 0, Always},
    {375, 116, 198, 0, Always}, {376, 117, 198, 0, Always}, {377, 118, 198, 0, Always},
    {378, 119, 198, 0, Always}, {379, 120, 198, 0, Always},
    {380, 121, 197, 0, Always},
    {381, 122, 198, 0, Always},
    {382, 123, 200, 0, Always},
    {383, 124, 198, 0, Always}, {384, 125, 198, 0, Always}, {385, 126, 198, 0, Always},
    {390, 146, 198, 0, Always},
    {399, 111, 198, 0, Always},
    {2021, 115, 193, -1, Always}, {2022, 115, 193, -1, Always}, {2024, 115, 193, -1, Always},
    {2023, 117, 201, 0, Always},
    {2025, 117, 198, 36, Always}, {2026, 117, 198, 36, Always},
    {2027, 117, 196, 1, Always},
    {2028, 70, 200, -1, Always}, {2029, 70, 200, -1, Always}, {2030, 70, 200, -1, Always},
    {2031, 66, 198, 38, Always},
    {2032, 72, 197, 3, Always},
    {2033, 74, 198, 0, Always},
    {2034, 66, 196, 6, Always},
};

int CabModel() { return g_EditPreset.modules[ModuleCab - 1].model; }

// CAB's page as the panel of the current CAB model sees it. All entries hold
// the same page; a model byte past the table reads the first entry.
int CabPanelPage() {
  int model = CabModel();
  return g_CabPanelPages[model < kCabPanelPageCount ? model : 0];
}

// Pedal p's module caption: the module it is assigned to, or MERGE.
void DrawPedalModuleCaption(int pedal, int y) {
  const ExpAssignment& a = g_EditPreset.expAssign;
  std::u16string prefix = pedal == 0 ? u"EXP1:   " : u"EXP2:   ";
  int target = a.target[pedal];
  if (a.mode[pedal] == 0) {
    // VOL (target 14) has no entry among the module names; its own name is
    // shown. Anything past it names no module.
    std::u16string name = target < kModuleNameCount
                              ? ModuleNameOfTarget(target)
                              : std::u16string(ModuleNameOfId(ModuleOfTarget(target)));
    DrawTextAt(g_BackBufferDC, g_TextStyles[14], 666, y, prefix + name);
  } else if (a.mode[pedal] == 1) {
    DrawTextAt(g_BackBufferDC, g_TextStyles[14], 666, y, prefix + u"MERGE");
  }
}

// Pedal p's parameter caption: the assigned parameter's name, or dashes.
void DrawPedalParamCaption(int pedal, int y) {
  const ExpAssignment& a = g_EditPreset.expAssign;
  if (a.mode[pedal] != 0) {
    DrawTextAt(g_BackBufferDC, g_TextStyles[15], 808, y, u"               - - -");
    return;
  }
  int target = a.target[pedal];
  int param = a.param[pedal];
  int model = 0;
  if (target == TargetCab) {
    if (CabModel() >= kCabUserModelFirst && (param < 6 || param > 9)) param = 6;
  } else if (target != TargetDsOd && target != TargetAmp && target != TargetToneCap) {
    // Record t of the preset, counting SYNTH as 0. VOL's target (14) has no
    // parameter names and no module record at that index: no caption.
    if (target >= kModuleRecordCount) return;
    model = g_EditPreset.modules[target].model;
  }
  // A parameter index past the table names nothing and draws nothing.
  DrawTextAt(g_BackBufferDC, g_TextStyles[15], 808, y,
             std::u16string(ParamName(target, model, param)));
}

bool ConditionHolds(const SelectorHighlight& s) {
  switch (s.condition) {
    case CabPageZero: return CabPanelPage() == 0;
    case SynthVoicePage: return g_PanelPages[10] != kSynthPagesCommon;
    case DelayPageFourSet: return g_PanelPages[4] != 0;
    case DelayPageFiveSet: return g_PanelPages[5] != 0;
    default: return true;
  }
}

}  // namespace

int SelectedModelByte() {
  if (g_SelectedModule >= ModuleSynth && g_SelectedModule <= ModuleVol) {
    return g_EditPreset.modules[g_SelectedModule - 1].model;
  }
  if (g_SelectedModule == ModuleFxLoop) return g_EditPreset.fxLoop.spare;
  return 0;
}

bool SelectorHighlightPoint(int controlId, int* x, int* y) {
  for (const SelectorHighlight& s : kSelectors) {
    if (s.controlId != controlId) continue;
    if (!ConditionHolds(s)) return false;
    int row = s.layoutRow;
    if (s.condition == CabPointsRow && CabModel() >= kCabUserModelFirst) row = 147;
    *x = g_ControlRects[row].left + s.dx;
    *y = g_ControlRects[row].top + s.dy;
    return true;
  }
  return false;
}

void DrawModuleView() {
  const ControlRect& strip = g_ControlRects[kStripRow];
  DrawImage(kStripImage + g_DelayReverbSwitchState, strip.left, strip.top);
  DrawTextAt(g_BackBufferDC, g_TextStyles[2], static_cast<int>(strip.left + 44.5),
             strip.top + 16, SlotLabel(g_CurrentPresetIndex));
  DrawTextAt(g_BackBufferDC, g_TextStyles[2], static_cast<int>(strip.left + 295.5),
             strip.top + 16, PresetName(g_EditPreset));

  DrawPedalModuleCaption(0, 182);
  DrawPedalModuleCaption(1, 212);
  // The SYNTH voices' filter captions follow their mode words before the
  // parameter captions and the panel of this frame read them.
  UpdateSynthFilterNames(g_EditPreset.modules[ModuleSynth - 1].words);
  DrawPedalParamCaption(0, 182);
  DrawPedalParamCaption(1, 212);

  DrawImage(kHeaderImage, g_ControlRects[kHeaderRow].left, g_ControlRects[kHeaderRow].top);
  if (g_EditPreset.fxLoop.enabled == 1) {
    DrawImage(kFxLoopOnImage, g_ControlRects[kFxLoopRow].left, g_ControlRects[kFxLoopRow].top);
  }
  if (g_HoverControlId == 13) {
    DrawImage(kLeftArrowImage, g_ControlRects[kLeftArrowRow].left,
              g_ControlRects[kLeftArrowRow].top);
  } else if (g_HoverControlId == 14) {
    DrawImage(kRightArrowImage, g_ControlRects[kRightArrowRow].left,
              g_ControlRects[kRightArrowRow].top);
  }

  UpdateDelayReverbSwitchState();

  CallPanelPaint(g_SelectedModule, static_cast<uint8_t>(SelectedModelByte()));

  int x = 0, y = 0;
  if (SelectorHighlightPoint(g_HoverControlId, &x, &y)) DrawImage(kListArrowImage, x, y);
}
