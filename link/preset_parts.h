#pragma once
// Presets that arrive from the unit in four 512-byte parts, each assembled
// in the record of the one job that receives it: the start-up's bank read
// (0x88), the current-preset read (0x87, at start-up and for the export),
// the unit's report of a stored preset (0x25) and the save exchange (0xA5). Nothing else writes these
// records, so a part of one job never lands in another's preset. The
// receiver thread writes them, under g_StateMutex; a job copies a complete
// record into the bank or the preset copies only once all four parts of one
// preset have arrived.

#include <cstdint>

#include "catalogue/preset_record.h"

struct PresetParts {
  PresetRecord record;  // as the unit sends it: model and page from 1
  int index;            // the preset index or slot that part 1 carried; -1 none
  uint8_t received;     // bit p - 1 set when part p has arrived
};

extern PresetParts g_BankPresetParts;     // the bank read (0x88)
extern PresetParts g_CurrentPresetParts;  // the current-preset read (0x87)
extern PresetParts g_StoredPresetParts;   // the unit's stored-preset report (0x25)
extern PresetParts g_SavePresetParts;     // the save exchange's replies (0xA5)

// Takes part (1 .. 4) of the preset index into parts. Part 1 starts the
// preset afresh; a later part is taken only when it carries the index of
// part 1 and every part before it has arrived. A part that is not taken
// drops what was assembled. Returns whether it was taken. Caller holds
// g_StateMutex.
bool TakePresetPart(PresetParts* parts, int index, int part, const uint8_t* data);
// True when all four parts of one preset have arrived.
bool PresetPartsComplete(const PresetParts& parts);
// Drops what was assembled.
void ClearPresetParts(PresetParts* parts);
// The unit has stored record under index (its report 0x25) while parts
// was being assembled: when parts holds parts of index that differ from
// record's, its later parts would come from record, so what was assembled
// is dropped (the job's next part is then not taken). Parts of another
// index, or the same bytes, stay. Caller holds g_StateMutex.
void DropPartsOfReplacedPreset(PresetParts* parts, int index, const PresetRecord& record);
// All of them back to their state at program start.
void ResetPresetParts();
