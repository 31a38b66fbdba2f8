#pragma once
// The typed text of the value edit box and the state around it. UI thread
// only.
#include <cstdint>
#include <string>

constexpr int kValueEditBufferSize = 16;  // 15 characters and a terminator
constexpr int kMidiListEditFlagCount = 3;

// The text committed by the last Enter in the value edit box (at most 15
// characters); emptied by the pointer input and the MERGE hit test when the
// active control changes.
extern std::u16string g_ValueEditText;
// Receives the box's text on Enter.
extern char16_t g_ValueEditBuffer[kValueEditBufferSize];
// The MIDI tables' edit flags, g_MidiListEditFlags of the pointer input
// (three bytes): [0] while the box stands over a row of the preset program
// table (popup 693), [1] over a row of the program map (popup 695); [2]
// (popup 694) is never set. The wheel leaves a flagged table alone. Points
// at storage of value entry's own until the editor points it at the
// pointer input's flags.
extern uint8_t* g_MidiListEditFlagsRef;

// Everything above back to its state at program start.
void ResetValueEditState();
