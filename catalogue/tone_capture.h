#pragma once

// Tone-capture records: for each of the fifty tone-capture user slots of the
// unit, the capture data the editor has fetched or imported, the CRC of the
// capture as the unit holds it, and the kind of capture each slot holds.
//
// Shared by the UI, receiver and sender threads and guarded by g_StateMutex
// (catalogue/state_mutex.h). All start zeroed.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

constexpr int kToneCaptureSlots = 50;
constexpr int kToneCaptureNameSize = 25;
constexpr int kToneCaptureDataSize = 4096;
constexpr int kToneCapturePartSize = 512;  // the data travels in eight parts
constexpr int kToneCaptureCrcBytes = 2048; // the CRC covers the first 2048 data bytes
constexpr int kToneCaptureKinds = 3;
constexpr int kToneCaptureLabelPrefix = 3;  // "01:" before a slot's displayed name

// Values of ToneCaptureRecord::state.
enum ToneCaptureState : uint8_t {
  ToneCaptureEmpty = 0,    // nothing held for sending
  ToneCapturePending = 1,  // data present in the editor, not yet sent to the unit
  ToneCaptureSkipped = 2,  // the import skipped a slot that already holds a capture
};

#pragma pack(push, 1)

struct ToneCaptureRecord {
  uint8_t state;                        // +0
  uint8_t name[kToneCaptureNameSize];   // +1   8-bit name; may fill all 25 bytes
  uint8_t data[kToneCaptureDataSize];   // +26  eight 512-byte parts
};

#pragma pack(pop)

static_assert(sizeof(ToneCaptureRecord) == 4122);
static_assert(offsetof(ToneCaptureRecord, name) == 1);
static_assert(offsetof(ToneCaptureRecord, data) == 26);

// Index = user slot 0 .. 49 (the TONE CAP model byte of the edit copy).
extern ToneCaptureRecord g_ToneCaptureRecords[kToneCaptureSlots];
extern uint16_t g_ToneCaptureCrcs[kToneCaptureSlots];
// Byte [k x 50 + s] is 1 when user slot s holds a capture of kind k (0 .. 2).
// Each slot is marked in at most one row: write it with SetToneCapSlotKind.
extern uint8_t g_ToneCapSlotKinds[kToneCaptureKinds * kToneCaptureSlots];

// A kind byte of 0, 1 or 2 marks the slot in that row and clears it in the
// other rows; any other value clears all three. A slot outside 0 .. 49
// changes nothing.
void SetToneCapSlotKind(int slot, int kindByte);
// The first row 0 .. 2 that marks the slot; -1 when none does or the slot
// lies outside 0 .. 49.
int ToneCapSlotKind(int slot);

// The record's name, bounded by its 25 bytes.
std::u16string ToneCaptureName(const ToneCaptureRecord& record);
// Stores a name: at most 24 Windows-1252 bytes, NUL-filled to 25.
void SetToneCaptureName(ToneCaptureRecord* record, std::u16string_view name);
// Stores a slot's displayed name ("01:Name") without its three-character
// number prefix.
void SetToneCaptureNameFromLabel(ToneCaptureRecord* record, std::u16string_view label);
