// Module table, bounded lookups and the rewriting of user-slot labels.

#include "catalogue/model_catalogue.h"

#include <cstdio>

#include "catalogue/model_names_user.h"

// The writable lists: built empty, then filled from the start labels by the
// initialiser below, which runs after them (same file, later definition).
std::u16string g_DriveModelNames[kDriveModelCount];
std::u16string g_AmpModelNames[kAmpModelCount];
std::u16string g_CabModelNames[kCabModelCount];
std::u16string g_ToneCapSlotNames[kToneCapSlotCount];

// Ids 1 to 13 match targets 0 to 12 shifted by one, but FX LOOP is id 15 and target 13, so
// subtracting one from an id is not a general conversion.
const std::u16string g_ModuleNames[kModuleNameCount] = {
    u"SYNTH", u"COMP", u"WAH",   u"FX A",  u"DS/OD",  u"AMP",    u"CAB",
    u"NS",    u"TONE CAP", u"EQ", u"FX B", u"DELAY", u"REVERB", u"FX LOOP",
};

// Rows hold pointers to the lists, not copies, so a rewritten label shows through the table at
// once. The position of a row is its id, so rows cannot be reordered. `entries` bounds label
// lookups while `offered` bounds the selector: DS/OD has 42 labels but offers 31.
const ModuleCatalogueEntry g_ModuleCatalogue[kModuleCount + 1] = {
    {u"", nullptr, 0, 0, -1, 0, 0, UserSlotNone},
    {u"SYNTH", nullptr, 0, 1, -1, 0, 0, UserSlotNone},
    {u"COMP", g_CompModelNames, kCompModelCount, 10, -1, 0, 10, UserSlotNone},
    {u"WAH", g_WahModelNames, kWahModelCount, 10, -1, 0, 10, UserSlotNone},
    {u"FX A", g_FxModelNames, kFxModelCount, 40, -1, 0, 40, UserSlotNone},
    {u"DS/OD", g_DriveModelNames, kDriveModelCount, kDriveFactoryModelCount,
     kDriveFactoryModelCount, 11, 31, UserSlotPlain},
    {u"AMP", g_AmpModelNames, kAmpModelCount, kAmpFactoryModelCount,
     kAmpFactoryModelCount, 20, 108, UserSlotPlain},
    {u"CAB", g_CabModelNames, kCabModelCount, kCabFactoryModelCount,
     kCabFactoryModelCount, kCabUserSlotCount, 63, UserSlotPlain},
    {u"NS", g_NsModelNames, kNsModelCount, 3, -1, 0, 3, UserSlotNone},
    {u"TONE CAP", g_ToneCapSlotNames, kToneCapSlotCount, 0, 0,
     kToneCapSlotCount, 50, UserSlotTwoDigit},
    {u"EQ", g_EqModelNames, kEqModelCount, 8, -1, 0, 8, UserSlotNone},
    {u"FX B", g_FxBModelNames, kFxBModelCount, kFxEffectModelCount, -1, 0,
     kFxEffectModelCount, UserSlotNone},
    {u"DELAY", g_DelayModelNames, kDelayModelCount, 14, -1, 0, 14, UserSlotNone},
    {u"REVERB", g_ReverbModelNames, kReverbModelCount, 11, -1, 0, 11,
     UserSlotNone},
    {u"VOL", nullptr, 0, 1, -1, 0, 0, UserSlotNone},
    {u"FX LOOP", nullptr, 0, 1, -1, 0, 0, UserSlotNone},
};

// Lookups that return a reference need a string that outlives the call, so their misses all refer
// to this one.
static const std::u16string s_EmptyLabel;

// Copies whole lists, factory labels included. Elements are assigned in place, so pointers to them
// stay good, but views into their old text do not.
void ResetUserSlotLabels() {
  for (int i = 0; i < kDriveModelCount; ++i)
    g_DriveModelNames[i] = g_DriveModelStartLabels[i];
  for (int i = 0; i < kAmpModelCount; ++i)
    g_AmpModelNames[i] = g_AmpModelStartLabels[i];
  for (int i = 0; i < kCabModelCount; ++i)
    g_CabModelNames[i] = g_CabModelStartLabels[i];
  for (int i = 0; i < kToneCapSlotCount; ++i)
    g_ToneCapSlotNames[i] = g_ToneCapSlotStartLabels[i];
}

// The comma expression is there for the call; `true` only gives the variable a value. Placed above
// the arrays, it would assign to strings not yet constructed.
static const bool s_UserSlotLabelsFilled = (ResetUserSlotLabels(), true);

