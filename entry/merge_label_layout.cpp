/*
 * Works out which value labels the MERGE panel shows and where the edit box goes over them.
 * MergeLabelsOf picks a layout from the module, its model byte and its page byte, and a Builder
 * writes the labels into the caller's array; the hit test reads the same list.
 * PlaceValueEditBoxModulePage searches that list for an id, falls back to ExtraPosition, and shows
 * the box after dropping the lock. The helpers read shared state without locking, so g_StateMutex
 * must already be held when they run.
 */
#include "entry/merge_label_layout.h"

#include <initializer_list>
#include <mutex>

#include "catalogue/module_ids.h"
#include "catalogue/preset_record.h"
#include "catalogue/state_mutex.h"
#include "entry/value_edit_box.h"
#include "link/link_ui_state.h"

namespace {

// First position of each column. The columns follow one another, so a Run of more than five would
// spill into the next one.
constexpr int kL1 = 0, kR1 = 5, kM1 = 10;
constexpr int kBoxWidth = 58;
constexpr int kBoxHeight = 23;
constexpr int kFixedLoopBoxWidth = 60;

bool In(int m, std::initializer_list<int> set) {
  for (int v : set) {
    if (v == m) return true;
  }
  return false;
}
bool Between(int m, int a, int b) { return a <= m && m <= b; }

// Appends labels to the caller's array without a bounds check. The fullest layouts here hold ten
// labels, two columns of five, which fits kMaxMergeLabels; a new layout must stay within it too.
struct Builder {
  MergeLabel* out;
  int base;  // 500 for SYNTH, 501 for the others
  int n = 0;
  // Position and index advance together: Run(kL1, 5, 23) puts indices 23 to 27 at L1 to L5, with
  // ids 524 to 528.
  void Run(int firstPosition, int count, int firstIndex) {
    for (int i = 0; i < count; ++i) One(firstPosition + i, firstIndex + i);
  }
  void One(int position, int index) {
    out[n++] = MergeLabel{position, index, base + index, false, MergeLabelRect(position)};
  }
  // For labels that don't stand beside their track. The id is passed in because two labels can
  // share one index: 76 has ids 577 and 578. The position still says which track belongs to the
  // label.
  void Fixed(int position, int index, int id, LayoutRect rect) {
    out[n++] = MergeLabel{position, index, id, true, rect};
  }
};

// A module without a record counts as model 0.
int ModelOf(int module) {
  const ModuleRecord* r = ModuleRecordOf(&g_EditPreset, module);
  return r ? r->model : 0;
}
// Entries of g_PanelPages as used below: 0 FX A, 1 and 2 EQ models 5 and 7, 3 FX B, 4 and 5 DELAY
// models 7 and 8, 6 to 9 REVERB models 3, 4, 8 and 10, and 10 SYNTH, which holds a page number
// instead of a flag.
bool SecondPage(int entry) { return g_PanelPages[entry] != 0; }
int CabPage(int model) {
  return model >= 0 && model < kCabPanelPageCount ? g_CabPanelPages[model] : 0;
}

// Shared by FX A (base 40) and FX B (base 106). Only model 2 has a second page, whose M1 is base +
// 10: index 50 for FX A, 116 for FX B.
void FxLabels(Builder& b, int m, int base, bool secondPage) {
  if (In(m, {0, 5, 17, 21, 27, 29, 34})) {
    b.Run(kM1, 4, base);
  } else if (In(m, {1, 4, 14, 16, 28, 33})) {
    b.Run(kL1, 5, base);
    b.One(kR1, base + 5);
  } else if (m == 2) {
    if (secondPage) {
      b.Run(kM1, 5, base + 10);
    } else {
      b.Run(kL1, 5, base);
      b.Run(kR1, 5, base + 5);
    }
  } else if (m == 3) {
    b.Run(kM1, 2, base);
  } else if (In(m, {12, 13, 15, 30, 31, 32})) {
    b.Run(kM1, 5, base);
  } else if (In(m, {22, 23})) {
    b.Run(kM1, 3, base);
    // Skips base + 3: for FX A, M4 carries index 44 and so id 545.
    b.One(kM1 + 3, base + 4);
  } else if (In(m, {24, 25})) {
    b.Run(kM1, 4, base);
    // Skips base + 4 in the same way.
    b.One(kM1 + 4, base + 5);
  } else if (m == 26) {
    b.Run(kL1, 5, base);
    b.Run(kR1, 2, base + 5);
    // Skips base + 7, so R3 of FX A carries index 48, id 549.
    b.One(kR1 + 2, base + 8);
  } else if (Between(m, 6, 11) || Between(m, 18, 20) || Between(m, 35, 39)) {
    // The branches together cover models 0 to 39 once each; a higher model gets no labels.
    b.Run(kM1, 3, base);
  }
}

}  // namespace

