#pragma once

// Module and model catalogue: the names of the fifteen modules and the model
// list of every module that has more than one model.
//
// A model list is a fixed array of UTF-16 labels, indexed directly by the
// model byte of a ModuleRecord counted from 0 (the edit and device copies)
// or by a drop-down row. A label is the model number counted from 1, a colon
// and the name ("01:S-Comp", "100:Carol OD"); two factory labels carry a
// semicolon instead ("14;DR.ZEE 112", "47;User47") and are kept as they are.
// An entry without text is an empty string.
//
// Factory labels never change. The user-slot labels of DS/OD, AMP, CAB and
// TONE CAP start as placeholders and are rewritten with the slot names the
// unit reports, through SetUserSlotLabel / ClearUserSlotLabel only. The
// catalogue has no lock of its own: a writer of a user-slot label holds
// g_StateMutex, and so does any reader on a thread other than the writer's.
//
// The arrays are built during static construction; code in other files must
// not read them from its own static initialisers.

#include <string>
#include <string_view>

#include "catalogue/module_ids.h"

// ---- list sizes -----------------------------------------------------------

constexpr int kCompModelCount = 10;
constexpr int kWahModelCount = 10;
constexpr int kFxModelCount = 40;      // FX A: 35 effects, then 5 drives
constexpr int kFxEffectModelCount = 35;  // FX A models 0 .. 34, all of FX B
constexpr int kFxBModelCount = 38;     // 35 models, then 3 empty entries
constexpr int kDriveModelCount = 42;   // DS/OD: 31 models, then 11 DS slots
constexpr int kDriveFactoryModelCount = 31;
constexpr int kAmpModelCount = 128;    // AMP: 108 models, then 20 NR slots
constexpr int kAmpFactoryModelCount = 108;
constexpr int kCabModelCount = 64;     // CAB: 43 cabinets, 20 IR slots, 1 empty
constexpr int kCabFactoryModelCount = 43;
constexpr int kCabUserSlotCount = 20;
constexpr int kNsModelCount = 3;
constexpr int kToneCapSlotCount = 50;  // TONE CAP: 50 user slots, no factory
constexpr int kEqModelCount = 8;
constexpr int kDelayModelCount = 14;
constexpr int kReverbModelCount = 11;

constexpr int kModuleNameCount = 14;   // g_ModuleNames, by AssignTarget 0 .. 13

// ---- the lists --------------------------------------------------------------

extern const std::u16string g_CompModelNames[kCompModelCount];
extern const std::u16string g_WahModelNames[kWahModelCount];
extern const std::u16string g_FxModelNames[kFxModelCount];
extern const std::u16string g_FxBModelNames[kFxBModelCount];
extern std::u16string g_DriveModelNames[kDriveModelCount];
extern std::u16string g_AmpModelNames[kAmpModelCount];
extern std::u16string g_CabModelNames[kCabModelCount];
extern const std::u16string g_NsModelNames[kNsModelCount];
extern std::u16string g_ToneCapSlotNames[kToneCapSlotCount];
extern const std::u16string g_EqModelNames[kEqModelCount];
extern const std::u16string g_DelayModelNames[kDelayModelCount];
extern const std::u16string g_ReverbModelNames[kReverbModelCount];

// Module names indexed by AssignTarget 0 .. 13: "SYNTH", "COMP" .. "REVERB",
// "FX LOOP". VOL (AssignTarget 14) has no entry; use ModuleNameOfTarget.
extern const std::u16string g_ModuleNames[kModuleNameCount];

// ---- the module table -------------------------------------------------------

// How a module's user-slot labels are numbered when rewritten.
enum UserSlotLabelFormat : int {
  UserSlotNone = 0,      // the module has no user slots
  UserSlotPlain = 1,     // "%d:"   (DS, NR and IR slots)
  UserSlotTwoDigit = 2,  // "%.2d:" (tone-capture slots)
};

struct ModuleCatalogueEntry {
  const char16_t* name;          // "SYNTH" .. "FX LOOP", in ModuleId order
  const std::u16string* models;  // the model list; nullptr: one model, no list
  int entries;                   // size of the model list (0 without a list)
  int factoryModels;             // built-in models (1 for a module without list)
  int firstUserSlot;             // model index of the first user slot, -1 none
  int userSlots;                 // number of user slots
  int offered;                   // rows the model selector offers (0: none)
  UserSlotLabelFormat slotFormat;
};

// Indexed by ModuleId 1 .. 15; entry 0 is an empty placeholder.
extern const ModuleCatalogueEntry g_ModuleCatalogue[kModuleCount + 1];

// ---- bounded lookups --------------------------------------------------------

// The catalogue entry of a ModuleId; the empty entry 0 for anything outside
// 1 .. 15.
const ModuleCatalogueEntry& ModuleCatalogue(int moduleId);

// Module name in ModuleId order ("DS/OD", "VOL", "FX LOOP"); empty outside
// 1 .. 15.
std::u16string_view ModuleNameOfId(int moduleId);

// Entry of g_ModuleNames for an AssignTarget; empty for a target outside
// 0 .. 13 (VOL's 14 among them).
const std::u16string& ModuleNameOfTarget(int target);

// The model list of a module (nullptr for SYNTH, VOL, FX LOOP and anything
// out of range), its size and the rows its model selector offers.
const std::u16string* ModelListOf(int moduleId);
int ModelEntryCount(int moduleId);
int OfferedModelCount(int moduleId);

// The label of model `model` (counted from 0) of a module. A module without
// a list, a model byte past the list, or a negative one gives an empty
// string; nothing is read outside the list.
const std::u16string& ModelLabel(int moduleId, int model);

// ---- user-slot labels ----------------------------------------------------------

// True when `model` (counted from 0) is one of the module's user slots:
// DS/OD 31 .. 41, AMP 108 .. 127, CAB 43 .. 62, TONE CAP 0 .. 49.
bool IsUserSlotModel(int moduleId, int model);

// The label a user slot takes for a name: the slot number (model + 1)
// formatted "%d:" for DS/OD, AMP and CAB and "%.2d:" for TONE CAP, followed
// by the name. Empty when `model` is not a user slot of the module.
std::u16string FormatUserSlotLabel(int moduleId, int model, std::u16string_view name);

// Replaces the label of user slot `model` (counted from 0) with
// FormatUserSlotLabel(moduleId, model, name). Returns false, and changes
// nothing, when `model` is not a user slot of the module: factory labels and
// the empty entries are never rewritten. Caller holds g_StateMutex.
bool SetUserSlotLabel(int moduleId, int model, std::u16string_view name);

// A cleared DS, NR or IR slot: the label becomes "%d:Empty" of model + 1.
// Only DS/OD, AMP and CAB slots can be cleared; anything else returns false
// and changes nothing. Caller holds g_StateMutex.
bool ClearUserSlotLabel(int moduleId, int model);

// The name part of tone-capture slot `slot` (0 .. 49): its label without the
// two-digit number and the separator (the first three characters). Empty
// for a slot out of range or a label shorter than three characters.
std::u16string_view ToneCapSlotName(int slot);

// Puts every user-slot label back to its placeholder ("32:Empty",
// "109:EMPTY", "44:Empty", "01:User1" .. "47;User47" .. "50:User50").
void ResetUserSlotLabels();
