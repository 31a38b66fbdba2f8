#pragma once
// A clean editor state for the pointer-input tests: records, settings,
// click and hover state, widgets and hooks back to their start, and hooks
// that record what the pointer input called.
#include <gtest/gtest.h>

#include <vector>

#include "catalogue/preset_record.h"
#include "catalogue/settings_records.h"
#include "catalogue/tone_capture.h"
#include "input/input_hooks.h"
#include "input/input_state.h"
#include "panel/panel_tables.h"
#include "input/pointer_input.h"
#include "link/link_state.h"
#include "link/link_ui_state.h"
#include "link/transfer_state.h"
#include "platform/window/message_box.h"
#include "link/sync_state.h"
#include "ui/chain_view.h"
#include "ui/layout_tables.h"
#include "ui/drop_down_list.h"
#include "ui/page_hooks.h"
#include "ui/page_looper_midi.h"
#include "ui/param_slider.h"
#include "ui/pointer_state.h"
#include "ui/ui_state.h"
#include "ui/widgets.h"

struct InputCall {
  int module;
  int x, y;
  int model;
};

extern std::vector<InputCall> g_PanelPresses;
extern std::vector<InputCall> g_PanelDrags;
extern std::vector<int> g_PlacedBoxes;
extern int g_ClearedBoxes;
extern int g_ToneStates[10];
extern int g_ImportResult;
extern int g_SaveDialogs;

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Press and release at one point, as a click.
  static void Click(int x, int y) {
    OnMainLButtonDown(x, y);
    OnMainLButtonUp(x, y);
  }
  static bool Raised(int request) { return g_PendingRequests[request].load() != 0; }
  static ModuleRecord& Record(int module) { return g_EditPreset.modules[module - 1]; }
};
