/*
 * Paints the stored pedal values of the selected module around its sliders and lets a clear icon
 * remove a pair. DrawMergeMarkers takes the rows from the panel layout, DrawRowOfSlider drops
 * those the present settings rule out, and DrawMergeMarkerRows treats one row at a time, clear
 * first and drawing after, so a removed pair is gone in the same pass. Flags and knob positions
 * come from g_MergeRowTable, and a clear also zeroes the values in g_MergeCurrent. Rows compare
 * the clicked id with their own, so it is used up last.
 */
#include "exp/exp_page_markers.h"

#include <cstdint>

#include "catalogue/merge_store.h"
#include "catalogue/module_ids.h"
#include "catalogue/preset_record.h"
#include "catalogue/tone_capture.h"
#include "exp/exp_page_state.h"
#include "exp/merge_index_list.h"
#include "exp/merge_panel_layout.h"
#include "exp/merge_row_table.h"
#include "link/link_ui_state.h"
#include "ui/back_buffer.h"
#include "ui/draw.h"
#include "ui/image_table.h"
#include "ui/layout_tables.h"
#include "ui/ui_state.h"

namespace {

constexpr uint32_t kExp1BarColour = 0xFFCC00;  // red 0, green 204, blue 255
constexpr uint32_t kExp2BarColour = 0xAC29D6;  // red 214, green 41, blue 172
constexpr int kImageExp1Clear = 215;
constexpr int kImageExp2Clear = 217;
constexpr int kImageValue1 = 219;
constexpr int kImageValue0 = 220;
constexpr int kImageValue3 = 221;
constexpr int kImageValue2 = 222;
// Clear icon ids are a base plus the panel position: position 10 has 666 for EXP1 and 681 for
// EXP2. The two ranges of 15 adjoin, 656 to 670 and 671 to 685.
constexpr int kExp1ClearIdBase = 656;
constexpr int kExp2ClearIdBase = 671;
constexpr int kMergePositions = 15;
constexpr int kSynthThruLevelNext = 22;  // SYNTH word 31, drawn on the common page
constexpr int kToneCapSpareRow = 87;
constexpr int kDelayKeptIndex = 128;


uint8_t ModelOf(int module) {
  const ModuleRecord* r = ModuleRecordOf(&g_EditPreset, module);
  return r != nullptr ? r->model : 0;
}

uint16_t WordOf(int module, int word) {
  const ModuleRecord* r = ModuleRecordOf(&g_EditPreset, module);
  return (r != nullptr && word >= 0 && word < kModuleWordCount) ? r->words[word] : 0;
}

// The table is flat, one run of slots per kind, so both parts are range-checked before they form
// the index; a pair outside the table counts as missing.
bool ToneCaptureMissing() {
  const int slot = ModelOf(ModuleToneCap);
  const int kind = WordOf(ModuleToneCap, 5);
  if (slot >= kToneCaptureSlots || kind >= kToneCaptureKinds) return true;
  return g_ToneCapSlotKinds[kind * kToneCaptureSlots + slot] == 0;
}

bool SynthRefused(int index) {
  const int page = MergePageByte(10);
  if (page < 0 || page > 2) return false;
  const int fc = 3 + 7 * page;  // 3, 10, 17
  // The gate word moves with the voice: on page 1 it is word 14, and while that is 0 indices 10
  // and 11 are refused.
  if (WordOf(ModuleSynth, 10 * page + 4) == 0 && (index == fc || index == fc + 1)) return true;
  return index == fc + 2;       // the voice's Pattern: 5, 12, 19
}

bool DelayRefused(int index) {
  const int model = ModelOf(ModuleDelay);
  // A sync word of exactly 1 rules out the indices named for that model; the word's place differs
  // between models.
  auto sync = [](int word) { return WordOf(ModuleDelay, word) == 1; };
  switch (model) {
    case 0: case 1: case 3: return sync(4) && index == 123;
    case 2: return sync(5) && index == 124;
    case 4: case 5: case 6: return sync(6) && index == 123;
    case 7: return sync(12) && MergePageByte(4) == 0 && (index == 125 || index == 128);
    case 8:
      if (!sync(18)) return false;
      if (MergePageByte(5) == 0) return index == 125 || index == 128;
      return index == 131 || index == 134;
    case 9: return sync(5) && index == 123;
    case 10: return sync(6) && index == 123;
    case 11: case 12: case 13: return sync(8) && index == 123;
    default: return false;
  }
}

// Shift that brings a knob x computed for another column onto the track of
// slot s.
int ColumnShift(int x, int slot, const LayoutRect& t, bool wideColumns) {
  // The caller subtracts the result, so 222 moves a knob left: x 530 on a left-column slot is
  // drawn at 308, and 300 on a middle-column slot at 522.
  int d = 0;
  if (slot >= 16 && slot <= 20 && x > t.right) d = 222;
  if (slot >= 26 && slot <= 30 && x < t.left - 6) d = -222;
  // These run last, so at slot 30 the wide spacing applies to an x beyond the right edge, while an
  // x short of the left edge keeps -222.
  if (wideColumns) {
    if (slot == 30 && x > t.right) d = 310;
    if (slot == 21 && x < t.left - 6) d = -310;
  }
  return d;
}

bool WideColumns(int module) {
  const int model = ModelOf(module);
  if (module == ModuleWah) return model == 4 || model == 5 || model == 9;
  if (module == ModuleFxA || module == ModuleFxB) {
    switch (model) {
      case 1: case 2: case 4: case 14: case 16: case 24: case 25: case 26: case 28: case 33: return true;
      default: return false;
    }
  }
  return false;
}

// The icons stand further right on the CAB mix page and on FX LOOP.
int IconOffset(int module) {
  if (module == ModuleFxLoop) return 140;
  if (module == ModuleCab && MergeCabPage(ModelOf(ModuleCab)) != 0) return 140;
  return 100;
}

void ClearRowPair(int index, int pedal) {
  // Flags are stored by value but knob positions by slot, in the order value 1, 0, 3, 2, so the
  // two arrays need different indices for one pedal.
  const int a = pedal == 0 ? 1 : 3;  // value 1 / 3: knob slot 0 / 2
  const int b = pedal == 0 ? 0 : 2;
  g_MergeRowTable.enabled[a][index] = 0;
  g_MergeRowTable.enabled[b][index] = 0;
  g_MergeRowTable.knobX[index][pedal * 2] = 0;
  g_MergeRowTable.knobX[index][pedal * 2 + 1] = 0;
  ClearMergeCellPair(index, pedal);
}

// Marker row of one slider, subject to the module's row rules.
void DrawRowOfSlider(int module, int index, int position) {
  if (index < 0 || index >= kMergeParamCount) return;
  if (MergeStoreRefused(module, index)) return;
  // This rule and the CAB one below hide markers only; MergeStoreRefused does not know them, so a
  // store is not refused on their account.
  if (module == ModuleAmp && (index == 65 || index == 66) && WordOf(ModuleAmp, 5) == 0) return;
  if (module == ModuleCab && ModelOf(ModuleCab) >= 43) {
    if (MergeCabPage(ModelOf(ModuleCab)) != 0) return;
    if (index < 72 || index > 75) return;
  }
  DrawMergeMarkerRows(index, index + 1, index - position);
}

}  // namespace

