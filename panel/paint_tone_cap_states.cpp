// The tone-capture step state table and its setter.
#include "panel/paint_tone_cap.h"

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

bool IsToneCaptureStepRunning() {
  for (int entry : {0, 1, 6, 8}) {
    if (ToneCaptureStateAt(entry) == ToneStepRunning) return true;
  }
  return false;
}

void ResetToneCaptureStates() {
  for (int i = 0; i < kToneCaptureStateCount; ++i) {
    g_ToneCaptureStates[i].store(0, std::memory_order_relaxed);
    g_ToneCaptureFrames[i] = 0;
  }
}
