/*
 * Turns a label id into the rectangle where the value edit box opens, and shows the box there.
 * PlaceValueEditBox asks ValueEditBoxPlace for the rectangle under the state lock; that function
 * uses fixed coordinates for some ids and a slider's track for the others. For module panels
 * PanelLabelSlider picks the slider from the id and the module's current model in g_EditPreset,
 * because one label can sit beside different sliders, or none, depending on the model.
 */
#include "entry/box_placement.h"

#include <initializer_list>
#include <mutex>

#include "catalogue/module_ids.h"
#include "catalogue/preset_record.h"
#include "catalogue/state_mutex.h"
#include "entry/merge_label_layout.h"
#include "entry/typed_module_panel.h"
#include "entry/value_edit_box.h"
#include "entry/value_edit_state.h"
#include "link/link_ui_state.h"
#include "ui/layout_tables.h"

namespace {

constexpr int kNone = -1;
constexpr int kBoxWidth = 58;
constexpr int kBoxHeight = 23;

bool In(int m, std::initializer_list<int> set) {
  for (int v : set) {
    if (v == m) return true;
  }
  return false;
}
bool Between(int m, int a, int b) { return a <= m && m <= b; }

// The box hangs off the track's top right corner: the first margin moves it right of the track,
// the second lifts it above the top.
BoxPlace SliderLabelPlace(int slider) {
  const LayoutRect& t = SliderTrackRect(slider);
  return BoxPlace{t.right + g_ValueLabelMargins[0], t.top - g_ValueLabelMargins[1], kBoxWidth,
                  kBoxHeight};
}

// A module without a record reads as model 0, so callers cannot tell the two apart; a missing CAB,
// for instance, is looked up as g_CabPanelPages[0].
int ModelOf(int module) {
  const ModuleRecord* r = ModuleRecordOf(&g_EditPreset, module);
  return r ? r->model : 0;
}

// The first two sets share no model, and 3, 22 and 23 are in neither; the third overlaps the
// second, and FxSlider uses it for k 4 alone.
bool InT1(int m) { return In(m, {1, 2, 4, 14, 16, 24, 25, 26, 28, 33}); }
bool InT2(int m) {
  return In(m, {0, 15, 27, 34}) || Between(m, 5, 13) || Between(m, 17, 21) || Between(m, 29, 32);
}
bool InT3(int m) { return In(m, {12, 13, 15, 22, 23, 30, 31, 32}); }

// k is the label's offset from the first id of its FX panel, so FX A and FX B share one table.
// With k 2, model 4 gives slider 2, model 5 gives 12 and model 3 gives none.
int FxSlider(int k, int m) {
  switch (k) {
    case 0:
    case 1: return InT1(m) ? k : 10 + k;
    case 2:
      if (InT1(m)) return 2;
      return m == 3 ? kNone : 12;
    case 3:
      if (InT1(m)) return 3;
      return InT2(m) ? 13 : kNone;
    case 4:
      if (InT1(m) && m != 24 && m != 25) return 4;
      return InT3(m) ? 14 : kNone;
    case 5: return InT1(m) ? 5 : kNone;
    case 6:
    case 8: return In(m, {2, 26}) ? k : kNone;
    case 7:
    case 9: return m == 2 ? k : kNone;
    case 10:
    case 11:
    case 12:
    case 13:
    case 14: return m == 2 ? k : kNone;  // model 2's second page
    default: return kNone;
  }
}

// The slider whose value label a module-panel label uses; kNone for none.
// The labels of the second pages (EQ 230 .. 237, DELAY 248 .. 254, REVERB
// 266, FX A 280 .. 284, FX B 295 .. 299) get the box too, at the places the
// click test records them, so that their values can be typed as well.
int PanelLabelSlider(int id) {
  const int module = ModuleOfPanelLabel(id);
  const int m = ModelOf(module);
  switch (module) {
    case ModuleSynth:
      if (id <= 168) {
        // Labels repeat in groups of seven that share sliders 1, 2, 3, 6, 7, 8 and 9. Ids 151 and
        // 158 both give k 3, hence slider 6.
        int k = (id - 148) % 7;
        return k < 3 ? 1 + k : 3 + k;
      }
      return id == 169 ? 10 : 11;
    case ModuleComp: {
      // Wide models count their sliders from 0, the others from 10: id 172 is slider 1 for model 6
      // and slider 11 for model 0.
      const bool wide = In(m, {6, 7});
      switch (id) {
        case 171:
        case 172: return wide ? id - 171 : id - 161;
        case 173:
        case 174:
          if (wide) return id - 171;
          return In(m, {0, 1, 8}) ? kNone : id - 161;
        case 175:
          if (wide) return 4;
          return m == 4 ? 14 : kNone;
        case 176: return wide ? 5 : kNone;
        default: return m == 7 ? id - 171 : kNone;
      }
    }
    case ModuleWah: {
      const bool wide = In(m, {5, 6, 7});
      if (id <= 184) return wide ? id - 181 : id - 171;
      if (id == 185) return m == 3 ? 14 : m == 5 ? 4 : kNone;
      if (id == 186) return wide ? 5 : kNone;
      return m == 5 ? 6 : kNone;
    }
    case ModuleDsOd: return id - 178;
    case ModuleAmp: return id <= 196 ? id - 193 : id - 191;
    case ModuleCab: {
      // The bound check keeps a model beyond the table from reading past its end; such a model
      // counts as page 0.
      const int page = m < kCabPanelPageCount ? g_CabPanelPages[m] : 0;
      static const int kCabSliders[4] = {1, 2, 4, 5};
      if (Between(id, 201, 204)) return page == 0 ? kCabSliders[id - 201] : kNone;
      if (Between(id, 205, 208)) {
        // Tested before the page, so models from 43 up use sliders 10 to 13 whatever their page
        // is.
        if (m >= 43) return 10 + (id - 205);
        return page == 0 ? 6 + (id - 205) : kNone;
      }
      return kNone;  // 209 and 350: places of their own
    }
    case ModuleNs:
      if (id <= 211) return id - 200;
      if (id == 212) return In(m, {1, 2}) ? 12 : kNone;
      return m == 2 ? id - 200 : kNone;
    case ModuleToneCap: {
      static const int kToneCapSliders[4] = {0, 1, 2, 5};
      // The table covers ids 215 to 218 only; ValueEditBoxPlace answers 219 itself before it gets
      // here.
      return kToneCapSliders[id - 215];
    }
    case ModuleEq:
      // Model 0 has its first four labels on sliders 10 to 13, other models on 0 to 3.
      if (id <= 223) return m == 0 ? id - 210 : id - 220;
      if (id <= 225) return m == 0 ? kNone : id - 220;
      if (id == 226) return Between(m, 4, 7) ? 6 : kNone;
      if (id <= 229) return In(m, {5, 7}) ? id - 220 : kNone;
      // Second pages: model 5 shows 230 alone on slider 10, model 7 shows
      // 230 .. 237 on sliders 0 .. 7.
      if (id == 230 && m == 5) return 10;
      return m == 7 ? id - 230 : kNone;
    case ModuleDelay:
      switch (id) {
        case 238:
        case 239:
        case 240: return id - 238;
        case 241: return m == 9 ? kNone : 3;
        case 242: return In(m, {0, 1, 3}) ? kNone : 4;
        case 243: return (Between(m, 0, 3) || m == 9) ? kNone : 5;
        case 244: return In(m, {7, 8}) ? 6 : kNone;
        case 245: return In(m, {7, 8, 11, 12, 13}) ? 7 : kNone;
        case 246:
        case 247: return In(m, {7, 8}) ? id - 238 : kNone;
        // Second pages: model 7 shows 249 on slider 11; model 8 shows 248 ..
        // 253 on sliders 0 .. 5 and 254 on slider 7.
        case 249:
          if (m == 7) return 11;
          return m == 8 ? 1 : kNone;
        case 254: return m == 8 ? 7 : kNone;
        default: return m == 8 ? id - 248 : kNone;  // 248, 250 .. 253
      }
    case ModuleReverb:
      switch (id) {
        case 261: return In(m, {0, 1, 2, 5}) ? kNone : 5;
        case 262: return In(m, {6, 9}) ? kNone : 6;
        case 263: return In(m, {0, 1, 2, 5}) ? kNone : 7;
        case 264: return In(m, {3, 4, 7, 8}) ? 8 : kNone;
        case 265: return In(m, {3, 4, 8, 10}) ? 9 : kNone;
        case 266: return In(m, {3, 4, 10}) ? 10 : kNone;  // their second pages
        default: return id <= 260 ? id - 256 : kNone;
      }
    case ModuleVol: return id - 257;
    case ModuleFxA: return FxSlider(id - 270, m);
    case ModuleFxB: return FxSlider(id - 285, m);
    default: return kNone;
  }
}

}  // namespace

