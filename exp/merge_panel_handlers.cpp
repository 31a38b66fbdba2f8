/*
 * Paints the MERGE panels and passes presses, drags and value syncs to their sliders. A call comes
 * in with a module id, is range-checked, and goes through a handler table to a small generated
 * function that fixes the module. That function calls one of four shared routines, which get the
 * panel's rows from MergeLayoutOf and stop there if it has none. The state they share is the
 * slider array g_ParamSliders and the words that MergeWordOf points to, so a press, a drag and a
 * sync all work on the same values.
 */
#include "exp/merge_panel_handlers.h"

#include <string>

#include "exp/merge_panel_layout.h"
#include "platform/window/canvas.h"
#include "ui/back_buffer.h"
#include "ui/draw.h"
#include "ui/image_table.h"
#include "ui/layout_tables.h"
#include "ui/param_slider.h"
#include "ui/text_styles.h"

namespace {

constexpr int kStyleValue = 1;     // black, centred
constexpr int kStyleCaption = 18;  // white, right edge at x
constexpr int kStyleUnit = 19;     // white, centred

constexpr int kImageArrowCover = 258;
constexpr int kImageHeader = 223;
constexpr int kImageMicBox = 225;

// Widening char by char is enough here, because std::to_string of an int yields only ASCII digits
// and a minus sign.
std::u16string NumberText(int value) {
  const std::string s = std::to_string(value);
  return std::u16string(s.begin(), s.end());
}

void Text(int style, int x, int y, const std::u16string& text) {
  DrawTextAt(g_BackBufferDC, g_TextStyles[style], x, y, text);
}

// Three passes, so that units and captions are drawn after every slider and none of them can be
// painted over by the slider of a later row.
void PaintRows(const MergeLayout& l) {
  for (int i = 0; i < l.count; ++i) {
    const MergeSliderRow& r = l.rows[i];
    g_ParamSliders[r.slot].Draw(g_BackBufferDC, (r.flags & kMergeRowNoText) ? 0 : 1);
  }
  for (int i = 0; i < l.count; ++i) {
    const MergeSliderRow& r = l.rows[i];
    if (r.unit == nullptr) continue;
    // Texts are placed relative to the slider's track rectangle, so they follow it when the layout
    // table changes.
    const LayoutRect& t = SliderTrackRect(r.slot);
    Text(kStyleUnit, t.right + r.unitDx, t.top + r.unitDy, r.unit);
  }
  for (int i = 0; i < l.count; ++i) {
    const MergeSliderRow& r = l.rows[i];
    if (r.caption == nullptr) continue;
    const LayoutRect& t = SliderTrackRect(r.slot);
    const std::u16string caption(r.caption);
    if (r.flags & kMergeRowTwoLines) {
      // The two lines sit 16 pixels apart, evenly around the top - 5 of a one-line caption.
      // Without a line break, cut is npos: the first substr then returns the whole caption and the
      // second line is skipped.
      const size_t cut = caption.find(u'\n');
      Text(kStyleCaption, t.left - 5, t.top - 13, caption.substr(0, cut));
      if (cut != std::u16string::npos) Text(kStyleCaption, t.left - 5, t.top + 3, caption.substr(cut + 1));
    } else {
      Text(kStyleCaption, t.left - 5, t.top - 5, caption);
    }
  }
}

// The arrow covers and the header come before the layout lookup, so they are painted even for a
// model that has no layout.
void PaintModule(int module, uint8_t model) {
  if (MergePanelCoversArrows(module, model)) {
    DrawImage(kImageArrowCover, 960, 248);
    DrawImage(kImageArrowCover, 170, 248);
  }
  if (module == ModuleSynth || module == ModuleFxLoop || module == ModuleVol) DrawImage(kImageHeader, 400, 210);
  MergeLayout l;
  if (!MergeLayoutOf(module, model, &l)) return;
  const bool cabMix = module == ModuleCab && MergeCabPage(model) != 0;
  // The boxes have to be drawn before their numbers, which are painted after the rows.
  if (cabMix) {
    DrawImage(kImageMicBox, 352, 336);
    DrawImage(kImageMicBox, 704, 336);
  }
  PaintRows(l);
  if (cabMix) {
    // One word holds the balance of both microphones: a mix of 30 shows 70 for Mic1 and 30 for
    // Mic2.
    const int mix = *MergeWordOf(ModuleCab, 11);
    Text(kStyleUnit, 322, 338, u"Mic1");
    Text(kStyleUnit, 674, 338, u"Mic2");
    Text(kStyleValue, 381, 338, NumberText(100 - mix));
    Text(kStyleValue, 733, 338, NumberText(mix));
  }
  // As with the microphones, Dry and Wet share one word: a mix of 25 shows Dry 75 and Wet 25. The
  // numbers are centred in their frames, at 395 between 365 and 425 and at 715 between 685 and
  // 745.
  if (l.module == ModuleFxLoop) {
    const int mix = *MergeWordOf(ModuleFxLoop, 2);
    Text(kStyleCaption, 360, 406, u"Dry");
    Text(kStyleCaption, 680, 406, u"Wet");
    OutlineRect(g_BackBufferDC, 365, 406, 425, 429, platform::StockWhiteBrush);
    OutlineRect(g_BackBufferDC, 685, 406, 745, 429, platform::StockWhiteBrush);
    Text(kStyleValue, 715, 408, NumberText(mix));
    Text(kStyleValue, 395, 408, NumberText(100 - mix));
  }
}

void PressModule(int module, uint16_t x, uint16_t y, uint8_t model) {
  MergeLayout l;
  if (!MergeLayoutOf(module, model, &l)) return;
  // Every row's slider gets the press, with no stop at a first hit. Rows without a word are passed
  // over.
  for (int i = 0; i < l.count; ++i) {
    uint16_t* word = MergeWordOf(l.module, l.rows[i].word);
    if (word != nullptr) g_ParamSliders[l.rows[i].slot].Press(x, y, word);
  }
}

void DragModule(int module, uint16_t x, uint16_t y, uint8_t model) {
  MergeLayout l;
  if (!MergeLayoutOf(module, model, &l)) return;
  for (int i = 0; i < l.count; ++i) {
    uint16_t* word = MergeWordOf(l.module, l.rows[i].word);
    if (word != nullptr) {
      // The signed casts matter once the pointer is left of or above the origin: an x of 65530
      // becomes -6 instead of a position far to the right.
      g_ParamSliders[l.rows[i].slot].Drag(static_cast<int16_t>(x), static_cast<int16_t>(y), word);
    }
  }
}

// Brings the words into range first and only then hands them to the sliders. The words are
// unsigned, so only an upper bound is needed: 220 with a bound of 100 becomes 100.
void SyncModule(int module, uint8_t model) {
  MergeLayout l;
  if (!MergeLayoutOf(module, model, &l)) return;
  for (int i = 0; i < l.count; ++i) {
    const MergeSliderRow& r = l.rows[i];
    uint16_t* word = MergeWordOf(l.module, r.word);
    if (word != nullptr && !(r.flags & kMergeRowNoSync) && *word > r.bound) *word = r.bound;
  }
  // These extra clamps may also lower a word that belongs to a row, so they must run before the
  // SetRange loop. They don't look at kMergeRowNoSync.
  for (int i = 0; i < l.clampCount; ++i) {
    uint16_t* word = MergeWordOf(l.module, l.clamps[i].word);
    if (word != nullptr && *word > l.clamps[i].bound) *word = l.clamps[i].bound;
  }
  for (int i = 0; i < l.count; ++i) {
    const MergeSliderRow& r = l.rows[i];
    uint16_t* word = MergeWordOf(l.module, r.word);
    if (word == nullptr || (r.flags & kMergeRowNoSync)) continue;
    g_ParamSliders[r.slot].SetRange(static_cast<float>(*word), r.displayMin, r.displayMax, r.steps);
  }
}

}  // namespace

