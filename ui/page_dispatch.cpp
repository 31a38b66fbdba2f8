#include "ui/page_dispatch.h"

#include <string>

#include "catalogue/model_catalogue.h"
#include "catalogue/module_ids.h"
#include "catalogue/option_lists.h"
#include "catalogue/preset_record.h"
#include "catalogue/settings_records.h"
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

constexpr int kFxLoopWord8 = -8;    // the FX LOOP record's word at offset 8
constexpr int kFxLoopWord10 = -10;  // and at offset 10
constexpr int kCabUserModelFirst = 43;
constexpr int kSynthVoiceStride = 10;

// How a list's word is found.
enum ListWordRule : int {
  PlainWord = 0,
  SynthVoiceWord,  // word + 10 x the SYNTH voice page; none on the common page
  CabFirstPage,    // only while CAB's panel shows its first page
  CabPoints,       // list by CAB model and trail state
};

struct ModulePageList {
  int view;
  int list;
  int module;  // ModuleId whose record of g_EditPreset holds the word
  int word;    // parameter word, or kFxLoopWord8 / kFxLoopWord10
  int items;
  const std::u16string* texts;
  ListWordRule rule;
};

const ModulePageList kModulePageLists[] = {
    {52, 14, ModuleCab, 0, kMicNameCount, g_MicNames, CabFirstPage},
    {53, 15, ModuleCab, 3, kMicNameCount, g_MicNames, CabFirstPage},
    {100, 16, ModuleSynth, 0, 5, g_SynthWaveformNames, SynthVoiceWord},
    {101, 17, ModuleSynth, 5, 3, g_SynthModeNames, SynthVoiceWord},
    {102, 18, ModuleSynth, 4, 5, g_SynthFilterNames, SynthVoiceWord},
    {103, 19, ModuleAmp, 5, kAmpTubeOffered, g_AmpTubeNames, PlainWord},
    {104, 20, ModuleAmp, 4, 2, g_AmpModeNames, PlainWord},
    {105, 21, ModuleDelay, 10, 2, g_MonoStereoNames, PlainWord},
    {106, 22, ModuleDelay, 16, 2, g_MonoStereoNames, PlainWord},
    {107, 23, ModuleDelay, 3, 2, g_MonoStereoNames, PlainWord},
    {108, 24, ModuleDelay, 6, 2, g_MonoStereoNames, PlainWord},
    {109, 25, ModuleDelay, 6, 2, g_MonoStereoNames, PlainWord},
    {112, 26, ModuleToneCap, 5, 3, g_LearningModeNames, PlainWord},
    {113, 27, ModuleWah, 4, 4, g_WahCurveNames, PlainWord},
    {114, 28, ModuleWah, 4, 2, g_WahDirectionNames, PlainWord},
    {115, 29, ModuleFxA, 3, 2, g_MonoStereoNames, PlainWord},
    {116, 30, ModuleFxA, 3, 2, g_MonoStereoNames, PlainWord},
    {117, 31, ModuleFxA, 4, 2, g_MonoStereoNames, PlainWord},
    {118, 32, ModuleFxA, 4, 2, g_MonoStereoNames, PlainWord},
    {119, 33, ModuleFxA, 7, 2, g_MonoStereoNames, PlainWord},
    {120, 34, ModuleFxB, 3, 2, g_MonoStereoNames, PlainWord},
    {121, 35, ModuleFxB, 3, 2, g_MonoStereoNames, PlainWord},
    {122, 36, ModuleFxB, 4, 2, g_MonoStereoNames, PlainWord},
    {123, 37, ModuleFxB, 4, 2, g_MonoStereoNames, PlainWord},
    {124, 38, ModuleFxB, 7, 2, g_MonoStereoNames, PlainWord},
    {125, 39, ModuleVol, 3, 3, g_VolCurveNames, PlainWord},
    {126, 40, ModuleReverb, 5, 2, g_MonoStereoNames, PlainWord},
    {127, 41, ModuleReverb, 7, 2, g_ReverbQualityNames, PlainWord},
    {128, 42, ModuleReverb, 5, 2, g_MonoStereoNames, PlainWord},
    {129, 43, ModuleReverb, 7, 2, g_ReverbQualityNames, PlainWord},
    {130, 44, ModuleReverb, 5, 2, g_MonoStereoNames, PlainWord},
    {131, 45, ModuleReverb, 7, 2, g_ReverbQualityNames, PlainWord},
    {132, 46, ModuleReverb, 9, 2, g_MonoStereoNames, PlainWord},
    {133, 47, ModuleReverb, 11, 2, g_ReverbQualityNames, PlainWord},
    {134, 48, ModuleReverb, 9, 2, g_MonoStereoNames, PlainWord},
    {135, 49, ModuleReverb, 11, 2, g_ReverbQualityNames, PlainWord},
    {136, 50, ModuleReverb, 5, 2, g_MonoStereoNames, PlainWord},
    {137, 51, ModuleReverb, 7, 2, g_ReverbQualityNames, PlainWord},
    {138, 52, ModuleReverb, 6, 2, g_MonoStereoNames, PlainWord},
    {139, 53, ModuleReverb, 8, 2, g_ReverbQualityNames, PlainWord},
    {140, 54, ModuleReverb, 7, 2, g_MonoStereoNames, PlainWord},
    {141, 55, ModuleReverb, 9, 2, g_ReverbQualityNames, PlainWord},
    {142, 56, ModuleReverb, 8, 2, g_MonoStereoNames, PlainWord},
    {143, 57, ModuleReverb, 10, 2, g_ReverbQualityNames, PlainWord},
    {144, 58, ModuleReverb, 6, 2, g_MonoStereoNames, PlainWord},
    {145, 59, ModuleReverb, 8, 2, g_ReverbQualityNames, PlainWord},
    {146, 60, ModuleReverb, 9, 2, g_MonoStereoNames, PlainWord},
    {147, 61, ModuleReverb, 11, 2, g_ReverbQualityNames, PlainWord},
    {321, 65, ModuleFxLoop, kFxLoopWord8, 2, g_LoopModeNames, PlainWord},
    {322, 66, ModuleFxLoop, kFxLoopWord10, 3, g_MonoStereoAutoNames, PlainWord},
    {323, 67, ModuleCab, 10, 3, g_CabPointsNames, CabPoints},
    {372, 69, ModuleDelay, 4, 2, g_DelayTrailNames, PlainWord},
    {373, 70, ModuleDelay, 4, 2, g_DelayTrailNames, PlainWord},
    {374, 71, ModuleDelay, 5, 2, g_DelayTrailNames, PlainWord},
    {375, 72, ModuleDelay, 4, 2, g_DelayTrailNames, PlainWord},
    {376, 73, ModuleDelay, 6, 2, g_DelayTrailNames, PlainWord},
    {377, 74, ModuleDelay, 6, 2, g_DelayTrailNames, PlainWord},
    {378, 75, ModuleDelay, 6, 2, g_DelayTrailNames, PlainWord},
    {379, 76, ModuleDelay, 12, 2, g_DelayTrailNames, PlainWord},
    {380, 77, ModuleDelay, 18, 2, g_DelayTrailNames, PlainWord},
    {381, 78, ModuleDelay, 5, 2, g_DelayTrailNames, PlainWord},
    {382, 79, ModuleDelay, 6, 2, g_DelayTrailNames, PlainWord},
    {383, 80, ModuleDelay, 8, 2, g_DelayTrailNames, PlainWord},
    {384, 81, ModuleDelay, 8, 2, g_DelayTrailNames, PlainWord},
    {385, 82, ModuleDelay, 8, 2, g_DelayTrailNames, PlainWord},
    {390, 84, ModuleDelay, 6, 2, g_DelayTrailNames, PlainWord},
    {399, 68, ModuleReverb, 8, 2, g_ReverbTrailNames, PlainWord},
    {2021, 109, ModuleDelay, 5, 2, g_DelayTrailNames, PlainWord},
    {2022, 110, ModuleDelay, 5, 2, g_DelayTrailNames, PlainWord},
    {2023, 111, ModuleDelay, 6, 2, g_DelayTrailNames, PlainWord},
    {2024, 112, ModuleDelay, 5, 2, g_DelayTrailNames, PlainWord},
    {2025, 113, ModuleDelay, 7, 2, g_DelayTrailNames, PlainWord},
    {2026, 114, ModuleDelay, 7, 2, g_DelayTrailNames, PlainWord},
    {2027, 115, ModuleDelay, 6, 2, g_DelayTrailNames, PlainWord},
    {2028, 116, ModuleReverb, 8, 2, g_DelayTrailNames, PlainWord},
    {2029, 117, ModuleReverb, 8, 2, g_DelayTrailNames, PlainWord},
    {2030, 118, ModuleReverb, 8, 2, g_DelayTrailNames, PlainWord},
    {2031, 119, ModuleReverb, 12, 2, g_DelayTrailNames, PlainWord},
    {2032, 120, ModuleReverb, 9, 2, g_DelayTrailNames, PlainWord},
    {2033, 121, ModuleReverb, 10, 2, g_DelayTrailNames, PlainWord},
    {2034, 122, ModuleReverb, 11, 2, g_DelayTrailNames, PlainWord},
};

