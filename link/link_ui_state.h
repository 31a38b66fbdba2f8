#pragma once
// The state of the user interface that the link's reply and notification
// handlers write: the open view and popup, the selected module, the panel
// pages, the preset selection and the modified mark. The single values are
// ShownValues (atomics whose changes mark the picture changed), since the
// receiver thread and the UI thread both write them.
//
// Four values belong to the main window's pointer input, which defines them
// (g_ClickedControlId, g_HoverControlId, g_ButtonDown,
// g_PresetSelectionFlags); the link reaches them through g_LinkUiRefs, which
// the editor points at them at start. Until then they point at storage of
// the link's own.

#include <atomic>
#include <cstdint>

#include "catalogue/change_signals.h"

constexpr int kPanelPageCount = 13;
constexpr int kCabPanelPageCount = 63;
constexpr int kSelectionFlagCount = 255;

// Control ids the handlers use as values.
constexpr int ControlSave = 1;
constexpr int ControlSystemPage = 5;
constexpr int ControlCtrlPage = 6;
constexpr int ControlGlobalEqPage = 7;
constexpr int ControlExpPage = 8;
constexpr int ControlMidiPage = 349;
constexpr int ControlLooperPage = 371;
constexpr int ControlFxLoopView = 110;
constexpr int kModuleViewBase = 14;  // module view control id = ModuleId + 14

// Open page (control id of the page or module view, 0 none) and popup.
extern ShownValue<int> g_OpenView;
extern ShownValue<int> g_OpenPopup;
// ModuleId of the module whose panel is shown (1 .. 15).
extern ShownValue<int> g_SelectedModule;
// Shown page of each paged panel: 0 FX A, 1 and 2 EQ, 3 FX B, 4 and 5
// DELAY, 6 .. 9 and 12 REVERB, 10 SYNTH, 11 CAB; and CAB's page per model.
extern int g_PanelPages[kPanelPageCount];
extern int g_CabPanelPages[kCabPanelPageCount];
// Tab of the MIDI page (689 or 690).
extern ShownValue<int> g_MidiPageTab;
// The CTRL switch whose module list the CTRL page shows.
extern ShownValue<int> g_SelectedCtrlSwitch;
// The unit's current preset, the preset in g_EditPreset, the anchor of the
// preset list's selection and the first row the list shows (0 .. 254).
extern ShownValue<int> g_CurrentPresetIndex;
extern ShownValue<int> g_LoadedPresetIndex;
extern ShownValue<int> g_PresetSelectionAnchor;
extern ShownValue<int> g_PresetListTop;
// 1 while the current preset differs from its stored slot.
extern ShownValue<int> g_PresetModified;
// Goes up by one whenever a whole preset has been taken into the edit copy
// (RefreshDerivedState): the window sees from it that the current preset
// was replaced.
extern std::atomic<uint32_t> g_EditPresetLoads;

struct LinkUiRefs {
  ShownValue<int>* clickedControlId;  // g_ClickedControlId: id of the last press
  ShownValue<int>* hoverControlId;     // g_HoverControlId: id under the mouse
  ShownValue<int>* buttonDown;         // g_ButtonDown: 1 while the left button is held
  uint8_t* presetSelectionFlags;  // g_PresetSelectionFlags[255]
};
extern LinkUiRefs g_LinkUiRefs;

// The presets an export writes: the preset list's selection as it stood
// when the export was started (BeginPresetExport), kept until the next
// export starts. The list may select another preset while the export runs
// (a preset the unit makes current is selected alone); the export goes on
// with the presets the user chose.
extern uint8_t g_ExportSelection[kSelectionFlagCount];

// Points g_LinkUiRefs back at the link's own storage, zeroed.
void ResetLinkUiRefs();
// Every value above back to its state at program start (the referenced
// values included).
void ResetLinkUiState();
// The preset list shows the loaded preset as its current one, selected
// alone: a save asked for before another preset was picked in the list did
// not happen, so the list does not go on to that pick. Caller holds
// g_StateMutex.
void ListShowsTheLoadedPreset();

// First row the preset list shows for a preset: the index below 237, else 236.
int PresetListTopFor(int presetIndex);
