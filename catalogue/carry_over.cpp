#include "catalogue/carry_over.h"

#include <string_view>

#include "catalogue/merge_store.h"
#include "catalogue/model_catalogue.h"
#include "catalogue/module_ids.h"
#include "catalogue/param_tables.h"
#include "catalogue/preset_record.h"
#include "catalogue/settings_records.h"

static void LoadMergeRowTableNone() {}

void (*g_LoadMergeRowTableHook)() = LoadMergeRowTableNone;

// FX A's models 0 .. 34 are effects, 35 .. 39 drives.
static constexpr int kLastFxEffectModel = 34;
static constexpr int kLastFxDriveModel = 39;

// DELAY's two-tap and four-tap models; model 2 keeps its time in word 3.
static constexpr uint8_t kDelayTwoTapModel = 7;
static constexpr uint8_t kDelayFourTapModel = 8;
static constexpr uint8_t kDelayThresholdModel = 2;
static constexpr int kDelayTempoSyncWordOfTwoTap = 12;

// COMP models whose last MERGE value is held to 184.
static constexpr uint16_t kCompMergeOutputLimit = 184;

// Rows of the EXP page's parameter list.
static constexpr int kKnobRowsPerPage = 10;

static constexpr uint16_t kMergeEnableBits = 0x000F;

static int RowOf(int moduleId) { return moduleId - 1; }

static std::u16string_view Name(int moduleId, int model, int param) {
  return ParamName(RowOf(moduleId), model, param);
}

static int Count(int moduleId, int model) { return ParamCount(RowOf(moduleId), model); }

static bool CrossesFxDriveBoundary(uint8_t oldModel, uint8_t newModel) {
  return (oldModel > kLastFxEffectModel) != (newModel > kLastFxEffectModel);
}

// ---- Words ----------------------------------------------------------------

static int DelayTimeWordOf(uint8_t model) { return model == kDelayThresholdModel ? 3 : 2; }

// T / k: the time field above 20 ms and the subdivision index divided by k,
// truncated towards zero.
static uint16_t DivideTimeWord(uint16_t timeWord, int k) {
  uint16_t copy = timeWord;
  const int t = GetTimeSubdivField(&copy, kTimeField);
  const int s = GetTimeSubdivField(&copy, kSubdivField);
  uint16_t out = 0;
  SetTimeSubdivField(&out, kTimeField, static_cast<uint16_t>((t - 20) / k + 20));
  SetTimeSubdivField(&out, kSubdivField, static_cast<uint16_t>(s / k));
  return out;
}

// The same division computed in floating point, as the two-tap to four-tap
// change does it.
static uint16_t DivideTimeWordFloat(uint16_t timeWord, int k) {
  uint16_t copy = timeWord;
  const int t = GetTimeSubdivField(&copy, kTimeField);
  const int s = GetTimeSubdivField(&copy, kSubdivField);
  const double divisor = k;
  const int time = static_cast<int>((t - 20) / divisor + 20.0);
  const int subdiv = static_cast<int>(s / divisor);
  uint16_t out = 0;
  SetTimeSubdivField(&out, kTimeField, static_cast<uint16_t>(time));
  SetTimeSubdivField(&out, kSubdivField, static_cast<uint16_t>(subdiv));
  return out;
}

static void RespreadDelayTimes(uint16_t* w, uint8_t newModel, uint8_t oldModel, const uint16_t* oldWords) {
  const uint16_t t = oldWords[DelayTimeWordOf(oldModel)];
  if (newModel == kDelayFourTapModel) {
    if (oldModel == kDelayTwoTapModel) {
      w[13] = oldWords[7];
      w[10] = oldWords[4];
      w[7] = DivideTimeWordFloat(oldWords[7], 3);
      w[4] = DivideTimeWordFloat(oldWords[7], 4);
    } else {
      w[13] = t;
      w[10] = DivideTimeWord(t, 2);
      w[7] = DivideTimeWord(t, 3);
      w[4] = DivideTimeWord(t, 4);
    }
  } else if (newModel == kDelayTwoTapModel) {
    if (oldModel == kDelayFourTapModel) {
      w[7] = oldWords[13];
      w[4] = oldWords[10];
    } else {
      w[7] = t;
      w[4] = DivideTimeWord(t, 2);
    }
  } else if (oldModel == kDelayFourTapModel) {
    w[DelayTimeWordOf(newModel)] = oldWords[13];
  } else if (oldModel == kDelayTwoTapModel) {
    w[DelayTimeWordOf(newModel)] = oldWords[7];
  }
}

void CarryParamsToNewModel(int moduleId, uint8_t newModel, uint8_t oldModel, uint16_t* oldWords) {
  switch (moduleId) {
    case ModuleComp:
    case ModuleWah:
    case ModuleFxA:
    case ModuleNs:
    case ModuleEq:
    case ModuleFxB:
    case ModuleDelay:
    case ModuleReverb:
      break;
    default:
      return;
  }
  ModuleRecord* record = ModuleRecordOf(&g_EditPreset, moduleId);
  if (record == nullptr || oldWords == nullptr) return;
  const int oldCount = Count(moduleId, oldModel);
  if (oldCount == 0) return;
  const int newCount = Count(moduleId, newModel);
  uint16_t* w = record->words;
  const int row = RowOf(moduleId);

  for (int i = 0; i < newCount; ++i) {
    int j = 0;
    while (j < oldCount && Name(moduleId, newModel, i) != Name(moduleId, oldModel, j)) ++j;
    if (j == oldCount) {
      w[i] = ParamDefaultWord(row, newModel, i);
      continue;
    }
    w[i] = oldWords[j];
    // An effect's last word and a drive's last word are different things
    // even where both are called "Output".
    if (moduleId == ModuleFxA && CrossesFxDriveBoundary(oldModel, newModel) && i == newCount - 1) {
      w[i] = ParamDefaultWord(row, newModel, i);
    }
  }

  if (moduleId == ModuleDelay) RespreadDelayTimes(w, newModel, oldModel, oldWords);
}