const LayoutRect& MergeTrackRect(int position) { return g_ButtonRects[30 + position]; }

// Left and right margins both count from the track's right edge, upper and lower both from its
// top, so the track's height has no effect on the label.
LayoutRect MergeLabelRect(int position) {
  const LayoutRect& t = MergeTrackRect(position);
  return LayoutRect{t.right + g_ValueLabelMargins[0], t.top - g_ValueLabelMargins[1],
                    t.right + g_ValueLabelMargins[2], t.top + g_ValueLabelMargins[3]};
}

int MergeLabelsOf(int module, MergeLabel out[kMaxMergeLabels]) {
  Builder b{out, module == ModuleSynth ? 500 : 501};
  const int m = ModelOf(module);
  switch (module) {
    case ModuleSynth:
      // Pages 0 to 2 show seven labels each and page 3 a single one. On page 1, L1 is index 7 (id
      // 507) and R2 is index 13 (id 513).
      switch (g_PanelPages[10]) {
        case 0: b.Run(kL1, 5, 0); b.Run(kR1, 2, 5); break;
        case 1: b.Run(kL1, 5, 7); b.Run(kR1, 2, 12); break;
        case 2: b.Run(kL1, 5, 14); b.Run(kR1, 2, 19); break;
        case 3: b.One(kM1, 21); break;
        default: break;
      }
      break;
    case ModuleComp:
      if (In(m, {0, 1, 8})) b.Run(kM1, 2, 23);
      else if (In(m, {2, 3, 5})) b.Run(kM1, 4, 23);
      else if (m == 4) b.Run(kM1, 5, 23);
      else if (m == 6) { b.Run(kL1, 5, 23); b.One(kR1, 28); }
      else if (m == 7) { b.Run(kL1, 5, 23); b.Run(kR1, 5, 28); }
      else if (m == 9) b.Run(kM1, 3, 23);
      break;
    // Models 6 and 7 leave out index 37: their M5 carries 38, id 539.
    case ModuleWah:
      if (In(m, {0, 1, 2, 4, 8, 9})) b.Run(kM1, 4, 33);
      else if (m == 3) b.Run(kM1, 5, 33);
      else if (m == 5) { b.Run(kL1, 5, 33); b.Run(kR1, 2, 38); }
      else if (In(m, {6, 7})) { b.Run(kM1, 4, 33); b.One(kM1 + 4, 38); }
      break;
    case ModuleFxA: FxLabels(b, m, 40, SecondPage(0)); break;
    case ModuleFxB:
      // FxLabels also knows models 35 to 39, but FX B shows nothing for them.
      if (m <= 34) FxLabels(b, m, 106, SecondPage(3));
      break;
    case ModuleDsOd: b.Run(kM1, 5, 55); break;
    case ModuleAmp: b.Run(kL1, 5, 60); b.Run(kR1, 3, 65); break;
    case ModuleCab:
      if (CabPage(m) == 0) {
        b.Run(kL1, 5, 68);
        b.Run(kR1, 3, 73);
      } else {
        b.Fixed(kM1, 76, 577, LayoutRect{352, 336, 410, 358});
        b.Fixed(kM1, 76, 578, LayoutRect{704, 336, 762, 358});
      }
      break;
    case ModuleNs:
      if (m == 0) b.Run(kM1, 2, 78);
      else if (m == 1) b.Run(kM1, 3, 78);
      else if (m == 2) b.Run(kM1, 5, 78);
      break;
    case ModuleToneCap: b.Run(kL1, 3, 83); b.One(kR1, 86); break;
    case ModuleEq:
      // For models 5 and 7 the second-page tests must come before the shared first-page branch,
      // which would otherwise take both pages.
      if (m == 0) b.Run(kM1, 4, 88);
      else if (Between(m, 1, 3)) { b.Run(kL1, 5, 88); b.One(kR1, 93); }
      else if (In(m, {4, 6})) { b.Run(kL1, 5, 88); b.Run(kR1, 2, 93); }
      else if (m == 5 && SecondPage(1)) b.One(kM1, 98);
      else if (m == 7 && SecondPage(2)) { b.Run(kL1, 5, 98); b.Run(kR1, 3, 103); }
      else if (In(m, {5, 7})) { b.Run(kL1, 5, 88); b.Run(kR1, 5, 93); }
      break;
    case ModuleDelay:
      // As in EQ, second pages are tested first. Some models leave gaps in the indices: model 9
      // puts 125 at M4, and models 11 and 13 go from 126 to 128.
      if (In(m, {0, 1, 3})) b.Run(kM1, 4, 121);
      else if (m == 2) b.Run(kM1, 5, 121);
      else if (In(m, {4, 5, 6, 10})) { b.Run(kL1, 5, 121); b.One(kR1, 126); }
      else if (m == 7 && SecondPage(4)) b.One(kM1, 132);
      else if (m == 8 && SecondPage(5)) { b.Run(kL1, 5, 131); b.Run(kR1, 2, 136); }
      else if (In(m, {7, 8})) { b.Run(kL1, 5, 121); b.Run(kR1, 5, 126); }
      else if (m == 9) { b.Run(kM1, 3, 121); b.One(kM1 + 3, 125); }
      else if (In(m, {11, 13})) { b.Run(kL1, 5, 121); b.One(kR1, 126); b.One(kR1 + 1, 128); }
      else if (m == 12) { b.Run(kL1, 5, 121); b.Run(kR1, 2, 126); }
      break;
    case ModuleReverb: {
      const bool second = (m == 3 && SecondPage(6)) || (m == 4 && SecondPage(7)) ||
                          (m == 8 && SecondPage(8)) || (m == 10 && SecondPage(9));
      // The second page of these models has a single label; that of model 8 has none.
      if (In(m, {3, 4, 10}) && second) { b.One(kM1, 148); break; }
      if (m == 8 && second) break;
      if (m > 10) break;  // no such model: no labels
      // Left column common to the remaining states; the models differ only in the right column.
      b.Run(kL1, 5, 138);
      if (In(m, {0, 1, 2, 5})) b.One(kR1, 144);
      else if (In(m, {3, 4})) b.Run(kR1, 4, 143);
      else if (In(m, {6, 9})) { b.One(kR1, 143); b.One(kR1 + 1, 145); }
      else if (m == 7) { b.Run(kR1, 2, 143); b.One(kR1 + 2, 146); }
      else if (m == 8) { b.Run(kR1, 3, 143); b.One(kR1 + 3, 147); }
      else if (m == 10) b.Run(kR1, 3, 143);
      break;
    }
    case ModuleVol: b.Run(kM1, 3, 149); break;
    case ModuleFxLoop:
      b.Run(kM1, 2, 152);
      // The third slider has a label on either side. Both carry index 154, so its track answers
      // 854 whichever is matched.
      b.Fixed(kM1 + 2, 154, 880, LayoutRect{365, 406, 424, 428});
      b.Fixed(kM1 + 2, 154, 655, LayoutRect{685, 406, 743, 429});
      break;
    default: break;
  }
  return b.n;
}

