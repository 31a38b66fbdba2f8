/*
 * Defines the main window's shared state and puts it back to its starting values;
 * ResetMainWindowState repeats each initialiser by hand, so a variable added here needs a line
 * there too.
 */
#include "editor/main_window_state.h"

unsigned g_StartupTicks = 0;
double g_TapTempoTicks[2] = {0.0, 0.0};
int g_LastClientWidth = 0;
int g_LastClientHeight = 0;
int g_FirstResizeDone = 0;
ShownValue<uint8_t> g_LooperDownloadActive{0};
std::atomic<uint32_t> g_LooperDownloadStart{0};
int g_StopSequenceDone = 0;

void ResetMainWindowState() {
  g_StartupTicks = 0;
  g_TapTempoTicks[0] = 0.0;
  g_TapTempoTicks[1] = 0.0;
  g_LastClientWidth = 0;
  g_LastClientHeight = 0;
  g_FirstResizeDone = 0;
  g_LooperDownloadActive.store(0);
  g_LooperDownloadStart.store(0);
  g_StopSequenceDone = 0;
}