// ---- Pedal assignment -------------------------------------------------------

void CarryExpAssignmentToNewModel(int moduleId, uint8_t newModel, uint8_t oldModel) {
  switch (moduleId) {
    case ModuleComp:
    case ModuleWah:
    case ModuleFxA:
    case ModuleCab:
    case ModuleNs:
    case ModuleEq:
    case ModuleFxB:
    case ModuleDelay:
    case ModuleReverb:
      break;
    default:
      return;
  }
  const int p = g_AssignViewState.editedPedal;
  if (p > 1) return;
  ExpAssignment& a = g_EditPreset.expAssign;
  if (a.target[p] + 1 != moduleId) return;
  uint8_t& listPage = g_AssignViewState.listPage[p][a.target[p]];

  if (moduleId == ModuleCab) {
    const bool toUserSlot = newModel >= kCabFactoryModelCount;
    const bool fromUserSlot = oldModel >= kCabFactoryModelCount;
    if (toUserSlot && !fromUserSlot) a.listRow[p] = static_cast<uint8_t>(a.listRow[p] - 4);
    if (!toUserSlot && fromUserSlot) a.listRow[p] = static_cast<uint8_t>(a.listRow[p] + 4);
    return;
  }

  // The parameter index comes from the unit and may name no parameter of
  // the old model; such an index matches nothing.
  const int oldParam = a.param[p];
  std::u16string_view name;
  if (oldParam < kMaxParams && oldParam < Count(moduleId, oldModel)) {
    name = Name(moduleId, oldModel, oldParam);
  }

  const int newIndex = FindParamByName(RowOf(moduleId), newModel, name);
  if (newIndex < 0) {
    a.param[p] = 0;
    a.listRow[p] = 0;
    listPage = 0;
    return;
  }
  a.param[p] = static_cast<uint8_t>(newIndex);
  int k = FindKnobParamByName(RowOf(moduleId), newModel, name);
  if (k < 0) {
    a.param[p] = 0;
    return;
  }
  if (k >= kKnobRowsPerPage) {
    k -= kKnobRowsPerPage;
    const ModuleRecord* delay = ModuleRecordOf(&g_EditPreset, ModuleDelay);
    const bool twoTapInTempoSync = moduleId == ModuleDelay && newModel == kDelayTwoTapModel &&
                                   delay->words[kDelayTempoSyncWordOfTwoTap] == 1;
    if (listPage == 0 && !twoTapInTempoSync) listPage = 1;
  }
  a.listRow[p] = static_cast<uint8_t>(k);
}

// ---- MERGE cells ------------------------------------------------------------

static void ClearMergeCell(MergeCell* cell) {
  for (uint16_t& v : cell->value) v = 0;
  cell->flags = static_cast<uint16_t>(cell->flags & ~kMergeEnableBits);
}

void LoadMergeRows() {
  if (g_LoadMergeRowTableHook != nullptr) g_LoadMergeRowTableHook();
}

void CarryMergeCellsToNewModel(int moduleId, uint8_t newModel, uint8_t oldModel) {
  switch (moduleId) {
    case ModuleComp:
    case ModuleWah:
    case ModuleFxA:
    case ModuleCab:
    case ModuleNs:
    case ModuleFxB:
    case ModuleDelay:
    case ModuleReverb:
      break;
    default:
      return;
  }
  const int row = RowOf(moduleId);
  MergeCell* r = g_MergeCurrent->Row(row);
  if (r == nullptr) return;
  const int cells = g_MergeRowCells[row];
  const int oldCount = Count(moduleId, oldModel);
  if (oldCount == 0) return;
  const int newCount = Count(moduleId, newModel);

  // The row holds one cell per parameter up to its size; a parameter beyond
  // it (REVERB model 4's thirteenth) has no cell of its own to give or take.
  MergeCell kept[kMaxParams] = {};
  for (int q = 0; q < oldCount && q < cells; ++q) {
    kept[q] = r[q];
    kept[q].flags = static_cast<uint16_t>(kept[q].flags & kMergeEnableBits);
  }

  for (int j = 0; j < newCount && j < cells; ++j) {
    MergeCell& cell = r[j];
    int q = 0;
    while (q < oldCount && Name(moduleId, newModel, j) != Name(moduleId, oldModel, q)) ++q;
    if (q == oldCount) {
      ClearMergeCell(&cell);
      LoadMergeRows();
      continue;
    }
    for (int v = 0; v < 4; ++v) cell.value[v] = kept[q].value[v];
    cell.flags = static_cast<uint16_t>((cell.flags & ~kMergeEnableBits) | kept[q].flags);
    const bool last = j == newCount - 1;
    if (moduleId == ModuleComp && last) {
      switch (newModel) {
        case 0: case 1: case 4: case 5: case 7: case 9:
          for (uint16_t& v : cell.value)
            if (v > kCompMergeOutputLimit) v = kCompMergeOutputLimit;
          break;
        default:
          break;
      }
    }
    if (moduleId == ModuleFxA && last &&
        ((oldModel <= kLastFxEffectModel && newModel > kLastFxEffectModel && newModel <= kLastFxDriveModel) ||
         (oldModel > kLastFxEffectModel && newModel <= kLastFxEffectModel))) {
      ClearMergeCell(&cell);
    }
    LoadMergeRows();
  }
}
