/*
 * Describes the sliders of the FX A and FX B panels as constant tables, one row per slider with
 * its slot, word, range and step count, and runs both modules through the same code. A press, drag
 * or sync picks the table by model, page and the module's model count, then hands it to the shared
 * row functions with the module's words in the edit preset. The sync also stores the page byte
 * first. The modules differ in their page entry and in how many models they accept.
 */
#include "panel/panel_fx.h"

#include "catalogue/module_ids.h"
#include "panel/panel_tables.h"

namespace {

// Words count steps from the minimum: 24 units in 48 steps is 0.5 a step, so word 0 is -12, word
// 24 is 0 and word 48 is 12.
constexpr PanelSliderRow Band12(int slot, int word) { return Row(slot, word, -12, 12, 48); }
// Also 0.5 a step, with 0 at word 32.
constexpr PanelSliderRow Gain16(int slot, int word) { return Row(slot, word, -16, 16, 64); }
// One unit a step from 30, so 1000 is stored as word 970.
constexpr PanelSliderRow Freq(int slot, int word) { return Row(slot, word, 30, 18000, 17970); }
// 4.7 in 47 steps is 0.1 a step: word 7 stands for 1.0.
constexpr PanelSliderRow Q5(int slot, int word) { return Row(slot, word, 0.3f, 5, 47); }
// Family C: 0 .. 200 in 200 steps, plain 0 .. 100, codes 101 .. 116.
constexpr PanelSliderRow RateC(int slot, int word, int mode) { return Row(slot, word, 0, 200, 200, mode); }

// The first number is the slot on the panel, the second the word in the record. They need not
// agree: slot 10 edits word 0 here.
constexpr PanelSliderRow k3BandEq[] = {Band12(10, 0), Band12(11, 1), Band12(12, 2), Out3(13, 3)};
constexpr PanelSliderRow k5BandEq[] = {Band12(0, 0), Band12(1, 1), Band12(2, 2), Band12(3, 3),
                                       Band12(4, 4), Out3(5, 5)};
// The fifteen words are split over two pages, 0 to 9 here and 10 to 14 in the next table. The
// pages share no slot, so a press on a slot of the hidden page finds no row.
constexpr PanelSliderRow kStudioEq0[] = {Freq(0, 0), Q5(1, 1), Gain16(2, 2), Freq(3, 3), Q5(4, 4),
                                         Gain16(5, 5), Freq(6, 6), Q5(7, 7), Gain16(8, 8), Freq(9, 9)};
constexpr PanelSliderRow kStudioEq1[] = {Q5(10, 10), Gain16(11, 11), LowCut(12, 12), HighCut(13, 13),
                                         Out3(14, 14)};
constexpr PanelSliderRow kSlowGear[] = {Percent(10, 0), Out3(11, 1)};
constexpr PanelSliderRow kOctave[] = {Percent(0, 0), Percent(1, 1), Percent(2, 2), Percent(3, 3),
                                      Percent(4, 4), Out3(5, 5)};
// Phasers, tremolos, stutter and vibrato: mode model + 11.
#define FX_PHASER(m) {RateC(10, 0, (m) + 11), Percent(11, 1), Percent(12, 2), Out3(13, 3)}
// Models 5 to 11 fill indexes 0 to 6 and models 17 to 21 fill 7 to 11. PhaserLayout computes its
// index from this order, so an inserted or moved entry would show the wrong rate mode.
constexpr PanelSliderRow kPhaser[12][4] = {
    FX_PHASER(5),  FX_PHASER(6),  FX_PHASER(7),  FX_PHASER(8),  FX_PHASER(9),  FX_PHASER(10),
    FX_PHASER(11), FX_PHASER(17), FX_PHASER(18), FX_PHASER(19), FX_PHASER(20), FX_PHASER(21),
};
#undef FX_PHASER
constexpr PanelSliderRow kFlanger[] = {RateC(10, 0, 23), Percent(11, 1), Percent(12, 2), Percent(13, 3),
                                       Out3(14, 4)};
constexpr PanelSliderRow kJetFlanger[] = {RateC(10, 0, 24), Percent(11, 1), Percent(12, 2),
                                          Percent(13, 3), Out3(14, 4)};
constexpr PanelSliderRow kFlangerPro[] = {RateC(0, 0, 25), Percent(1, 1), Percent(2, 2), Percent(3, 3),
                                          Percent(4, 4), Out3(5, 5)};
constexpr PanelSliderRow kModernFlanger[] = {RateC(0, 0, 27), Percent(1, 1), Percent(2, 2),
                                             Percent(3, 3), Percent(4, 4), Out3(5, 5)};
// The rate is the third slider here, in word 2, not the first as in the other flangers.
constexpr PanelSliderRow kTripleFlanger[] = {Percent(10, 0), Percent(11, 1), RateC(12, 2, 26),
                                             Percent(13, 3), Out3(14, 4)};
// No row names word 3: Output is in slot 14 and word 4, and slot 13 stays without a slider.
constexpr PanelSliderRow kRotary[] = {RateC(10, 0, 33), Percent(11, 1), Percent(12, 2), Out3(14, 4)};
constexpr PanelSliderRow kModernRotary[] = {RateC(10, 0, 34), Percent(11, 1), Percent(12, 2),
                                            Out3(14, 4)};
constexpr PanelSliderRow kAnaChorus[] = {RateC(0, 0, 35), Percent(1, 1), Percent(2, 2), Percent(3, 3),
                                         Out3(5, 5)};
constexpr PanelSliderRow k70sChorus[] = {RateC(0, 0, 36), Percent(1, 1), Percent(2, 2), Percent(3, 3),
                                         Out3(5, 5)};
// Three rates on one panel, each with its own mode 37, 38 or 39, so that they snap independently.
// Slot and word 7 are left out.
constexpr PanelSliderRow kTriChorus[] = {RateC(0, 0, 37), Percent(1, 1), RateC(2, 2, 38), Percent(3, 3),
                                         RateC(4, 4, 39), Percent(5, 5), Percent(6, 6), Out3(8, 8)};
constexpr PanelSliderRow kRingMod[] = {Percent(10, 0), Percent(11, 1), Percent(12, 2), Out3(13, 3)};
// Family D: 0 .. 4000 in 4000 steps, plain 0 .. 2000, codes 2001 .. 2012.
constexpr PanelSliderRow kDelay[] = {Row(0, 0, 0, 4000, 4000, 40), Percent(1, 1), Percent(2, 2),
                                     LowCut(3, 3), HighCut(4, 4), Out3(5, 5)};
// One unit a step, so word 100 is no detune.
constexpr PanelSliderRow kDetune[] = {Row(10, 0, -100, 100, 200), Percent(11, 1), Percent(12, 2),
                                      Out3(13, 3)};
constexpr PanelSliderRow kLofi[] = {Row(10, 0, 1500, 44100, 42600), Row(11, 1, 1, 16, 15),
                                    Percent(12, 2), Percent(13, 3), Out3(14, 4)};
constexpr PanelSliderRow kLowPass[] = {RateC(10, 0, 41), Percent(11, 1), Percent(12, 2), Percent(13, 3),
                                       Out3(14, 4)};
constexpr PanelSliderRow kHighPass[] = {RateC(10, 0, 42), Percent(11, 1), Percent(12, 2),
                                        Percent(13, 3), Out3(14, 4)};
constexpr PanelSliderRow kQFilter[] = {RateC(0, 0, 43), Percent(1, 1), Q5(2, 2), Percent(3, 3),
                                       Percent(4, 4), Out3(5, 5)};
// 24 units in 240 steps is 0.1 a step, with 0 at word 120.
constexpr PanelSliderRow kPitchShift[] = {Row(10, 0, -12, 12, 240), Percent(11, 1), Percent(12, 2),
                                          Out3(13, 3)};
// The one table without an Output row. It serves models 35 to 39, which lie past FX B's model
// count.
constexpr PanelSliderRow kDrive[] = {Percent(10, 0), Percent(11, 1), Percent(12, 2)};

// An empty layout lets callers run the row functions without a separate check for unknown models.
constexpr PanelLayout kNoLayout = {nullptr, 0};

PanelLayout PhaserLayout(int model) {
  // Model 11 gives index 6, 17 gives 7 and 21 gives 11. Models 12 to 16 must not come here: 12
  // would give 2 and silently show a phaser. The cases in FxLayout keep them out.
  int index = model <= 11 ? model - 5 : model - 17 + 7;
  return PanelLayout{kPhaser[index], 4};
}

using RowsCall = void (*)(const PanelLayout&, uint16_t*, uint16_t, uint16_t);

// Read from g_PanelPages on every call, so a page switch counts from the next press, drag or sync.
int FxPage(int moduleId) { return g_PanelPages[moduleId == ModuleFxA ? kPageFxA : kPageFxB]; }

int FxModelCount(int moduleId) { return moduleId == ModuleFxA ? kFxAModelCount : kFxBModelCount; }

// Press and drag differ only in the row function passed as call; both find their rows the same
// way.
void PointerFx(int moduleId, RowsCall call, uint16_t x, uint16_t y, uint8_t model) {
  call(FxLayout(model, FxPage(moduleId), FxModelCount(moduleId)), EditWords(moduleId), x, y);
}

void SyncFx(int moduleId, uint8_t model) {
  // Written before the layout is looked up and for every model, so leaving model 2, even for a
  // number past the list, resets the byte to 0.
  StorePageByte(moduleId, model == 2 ? FxPage(moduleId) : 0);
  SyncRows(FxLayout(model, FxPage(moduleId), FxModelCount(moduleId)), EditWords(moduleId));
}

}  // namespace