const ModulePageList* FindModulePageList(int view) {
  for (const ModulePageList& l : kModulePageLists) {
    if (l.view == view) return &l;
  }
  return nullptr;
}

int CabModel() { return g_EditPreset.modules[ModuleCab - 1].model; }

int CabPanelPage() {
  int model = CabModel();
  return g_CabPanelPages[model < kCabPanelPageCount ? model : 0];
}

// The word a list shows now; null when the view draws nothing now.
uint16_t* ListWord(const ModulePageList& l) {
  if (l.word == kFxLoopWord8) return &g_EditPreset.fxLoop.loopMode;
  if (l.word == kFxLoopWord10) return &g_EditPreset.fxLoop.outputMode;
  ModuleRecord* record = ModuleRecordOf(&g_EditPreset, l.module);
  if (!record) return nullptr;
  int word = l.word;
  if (l.rule == SynthVoiceWord) {
    int page = g_PanelPages[10];
    if (page < 0 || page > 2) return nullptr;  // the common page has no such list
    word += kSynthVoiceStride * page;
  } else if (l.rule == CabFirstPage && CabPanelPage() != 0) {
    return nullptr;
  }
  return &record->words[word];
}

// CAB "Points": three rows while no trail is on, two otherwise.
void PointsList(int* list, int* items) {
  bool user = CabModel() >= kCabUserModelFirst;
  if (g_DelayReverbSwitchState == 0) {
    *list = user ? 85 : 67;
    *items = 3;
  } else {
    *list = user ? 124 : 123;
    *items = 2;
  }
}

