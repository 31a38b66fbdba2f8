/*
 * Puts the shared globals of the pointer input into a known state before a test and swaps the
 * editor's hooks for recorders. A press then leaves its traces in the vectors and counters below,
 * where the test bodies read them. SetUp can be run again in the middle of a test, and several
 * tests do so between table rows.
 */
#include "input/input_test_fixture.h"
#include "link/link_reset.h"

#include <cstring>

// The recorders live at namespace scope because a hook is a plain function pointer: a lambda
// stored in one can capture nothing.
std::vector<InputCall> g_PanelPresses;
std::vector<InputCall> g_PanelDrags;
std::vector<int> g_PlacedBoxes;
int g_ClearedBoxes = 0;
int g_ToneStates[10] = {};
int g_ImportResult = 0;
int g_SaveDialogs = 0;

void InputTest::SetUp() {
  g_EditPreset = PresetRecord();
  g_DevicePreset = PresetRecord();
  g_StagingPreset = PresetRecord();
  g_SystemSettings = SystemSettings();
  g_OutputSettings = OutputSettings();
  g_CtrlSettings = CtrlSettings();
  g_AssignViewState = AssignViewState();
  std::memset(g_ToneCapSlotKinds, 0, sizeof g_ToneCapSlotKinds);
  ResetLinkState();
  ResetLinkUiState();
  ResetPointerState();
  ResetChainState();
  ResetDropDownLists();
  ResetListHooks();
  ResetPageHooks();
  ResetMidiPageState();
  InitWidgets();
  ResetInputState();
  // Has to come before the recorders are installed below, since it writes the default into every
  // hook.
  ResetInputHooks();
  ResetPanelTables();
  g_ClickedControlId = 0;
  g_HoverControlId = 0;
  g_ButtonDown = 0;
  std::memset(g_PresetSelectionFlags, 0, sizeof g_PresetSelectionFlags);
  g_SelectedModule = ModuleComp;
  g_TransferSlotCount = 0;

  g_PanelPresses.clear();
  g_PanelDrags.clear();
  g_PlacedBoxes.clear();
  g_ClearedBoxes = 0;
  std::memset(g_ToneStates, 0, sizeof g_ToneStates);
  g_ImportResult = 0;
  g_SaveDialogs = 0;
  // An index outside 0 .. 9 answers 0, so it reads as no running step.
  g_InputHooks.toneCaptureState = [](int i) { return i >= 0 && i < 10 ? g_ToneStates[i] : 0; };
  g_InputHooks.panelPress = [](int m, uint16_t x, uint16_t y, uint8_t model) {
    g_PanelPresses.push_back({m, x, y, model});
  };
  g_InputHooks.panelDrag = [](int m, uint16_t x, uint16_t y, uint8_t model) {
    g_PanelDrags.push_back({m, x, y, model});
  };
  g_InputHooks.placeValueEditBox = [](int id) { g_PlacedBoxes.push_back(id); };
  g_InputHooks.clearValueEditBox = [] { ++g_ClearedBoxes; };
  g_InputHooks.importPresetFiles = [] { return g_ImportResult; };
  g_InputHooks.showSavePresetDialog = [] { ++g_SaveDialogs; };
  g_InputHooks.hideValueEditBox = [] {};
  g_InputHooks.hitTestMergeValueLabels = [](uint16_t, uint16_t) {};
  g_InputHooks.syncToneCapState = [](uint8_t) {};
  platform::ScriptMessageAnswers({});
}

void InputTest::TearDown() {
  platform::TakeShownMessages();
  platform::StopMessageScript();
  ResetInputHooks();
}
