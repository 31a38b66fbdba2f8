#pragma once
// The MERGE sub-page of the EXP page: its background, the model line, the
// selected module's merge panel, the selection of a merge parameter by its
// value label, the four store buttons, the markers and the module buttons.
// Drawn by DrawExpPage on every frame while the sub-page is open; a value
// label's click selects its parameter on every frame while its id stays in
// g_ClickedControlId, a store or clear click acts once, on the first frame
// after its press, and is used up there. UI thread, g_StateMutex held.

// The MERGE sub-page, after the page frame.
void DrawMergeSubPage();

// MergeParamIndex of a MERGE value-label id (500 .. 521, 524 .. 655
// except 588 and VOL's 650 .. 652, 880); -1 for any other id.
int MergeParamOfLabel(int controlId);

// Step 7: the store of a store-button id (365 .. 368) for the selected
// parameter; anything else, a refused store and a store whose parameter
// has no cell to take the value do nothing.
void StoreSelectedMergeParam(int controlId);
