#pragma once
// The assignable-parameter lists of the EXP page's FUNCTION sub-page.
//
// Every AssignTarget (0 SYNTH .. 12 REVERB, 13 FX LOOP, 14 VOL) has a list
// painter and a list picker, in the two tables below. A list is, for one
// target and one model, an ordered table of rows: a label and the parameter
// index (the word of the target model's ModuleRecord) that a click on the
// row assigns. A page shows at most ten rows; row r of page p is list row
// 10 x p + r, drawn in g_ExpPageRects[24 + r].
//
// Painters draw into g_BackBufferDC; they run inside the frame composition,
// which holds g_StateMutex. Pickers run from the FUNCTION list click with
// g_StateMutex held by the caller and write only ExpAssignment.param and
// ExpAssignment.listRow of the edited pedal in g_EditPreset. Neither takes
// the lock itself.
//
// Anything out of range (a target above 14, a model byte beyond the
// module's lists, a row beyond the page) draws no rows and is refused;
// nothing is read outside a table.
#include <cstdint>
#include <string>

#include "catalogue/module_ids.h"

constexpr int kAssignRowsPerPage = 10;
constexpr int kAssignRowRectFirst = 24;  // g_ExpPageRects row of list row 0
constexpr int kAssignFrameImage = 169;
constexpr int kAssignHighlightImage = 165;
constexpr int kAssignArrowCoverImage = 258;
constexpr int kAssignModelLabelX = 593;
constexpr int kAssignModelLabelY = 363;
constexpr int kAssignModelLabelStyle = 1;
constexpr int kAssignRowLabelStyle = 4;

struct AssignListRow {
  const char16_t* label;
  uint8_t param;  // parameter index stored by a pick
};

// rows[0 .. count - 1]; count 0 (rows null) means no list. Rows 0 .. 9 are
// page 0, rows 10 .. are page 1.
struct AssignList {
  const AssignListRow* rows;
  int count;
};

using AssignParamPainter = void (*)(uint8_t model, uint8_t param);
using AssignParamPicker = bool (*)(uint8_t model, uint8_t row);

// Indexed by AssignTarget 0 .. 14.
extern const AssignParamPainter g_AssignParamPainters[kAssignTargetCount];
extern const AssignParamPicker g_AssignParamPickers[kAssignTargetCount];

// Bounded dispatch: a target outside 0 .. 14 draws nothing / returns false;
// a row outside 0 .. 255 is refused. CallAssignParamPicker has the shape of
// the pointer input's assignParamPicker hook.
void CallAssignParamPainter(int target, uint8_t model, uint8_t param);
bool CallAssignParamPicker(int target, uint8_t model, int row);

// ---- the lists --------------------------------------------------------------

// The whole list (both pages) a target shows for a model in the current
// state of g_EditPreset (DELAY's "Tempo Sync" word picks its list; SYNTH's
// filter labels follow the mode words). Empty for a target or model without
// a list.
AssignList AssignParamList(int target, int model);
// Pages of a list: 1 up to ten rows, 2 above.
int AssignListPageCount(const AssignList& list);

// Per module; model counted from 0.
AssignList SynthAssignList();            // 19 rows, labels as last painted
AssignList CompAssignList(int model);
AssignList WahAssignList(int model);
AssignList FxAAssignList(int model);     // models 0 .. 39
AssignList FxBAssignList(int model);     // models 0 .. 34
AssignList DsOdAssignList(int model);
AssignList AmpAssignList(int model);
AssignList CabAssignList(int model);     // cabinet layout below 43, user layout above
AssignList NsAssignList(int model);
AssignList ToneCapAssignList(int model);
AssignList EqAssignList(int model);
AssignList DelayAssignList(int model, int tempoSync);  // tempoSync 0 or 1
AssignList ReverbAssignList(int model);
AssignList FxLoopAssignList();
AssignList VolAssignList();

// DELAY: the word index of a model's "Tempo Sync" parameter (-1 beyond the
// 14 models) and its value in g_EditPreset's DELAY record (-1 likewise).
int DelayTempoSyncWord(int model);
int DelayTempoSyncValue(int model);

