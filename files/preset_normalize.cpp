#include "files/preset_normalize.h"

#include <cstring>

namespace {

struct TrailColumn {
  uint8_t model;
  uint8_t word;
};

constexpr TrailColumn kDelayTrail[] = {{1, 5}, {2, 5}, {3, 6}, {4, 5}, {5, 7}, {6, 7}, {10, 6}};
constexpr TrailColumn kReverbTrail[] = {{1, 8}, {2, 8}, {3, 8}, {5, 12}, {7, 9}, {8, 10}, {9, 11}};

template <size_t N>
int TrailWordOf(const TrailColumn (&table)[N], int modelByte) {
  for (const TrailColumn& c : table) {
    if (c.model == modelByte) return c.word;
  }
  return -1;
}

void ApplyTrailRule(PresetRecord* record, ModuleRecord* module, int word, bool clearTrail) {
  if (word < 0) return;
  uint16_t& trail = module->words[word];
  if (clearTrail) {
    trail = 0;
    return;
  }
  if (trail == 1) {
    uint16_t& points = record->modules[ModuleCab - 1].words[kCabPointsWord];
    if (points >= 2) points = 1;
  } else if (trail > 1) {
    trail = 0;
  }
}

}  // namespace

int DelayTrailWord(int modelByte) { return TrailWordOf(kDelayTrail, modelByte); }
int ReverbTrailWord(int modelByte) { return TrailWordOf(kReverbTrail, modelByte); }

void NormalizeImportedPreset(PresetRecord* record, uint8_t* mergeFlat, bool clearTrail) {
  ModuleRecord& delay = record->modules[ModuleDelay - 1];
  ModuleRecord& reverb = record->modules[ModuleReverb - 1];
  ApplyTrailRule(record, &delay, DelayTrailWord(delay.model), clearTrail);
  ApplyTrailRule(record, &reverb, ReverbTrailWord(reverb.model), clearTrail);

  record->modules[ModuleSynth - 1].enabled = 0;
  record->modules[ModuleVol - 1].enabled = 0;

  ChainOrder& chain = record->chain;
  int kept = 0;
  for (int p = 0; p < kChainPositions; ++p) {
    const uint8_t m = chain.moduleAt[p];
    if (m == ModuleSynth || m == ModuleVol) continue;
    if (kept < 12) {
      chain.moduleAt[kept] = m;
      chain.positionState[kept] = chain.positionState[p];
    }
    ++kept;
  }
  // A chain that lacks SYNTH or VOL keeps its further entries where they
  // stand; positions 12 and 13 are always SYNTH and VOL.
  chain.moduleAt[12] = ModuleSynth;
  chain.positionState[12] = 0;
  chain.moduleAt[13] = ModuleVol;
  chain.positionState[13] = 0;
  for (uint8_t& marker : chain.marker) {
    if (marker > 12) marker = 12;
  }

  for (auto& list : record->ctrl.moduleList) {
    for (uint8_t& m : list) {
      if (m == ModuleSynth || m == ModuleVol) m = 0;
    }
  }

  ExpAssignment& exp = record->expAssign;
  for (int pedal = 0; pedal < 2; ++pedal) {
    if (exp.target[pedal] == 0) {
      exp.target[pedal] = 1;
      exp.param[pedal] = 0;
      exp.listRow[pedal] = 0;
    }
  }

  // The SYNTH row is cleared in the MERGE data that comes with the preset,
  // not in the store's current record: clearing the current record would
  // leave the imported SYNTH row in what goes to the unit, and would change
  // the MERGE data of the preset being edited, which an import of other
  // slots does not touch.
  if (mergeFlat) std::memset(mergeFlat, 0, kSynthMergeRowBytes);
}
