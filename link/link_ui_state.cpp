/*
 * Holds the interface values shared by the link and the window, and puts them back to their start
 * values. Pointer input and the list's selection flags are reached through g_LinkUiRefs, which
 * starts on private storage here. Resets and selection changes write wherever those pointers lead.
 */
#include "link/link_ui_state.h"

ShownValue<int> g_OpenView{0};
ShownValue<int> g_OpenPopup{0};
ShownValue<int> g_SelectedModule{0};
int g_PanelPages[kPanelPageCount] = {};
int g_CabPanelPages[kCabPanelPageCount] = {};
ShownValue<int> g_MidiPageTab{689};  // the MIDI page opens on tab 689, as the list mode does
ShownValue<int> g_SelectedCtrlSwitch{0};
ShownValue<int> g_CurrentPresetIndex{0};
ShownValue<int> g_LoadedPresetIndex{0};
ShownValue<int> g_PresetSelectionAnchor{0};
ShownValue<int> g_PresetListTop{0};
ShownValue<int> g_PresetModified{0};
std::atomic<uint32_t> g_EditPresetLoads{0};

namespace {
ShownValue<int> g_OwnClickedControlId{0};
ShownValue<int> g_OwnHoverControlId{0};
ShownValue<int> g_OwnButtonDown{0};
uint8_t g_OwnSelectionFlags[kSelectionFlagCount] = {};
}  // namespace

uint8_t g_ExportSelection[kSelectionFlagCount] = {};

LinkUiRefs g_LinkUiRefs = {&g_OwnClickedControlId, &g_OwnHoverControlId, &g_OwnButtonDown,
                           g_OwnSelectionFlags};

void ResetLinkUiRefs() {
  g_LinkUiRefs = {&g_OwnClickedControlId, &g_OwnHoverControlId, &g_OwnButtonDown,
                  g_OwnSelectionFlags};
}

// Clears through g_LinkUiRefs without repointing it: once redirected, the window's values are
// zeroed and the private ones stay untouched.
void ResetLinkUiState() {
  g_OpenView = 0;
  g_OpenPopup = 0;
  g_SelectedModule = 0;
  for (int& p : g_PanelPages) p = 0;
  for (int& p : g_CabPanelPages) p = 0;
  g_MidiPageTab = 689;
  g_SelectedCtrlSwitch = 0;
  g_CurrentPresetIndex = 0;
  g_LoadedPresetIndex = 0;
  g_PresetSelectionAnchor = 0;
  g_PresetListTop = 0;
  g_PresetModified = 0;
  g_EditPresetLoads = 0;
  *g_LinkUiRefs.clickedControlId = 0;
  *g_LinkUiRefs.hoverControlId = 0;
  *g_LinkUiRefs.buttonDown = 0;
  for (int i = 0; i < kSelectionFlagCount; ++i) g_LinkUiRefs.presetSelectionFlags[i] = 0;
  for (uint8_t& f : g_ExportSelection) f = 0;
}

// Indexes 236 and 254 both give 236, 10 gives 10; a negative index passes through unchanged.
int PresetListTopFor(int presetIndex) { return presetIndex < 237 ? presetIndex : 236; }

void ListShowsTheLoadedPreset() {
  // Read once, so that current index, anchor and flag name the same preset.
  const int loaded = g_LoadedPresetIndex.load();
  g_CurrentPresetIndex = loaded;
  g_PresetSelectionAnchor = loaded;
  uint8_t* flags = g_LinkUiRefs.presetSelectionFlags;
  for (int i = 0; i < kSelectionFlagCount; ++i) flags[i] = 0;
  // An index outside 0 to 254 has no flag, so no row is selected.
  if (loaded >= 0 && loaded < kSelectionFlagCount) flags[loaded] = 1;
}
