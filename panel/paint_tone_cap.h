#pragma once
// The tone-capture workflow of TONE CAP: the step state table, its setter,
// the busy rule of pointer input, the step boxes of the panel and the rule
// that keeps a TONE CAP block without an active capture switched off.
//
// g_ToneCaptureStates is written with g_StateMutex held (receiver thread,
// list clicks, the panel painter) and read without it by the pointer
// handlers as their busy flag, so its entries are atomics.
#include <atomic>
#include <cstdint>

constexpr int kToneCaptureStateCount = 10;
constexpr int kToneCaptureRunFrames = 300;  // frames a timed step is shown running

// Values of an entry.
enum ToneCaptureStepState : int {
  ToneStepNotDone = 0,  // a switch: off
  ToneStepRunning = 1,
  ToneStepDone = 2,     // a switch: on
};

// Entries: 0 Target capture, 1 Source capture, 2 Active (learning mode 0);
// 4 Target monitor, 5 Source monitor, 6 Capture, 7 Active (mode 1);
// 8 Capture, 9 Active (mode 2). Entry 3 belongs to no step.
extern std::atomic<int> g_ToneCaptureStates[kToneCaptureStateCount];
// Frames each timed step has been running, 0 .. 300 (UI thread only).
extern int g_ToneCaptureFrames[kToneCaptureStateCount];

// Stores state into entry index when index is 0 .. 9 and state 0 .. 2;
// ignores any other pair. Caller holds g_StateMutex.
void SetToneCaptureState(int index, int state);
// Entry index; 0 for an index outside 0 .. 9.
int ToneCaptureStateAt(int index);
// True when a timed step of learning mode `mode` reads 1 through stateAt:
// entries 0 and 1 for mode 0, 6 for mode 1, 8 for mode 2, none for any
// other mode.
bool ToneCaptureModeBusy(int mode, int (*stateAt)(int index));
// The busy rule: true while a timed step of the current learning mode (word
// 5 of the edit copy's TONE CAP record) runs. Read without the lock.
bool IsToneCaptureStepRunning();
// True while any timed step runs, of whichever learning mode: the frames
// must keep coming until AdvanceToneCaptureSteps has counted it out.
bool AnyToneCaptureStepRunning();
// The count of the timed steps, once per frame whatever the window shows:
// every running timed step (entries 0, 1, 6, 8, of every learning mode)
// counts one frame and is done after 300; the capture of learning mode 1
// then switches both monitors (entries 4 and 5) off. A step not running
// counts from 0 again. Caller holds g_StateMutex.
void AdvanceToneCaptureSteps();
// Every entry and frame count back to 0 (program start; tests).
void ResetToneCaptureStates();

// The step boxes of the current learning mode (word 5 of the TONE CAP
// record, 0 .. 2): called by PaintToneCapPanel as its last step.
void PaintToneCaptureSteps();

// With alsoDeviceCopy, first takes the learning mode from the chosen slot's
// row of g_ToneCapSlotKinds (kept when no row marks it) into g_EditPreset
// and g_DevicePreset: derived, it is no edit to write. Then, unless the
// capture is active (word 6 is 1), switches the first TONE CAP chain block
// and the record off in g_EditPreset, and with alsoDeviceCopy in
// g_DevicePreset too. Caller holds g_StateMutex.
void SyncToneCapState(uint8_t alsoDeviceCopy);
