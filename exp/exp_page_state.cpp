/*
 * Holds the MERGE sub-page's selection between frames; the initialisers and the reset repeat the
 * same three start values.
 */
#include "exp/exp_page_state.h"

int g_SelectedMergeParam = 0;
float g_MergeKnobX = 203.0f;
int g_MergeModuleButtonId = 352;

void ResetExpPageState() {
  g_SelectedMergeParam = 0;
  g_MergeKnobX = 203.0f;
  g_MergeModuleButtonId = 352;
}

float* MergeKnobXRef() { return &g_MergeKnobX; }
int* SelectedMergeParamRef() { return &g_SelectedMergeParam; }