// Defines the four handlers of one module. Their signatures have to match the handler types of the
// tables below.
#define KV_MERGE_HANDLERS(Name, Module)                                                           \
  void Paint##Name##MergePanel(uint8_t model) { PaintModule(Module, model); }                     \
  void Press##Name##MergePanel(uint16_t x, uint16_t y, uint8_t model) { PressModule(Module, x, y, model); } \
  void Drag##Name##MergePanel(uint16_t x, uint16_t y, uint8_t model) { DragModule(Module, x, y, model); }   \
  void Sync##Name##MergePanel(uint8_t model) { SyncModule(Module, model); }

// VOL has no line of its own, since its table slots use the FX LOOP handlers.
KV_MERGE_HANDLERS(Synth, ModuleSynth)
KV_MERGE_HANDLERS(Comp, ModuleComp)
KV_MERGE_HANDLERS(Wah, ModuleWah)
KV_MERGE_HANDLERS(FxA, ModuleFxA)
KV_MERGE_HANDLERS(DsOd, ModuleDsOd)
KV_MERGE_HANDLERS(Amp, ModuleAmp)
KV_MERGE_HANDLERS(Cab, ModuleCab)
KV_MERGE_HANDLERS(Ns, ModuleNs)
KV_MERGE_HANDLERS(ToneCap, ModuleToneCap)
KV_MERGE_HANDLERS(Eq, ModuleEq)
KV_MERGE_HANDLERS(FxB, ModuleFxB)
KV_MERGE_HANDLERS(Delay, ModuleDelay)
KV_MERGE_HANDLERS(Reverb, ModuleReverb)
KV_MERGE_HANDLERS(FxLoop, ModuleFxLoop)

