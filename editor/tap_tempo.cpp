#include "editor/tap_tempo.h"

#include <cmath>
#include <mutex>

#include "catalogue/settings_records.h"
#include "catalogue/state_mutex.h"
#include "editor/edit_gate.h"
#include "editor/editor_hooks.h"
#include "editor/main_window_state.h"

int TapTempo(double now) {
  // No tap is taken where the window takes no press: while a selection of
  // a preset is out it would set the tempo of the preset the selection
  // leaves; under the busy lock (the list's "save it?" Yes save) that of a
  // preset the save has stored already, which the preset picked then
  // replaces.
  if (WindowRefusesEdits()) return 0;
  if (g_TapTempoTicks[0] == 0.0) {
    g_TapTempoTicks[0] = now;
    return 0;
  }
  g_TapTempoTicks[1] = now;
  long long ms = std::llround(g_TapTempoTicks[1] - g_TapTempoTicks[0]);
  // A clock that went backwards (or wrapped) starts a new pair like a
  // pause of two seconds or more.
  if (ms >= 2000 || ms < 0) {
    g_TapTempoTicks[0] = now;
    return 0;
  }
  if (ms == 0) return 0;
  int value = static_cast<int>(600000 / ms);
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    g_EditorHooks.setTempo(value, g_SystemSettings.general[16]);
  }
  g_TapTempoTicks[0] = now;
  g_TapTempoTicks[1] = 0.0;
  return value;
}
