/*
 * Routes a target number through two parallel function tables to its module's painter or picker,
 * and selects the matching list in a switch. It also holds the steps those module functions share:
 * painting rows into the back buffer and storing a clicked row in the edit preset. The edited
 * pedal, read afresh from g_AssignViewState on each use, decides which pedal's list page, target
 * and assignment are touched. Painting only reads that state, while a successful pick writes it.
 */
#include <algorithm>

#include "catalogue/preset_record.h"
#include "catalogue/settings_records.h"
#include "exp/param_lists.h"
#include "ui/back_buffer.h"
#include "ui/draw.h"
#include "ui/image_table.h"
#include "ui/layout_tables.h"
#include "ui/text_styles.h"

// The position is the target number, so the order must match AssignTarget and the picker table. An
// entry left out would still compile, as a null pointer that the dispatcher calls unchecked.
const AssignParamPainter g_AssignParamPainters[kAssignTargetCount] = {
    PaintAssignParamSynth,  PaintAssignParamComp,   PaintAssignParamWah,
    PaintAssignParamFxA,    PaintAssignParamDsOd,   PaintAssignParamAmp,
    PaintAssignParamCab,    PaintAssignParamNs,     PaintAssignParamToneCap,
    PaintAssignParamEq,     PaintAssignParamFxB,    PaintAssignParamDelay,
    PaintAssignParamReverb, PaintAssignParamFxLoop, PaintAssignParamVol,
};

const AssignParamPicker g_AssignParamPickers[kAssignTargetCount] = {
    PickAssignParamSynth,  PickAssignParamComp,   PickAssignParamWah,
    PickAssignParamFxA,    PickAssignParamDsOd,   PickAssignParamAmp,
    PickAssignParamCab,    PickAssignParamNs,     PickAssignParamToneCap,
    PickAssignParamEq,     PickAssignParamFxB,    PickAssignParamDelay,
    PickAssignParamReverb, PickAssignParamFxLoop, PickAssignParamVol,
};

void CallAssignParamPainter(int target, uint8_t model, uint8_t param) {
  if (target < 0 || target >= kAssignTargetCount) return;
  g_AssignParamPainters[target](model, param);
}

bool CallAssignParamPicker(int target, uint8_t model, int row) {
  if (target < 0 || target >= kAssignTargetCount) return false;
  // Tested while still an int: after the cast, 256 would become row 0 and be accepted. The row
  // counts from the top of the visible page, so it is 0 to 9 on page 1 too.
  if (row < 0 || row >= kAssignRowsPerPage) return false;
  return g_AssignParamPickers[target](model, static_cast<uint8_t>(row));
}

AssignList AssignParamList(int target, int model) {
  switch (target) {
    // TargetNone selects the SYNTH list, which does not depend on the model.
    case TargetNone: return SynthAssignList();
    case TargetComp: return CompAssignList(model);
    case TargetWah: return WahAssignList(model);
    case TargetFxA: return FxAAssignList(model);
    case TargetDsOd: return DsOdAssignList(model);
    case TargetAmp: return AmpAssignList(model);
    case TargetCab: return CabAssignList(model);
    case TargetNs: return NsAssignList(model);
    case TargetToneCap: return ToneCapAssignList(model);
    case TargetEq: return EqAssignList(model);
    case TargetFxB: return FxBAssignList(model);
    // A model beyond the DELAY models yields a sync value of -1, and the list comes back empty.
    case TargetDelay: return DelayAssignList(model, DelayTempoSyncValue(model));
    case TargetReverb: return ReverbAssignList(model);
    case TargetFxLoop: return FxLoopAssignList();
    case TargetVol: return VolAssignList();
    default: return AssignList{nullptr, 0};
  }
}

// Ten rows give 1, eleven give 2, and an empty list gives 0.
int AssignListPageCount(const AssignList& list) {
  if (list.count <= 0) return 0;
  return list.count > kAssignRowsPerPage ? 2 : 1;
}

int EditedPedal() { return g_AssignViewState.editedPedal != 0 ? 1 : 0; }

uint8_t EditedListPage(int target) {
  if (target < 0 || target >= kAssignTargetCount) return 0;
  return g_AssignViewState.listPage[EditedPedal()][target];
}