void ClearMergeCellPair(int index, int pedal) {
  if (index == kDelayKeptIndex || (pedal != 0 && pedal != 1)) return;
  int row = 0;
  int cell = 0;
  if (!MergeParamCell(index, &row, &cell)) return;
  MergeCell* c = g_MergeCurrent->Cell(row, cell);
  if (c == nullptr) return;
  c->value[pedal * 2] = 0;
  c->value[pedal * 2 + 1] = 0;
}

bool MergeStoreRefused(int module, int index) {
  switch (module) {
    case ModuleSynth: return SynthRefused(index);
    case ModuleToneCap: return ToneCaptureMissing();
    case ModuleFxLoop: return index == 154 && g_EditPreset.fxLoop.loopMode == 0;
    case ModuleDelay: return DelayRefused(index);
    default: return false;
  }
}

void DrawMergeMarkerRows(int first, int last, int base) {
  const int module = g_SelectedModule;
  const bool wide = WideColumns(module);
  const int iconDx = IconOffset(module);
  for (int r = first; r < last; ++r) {
    const int p = r - base;
    // Must come before the references below, which index arrays by r and p.
    if (r < 0 || r >= kMergeRowTableEntries || p < 0 || p > 14) continue;
    const int slot = 16 + p;
    const LayoutRect& t = g_ButtonRects[30 + p];
    int32_t* k = g_MergeRowTable.knobX[r];  // k1, k0, k3, k2
    int d[4];
    for (int s = 0; s < 4; ++s) d[s] = ColumnShift(k[s], slot, t, wide);
    uint8_t* en[4];
    for (int v = 0; v < 4; ++v) en[v] = &g_MergeRowTable.enabled[v][r];

    if (g_ClickedControlId == kExp1ClearIdBase + p && *en[1] && *en[0]) {
      ClearRowPair(r, 0);
      // A clear sets the pedal's mode to 1 just as a store does, but only when a full pair was
      // there to remove.
      g_EditPreset.expAssign.mode[0] = 1;
    }
    if (g_ClickedControlId == kExp2ClearIdBase + p && *en[3] && *en[2]) {
      ClearRowPair(r, 1);
      g_EditPreset.expAssign.mode[1] = 1;
    }
    if (*en[1] && *en[0]) {
      FillSolidRect(g_BackBufferDC, k[0] - d[0], t.top - 5, k[1] + 5 - d[1], t.top, kExp1BarColour);
      DrawImage(kImageExp1Clear, t.right + iconDx, t.top - 5);
    }
    if (*en[3] && *en[2]) {
      FillSolidRect(g_BackBufferDC, k[2] - d[2], t.bottom, k[3] + 5 - d[3], t.bottom + 5, kExp2BarColour);
      DrawImage(kImageExp2Clear, t.right + iconDx, t.bottom - 5);
    }
    if (*en[1]) DrawImage(kImageValue1, k[0] - d[0], t.top - 10);
    if (*en[0]) DrawImage(kImageValue0, k[1] - d[1], t.top - 10);
    if (*en[3]) DrawImage(kImageValue3, k[2] - d[2], t.bottom);
    if (*en[2]) DrawImage(kImageValue2, k[3] - d[3], t.bottom);
  }
}

