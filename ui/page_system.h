#pragma once
// The SYSTEM page (open view 5): output level, the settings of the selected
// output (level, routing, balance), three two-way options, three more
// levels, the tempo mode and the colour sub-view (popup 2000), with
// sliders 31 .. 36 and the drop-down lists 62 and 63.

// Paints the page into g_BackBufferDC. Caller holds g_StateMutex. Holds
// byte 12 at 100 while byte 7 is 1, and lowers the output byte modulo 2
// and the routing byte modulo 4 while their lists are open.
void DrawSystemPage();

// The output whose settings the page shows: systemOutput, an out-of-range
// byte read as the last output (1), as the page's output text shows it.
int SystemShownOutput();
