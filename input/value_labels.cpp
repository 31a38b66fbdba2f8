// The value labels of the module panels: the control id of the label under
// a press, for the selected module, its model and its page. Reads the edit
// copy, the panel pages and the slot kinds: caller holds g_StateMutex.
#include <cstdint>

#include "catalogue/module_ids.h"
#include "catalogue/tone_capture.h"
#include "input/hit_test.h"
#include "input/press_steps.h"
#include "link/link_ui_state.h"

namespace {

// Collects the id of the first label that holds the point.
struct LabelProbe {
  uint16_t x, y;
  // 0 means that no label has been hit yet, so 0 cannot serve as a label id. Once an id is set,
  // later probes do nothing, and the order of the calls decides between labels that overlap.
  int id = 0;
  void Slider(int slider, int labelId) {
    if (id == 0 && HitValueLabel(x, y, slider)) id = labelId;
  }
  // For labels that do not belong to a slider and so need their own rectangle.
  void Rect(int l, int t, int r, int b, int labelId) {
    if (id == 0 && HitRect(x, y, l, t, r, b)) id = labelId;
  }
};

// Reads one word of the module's record in the edit copy, or 0 when there is no record. The index
// w is not checked, so callers must keep it within the record.
uint16_t Word(int module, int w) {
  const ModuleRecord* r = ModuleRecordOf(&g_EditPreset, module);
  return r != nullptr ? r->words[w] : 0;
}

bool In(uint8_t m, std::initializer_list<int> set) {
  for (int v : set) {
    if (v == m) return true;
  }
  return false;
}

// Pages 0 to 2 look alike and have seven ids each, from 148, 155 and 162: slider 8 on page 1 is
// 153 + 7 = 160. Sliders 6 and 7 count only when word 10 * v + 4 is not 0. Page 3 has two labels
// of its own, and another page value gives none.
void Synth(LabelProbe& p) {
  const int v = g_PanelPages[10];
  if (v >= 0 && v <= 2) {
    p.Slider(1, 148 + 7 * v);
    p.Slider(2, 149 + 7 * v);
    p.Slider(3, 150 + 7 * v);
    p.Slider(8, 153 + 7 * v);
    p.Slider(9, 154 + 7 * v);
    if (Word(ModuleSynth, 10 * v + 4) != 0) {
      p.Slider(6, 151 + 7 * v);
      p.Slider(7, 152 + 7 * v);
    }
  } else if (v == 3) {
    p.Slider(10, 169);
    p.Slider(11, 170);
  }
}

// The ids run from 171 in both layouts, but the sliders differ: models 6 and 7 use sliders 0 and
// up, the others 10 and up. Id 171 is therefore slider 0 for model 6 and slider 10 for model 4.
void Comp(LabelProbe& p, uint8_t m) {
  if (m != 6 && m != 7) {
    p.Slider(10, 171);
    p.Slider(11, 172);
    // Models 0, 1 and 8 stop at two labels, model 9 at three, and model 4 alone of this layout has
    // five.
    if (!In(m, {0, 1, 8})) p.Slider(12, 173);
    if (!In(m, {0, 1, 8, 9})) p.Slider(13, 174);
    if (m == 4) p.Slider(14, 175);
    return;
  }
  for (int k = 0; k <= 5; ++k) p.Slider(k, 171 + k);
  if (m == 7) {
    for (int k = 6; k <= 9; ++k) p.Slider(k, 171 + k);
  }
}

// Models 5, 6 and 7 use sliders 0 and up, the others 10 and up, for the same ids from 181. Model 6
// and model 7 skip slider 4, so their ids jump from 184 to 186.
void Wah(LabelProbe& p, uint8_t m) {
  if (!In(m, {5, 6, 7})) {
    for (int k = 0; k < 4; ++k) p.Slider(10 + k, 181 + k);
    if (m == 3) p.Slider(14, 185);
    return;
  }
  for (int k = 0; k < 4; ++k) p.Slider(k, 181 + k);
  p.Slider(5, 186);
  if (m == 5) {
    p.Slider(4, 185);
    p.Slider(6, 187);
  }
}

// Both FX modules share this code. Their bases 270 and 285 are 15 apart, just enough for the
// highest offset, 14, so the two runs of ids do not meet.
void Fx(LabelProbe& p, uint8_t m, int pageSlot, int base) {
  // The models in s1 use the sliders from 0, all others those from 10. The sets s2 and s3 add the
  // fourth and fifth label: model 12 is in both and has five, model 22 is only in s3 and skips
  // base + 3.
  const bool s1 = In(m, {1, 2, 4, 14, 16, 24, 25, 26, 28, 33});
  const bool s2 = In(m, {0, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 17, 18, 19, 20, 21, 27, 29, 30,
                         31, 32, 34});
  const bool s3 = In(m, {12, 13, 15, 22, 23, 30, 31, 32});
  // Only model 2 has a second page, so this is true for every other model whatever the page value
  // holds.
  const bool firstPage = m != 2 || g_PanelPages[pageSlot] == 0;
  if (!s1) {
    p.Slider(10, base);
    p.Slider(11, base + 1);
    if (m != 3) p.Slider(12, base + 2);
    if (s2) p.Slider(13, base + 3);
    if (s3) p.Slider(14, base + 4);
  }
  if (s1 && firstPage) {
    p.Slider(0, base);
    p.Slider(1, base + 1);
    p.Slider(2, base + 2);
    p.Slider(3, base + 3);
    p.Slider(5, base + 5);
    if (m != 24 && m != 25) p.Slider(4, base + 4);
  }
  if (m == 26) {
    p.Slider(6, base + 6);
    p.Slider(8, base + 8);
  }
  if (m == 2 && firstPage) {
    for (int k = 6; k <= 9; ++k) p.Slider(k, base + k);
  }
  // The second page of model 2 carries on the numbering of the first, which ended at base + 9.
  if (m == 2 && !firstPage) {
    for (int k = 10; k <= 14; ++k) p.Slider(k, base + k);
  }
}

void Cab(LabelProbe& p, uint8_t m) {
  // A model number past the table reads its last entry, which keeps the index in range.
  const int page = g_CabPanelPages[m < kCabPanelPageCount ? m : kCabPanelPageCount - 1];
  if (m >= 43) {
    for (int k = 0; k < 4; ++k) p.Slider(10 + k, 205 + k);
  } else if (page == 0) {
    p.Slider(1, 201);
    p.Slider(2, 202);
    // Slider 3 is skipped, so slider 4 takes id 203 and the ids stay unbroken up to 208.
    for (int k = 4; k <= 9; ++k) p.Slider(k, 199 + k);
  } else {
    p.Rect(352, 371, 410, 393, 209);
    p.Rect(704, 371, 762, 393, 350);
  }
}

void ToneCap(LabelProbe& p, uint8_t m) {
  // Slots lie in one table, kind after kind, so the kind in word 5 selects a block and the model a
  // place in it. An index outside the table, or a slot whose kind is not 1, gives no label.
  const int index = Word(ModuleToneCap, 5) * kToneCaptureSlots + m;
  if (index < 0 || index >= kToneCaptureKinds * kToneCaptureSlots) return;
  if (g_ToneCapSlotKinds[index] != 1) return;
  p.Slider(0, 215);
  p.Slider(1, 216);
  p.Slider(2, 217);
  p.Slider(5, 218);
}

// Models 5 and 7 have two pages, and their first pages share ids 220 to 229. Id 230 serves both
// second pages, through slider 10 for model 5 and slider 0 for model 7.
void Eq(LabelProbe& p, uint8_t m) {
  const bool firstPage5 = m == 5 && g_PanelPages[1] == 0;
  const bool firstPage7 = m == 7 && g_PanelPages[2] == 0;
  if (m == 0) {
    for (int k = 0; k < 4; ++k) p.Slider(10 + k, 220 + k);
  }
  if (In(m, {1, 2, 3, 4, 6}) || firstPage5 || firstPage7) {
    for (int k = 0; k <= 5; ++k) p.Slider(k, 220 + k);
  }
  if (In(m, {4, 6}) || firstPage5 || firstPage7) p.Slider(6, 226);
  if (firstPage5 || firstPage7) {
    p.Slider(7, 227);
    p.Slider(8, 228);
    p.Slider(9, 229);
  }
  if (m == 7 && !firstPage7) {
    for (int k = 0; k <= 7; ++k) p.Slider(k, 230 + k);
  }
  if (m == 5 && !firstPage5) p.Slider(10, 230);
}

// On most layouts the id is 238 + slider, so a missing slider leaves a gap: model 9 has no slider
// 3 and no id 241.
void Delay(LabelProbe& p, uint8_t m) {
  const bool first7 = m == 7 && g_PanelPages[4] == 0;
  const bool first8 = m == 8 && g_PanelPages[5] == 0;
  const bool common = In(m, {2, 4, 5, 6, 10, 11, 12, 13}) || first7 || first8;
  if (In(m, {0, 1, 3})) {
    for (int k = 0; k < 4; ++k) p.Slider(k, 238 + k);
  }
  if (m == 9) {
    p.Slider(0, 238);
    p.Slider(1, 239);
    p.Slider(2, 240);
    p.Slider(4, 242);
  }
  if (common) {
    for (int k = 0; k <= 4; ++k) p.Slider(k, 238 + k);
    if (m != 2) p.Slider(5, 243);
  }
  if (first7 || first8) {
    p.Slider(6, 244);
    p.Slider(8, 246);
    p.Slider(9, 247);
  }
  if (In(m, {11, 12, 13}) || first7 || first8) p.Slider(7, 245);
  if (m == 7 && !first7) p.Slider(11, 249);
  // Here the ids start again at 248 for slider 0. Slider 6 is skipped but no id is, so slider 7
  // gets 254.
  if (m == 8 && !first8) {
    for (int k = 0; k <= 5; ++k) p.Slider(k, 248 + k);
    p.Slider(7, 254);
  }
}

// Ids are 256 + slider throughout. Models 3, 4, 7, 8 and 10 have pages; away from the first page,
// 3, 4 and 10 keep only id 266, and 7 and 8 have no label at all.
void Reverb(LabelProbe& p, uint8_t m) {
  const bool first3 = m == 3 && g_PanelPages[6] == 0;
  const bool first4 = m == 4 && g_PanelPages[7] == 0;
  const bool first8 = m == 8 && g_PanelPages[8] == 0;
  const bool first10 = m == 10 && g_PanelPages[9] == 0;
  if (In(m, {0, 1, 2, 5, 6, 9})) {
    for (int k = 0; k <= 4; ++k) p.Slider(k, 256 + k);
  }
  if (In(m, {6, 9})) {
    p.Slider(5, 261);
    p.Slider(7, 263);
  }
  if (In(m, {0, 1, 2, 5})) p.Slider(6, 262);
  if (first3 || first4 || first8 || first10) {
    for (int k = 0; k <= 7; ++k) p.Slider(k, 256 + k);
  }
  if (first3 || first4) p.Slider(8, 264);
  if (first8) p.Slider(9, 265);
  if ((m == 3 && !first3) || (m == 4 && !first4) || (m == 10 && !first10)) p.Slider(10, 266);
  if (m == 7 && g_PanelPages[12] == 0) {
    for (int k = 0; k <= 6; ++k) p.Slider(k, 256 + k);
    p.Slider(8, 264);
  }
}

}  // namespace

