#pragma once
// Click, drag and scroll state of the main window's pointer input that no
// other library defines. UI thread only.
#include <cstdint>

constexpr int kListThumbCount = 8;
constexpr int kMidiThumbCount = 4;
constexpr int kMidiEditFlagCount = 3;
constexpr int kPageListStateCount = 15;
constexpr int kDesignLimitX = 1232;

// Chain slot id (15 + position) of the last press and release on a chain
// block; 0 after every press.
extern int g_PressedChainSlot;
// Scrollbar-thumb press flags: [0 .. 5] the model lists of FX A, DS/OD,
// AMP, CAB, TONE CAP, FX B; [7] the user-slot list of the import overlay.
extern int g_ListThumbPressed[kListThumbCount];
// MIDI list thumbs: [0] popup 693, [1] 695, [2] 694, [3] list 692.
extern uint8_t g_MidiListThumbPressed[kMidiThumbCount];
// 1 while the value edit box sits on a row of MIDI popup 693, 695, 694.
extern uint8_t g_MidiListEditFlags[kMidiEditFlagCount];
// First shown row of the TONE CAP model list (0 .. 25).
extern int g_ModelListTop;
// Module and model for which the panel's sliders were last set up by the
// pointer input (0xFF: set up again at the next chance).
extern uint8_t g_SyncedModule;
extern uint8_t g_SyncedModel;
// Pointer y and preset-list top at the press on the list's scrollbar thumb.
extern uint16_t g_PresetDragStartY;
extern int g_PresetDragStartTop;
// The MIDI tab (689 or 690) the pointer was last over.
extern int g_HoveredMidiTab;

// Everything above back to its value at program start.
void ResetInputState();
