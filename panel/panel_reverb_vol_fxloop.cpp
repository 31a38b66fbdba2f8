/*
 * Turns presses, drags and syncs on three effect panels into changes of the edited preset. REVERB
 * is table driven: the model and its page entry pick a row table, and the shared row walks apply
 * that table to the module's words. VOL combines one byte of the control settings with two table
 * rows, while FX LOOP works its sliders directly on its own record. Each sync lowers values that
 * are too large before it ranges the sliders, so it has to run before presses and drags can rely
 * on those ranges.
 */
#include "panel/panel_reverb_vol_fxloop.h"

#include "catalogue/module_ids.h"
#include "catalogue/preset_record.h"
#include "catalogue/settings_records.h"
#include "panel/panel_tables.h"
#include "ui/param_slider.h"

namespace {

// ---- REVERB ----------------------------------------------------------------
#define REVERB_COMMON Row(0, 0, 0, 200, 200), Percent(1, 1), LowCut(2, 2), HighCut(3, 3), Percent(4, 4)
// Word 5 has no slider for these models: the rows jump from 4 to 6, so the sync does not clamp it
// either.
constexpr PanelSliderRow kRoom[] = {REVERB_COMMON, Out3(6, 6)};
constexpr PanelSliderRow kFourPage0[] = {REVERB_COMMON, Percent(5, 5), Percent(6, 6), Percent(7, 7),
                                         Percent(8, 8)};
// Second page of models 3, 4 and 10. Word 9 has a row on neither page, and for model 10 word 8 has
// none either, so the sync leaves those words alone.
constexpr PanelSliderRow kOutputPage1[] = {Out3(10, 10)};
constexpr PanelSliderRow kSwell[] = {REVERB_COMMON, Percent(5, 5), Out3(7, 7)};
constexpr PanelSliderRow kSpringPage0[] = {REVERB_COMMON, Percent(5, 5), Percent(6, 6), Out3(8, 8)};
constexpr PanelSliderRow kModPage0[] = {REVERB_COMMON, Percent(5, 5), Percent(6, 6), Percent(7, 7),
                                        Out3(9, 9)};
constexpr PanelSliderRow kDistPage0[] = {REVERB_COMMON, Percent(5, 5), Percent(6, 6), Percent(7, 7)};
#undef REVERB_COMMON

constexpr PanelLayout kNoLayout = {nullptr, 0};

int ReverbPage(uint8_t model) {
  int entry = ReverbPageEntry(model);
  // The -1 of a model without pages must not index g_PanelPages; it becomes page 0, which is also
  // the value the sync stores.
  return entry < 0 ? 0 : g_PanelPages[entry];
}

// ---- VOL, FX LOOP ----------------------------------------------------------
constexpr int kVolPositionSlot = 10;
constexpr PanelSliderRow kVolWords[] = {Percent(11, 1), Percent(12, 2)};
constexpr uint8_t kVolMax = 100;

constexpr int kSendSlot = 10;
constexpr int kReturnSlot = 11;
constexpr int kDryWetSlot = 12;
constexpr uint16_t kLevelSteps = 132;
constexpr uint16_t kDryWetSteps = 100;

}  // namespace

// ---- REVERB ----------------------------------------------------------------
int ReverbPageEntry(uint8_t model) {
  switch (model) {
    case 3: return kPageReverbModel3;
    case 4: return kPageReverbModel4;
    case 7: return kPageReverbModel7;
    case 8: return kPageReverbModel8;
    case 10: return kPageReverbModel10;
    default: return -1;
  }
}

PanelLayout ReverbLayout(uint8_t model, int page) {
  switch (model) {
    case 0: case 1: case 2: case 5: return Layout(kRoom);
    case 3: case 4: return page == 0 ? Layout(kFourPage0) : Layout(kOutputPage1);
    case 6: case 9: return Layout(kSwell);
    // Model 7 has its output level on page 0 at slot 8, so its second page offers the pointer
    // nothing. Model 8 does the same with slot 9.
    case 7: return page == 0 ? Layout(kSpringPage0) : kNoLayout;
    case 8: return page == 0 ? Layout(kModPage0) : kNoLayout;
    case 10: return page == 0 ? Layout(kDistPage0) : Layout(kOutputPage1);
    default: return kNoLayout;
  }
}

void PressReverbPanel(uint16_t x, uint16_t y, uint8_t model) {
  PressRows(ReverbLayout(model, ReverbPage(model)), EditWords(ModuleReverb), x, y);
}

