#include "catalogue/settings_records.h"

SystemSettings::SystemSettings()
    : general{}, midiProgramTable{}, midiProgramMap{}, systemOutput(0) {}

OutputSettings::OutputSettings() : eqOutput(1), eqScratch(0), eqGroups{} {}

CtrlSettings::CtrlSettings()
    : globalTempo(0),
      switchFunction{},
      switchSource{},
      switchOption{},
      switchColour{},
      pedalSetting{},
      systemSelector(0),
      volPosition(0) {}

AssignViewState::AssignViewState() : editedPedal(0), listPage{} {}

SystemSettings g_SystemSettings;
SystemSettings g_DeviceSystemSettings;
OutputSettings g_OutputSettings;
OutputSettings g_DeviceOutputSettings;
CtrlSettings g_CtrlSettings;
CtrlSettings g_DeviceCtrlSettings;
AssignViewState g_AssignViewState;

uint16_t* ShownEqGroup(OutputSettings* settings) {
  if (settings == nullptr) return nullptr;
  if (settings->eqOutput < 1 || settings->eqOutput >= kEqGroupCount) return nullptr;
  return settings->eqGroups[settings->eqOutput];
}
