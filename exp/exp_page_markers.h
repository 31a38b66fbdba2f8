#pragma once
// The MERGE markers of the EXP page's MERGE sub-page: for every parameter of
// the selected module with stored values, marker images above (EXP1) and
// below (EXP2) its merge slider, a bar joining a pedal's two values and a
// clear icon that removes the pair; the store refusal rules they share with
// the store buttons. UI thread, inside the frame composition (g_StateMutex
// held).

// Values 0 and 1 (pedal 0) or 2 and 3 (pedal 1) of an index's cell in the
// current MergeRecord become 0; the flags word stays. Index 128 (DELAY cell
// 7), an index without a cell and any other pedal change nothing.
void ClearMergeCellPair(int index, int pedal);

// Rows first .. last - 1 of g_MergeRowTable, row r at panel position
// r - base: column correction, the two clear icons' actions, bars, icons
// and markers. Rows outside 0 .. 199 and positions outside 0 .. 14 are
// skipped.
void DrawMergeMarkerRows(int first, int last, int base);

// The markers of g_SelectedModule's merge panel in its current model and
// page, and the clear of the clicked icon's pair; a clear click is used up
// by the pass, so it clears once per press. The pairs of other rows, the EQ
// pairs among them, are only shown, never changed.
void DrawMergeMarkers();

// True when a store of index i is refused for the selected module `module`
// in the current state of g_EditPreset and the page bytes.
bool MergeStoreRefused(int module, int index);
