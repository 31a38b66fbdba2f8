/*
 * Holds the pointer input's shared click, drag and scroll variables and puts them back to their
 * start values. The reset repeats the initializers by hand, so a new start value has to go in both
 * places.
 */
#include "input/input_state.h"

int g_PressedChainSlot = 0;
int g_ListThumbPressed[kListThumbCount] = {};
uint8_t g_MidiListThumbPressed[kMidiThumbCount] = {};
uint8_t g_MidiListEditFlags[kMidiEditFlagCount] = {};
int g_ModelListTop = 0;
uint8_t g_SyncedModule = 0xFF;
uint8_t g_SyncedModel = 0xFF;
uint16_t g_PresetDragStartY = 0;
int g_PresetDragStartTop = 0;
int g_HoveredMidiTab = 689;

void ResetInputState() {
  g_PressedChainSlot = 0;
  for (int& f : g_ListThumbPressed) f = 0;
  for (uint8_t& f : g_MidiListThumbPressed) f = 0;
  for (uint8_t& f : g_MidiListEditFlags) f = 0;
  g_ModelListTop = 0;
  g_SyncedModule = 0xFF;
  g_SyncedModel = 0xFF;
  g_PresetDragStartY = 0;
  g_PresetDragStartTop = 0;
  g_HoveredMidiTab = 689;
}
