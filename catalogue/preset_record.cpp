/*
 * Defines the storage for the shared preset copies and the functions that find and rewrite bytes
 * inside a preset. Module lookups turn an id counted from 1 into an array element and answer null
 * outside the range, and the enabled-byte lookup builds on them. Names pass through the
 * fixed-width codec, bounded by the size of the field. Slot labels are computed at compile time
 * and read through array references. No function here takes a lock, so a caller must already own
 * the record it passes in.
 */
#include "catalogue/preset_record.h"

#include "catalogue/text_codec.h"

// constinit rejects the build if a constructor can no longer run at compile time, which keeps the
// start values independent of initialisation order.
constinit PresetRecord g_EditPreset;
constinit PresetRecord g_DevicePreset;
constinit PresetRecord g_StagingPreset;
constinit PresetRecord g_PresetBank[kPresetBankSize];
constinit ModuleArea g_MergeModuleArea;

ModuleRecord* ModuleRecordOf(PresetRecord* preset, int moduleId) {
  // The range check comes before the subtraction, so id 14 reaches modules[13] and neither id 0
  // nor 15 leaves the array.
  if (preset == nullptr || moduleId < ModuleSynth || moduleId > ModuleVol) return nullptr;
  return &preset->modules[moduleId - 1];
}

const ModuleRecord* ModuleRecordOf(const PresetRecord* preset, int moduleId) {
  if (preset == nullptr || moduleId < ModuleSynth || moduleId > ModuleVol) return nullptr;
  return &preset->modules[moduleId - 1];
}

ModuleRecord* ModuleRecordOf(ModuleArea* area, int moduleId) {
  if (area == nullptr || moduleId < ModuleSynth || moduleId > ModuleVol) return nullptr;
  return &area->modules[moduleId - 1];
}

uint8_t* ModuleEnabledByte(PresetRecord* preset, int moduleId) {
  if (preset == nullptr) return nullptr;
  // FX LOOP must be caught first: its record lies outside modules, so ModuleRecordOf would answer
  // null for it.
  if (moduleId == ModuleFxLoop) return &preset->fxLoop.enabled;
  ModuleRecord* record = ModuleRecordOf(preset, moduleId);
  return record != nullptr ? &record->enabled : nullptr;
}

void LowerModelPageBytes(PresetRecord* preset) {
  if (preset == nullptr) return;
  for (ModuleRecord& record : preset->modules) {
    // Without the zero test an unsigned 0 would wrap to 255. Both 0 and 1 end as 0.
    if (record.model != 0) --record.model;
    if (record.page != 0) --record.page;
  }
}

void RaiseModelPageBytes(PresetRecord* preset) {
  if (preset == nullptr) return;
  for (ModuleRecord& record : preset->modules) {
    // There is no zero test here, so a 0 becomes 1.
    ++record.model;
    ++record.page;
  }
}

std::u16string PresetName(const PresetRecord& preset) {
  return ReadFixedName(preset.name, sizeof(preset.name));
}

void SetPresetName(PresetRecord* preset, const std::u16string& name) {
  if (preset == nullptr) return;
  WriteFixedName(preset->name, sizeof(preset->name), name);
}

uint16_t GetTimeSubdivField(uint16_t* word, uint8_t field) {
  if (word == nullptr) return 0;
  if (field == kSubdivField) {
    // The shift leaves 0 to 15, so only 12 to 15 are clamped. Reading can therefore change the
    // word.
    uint16_t s = static_cast<uint16_t>(*word >> 12);
    if (s > kMaxSubdivField) s = kMaxSubdivField;
    *word = static_cast<uint16_t>((*word & 0x0FFF) | (s << 12));
    return s;
  }
  if (field == kTimeField) {
    uint16_t t = static_cast<uint16_t>(*word & 0x0FFF);
    if (t > kMaxTimeField) t = kMaxTimeField;
    *word = static_cast<uint16_t>((*word & 0xF000) | t);
    return t;
  }
  return *word;
}

void SetTimeSubdivField(uint16_t* word, uint8_t field, uint16_t value) {
  if (word == nullptr) return;
  if (field == kSubdivField) {
    uint16_t v = value < kMaxSubdivField ? value : kMaxSubdivField;
    *word = static_cast<uint16_t>((*word & 0x0FFF) | (v << 12));
  } else if (field == kTimeField) {
    // The limit 1980 fits in 12 bits, so the OR cannot spill into the subdivision.
    uint16_t v = value < kMaxTimeField ? value : kMaxTimeField;
    *word = static_cast<uint16_t>((*word & 0xF000) | v);
  }
}

namespace {

struct SlotLabelTable {
  char16_t text[kPresetBankSize][kSlotLabelLength + 1];
};

constexpr SlotLabelTable MakeSlotLabels() {
  SlotLabelTable table{};
  for (int s = 0; s < kPresetSlotCount; ++s) {
    // Slot 29 gives bank 29 / 3 + 1 = 10 and letter index 29 % 3 = 2, hence "10C".
    int bank = s / 3 + 1;
    table.text[s][0] = static_cast<char16_t>(u'0' + bank / 10);
    table.text[s][1] = static_cast<char16_t>(u'0' + bank % 10);
    table.text[s][2] = static_cast<char16_t>(u'A' + s % 3);
    table.text[s][3] = 0;
  }
  return table;  // entry 255 stays empty
}

constexpr SlotLabelTable kPresetSlotLabels = MakeSlotLabels();
constexpr SlotLabelTable kPcMapSlotLabels = MakeSlotLabels();

static_assert(kPresetSlotLabels.text[0][0] == u'0' && kPresetSlotLabels.text[0][2] == u'A');
static_assert(kPresetSlotLabels.text[254][0] == u'8' && kPresetSlotLabels.text[254][1] == u'5' &&
              kPresetSlotLabels.text[254][2] == u'C');
static_assert(kPresetSlotLabels.text[255][0] == 0);

}  // namespace

const char16_t (&g_PresetSlotLabels)[kPresetBankSize][kSlotLabelLength + 1] = kPresetSlotLabels.text;
const char16_t (&g_PcMapSlotLabels)[kPresetBankSize][kSlotLabelLength + 1] = kPcMapSlotLabels.text;
const char16_t* const g_SlotLetters[3] = {u"A", u"B", u"C"};
const char* const g_MoEntryNames[3] = {"KV710_BASEDATA", "KV710_MERGE", "KV710_TONECAP"};

std::u16string SlotLabel(int slot) {
  // Index 255 exists in the table but is refused here along with negative slots.
  if (slot < 0 || slot >= kPresetSlotCount) return std::u16string();
  return std::u16string(g_PresetSlotLabels[slot]);
}
