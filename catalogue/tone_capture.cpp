/*
 * Holds the tone-capture tables and keeps the kind table consistent: a slot's kind is written
 * across all rows at once and read back as the first marked row. Names pass through the
 * fixed-field text functions, bounded by the record's name size.
 */
#include "catalogue/tone_capture.h"

#include "catalogue/text_codec.h"

constinit ToneCaptureRecord g_ToneCaptureRecords[kToneCaptureSlots] = {};
constinit uint16_t g_ToneCaptureCrcs[kToneCaptureSlots] = {};
constinit uint8_t g_ToneCapSlotKinds[kToneCaptureKinds * kToneCaptureSlots] = {};

void SetToneCapSlotKind(int slot, int kindByte) {
  if (slot < 0 || slot >= kToneCaptureSlots) return;
  for (int k = 0; k < kToneCaptureKinds; ++k) {
    // Slot 7 with kind 1 sets byte 57 and clears bytes 7 and 107.
    g_ToneCapSlotKinds[k * kToneCaptureSlots + slot] = (k == kindByte) ? 1 : 0;
  }
}

int ToneCapSlotKind(int slot) {
  if (slot < 0 || slot >= kToneCaptureSlots) return -1;
  for (int k = 0; k < kToneCaptureKinds; ++k) {
    if (g_ToneCapSlotKinds[k * kToneCaptureSlots + slot] != 0) return k;
  }
  return -1;
}

std::u16string ToneCaptureName(const ToneCaptureRecord& record) {
  return ReadFixedName(record.name, sizeof(record.name));
}

void SetToneCaptureName(ToneCaptureRecord* record, std::u16string_view name) {
  if (record == nullptr) return;
  WriteFixedName(record->name, sizeof(record->name), name);
}

void SetToneCaptureNameFromLabel(ToneCaptureRecord* record, std::u16string_view label) {
  // "01:Lead" stores "Lead"; a label of three characters or fewer stores an empty name.
  if (label.size() > static_cast<size_t>(kToneCaptureLabelPrefix)) {
    label.remove_prefix(kToneCaptureLabelPrefix);
  } else {
    label = std::u16string_view();
  }
  SetToneCaptureName(record, label);
}
