#pragma once
// The CTRL page (open view 6): one button per CTRL footswitch with a short
// summary of what it does, and the details of the selected switch: colour,
// source (preset or global), function, option and the seven modules an
// ON/OFF switch toggles, with the colour and module drop-down lists.
#include <string>

// Paints the page into g_BackBufferDC. Caller holds g_StateMutex. Writes
// g_SelectedCtrlSwitch = 0 when only four switches are offered and a later
// one was selected, and lowers the colour byte to 7 while its list is open.
void DrawCtrlPage();

// The name of module number m on the page: "NA" for 0, entry m - 1 of
// g_AssignTargetModuleNames for 1 .. 14, "FXLOOP" for 15, empty otherwise.
const std::u16string& CtrlModuleName(int m);
