#pragma once
// Tap tempo on the space bar, shared by the main window and the value edit
// box: two taps less than 2000 ms apart set the tempo to 600000 / interval
// tenths of a BPM.

// One tap at tick count now (ms). Returns the tempo value handed to the
// setTempo hook, or 0 when this tap set none. A tap while the window takes
// no edit (edit_gate.h: the busy lock up, a selection of a preset out) is
// not taken.
int TapTempo(double now);
