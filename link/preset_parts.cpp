/*
 * Builds a preset by copying each part to its own offset in a PresetRecord and marking it in a bit
 * mask. TakePresetPart fills the record in order, and PresetPartsComplete tells when it is whole.
 * Dropping an assembly resets only the index and the mask, so the record's old bytes stay and mean
 * nothing until parts are marked again.
 */
#include "link/preset_parts.h"

#include <cstring>

constinit PresetParts g_BankPresetParts{PresetRecord(), -1, 0};
constinit PresetParts g_CurrentPresetParts{PresetRecord(), -1, 0};
constinit PresetParts g_StoredPresetParts{PresetRecord(), -1, 0};
constinit PresetParts g_SavePresetParts{PresetRecord(), -1, 0};

namespace {
constexpr uint8_t kAllParts = (1u << kPresetPartCount) - 1;
}  // namespace

bool TakePresetPart(PresetParts* parts, int index, int part, const uint8_t* data) {
  if (part < 1 || part > kPresetPartCount) {
    ClearPresetParts(parts);
    return false;
  }
  // Part 1 restarts even a half-built preset. A later part needs exactly those before it: part 3
  // wants received to be 3, so a repeated part 3 finds 7 and drops everything.
  if (part == 1) {
    parts->index = index;
    parts->received = 0;
  } else if (parts->index != index || parts->received != (1u << (part - 1)) - 1) {
    ClearPresetParts(parts);
    return false;
  }
  std::memcpy(reinterpret_cast<uint8_t*>(&parts->record) + (part - 1) * kPresetPartSize, data,
              kPresetPartSize);
  parts->received = static_cast<uint8_t>(parts->received | (1u << (part - 1)));
  return true;
}

bool PresetPartsComplete(const PresetParts& parts) { return parts.received == kAllParts; }

void ClearPresetParts(PresetParts* parts) {
  parts->index = -1;
  parts->received = 0;
}

void DropPartsOfReplacedPreset(PresetParts* parts, int index, const PresetRecord& record) {
  if (parts->index != index) return;
  const uint8_t* have = reinterpret_cast<const uint8_t*>(&parts->record);
  const uint8_t* now = reinterpret_cast<const uint8_t*>(&record);
  for (int p = 0; p < kPresetPartCount; ++p) {
    // A part that has not arrived is skipped, as its bytes may be left from an earlier preset.
    if ((parts->received & (1u << p)) == 0) continue;
    if (std::memcmp(have + p * kPresetPartSize, now + p * kPresetPartSize, kPresetPartSize) != 0) {
      ClearPresetParts(parts);
      return;
    }
  }
}

void ResetPresetParts() {
  for (PresetParts* p :
       {&g_BankPresetParts, &g_CurrentPresetParts, &g_StoredPresetParts, &g_SavePresetParts}) {
    p->record = PresetRecord();
    ClearPresetParts(p);
  }
}
