#pragma once
// The EXP page painter: the page frame (pedal tabs, the pedal option, the
// FUNCTION and MERGE buttons) and, by g_OpenPopup, the FUNCTION sub-page
// (62) or the MERGE sub-page (63). Called by the page composition while
// g_OpenView is 8, on the UI thread with g_StateMutex held.

// The edited pedal: 0 EXP1, 1 EXP2 (any non-zero editedPedal).
int ExpEditedPedal();

void DrawExpPage();
// The FUNCTION sub-page, after the page frame.
void DrawFunctionSubPage();