#undef KV_MERGE_HANDLERS

const MergePanelModelHandler g_MergePanelPaintHandlers[kModuleCount] = {
    PaintSynthMergePanel, PaintCompMergePanel,    PaintWahMergePanel,   PaintFxAMergePanel,
    PaintDsOdMergePanel,  PaintAmpMergePanel,     PaintCabMergePanel,   PaintNsMergePanel,
    PaintToneCapMergePanel, PaintEqMergePanel,    PaintFxBMergePanel,   PaintDelayMergePanel,
    PaintReverbMergePanel, PaintFxLoopMergePanel, PaintFxLoopMergePanel};
// The slot is moduleId - 1, so all four tables must keep ModuleId order. The last two slots, VOL
// and FX LOOP, hold the same handler.
const MergePanelModelHandler g_MergePanelSyncHandlers[kModuleCount] = {
    SyncSynthMergePanel, SyncCompMergePanel,    SyncWahMergePanel,   SyncFxAMergePanel,
    SyncDsOdMergePanel,  SyncAmpMergePanel,     SyncCabMergePanel,   SyncNsMergePanel,
    SyncToneCapMergePanel, SyncEqMergePanel,    SyncFxBMergePanel,   SyncDelayMergePanel,
    SyncReverbMergePanel, SyncFxLoopMergePanel, SyncFxLoopMergePanel};
const MergePanelPointHandler g_MergePanelPressHandlers[kModuleCount] = {
    PressSynthMergePanel, PressCompMergePanel,    PressWahMergePanel,   PressFxAMergePanel,
    PressDsOdMergePanel,  PressAmpMergePanel,     PressCabMergePanel,   PressNsMergePanel,
    PressToneCapMergePanel, PressEqMergePanel,    PressFxBMergePanel,   PressDelayMergePanel,
    PressReverbMergePanel, PressFxLoopMergePanel, PressFxLoopMergePanel};
const MergePanelPointHandler g_MergePanelDragHandlers[kModuleCount] = {
    DragSynthMergePanel, DragCompMergePanel,    DragWahMergePanel,   DragFxAMergePanel,
    DragDsOdMergePanel,  DragAmpMergePanel,     DragCabMergePanel,   DragNsMergePanel,
    DragToneCapMergePanel, DragEqMergePanel,    DragFxBMergePanel,   DragDelayMergePanel,
    DragReverbMergePanel, DragFxLoopMergePanel, DragFxLoopMergePanel};

// An id outside 1 .. kModuleCount does nothing. Without the check, id 0 would read the slot before
// the table.
void CallMergePanelPaint(int moduleId, uint8_t model) {
  if (moduleId >= 1 && moduleId <= kModuleCount) g_MergePanelPaintHandlers[moduleId - 1](model);
}
void CallMergePanelSync(int moduleId, uint8_t model) {
  if (moduleId >= 1 && moduleId <= kModuleCount) g_MergePanelSyncHandlers[moduleId - 1](model);
}
void PressMergePanel(int moduleId, uint16_t x, uint16_t y, uint8_t model) {
  if (moduleId >= 1 && moduleId <= kModuleCount) g_MergePanelPressHandlers[moduleId - 1](x, y, model);
}
void DragMergePanel(int moduleId, uint16_t x, uint16_t y, uint8_t model) {
  if (moduleId >= 1 && moduleId <= kModuleCount) g_MergePanelDragHandlers[moduleId - 1](x, y, model);
}