const ModuleCatalogueEntry& ModuleCatalogue(int moduleId) {
  // Entry 0 has no list, zero counts and no slot format, so the functions below need no check of
  // the id themselves.
  if (moduleId < 1 || moduleId > kModuleCount) return g_ModuleCatalogue[0];
  return g_ModuleCatalogue[moduleId];
}

std::u16string_view ModuleNameOfId(int moduleId) {
  return ModuleCatalogue(moduleId).name;
}

const std::u16string& ModuleNameOfTarget(int target) {
  if (target < 0 || target >= kModuleNameCount) return s_EmptyLabel;
  return g_ModuleNames[target];
}

const std::u16string* ModelListOf(int moduleId) {
  return ModuleCatalogue(moduleId).models;
}

int ModelEntryCount(int moduleId) { return ModuleCatalogue(moduleId).entries; }

int OfferedModelCount(int moduleId) { return ModuleCatalogue(moduleId).offered; }

const std::u16string& ModelLabel(int moduleId, int model) {
  const ModuleCatalogueEntry& m = ModuleCatalogue(moduleId);
  // The bound is `entries`, not `offered`, so DS/OD slot 31 still has a label although the
  // selector stops at 30.
  if (m.models == nullptr || model < 0 || model >= m.entries) return s_EmptyLabel;
  return m.models[model];
}

bool IsUserSlotModel(int moduleId, int model) {
  const ModuleCatalogueEntry& m = ModuleCatalogue(moduleId);
  if (m.slotFormat == UserSlotNone || m.firstUserSlot < 0) return false;
  // CAB slots end at 43 + 20 = 63, which keeps the empty entry 63 out even though it lies inside
  // the list.
  return model >= m.firstUserSlot && model < m.firstUserSlot + m.userSlots &&
         model < m.entries;
}

// The slot number as printf would give it, widened (digits are ASCII).
static std::u16string FormatSlotNumber(const char* format, int number) {
  char buffer[16];
  int n = std::snprintf(buffer, sizeof buffer, format, number);
  std::u16string out;
  // snprintf returns the length it wanted to write, or a negative value on failure. The cap of 15
  // keeps the loop inside the buffer, and a failure gives an empty string.
  for (int i = 0; i < n && i < static_cast<int>(sizeof buffer) - 1; ++i)
    out.push_back(static_cast<char16_t>(static_cast<unsigned char>(buffer[i])));
  return out;
}

std::u16string FormatUserSlotLabel(int moduleId, int model, std::u16string_view name) {
  if (!IsUserSlotModel(moduleId, model)) return std::u16string();
  // Model 5 of TONE CAP gives "06:" and model 108 of AMP gives "109:". ToneCapSlotName relies on
  // the tone-capture prefix being exactly three characters.
  const char* format =
      ModuleCatalogue(moduleId).slotFormat == UserSlotTwoDigit ? "%.2d:" : "%d:";
  std::u16string label = FormatSlotNumber(format, model + 1);
  label.append(name);
  return label;
}

// The lists whose user-slot labels change at run time.
static std::u16string* WritableModelList(int moduleId) {
  // Must list each module whose table row has user slots; one left out makes SetUserSlotLabel
  // return false.
  switch (moduleId) {
    case ModuleDsOd: return g_DriveModelNames;
    case ModuleAmp: return g_AmpModelNames;
    case ModuleCab: return g_CabModelNames;
    case ModuleToneCap: return g_ToneCapSlotNames;
    default: return nullptr;
  }
}

bool SetUserSlotLabel(int moduleId, int model, std::u16string_view name) {
  if (!IsUserSlotModel(moduleId, model)) return false;
  std::u16string* list = WritableModelList(moduleId);
  if (list == nullptr) return false;
  // The new label is built in full before the old one is replaced, so `name` may be a view into
  // the same slot.
  list[model] = FormatUserSlotLabel(moduleId, model, name);
  return true;
}

bool ClearUserSlotLabel(int moduleId, int model) {
  // Keeps TONE CAP out, whose slots are renamed but not cleared.
  if (ModuleCatalogue(moduleId).slotFormat != UserSlotPlain) return false;
  return SetUserSlotLabel(moduleId, model, u"Empty");
}

std::u16string_view ToneCapSlotName(int slot) {
  if (slot < 0 || slot >= kToneCapSlotCount) return std::u16string_view();
  std::u16string_view label = g_ToneCapSlotNames[slot];
  // substr throws when the start lies past the end. A label of just "07:" passes and gives an
  // empty name. The result is a view into the stored label, valid only until that label is
  // rewritten.
  if (label.size() < 3) return std::u16string_view();
  return label.substr(3);
}