void DrawMergeMarkers() {
  const int module = g_SelectedModule;
  const uint8_t model = ModelOf(module);
  if (module != ModuleVol) {
    MergeLayout l;
    if (MergeLayoutOf(module, module == ModuleFxLoop ? 0 : model, &l)) {
      for (int i = 0; i < l.count; ++i) {
        DrawRowOfSlider(module, MergeParamIndexOfCell(l.module, l.rows[i].word), l.rows[i].slot - 16);
      }
      if (module == ModuleSynth && MergePageByte(10) == 3) {
        DrawMergeMarkerRows(kSynthThruLevelNext, kSynthThruLevelNext + 1, kSynthThruLevelNext - 11);
      }
      if (module == ModuleToneCap && !ToneCaptureMissing()) {
        // Row 87 has no merge cell, so a clear here resets the table entries and the pedal's mode
        // but no stored value.
        DrawMergeMarkerRows(kToneCapSpareRow, kToneCapSpareRow + 1, kToneCapSpareRow - 6);
      }
    }
  }
  // A clear click acts once, on the rows of this pass, and is used up
  // whether a row took it or not.
  int clicked = g_ClickedControlId;
  // The exchange writes 0 only if the id is still the one just read, so a different click arriving
  // meanwhile is kept. This runs for VOL too.
  if (clicked >= kExp1ClearIdBase && clicked < kExp2ClearIdBase + kMergePositions) {
    g_ClickedControlId.compare_exchange_strong(clicked, 0);
  }
}