void DragReverbPanel(uint16_t x, uint16_t y, uint8_t model) {
  DragRows(ReverbLayout(model, ReverbPage(model)), EditWords(ModuleReverb), x, y);
}

void SyncReverbPanel(uint8_t model) {
  StorePageByte(ModuleReverb, ReverbPage(model));
  uint16_t* words = EditWords(ModuleReverb);
  // The page byte is stored ahead of this exit, so a model past the list still gets 0 there.
  if (!words || model >= kReverbModelCount) return;
  // Both pages are clamped whatever page is shown.
  ClampRows(ReverbLayout(model, 0), words);
  ClampRows(ReverbLayout(model, 1), words);
  // Only the shown page is ranged, and SyncRows would clamp no other words. With model 10 on page
  // 1, a word 0 of 250 falls to 200 through the page 0 clamp above.
  SyncRows(ReverbLayout(model, ReverbPage(model)), words);
}

// ---- VOL -------------------------------------------------------------------
void PressVolPanel(uint16_t x, uint16_t y, uint8_t) {
  // The position is a single byte outside the preset, so it cannot go through the row walk, which
  // edits 16-bit words.
  g_ParamSliders[kVolPositionSlot].PressByte(x, y, &g_CtrlSettings.volPosition);
  PressRows(Layout(kVolWords), EditWords(ModuleVol), x, y);
}

void DragVolPanel(uint16_t x, uint16_t y, uint8_t) {
  // The drag takes signed coordinates: an x of 65531 arrives as -5, left of the slider and not far
  // to its right.
  g_ParamSliders[kVolPositionSlot].DragByte(static_cast<int16_t>(x), static_cast<int16_t>(y),
                                            &g_CtrlSettings.volPosition);
  DragRows(Layout(kVolWords), EditWords(ModuleVol), x, y);
}

void SyncVolPanel(uint8_t) {
  // Lowered first because SetRange takes the current value: a stored 200 becomes 100 and the knob
  // stands at the end of its range.
  if (g_CtrlSettings.volPosition > kVolMax) g_CtrlSettings.volPosition = kVolMax;
  g_ParamSliders[kVolPositionSlot].SetRange(g_CtrlSettings.volPosition, 0, 100, 100);
  SyncRows(Layout(kVolWords), EditWords(ModuleVol));
}

// ---- FX LOOP ---------------------------------------------------------------
void PressFxLoopPanel(uint16_t x, uint16_t y, uint8_t) {
  FxLoopRecord& r = g_EditPreset.fxLoop;
  g_ParamSliders[kSendSlot].Press(x, y, &r.sendLevel);
  g_ParamSliders[kReturnSlot].Press(x, y, &r.returnLevel);
  if (r.loopMode != 0) g_ParamSliders[kDryWetSlot].Press(x, y, &r.dryWet);
}

void DragFxLoopPanel(uint16_t x, uint16_t y, uint8_t) {
  FxLoopRecord& r = g_EditPreset.fxLoop;
  const int16_t sx = static_cast<int16_t>(x);
  const int16_t sy = static_cast<int16_t>(y);
  g_ParamSliders[kSendSlot].Drag(sx, sy, &r.sendLevel);
  g_ParamSliders[kReturnSlot].Drag(sx, sy, &r.returnLevel);
  // The mode is tested on each drag as well, so dryWet stops following the pointer once the mode
  // goes to 0 during a drag.
  if (r.loopMode != 0) g_ParamSliders[kDryWetSlot].Drag(sx, sy, &r.dryWet);
}

void SyncFxLoopPanel(uint8_t) {
  FxLoopRecord& r = g_EditPreset.fxLoop;
  // The 66 units from -60 to 6 in 132 steps make half a unit per step. A stored 500 is lowered to
  // 132, the top end.
  if (r.sendLevel > kLevelSteps) r.sendLevel = kLevelSteps;
  if (r.returnLevel > kLevelSteps) r.returnLevel = kLevelSteps;
  if (r.dryWet > kDryWetSteps) r.dryWet = kDryWetSteps;
  g_ParamSliders[kSendSlot].SetRange(r.sendLevel, -60, 6, kLevelSteps);
  g_ParamSliders[kReturnSlot].SetRange(r.returnLevel, -60, 6, kLevelSteps);
  // Ranged even while the mode is 0, so the slider can be pressed as soon as the mode changes,
  // without another sync.
  g_ParamSliders[kDryWetSlot].SetRange(r.dryWet, 0, 100, kDryWetSteps);
}
