#pragma once
// Set-up shared by the FUNCTION list tests: a fresh edit copy and view
// state, and one edited pedal aimed at a target with a model, a list page
// and (for DELAY) a "Tempo Sync" value. Header only.
#include <gtest/gtest.h>

#include "catalogue/model_catalogue.h"
#include "catalogue/preset_record.h"
#include "catalogue/settings_records.h"
#include "exp/param_lists.h"

// Marks written into both pedals' param and listRow before a case runs, so
// a test sees which bytes a picker or painter touched.
constexpr uint8_t kUntouchedParam = 0xEE;
constexpr uint8_t kUntouchedRow = 0xDD;

struct ListSetup {
  int target;
  int model;      // model byte of the target's record (counted from 0)
  int pedal;      // edited pedal, 0 or 1
  int page;       // its list-page byte for the target
  int tempoSync;  // DELAY's "Tempo Sync" word (ignored elsewhere)
};

inline void ResetListState() {
  g_EditPreset = PresetRecord();
  g_AssignViewState = AssignViewState();
  ResetSynthAssignLabels();
  for (int p = 0; p < 2; ++p) {
    g_EditPreset.expAssign.param[p] = kUntouchedParam;
    g_EditPreset.expAssign.listRow[p] = kUntouchedRow;
  }
}

inline void ApplyListSetup(const ListSetup& s) {
  ResetListState();
  g_AssignViewState.editedPedal = static_cast<uint8_t>(s.pedal);
  if (s.target >= 0 && s.target < kAssignTargetCount) {
    g_AssignViewState.listPage[s.pedal & 1][s.target] = static_cast<uint8_t>(s.page);
    // The other pedal looks at another page of the same list.
    g_AssignViewState.listPage[(s.pedal & 1) ^ 1][s.target] = static_cast<uint8_t>(s.page ^ 1);
  }
  g_EditPreset.expAssign.target[s.pedal & 1] = static_cast<uint8_t>(s.target);
  g_EditPreset.expAssign.target[(s.pedal & 1) ^ 1] = static_cast<uint8_t>(s.target);
  ModuleRecord* record = ModuleRecordOf(&g_EditPreset, ModuleOfTarget(s.target));
  if (s.target == TargetNone) record = ModuleRecordOf(&g_EditPreset, ModuleSynth);
  if (record != nullptr) record->model = static_cast<uint8_t>(s.model);
  const int syncWord = DelayTempoSyncWord(s.model);
  if (s.target == TargetDelay && syncWord >= 0)
    ModuleRecordOf(&g_EditPreset, ModuleDelay)->words[syncWord] = static_cast<uint16_t>(s.tempoSync);
}