PanelLayout FxLayout(uint8_t model, int page, int modelCount) {
  // Checked per module before the switch: model 35 has a layout in FX A but is empty in FX B.
  if (model >= modelCount) return kNoLayout;
  switch (model) {
    case 0: return Layout(k3BandEq);
    case 1: return Layout(k5BandEq);
    // Any page other than 0 shows the second table.
    case 2: return page == 0 ? Layout(kStudioEq0) : Layout(kStudioEq1);
    case 3: return Layout(kSlowGear);
    case 4: return Layout(kOctave);
    case 5: case 6: case 7: case 8: case 9: case 10: case 11:
    case 17: case 18: case 19: case 20: case 21:
      return PhaserLayout(model);
    case 12: return Layout(kFlanger);
    case 13: return Layout(kJetFlanger);
    case 14: return Layout(kFlangerPro);
    case 15: return Layout(kTripleFlanger);
    case 16: return Layout(kModernFlanger);
    case 22: return Layout(kRotary);
    case 23: return Layout(kModernRotary);
    case 24: return Layout(kAnaChorus);
    case 25: return Layout(k70sChorus);
    case 26: return Layout(kTriChorus);
    case 27: return Layout(kRingMod);
    case 28: return Layout(kDelay);
    case 29: return Layout(kDetune);
    case 30: return Layout(kLofi);
    case 31: return Layout(kLowPass);
    case 32: return Layout(kHighPass);
    case 33: return Layout(kQFilter);
    case 34: return Layout(kPitchShift);
    case 35: case 36: case 37: case 38: case 39: return Layout(kDrive);
    default: return kNoLayout;
  }
}

// The handlers take no module argument, so each wrapper fixes the module and, through it, the page
// entry and model count.
void PressFxAPanel(uint16_t x, uint16_t y, uint8_t model) { PointerFx(ModuleFxA, PressRows, x, y, model); }
void DragFxAPanel(uint16_t x, uint16_t y, uint8_t model) { PointerFx(ModuleFxA, DragRows, x, y, model); }
void SyncFxAPanel(uint8_t model) { SyncFx(ModuleFxA, model); }

void PressFxBPanel(uint16_t x, uint16_t y, uint8_t model) { PointerFx(ModuleFxB, PressRows, x, y, model); }
void DragFxBPanel(uint16_t x, uint16_t y, uint8_t model) { PointerFx(ModuleFxB, DragRows, x, y, model); }
void SyncFxBPanel(uint8_t model) { SyncFx(ModuleFxB, model); }
