/*
 * Restores the shared records by assigning freshly constructed objects over them, so the
 * constructors remain the one definition of most start values. Plain arrays of CRCs and slot kinds
 * are zeroed by element, and the user labels are reset last through their own function.
 */
#include "catalogue/records_reset.h"

#include "catalogue/merge_store.h"
#include "catalogue/model_catalogue.h"
#include "catalogue/preset_record.h"
#include "catalogue/settings_records.h"
#include "catalogue/tone_capture.h"

void ResetRecordsToStart() {
  // A default preset is not all zero, because its chain lists module ids; clearing the bytes would
  // lose that order.
  g_EditPreset = PresetRecord();
  g_DevicePreset = PresetRecord();
  g_StagingPreset = PresetRecord();
  for (PresetRecord& p : g_PresetBank) p = PresetRecord();
  g_MergeModuleArea = ModuleArea();
  g_MergeStore.current = MergeRecord();
  g_MergeStore.shadow = MergeRecord();
  for (MergeRecord& r : g_MergeStore.stored) r = MergeRecord();
  g_SystemSettings = SystemSettings();
  g_DeviceSystemSettings = SystemSettings();
  g_OutputSettings = OutputSettings();
  g_DeviceOutputSettings = OutputSettings();
  g_CtrlSettings = CtrlSettings();
  g_DeviceCtrlSettings = CtrlSettings();
  g_AssignViewState = AssignViewState();
  for (ToneCaptureRecord& r : g_ToneCaptureRecords) r = ToneCaptureRecord{};
  for (uint16_t& c : g_ToneCaptureCrcs) c = 0;
  for (uint8_t& k : g_ToneCapSlotKinds) k = 0;
  ResetUserSlotLabels();
}
