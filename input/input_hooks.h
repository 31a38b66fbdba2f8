#pragma once
// What the pointer input calls in neighbouring parts of the editor that
// live outside this library. The module parameter panel's hooks start out
// as the panel's own functions (tests put recorders in); the others do
// nothing (or answer "nothing") until the editor sets them.
#include <cstdint>

struct ToneCaptureRecord;

// Virtual keys whose state a preset-list press reads.
constexpr int kVirtualKeyShift = 0x10;
constexpr int kVirtualKeyControl = 0x11;

struct InputHooks {
  // ---- module parameter panel (called with g_StateMutex held) ----
  // State entry 0 .. 9 of the tone-capture workflow; 1 = a step is running.
  int (*toneCaptureState)(int index);
  // The selected module's press and drag handlers (x, y design, model byte).
  void (*panelPress)(int moduleId, uint16_t x, uint16_t y, uint8_t model);
  void (*panelDrag)(int moduleId, uint16_t x, uint16_t y, uint8_t model);
  // Brings the tone-capture step words of the edit copy (and with
  // alsoDeviceCopy the device copy) up to date.
  void (*syncToneCapState)(uint8_t alsoDeviceCopy);

  // ---- value entry (UI thread, no lock held) ----
  // Shows the value edit box over the value label of a control (nothing
  // for a control without one).
  void (*placeValueEditBox)(int controlId);
  // Empties the box's text and the committed text, and hides the box.
  void (*clearValueEditBox)();
  // Hides the box without touching its text.
  void (*hideValueEditBox)();
  // The modal save-preset dialog.
  void (*showSavePresetDialog)();
  // The MERGE value-label hit test of the EXP page's MERGE sub-page.
  void (*hitTestMergeValueLabels)(uint16_t x, uint16_t y);

  // ---- preset files (no lock held) ----
  // Lets the user choose preset files and imports them; the number of
  // presets imported, 0 for none, -1 a bad file name, -2/-3 a bad file.
  int (*importPresetFiles)();
  // The record that holds the capture an import brought (overlays).
  ToneCaptureRecord* (*importCaptureSource)();

  // ---- EXP page (called with g_StateMutex held) ----
  // The assignable-parameter picker of an AssignTarget: true when row is a
  // valid parameter of the model on the current list page (it then stores
  // the edited pedal's param and listRow).
  bool (*assignParamPicker)(int target, uint8_t model, int row);
  // The MERGE panel's press and drag handlers of a module.
  void (*mergePanelPress)(int moduleId, uint16_t x, uint16_t y, uint8_t model);
  void (*mergePanelDrag)(int moduleId, uint16_t x, uint16_t y, uint8_t model);
  // The knob position of the MERGE range slider (g_MergeKnobX) and the
  // MergeParamIndex the store buttons write (g_SelectedMergeParam), which a
  // release on a range slider sets. Default: storage of the input's own.
  float* (*mergeKnobX)();
  int* (*selectedMergeParam)();

  // ---- platform ----
  // true while the virtual key is held.
  bool (*keyHeld)(int virtualKey);
  // Opens the firmware-update web page in the browser.
  void (*openFirmwarePage)();
};

extern InputHooks g_InputHooks;

// Every hook back to its do-nothing start.
void ResetInputHooks();
