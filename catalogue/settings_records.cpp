/*
 * Defines the shared settings records with constant initialisation, so their defaults are in place
 * before any dynamic initialiser runs, and looks up the equaliser group on show.
 */
#include "catalogue/settings_records.h"

constinit SystemSettings g_SystemSettings;
constinit SystemSettings g_DeviceSystemSettings;
constinit OutputSettings g_OutputSettings;
constinit OutputSettings g_DeviceOutputSettings;
constinit CtrlSettings g_CtrlSettings;
constinit CtrlSettings g_DeviceCtrlSettings;
constinit AssignViewState g_AssignViewState;

uint16_t* ShownEqGroup(OutputSettings* settings) {
  if (settings == nullptr) return nullptr;
  // Group 0 is refused too.
  if (settings->eqOutput < 1 || settings->eqOutput >= kEqGroupCount) return nullptr;
  return settings->eqGroups[settings->eqOutput];
}