// Returns 0 when the point is on no label of the selected module or the module is not listed. The
// probe is filled by the module's own function, so a label that is not shown for the model or page
// is not found.
int ValueLabelAt(uint16_t x, uint16_t y) {
  LabelProbe p{x, y};
  const int module = g_SelectedModule;
  const uint8_t m = ModelByteOf(module);
  switch (module) {
    case ModuleSynth: Synth(p); break;
    case ModuleComp: Comp(p, m); break;
    case ModuleWah: Wah(p, m); break;
    case ModuleFxA: Fx(p, m, 0, 270); break;
    case ModuleFxB: Fx(p, m, 3, 285); break;
    case ModuleDsOd:
      for (int k = 0; k < 5; ++k) p.Slider(10 + k, 188 + k);
      break;
    case ModuleAmp:
      for (int k = 0; k < 4; ++k) p.Slider(k, 193 + k);
      p.Slider(6, 197);
      p.Slider(9, 200);
      // Sliders 7 and 8 count only while word 5 is not 0; ids 198 and 199 stay reserved for them
      // otherwise.
      if (Word(ModuleAmp, 5) != 0) {
        p.Slider(7, 198);
        p.Slider(8, 199);
      }
      break;
    case ModuleCab: Cab(p, m); break;
    case ModuleNs:
      p.Slider(10, 210);
      p.Slider(11, 211);
      // The labels build up with the model: two for every model, a third for 1 and 2, and two more
      // for 2 alone.
      if (m == 1 || m == 2) p.Slider(12, 212);
      if (m == 2) {
        p.Slider(13, 213);
        p.Slider(14, 214);
      }
      break;
    case ModuleToneCap: ToneCap(p, m); break;
    case ModuleEq: Eq(p, m); break;
    case ModuleDelay: Delay(p, m); break;
    case ModuleReverb: Reverb(p, m); break;
    case ModuleVol:
      p.Slider(10, 267);
      p.Slider(11, 268);
      p.Slider(12, 269);
      break;
    case ModuleFxLoop:
      p.Slider(10, 318);
      p.Slider(11, 319);
      if (g_EditPreset.fxLoop.loopMode != 0) {
        p.Rect(702, 406, 760, 429, 320);
        p.Rect(362, 406, 420, 429, 879);
      }
      break;
    default: break;
  }
  return p.id;
}
