#pragma once
// What the fault exploration compares: the editor's copies of a preset
// against what the unit holds (model and page bytes counted from 0 or 1,
// the bytes the editor derives, the name, the kind word a fix-up sets), a
// notice's text as a problem line quotes it.

#include <cstddef>
#include <string>

#include "catalogue/preset_record.h"
#include "sim/sim_unit.h"

namespace fault_explore {

// A notice's text in double quotes, its line breaks as \n.
std::string Quoted(const std::u16string& text);
std::string Quoted(const char* text);

bool Same(const void* a, const void* b, size_t n);

// The edit copy's form of a preset the unit holds: model and page bytes
// counted from 0, and the bytes the editor derives as it derives them: the
// TONE CAP learning mode taken from the edit copy itself (the capture
// slot's kind), and, where word 6 of the TONE CAP record is not 1, TONE
// CAP's enabled byte and its first chain position switched off.
PresetRecord EditFormOf(const PresetRecord& unitForm, const PresetRecord& edit);
// A preset in edit form with the bytes the editor derives derived as
// EditFormOf derives them, the learning mode taken from the edit copy edit.
PresetRecord WithDerivedBytesOf(const PresetRecord& editForm, const PresetRecord& edit);

// Part part (0 .. 3) of a and b alike.
bool SamePart(const PresetRecord& a, const PresetRecord& b, int part);

// The same preset but for its name.
bool SameBesidesName(const PresetRecord& a, const PresetRecord& b);

// The same preset as the unit stores it, but for its name and the bytes the
// editor derives and writes back (TONE CAP kind word and switch, chain
// position states), which a save may carry either way.
bool SameStored(const PresetRecord& a, const PresetRecord& b);

// The bank's copy of a preset the unit holds: the same, but that the kind
// fix-up of an import or an export may have set the TONE CAP kind word to
// a kind that marked the preset's capture slot, where that slot holds a
// capture (kinds: per capture slot its kind, -1 none).
bool BankHolds(const PresetRecord& bank, const PresetRecord& unit, const int* kinds);

// The fields in which a and b differ, as a problem names them: "the name,
// module 13 (words 4 .. 15), the tempo".
std::string DifferingFields(const PresetRecord& a, const PresetRecord& b);

// A module record of a preset the unit holds (unit form) as the unit holds
// it once a write of the editor's with the switch enabled reached it: the
// write carries the editor's record (the unit's with model and page counted
// from 0) with model and page counted from 1 again.
ModuleRecord AsWritten(const ModuleRecord& unitForm, uint8_t enabled);

// The MERGE flat form as the editor's store gives it back after taking it
// (the form an import sends).
SimBytes StoredMergeForm(const SimBytes& flat);

}  // namespace fault_explore
