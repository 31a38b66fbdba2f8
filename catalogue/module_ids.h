#pragma once

// Module numbering shared by every folder.
//
// ModuleId: the module number 1 .. 15 in catalogue order. A preset holds a
// ModuleRecord for ModuleIds 1 .. 14 and an FxLoopRecord for FX LOOP.
// AssignTarget: an expression pedal's target: 0 none, 1 COMP .. 12 REVERB,
// 13 FX LOOP, 14 VOL.

enum ModuleId : int {
  ModuleNone = 0,
  ModuleSynth = 1,
  ModuleComp = 2,
  ModuleWah = 3,
  ModuleFxA = 4,
  ModuleDsOd = 5,
  ModuleAmp = 6,
  ModuleCab = 7,
  ModuleNs = 8,
  ModuleToneCap = 9,
  ModuleEq = 10,
  ModuleFxB = 11,
  ModuleDelay = 12,
  ModuleReverb = 13,
  ModuleVol = 14,
  ModuleFxLoop = 15,
};

constexpr int kModuleCount = 15;        // ModuleIds 1 .. 15
constexpr int kModuleRecordCount = 14;  // ModuleRecords in a preset (1 .. 14)

enum AssignTarget : int {
  TargetNone = 0,
  TargetComp = 1,
  TargetWah = 2,
  TargetFxA = 3,
  TargetDsOd = 4,
  TargetAmp = 5,
  TargetCab = 6,
  TargetNs = 7,
  TargetToneCap = 8,
  TargetEq = 9,
  TargetFxB = 10,
  TargetDelay = 11,
  TargetReverb = 12,
  TargetFxLoop = 13,
  TargetVol = 14,
};

constexpr int kAssignTargetCount = 15;  // 0 .. 14

// ModuleId of an AssignTarget (0 for none or out of range).
constexpr int ModuleOfTarget(int target) {
  if (target >= TargetComp && target <= TargetReverb) return target + 1;
  if (target == TargetFxLoop) return ModuleFxLoop;
  if (target == TargetVol) return ModuleVol;
  return ModuleNone;
}

// AssignTarget of a ModuleId (0 for SYNTH, which no pedal targets, and for
// anything out of range).
constexpr int TargetOfModule(int moduleId) {
  if (moduleId >= ModuleComp && moduleId <= ModuleReverb) return moduleId - 1;
  if (moduleId == ModuleFxLoop) return TargetFxLoop;
  if (moduleId == ModuleVol) return TargetVol;
  return TargetNone;
}

static_assert(ModuleOfTarget(TargetOfModule(ModuleDelay)) == ModuleDelay);
static_assert(TargetOfModule(ModuleFxLoop) == 13 && TargetOfModule(ModuleVol) == 14);
