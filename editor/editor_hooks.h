#pragma once
// What the main window calls in the neighbouring parts of the editor
// (pointer input, value entry, files, the slider and list widgets, and
// the link's tempo and looper state). Each does nothing until that part
// sets it at start.
#include <cstdint>

struct EditorHooks {
  // Window creation: the 46 sliders and the 124 drop-down lists.
  void (*initWidgets)();
  // The value edit box: created at window creation (result ignored), and
  // placed over the value label of a control again after a resize.
  int (*createValueEditBox)();
  void (*placeValueEditBox)(int controlId);
  // Ends every slider drag (focus loss).
  void (*endSliderDrags)();
  // Pointer input, in design coordinates.
  void (*lButtonDown)(int x, int y);
  void (*lButtonUp)(int x, int y);
  void (*mouseMove)(int x, int y);
  void (*mouseWheel)(int x, int y, int delta);
  // Sets the tempo (tenths of a BPM; clamped by the callee) as the preset's
  // or the global one by tempoMode; called with g_StateMutex held.
  void (*setTempo)(int value, int tempoMode);
  // Writes the selected presets to files (export after the current preset
  // has been read).
  void (*exportPresets)();
  // Looper: the upload sequence back to 1 and the looper WAV file closed
  // (question answered No); a download abandoned by the watchdog (data
  // buffer emptied, WAV file closed).
  void (*resetLooperUpload)();
  // True when it dropped a running download (false: none ran any more).
  bool (*abandonLooperDownload)();
};

extern EditorHooks g_EditorHooks;

// Puts every hook back to doing nothing.
void ResetEditorHooks();
