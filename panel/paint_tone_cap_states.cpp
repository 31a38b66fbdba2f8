// The tone-capture step state table and its setter.
#include "panel/paint_tone_cap.h"

#include <iterator>

#include "catalogue/module_ids.h"
#include "catalogue/preset_record.h"

// Keeps the state and frame count of each capture step and carries timed steps from running to
// done. AdvanceToneCaptureSteps, called once per frame, raises the counts and stores the end state
// through SetToneCaptureState, while the two running queries read through ToneCaptureStateAt. The
// functions here use relaxed atomics: an entry is read whole, but nothing orders it against other
// entries or the plain frame counts.
std::atomic<int> g_ToneCaptureStates[kToneCaptureStateCount];
int g_ToneCaptureFrames[kToneCaptureStateCount];

void SetToneCaptureState(int index, int state) {
  if (index < 0 || index >= kToneCaptureStateCount) return;
  if (state < ToneStepNotDone || state > ToneStepDone) return;
  g_ToneCaptureStates[index].store(state, std::memory_order_relaxed);
}

int ToneCaptureStateAt(int index) {
  if (index < 0 || index >= kToneCaptureStateCount) return 0;
  return g_ToneCaptureStates[index].load(std::memory_order_relaxed);
}

namespace {

constexpr int kTimedSteps[] = {0, 1, 6, 8};
constexpr int kKindWord = 5;  // ToneCaptureKind, the learning mode

// The learning mode of each timed step, in the order of kTimedSteps.
constexpr int kTimedStepModes[] = {0, 0, 1, 2};

}  // namespace

bool ToneCaptureModeBusy(int mode, int (*stateAt)(int index)) {
  for (size_t i = 0; i < std::size(kTimedSteps); ++i) {
    if (kTimedStepModes[i] == mode && stateAt(kTimedSteps[i]) == ToneStepRunning) return true;
  }
  return false;
}

bool IsToneCaptureStepRunning() {
  // The word is used unclamped; a mode such as 3 matches no row, so the answer is false.
  return ToneCaptureModeBusy(g_EditPreset.modules[ModuleToneCap - 1].words[kKindWord],
                             ToneCaptureStateAt);
}

bool AnyToneCaptureStepRunning() {
  for (int entry : kTimedSteps) {
    if (ToneCaptureStateAt(entry) == ToneStepRunning) return true;
  }
  return false;
}

void AdvanceToneCaptureSteps() {
  for (int entry : kTimedSteps) {
    int& f = g_ToneCaptureFrames[entry];
    if (ToneCaptureStateAt(entry) != ToneStepRunning) {
      // A step stopped midway and started again therefore runs its full 300 frames.
      f = 0;
      continue;
    }
    // A count of 299 becomes 300 and falls through to done in the same call. One already at 300 is
    // not raised but falls through too, so the count never passes 300.
    if (f < kToneCaptureRunFrames) ++f;
    if (f < kToneCaptureRunFrames) continue;
    SetToneCaptureState(entry, ToneStepDone);
    // The capture of learning mode 1 switches both monitors off.
    if (entry == 6) {
      SetToneCaptureState(5, ToneStepNotDone);
      SetToneCaptureState(4, ToneStepNotDone);
    }
  }
}

void ResetToneCaptureStates() {
  for (int i = 0; i < kToneCaptureStateCount; ++i) {
    g_ToneCaptureStates[i].store(0, std::memory_order_relaxed);
    g_ToneCaptureFrames[i] = 0;
  }
}