void DrawModulePageList(const ModulePageList& l) {
  uint16_t* word = ListWord(l);
  if (!word) return;
  int list = l.list;
  int items = l.items;
  if (l.rule == CabPoints) PointsList(&list, &items);
  if (*word > items - 1) *word = static_cast<uint16_t>(items - 1);
  g_PageHooks.drawList(list, l.texts, static_cast<uint8_t>(*word & 0xFF));
}

struct OverlayButton {
  int controlId;
  int layoutRow;
  int image;
};

constexpr int kOverlayX = 342, kOverlayY = 166;
constexpr int kSlotFieldRow = 167;
constexpr int kSlotChooserList = 125;
constexpr int kSlotFieldControl = 2041;
constexpr uint8_t kNoRow = 255;

void DrawOverlayButtons(const OverlayButton* buttons, int count) {
  for (int i = 0; i < count; ++i) {
    if (g_HoverControlId != buttons[i].controlId) continue;
    const ControlRect& r = g_ControlRects[buttons[i].layoutRow];
    DrawImage(buttons[i].image, r.left, r.top);
  }
}

void DrawToneCapOverlay(int view) {
  static constexpr OverlayButton kStart[] = {{2039, 165, 269}, {2040, 166, 270}};
  static constexpr OverlayButton kImport[] = {{2042, 168, 271}};
  static constexpr OverlayButton kDone[] = {{2043, 169, 272}, {2044, 170, 273}};
  switch (view) {
    case 2035:
      DrawImage(266, kOverlayX, kOverlayY);
      DrawOverlayButtons(kStart, 2);
      break;
    case 2036: {
      DrawImage(267, kOverlayX, kOverlayY);
      // The slot of the preset being imported; a byte outside 1 .. 50 names
      // no slot.
      int m = g_StagingPreset.modules[ModuleToneCap - 1].model;
      bool named = m >= 1 && m <= kToneCapSlotCount;
      const ControlRect& field = g_ControlRects[kSlotFieldRow];
      if (named) {
        DrawTextAt(g_BackBufferDC, g_TextStyles[0], field.left + 10, field.top + 23,
                   g_ToneCapSlotNames[m - 1]);
      }
      if (g_HoverControlId == kSlotFieldControl) DrawImage(13, 686, 229);
      DrawOverlayButtons(kImport, 1);
      if (g_ClickedControlId == kSlotFieldControl) {
        g_PageHooks.drawList(kSlotChooserList, g_ToneCapSlotNames,
                             named ? static_cast<uint8_t>(m - 1) : kNoRow);
      }
      break;
    }
    case 2037:
      DrawImage(268, kOverlayX, kOverlayY);
      DrawOverlayButtons(kDone, 2);
      break;
    default:
      break;
  }
}

}  // namespace

