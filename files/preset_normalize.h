#pragma once
// Every imported preset passes through NormalizeImportedPreset before it is
// stored: SYNTH and VOL off and parked in chain positions 12 and 13, their
// ids removed from the CTRL switch lists, a pedal aimed at SYNTH moved to
// COMP, the SYNTH row of the imported MERGE data cleared, and the Trail
// switches of DELAY and REVERB made consistent.

#include <cstdint>

#include "catalogue/preset_record.h"

constexpr int kCabPointsWord = 10;
constexpr int kSynthMergeRowBytes = 320;

// Word index of the "Trail" parameter of a DELAY or REVERB model byte
// (counted from 1); -1 when the model has none.
int DelayTrailWord(int modelByte);
int ReverbTrailWord(int modelByte);

// record: file form (model and page bytes from 1). mergeFlat: the 2048-byte
// MERGE flat form imported with the preset (its SYNTH row, the first 320
// bytes, is cleared); null when there is none. clearTrail: true for a
// single-preset file, false for a container.
void NormalizeImportedPreset(PresetRecord* record, uint8_t* mergeFlat, bool clearTrail);