// Ids 524 to 533 are COMP's indices 23 to 32, so they follow COMP's own model even while another
// module is selected.
int MergePlacementModule(int controlId) {
  return Between(controlId, 524, 533) ? static_cast<int>(ModuleComp) : g_SelectedModule.load();
}

namespace {

// The places the placement also answers in states whose layout shows no
// such label (position, or -1).
int ExtraPosition(int module, int m, int id) {
  switch (module) {
    case ModuleComp:
      if (m == 9 && id == 527) return kM1 + 3;
      break;
    case ModuleToneCap:
      if (id == 588) return kR1 + 1;
      break;
    case ModuleEq:
      // On these second pages the first-page ids keep their first-page places. Model 5 also
      // answers ids 600 to 606 where model 7's second page has them: 600 is index 99, at L2.
      if ((m == 5 && SecondPage(1)) || (m == 7 && SecondPage(2))) {
        if (Between(id, 589, 593)) return kL1 + (id - 589);
        if (id == 594) return kR1;
        if (m == 5 && Between(id, 600, 603)) return kL1 + 1 + (id - 600);
        if (m == 5 && Between(id, 604, 606)) return kR1 + (id - 604);
      }
      break;
    case ModuleDelay:
      // Same rule for DELAY: first-page ids 622 to 631 still map to L1 to R5 on the second page.
      if ((m == 7 && SecondPage(4)) || (m == 8 && SecondPage(5))) {
        if (Between(id, 622, 626)) return kL1 + (id - 622);
        if (Between(id, 627, 631)) return kR1 + (id - 627);
      }
      if (m == 9 && id == 625) return kM1 + 3;
      if (m == 12 && id == 629) return kR1 + 2;
      break;
    case ModuleReverb:
      if (id == 648 && ((m == 3 && !SecondPage(6)) || (m == 4 && !SecondPage(7)) ||
                        (m == 10 && !SecondPage(9)))) {
        return kR1 + 4;
      }
      if (id == 646 && m == 7) return kR1 + 2;
      if (id == 647 && m == 8 && !SecondPage(8)) return kR1 + 3;
      break;
    default: break;
  }
  return -1;
}

// Where the box goes over a MERGE label (left, top, width); false for none.
// Reads the edit copy and the panel pages: caller holds g_StateMutex.
bool ModulePageBoxAt(int id, int* left, int* top, int* width) {
  const int module = MergePlacementModule(id);
  MergeLabel labels[kMaxMergeLabels];
  const int n = MergeLabelsOf(module, labels);
  for (int i = 0; i < n; ++i) {
    if (labels[i].id != id) continue;
    *left = labels[i].rect.left;
    *top = labels[i].rect.top;
    *width = labels[i].fixed && (id == 880 || id == 655) ? kFixedLoopBoxWidth : kBoxWidth;
    return true;
  }
  // Asked only after the list has no match, so a label that is shown takes precedence over an
  // extra place.
  const int position = ExtraPosition(module, ModelOf(module), id);
  if (position < 0) return false;
  const LayoutRect r = MergeLabelRect(position);
  *left = r.left;
  *top = r.top;
  *width = kBoxWidth;
  return true;
}

}  // namespace

void PlaceValueEditBoxModulePage(int id) {
  // SYNTH's ids lie below 524 and are turned away here, before the lock is taken.
  if (!Between(id, 524, 655) && id != 880) return;
  int left = 0, top = 0, width = 0;
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    if (!ModulePageBoxAt(id, &left, &top, &width)) return;
  }
  g_ValueEditBoxOps.show(left, top, width, kBoxHeight);
}