int ModulePageListOf(int view) {
  const ModulePageList* l = FindModulePageList(view);
  if (!l || !ListWord(*l)) return -1;
  int list = l->list;
  int items = l->items;
  if (l->rule == CabPoints) PointsList(&list, &items);
  return list;
}

void DrawOpenList(int module) {
  static const std::u16string* const kModelNames[kModuleCount + 1] = {
      nullptr,           nullptr,          g_CompModelNames,   g_WahModelNames,
      g_FxModelNames,    g_DriveModelNames, g_AmpModelNames,   g_CabModelNames,
      g_NsModelNames,    g_ToneCapSlotNames, g_EqModelNames,   g_FxBModelNames,
      g_DelayModelNames, g_ReverbModelNames, nullptr,          nullptr,
  };
  if (module < ModuleComp || module > ModuleReverb) return;
  const ModuleRecord* record = ModuleRecordOf(&g_EditPreset, g_SelectedModule);
  uint8_t model = record ? record->model : 0;
  g_PageHooks.drawList(module - 1, kModelNames[module], model);
}

void DrawPageList(int controlId) {
  if (controlId < 2001 || controlId > 2014) return;
  int k = controlId - 2001;
  uint8_t& value = g_SystemSettings.general[17 + k];
  if (value > 7) value = 7;
  if (g_PageHooks.colourListState(k) == 2) return;
  g_PageHooks.drawList(controlId - 1915, g_DigitNames, value);
}

void DrawPage(int view) {
  switch (view) {
    case ControlSystemPage: g_PageHooks.drawSystemPage(); return;
    case ControlCtrlPage: g_PageHooks.drawCtrlPage(); return;
    case ControlGlobalEqPage: g_PageHooks.drawGlobalEqPage(); return;
    case ControlExpPage: g_PageHooks.drawExpPage(); return;
    case ControlMidiPage: g_PageHooks.drawMidiPage(); return;
    case ControlLooperPage: g_PageHooks.drawLooperPage(); return;
    case 12: DrawOpenList(g_SelectedModule); return;
    case 2035:
    case 2036:
    case 2037: DrawToneCapOverlay(view); return;
    default: break;
  }
  if (const ModulePageList* l = FindModulePageList(view)) DrawModulePageList(*l);
}
