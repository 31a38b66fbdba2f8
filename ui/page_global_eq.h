#pragma once
// The GLOBAL EQ page (open view 7): the output whose equaliser is shown,
// the two radios of its first word and the eight sliders 37 .. 44 of its
// group, with the output drop-down list 64.

// Paints the page into g_BackBufferDC. Caller holds g_StateMutex. Lowers
// eqOutput modulo 3 while its list is open.
void DrawGlobalEqPage();
