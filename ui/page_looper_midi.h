#pragma once
// The LOOPER page (open view 371): the looper transfer buttons and the
// progress of a running transfer. The MIDI page (open view 349): the MIDI
// settings on two tabs (689 and 690), the channel lists 83 and 101 and
// three scrollable tables that open over it (popups 693, 694, 695).
#include <string>

constexpr int kMidiCcChartRows = 256;
constexpr int kMidiCcChartFilledRows = 32;
constexpr int kMidiTableShownRows = 12;

// The chart of the MIDI CC numbers the unit answers to: [0] function,
// [1] CC number, [2] value range; rows 32 .. 255 are empty.
extern const std::u16string g_MidiCcChart[3][kMidiCcChartRows];

// First shown row of the preset program table (popup 693, 0 .. 243), of
// the program map (popup 695, 0 .. 243) and of the CC chart (popup 694,
// 0 .. 20); the selected row of each, [0] 693, [1] 695, [2] 694. Stepped
// by the pointer input.
extern int g_PresetProgramTop;
extern int g_ProgramMapTop;
extern int g_CcChartTop;
extern int g_MidiTableRow[3];

struct LooperPageHooks {
  // 1 while a looper download runs (the main window's download mark).
  int (*looperDownloadActive)();
};
extern LooperPageHooks g_LooperPageHooks;
void ResetLooperPageHooks();

// Paint the pages into g_BackBufferDC. Caller holds g_StateMutex.
void DrawLooperPage();
// Also derives g_MidiListMode from the clicked tab and completes a click on
// the radios 695 and 696 (the option byte of the shown mode; the clicked
// control back to 0).
void DrawMidiPage();

// The MIDI page's table state back to program start.
void ResetMidiPageState();
