#pragma once
// Typed values of the settings pages and the FX LOOP panel: the SYSTEM
// page (300 .. 305), the GLOBAL EQ page (306 .. 313), the FX LOOP labels
// (318, 319, 320, 879) and the two editable tables of the MIDI page (rows
// 855 .. 866 of the preset program table, 867 .. 878 of the program map).
// Each commit takes g_StateMutex around its store; true when it stored.
#include "entry/value_parsers.h"

// The SYSTEM level index 1 .. 21 for a level in dB (-60 .. +6); 0 outside.
int SystemLevelIndex(double db);

bool CommitSystemLabel(int clickedId, const TypedText& text);
bool CommitGlobalEqLabel(int clickedId, const TypedText& text);
bool CommitFxLoopLabel(int labelId, const TypedText& text);
// Clears the table's entry of g_MidiListEditFlags whatever follows.
bool CommitMidiTableRow(int clickedId, const TypedText& text);
