/*
 * Holds the table of function pointers through which the pointer input reaches the rest of the
 * editor, and fills it with defaults. Those are either the panel's own functions or stubs that
 * answer zero, null or false, so callers can call a hook without testing it.
 */
#include "input/input_hooks.h"

#include "panel/paint_tone_cap.h"
#include "panel/panel_tables.h"

namespace {

void NoPanel(int, uint16_t, uint16_t, uint8_t) {}
void Nothing() {}
void NoId(int) {}
void NoPoint(uint16_t, uint16_t) {}
int NoImport() { return 0; }
ToneCaptureRecord* NoSource() { return nullptr; }
bool NoPick(int, uint8_t, int) { return false; }
float g_OwnKnobX = 0.0f;
int g_OwnMergeParam = 0;
float* OwnKnobX() { return &g_OwnKnobX; }
int* OwnMergeParam() { return &g_OwnMergeParam; }
bool NoKey(int) { return false; }

}  // namespace

InputHooks g_InputHooks;

// A hook added to the struct needs a line here, or it starts out null and keeps a test's recorder
// after a reset.
void ResetInputHooks() {
  g_InputHooks.toneCaptureState = ToneCaptureStateAt;
  g_InputHooks.panelPress = CallPanelPress;
  g_InputHooks.panelDrag = CallPanelDrag;
  g_InputHooks.syncToneCapState = SyncToneCapState;
  g_InputHooks.placeValueEditBox = NoId;
  g_InputHooks.clearValueEditBox = Nothing;
  g_InputHooks.hideValueEditBox = Nothing;
  g_InputHooks.showSavePresetDialog = Nothing;
  g_InputHooks.hitTestMergeValueLabels = NoPoint;
  g_InputHooks.mergePanelPress = NoPanel;
  g_InputHooks.mergePanelDrag = NoPanel;
  g_InputHooks.importPresetFiles = NoImport;
  g_InputHooks.importCaptureSource = NoSource;
  g_InputHooks.assignParamPicker = NoPick;
  g_InputHooks.mergeKnobX = OwnKnobX;
  g_InputHooks.selectedMergeParam = OwnMergeParam;
  g_InputHooks.keyHeld = NoKey;
  g_InputHooks.openFirmwarePage = Nothing;
}

namespace {
// Fills the table during static initialisation; being defined after g_InputHooks, it runs once
// that object exists.
struct InputHooksInit {
  InputHooksInit() { ResetInputHooks(); }
} g_InputHooksInit;
}  // namespace