// Returns false and leaves *place untouched when the id has no box for the current model. The
// caller holds g_StateMutex, since the module branches read g_EditPreset.
bool ValueEditBoxPlace(int id, BoxPlace* place) {
  BoxPlace p{0, 0, kBoxWidth, kBoxHeight};
  if (id == 10) {
    p = BoxPlace{889, 128, 53, 19};
  } else if (id == 320) {
    p = BoxPlace{703, 406, 59, 23};
  } else if (id == 879) {
    p = BoxPlace{362, 406, kBoxWidth, kBoxHeight};
  } else if (id == 318 || id == 319) {
    p = SliderLabelPlace(id - 308);
  } else if (id == 209 || id == 350) {
    const int m = ModelOf(ModuleCab);
    // The opposite of PanelLabelSlider's page test: these two labels have a box only on a nonzero
    // page, where 201 to 204 have none.
    if (m >= kCabPanelPageCount || g_CabPanelPages[m] == 0) return false;
    p = BoxPlace{id == 209 ? 352 : 704, 371, kBoxWidth, kBoxHeight};
  } else if (Between(id, 300, 313)) {
    p = SliderLabelPlace(31 + (id - 300));
  } else if (Between(id, 855, 866)) {
    // The row pitch is fractional and the sum is cut to whole pixels per row, so the error does
    // not add up: id 857 gives 285.82, hence y 285.
    p = BoxPlace{553, static_cast<int>(238 + 23.91 * (id - 855)), 192, 24};
  } else if (Between(id, 867, 878)) {
    // Same rows as 855 to 866, but starting 18 pixels further right and 18 narrower, so both
    // columns end at x 745.
    p = BoxPlace{571, static_cast<int>(238 + 23.91 * (id - 867)), 174, 24};
  } else if (Between(id, 500, 520)) {
    // Three rows of seven ids share sliders 16 to 22; 500, 507 and 514 all land on slider 16.
    p = SliderLabelPlace(16 + (id - 500) % 7);
  } else if (id == 521 || id == 522) {
    p = SliderLabelPlace(26 + (id - 521));
  } else if (Between(id, 324, 348)) {
    p = BoxPlace{434, 170 + 23 * (id - 324), 261, 23};
  } else if (id == 219) {
    // This has to come before the general module branch, whose TONE CAP table has no entry for
    // 219.
    p = SliderLabelPlace(6);  // the TONE CAP label beside slider 6
  } else if (ModuleOfPanelLabel(id) != 0) {
    const int slider = PanelLabelSlider(id);
    if (slider == kNone) return false;
    p = SliderLabelPlace(slider);
  } else {
    return false;
  }
  *place = p;
  return true;
}

void PlaceValueEditBox(int id) {
  BoxPlace p;
  bool placed;
  {
    // The lock covers only the lookup and is released before the box is shown.
    std::lock_guard<StateMutex> lock(g_StateMutex);
    placed = ValueEditBoxPlace(id, &p);
  }
  if (placed) {
    g_ValueEditBoxOps.show(p.x, p.y, p.width, p.height);
    // Each of the two list columns has its own flag, raised only when its box was placed; nothing
    // here lowers them.
    if (Between(id, 855, 866)) g_MidiListEditFlagsRef[0] = 1;
    if (Between(id, 867, 878)) g_MidiListEditFlagsRef[1] = 1;
  }
  // Runs for every id, even when no box was placed above.
  PlaceValueEditBoxModulePage(id);
}
