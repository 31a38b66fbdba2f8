#pragma once
// The main window's widgets at window creation: the 46 parameter sliders
// (slots 0 .. 45) and the 124 drop-down lists of the list table.

// Sets them up from the layout; the editor calls it once at window creation
// (its initWidgets hook).
void InitWidgets();
