#pragma once
// The state the EXP page's MERGE sub-page keeps between frames. UI thread;
// written inside the frame composition (g_StateMutex held) and by the
// pointer input's button release.
#include <cstdint>

// MergeParamIndex that the store buttons write (0 at start).
extern int g_SelectedMergeParam;
// Knob x (design space) of the selected parameter's value (203.0 at start).
extern float g_MergeKnobX;
// Control id of the highlighted module button of the MERGE sub-page (352).
extern int g_MergeModuleButtonId;

// Everything above back to its start.
void ResetExpPageState();

// The pointer input's mergeKnobX and selectedMergeParam hooks.
float* MergeKnobXRef();
int* SelectedMergeParamRef();