bool EditedPedalTargets(int target) {
  return g_EditPreset.expAssign.target[EditedPedal()] == target;
}

bool StoreAssignPick(uint8_t param, uint8_t listRow) {
  const int p = EditedPedal();
  g_EditPreset.expAssign.param[p] = param;
  g_EditPreset.expAssign.listRow[p] = listRow;
  return true;
}

// ---- drawing ----

namespace {

constexpr int kPrevArrowRect = 34;
constexpr int kNextArrowRect = 35;
constexpr int kRowLabelDx = 95;
constexpr int kRowLabelDy = 10;

// Unchecked, so callers keep r within 0 to 9 through ShownRows. That maps to rects 24 to 33, just
// short of the arrow rects at 34 and 35.
const LayoutRect& RowRect(int r) { return g_ExpPageRects[kAssignRowRectFirst + r]; }

void DrawRowFrame(int r) { DrawImage(kAssignFrameImage, RowRect(r).left, RowRect(r).top); }

void DrawRowHighlight(int r) { DrawImage(kAssignHighlightImage, RowRect(r).left, RowRect(r).top); }

void DrawRowLabel(int r, const char16_t* label) {
  if (label == nullptr) return;
  DrawTextAt(g_BackBufferDC, g_TextStyles[kAssignRowLabelStyle], RowRect(r).left + kRowLabelDx,
             RowRect(r).top + kRowLabelDy, std::u16string(label));
}

int ShownRows(int count) { return std::clamp(count, 0, kAssignRowsPerPage); }

}  // namespace

void DrawAssignArrowCover() {
  const LayoutRect& prev = g_ExpPageRects[kPrevArrowRect];
  const LayoutRect& next = g_ExpPageRects[kNextArrowRect];
  DrawImage(kAssignArrowCoverImage, prev.left, prev.top - 2);
  DrawImage(kAssignArrowCoverImage, next.left - 5, next.top - 2);
}

void DrawAssignModelLabel(const std::u16string& label) {
  DrawTextAt(g_BackBufferDC, g_TextStyles[kAssignModelLabelStyle], kAssignModelLabelX,
             kAssignModelLabelY, label);
}

// Three passes, so that the highlight lies over its frame and the labels lie over both. If two
// rows share a parameter index, only the first is highlighted.
void DrawAssignRowsOnePage(const AssignListRow* rows, int count, int highlightParam) {
  if (rows == nullptr) return;
  const int n = ShownRows(count);
  for (int r = 0; r < n; ++r) DrawRowFrame(r);
  if (highlightParam >= 0) {
    for (int r = 0; r < n; ++r) {
      if (rows[r].param != highlightParam) continue;
      DrawRowHighlight(r);
      break;
    }
  }
  for (int r = 0; r < n; ++r) DrawRowLabel(r, rows[r].label);
}

// Expects rows, count and highlightRow relative to the page. For list row 13 of 19, pass rows +
// 10, count 9 and highlightRow 3.
void DrawAssignRowsPaged(const AssignListRow* rows, int count, int highlightRow) {
  if (rows == nullptr) return;
  const int n = ShownRows(count);
  for (int r = 0; r < n; ++r) {
    DrawRowFrame(r);
    DrawRowLabel(r, rows[r].label);
  }
  if (highlightRow >= 0 && highlightRow < n) {
    DrawRowHighlight(highlightRow);
    // The highlight image was drawn after this row's label, so the label is drawn again on top.
    DrawRowLabel(highlightRow, rows[highlightRow].label);
  }
}

void PaintOnePageAssignList(int target, const std::u16string& modelLabel, const AssignList& list,
                            uint8_t param) {
  DrawAssignArrowCover();
  DrawAssignModelLabel(modelLabel);
  if (list.count <= 0) return;
  // The conditional has type int, so -1 stays negative and means no highlight. Without the target
  // test, an index assigned for another module could mark a row here.
  DrawAssignRowsOnePage(list.rows, list.count, EditedPedalTargets(target) ? param : -1);
}

bool PickOnePageAssignList(const AssignList& list, uint8_t row) {
  // With four rows, row 3 is stored and row 4 is refused, leaving the preset unchanged.
  if (list.rows == nullptr || row >= list.count || row >= kAssignRowsPerPage) return false;
  return StoreAssignPick(list.rows[row].param, row);
}