// SYNTH label table entries 0 .. 18; entries 3, 9 and 15 follow the mode
// words 5, 15 and 25 of `synthWords` (0 "FcN", 1 "SensitivityN", 2 "RateN";
// any other value keeps the entry).
void UpdateSynthAssignLabels(const uint16_t* synthWords);
// Back to "Fc1", "Fc2", "Fc3" (program start; tests).
void ResetSynthAssignLabels();

// ---- painters and pickers, by AssignTarget ------------------------------------

void PaintAssignParamSynth(uint8_t model, uint8_t param);
void PaintAssignParamComp(uint8_t model, uint8_t param);
void PaintAssignParamWah(uint8_t model, uint8_t param);
void PaintAssignParamFxA(uint8_t model, uint8_t param);
void PaintAssignParamDsOd(uint8_t model, uint8_t param);
void PaintAssignParamAmp(uint8_t model, uint8_t param);
void PaintAssignParamCab(uint8_t model, uint8_t param);
void PaintAssignParamNs(uint8_t model, uint8_t param);
void PaintAssignParamToneCap(uint8_t model, uint8_t param);
void PaintAssignParamEq(uint8_t model, uint8_t param);
void PaintAssignParamFxB(uint8_t model, uint8_t param);
void PaintAssignParamDelay(uint8_t model, uint8_t param);
void PaintAssignParamReverb(uint8_t model, uint8_t param);
void PaintAssignParamFxLoop(uint8_t model, uint8_t param);
void PaintAssignParamVol(uint8_t model, uint8_t param);

bool PickAssignParamSynth(uint8_t model, uint8_t row);
bool PickAssignParamComp(uint8_t model, uint8_t row);
bool PickAssignParamWah(uint8_t model, uint8_t row);
bool PickAssignParamFxA(uint8_t model, uint8_t row);
bool PickAssignParamDsOd(uint8_t model, uint8_t row);
bool PickAssignParamAmp(uint8_t model, uint8_t row);
bool PickAssignParamCab(uint8_t model, uint8_t row);
bool PickAssignParamNs(uint8_t model, uint8_t row);
bool PickAssignParamToneCap(uint8_t model, uint8_t row);
bool PickAssignParamEq(uint8_t model, uint8_t row);
bool PickAssignParamFxB(uint8_t model, uint8_t row);
bool PickAssignParamDelay(uint8_t model, uint8_t row);
bool PickAssignParamReverb(uint8_t model, uint8_t row);
bool PickAssignParamFxLoop(uint8_t model, uint8_t row);
bool PickAssignParamVol(uint8_t model, uint8_t row);

// ---- shared by the painters and pickers ---------------------------------------

// The edited pedal, 0 EXP1 or 1 EXP2 (any non-zero editedPedal is EXP2).
int EditedPedal();
// The list-page byte of the edited pedal for a target (0 for a target
// outside 0 .. 14).
uint8_t EditedListPage(int target);
// True when the edited pedal's target is `target`.
bool EditedPedalTargets(int target);
// Writes param and listRow of the edited pedal; returns true.
bool StoreAssignPick(uint8_t param, uint8_t listRow);

// Image 258 over both page arrows.
void DrawAssignArrowCover();
// Style 1, centred at (593, 363).
void DrawAssignModelLabel(const std::u16string& label);
// A one-page list: every row's frame, then the highlight on the first row
// whose parameter index is `highlightParam` (none when negative or no row
// has it), then every label.
void DrawAssignRowsOnePage(const AssignListRow* rows, int count, int highlightParam);
// One page of a paged list: frame and label of each row, then, when
// highlightRow is 0 .. count - 1, the highlight on it and its label again.
void DrawAssignRowsPaged(const AssignListRow* rows, int count, int highlightRow);

// The common one-page painter: cover, model label, then (when the list has
// rows) frames, the highlight of `param` when the edited pedal targets
// `target`, and labels. At most the first ten rows are drawn.
void PaintOnePageAssignList(int target, const std::u16string& modelLabel, const AssignList& list,
                            uint8_t param);
// The common one-page picker: a row below the list's count (and below 10)
// stores its parameter index and the row itself; anything else is refused.
bool PickOnePageAssignList(const AssignList& list, uint8_t row);
