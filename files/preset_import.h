#pragma once
// Preset import: the chosen preset files are read (as single-preset files
// first, as containers when that fails), normalised and prepared for the
// bulk transfer. One file becomes the unit's current preset (staging record
// and the store's flat buffer); several go into the bank slots their file
// names name, written only once every file has been read, and, as the
// transfer sends them, into the imported records; an import of
// several files that fails or is cancelled takes back the capture changes
// it made for earlier files. A one-file import of a container without a
// readable preset is refused. A preset keeps the name its file holds when
// the file's name part is the one the export writes for that name;
// otherwise (a file the user renamed) it is named from its file name.
// Import sends nothing: the caller stores the result in
// g_TransferSlotCount and starts the transfer. UI thread.

#include <cstdint>
#include <string>

#include "catalogue/merge_store.h"
#include "catalogue/preset_record.h"
#include "link/transfer_state.h"

// Results below 1.
enum ImportResult : int {
  ImportNothing = 0,      // cancelled, or the TONE CAP overlay was opened
  ImportBadName = -1,     // "Wrong file name format!..."
  ImportBadFile = -2,     // "Wrong file format!..."
  ImportShortEntry = -3,  // "Wrong file format!..."
};

// The file-name rule: "<bank><letter>-<name>.mo". title is the file name
// without its folder. On success the slot (0 .. 254) and the 8-bit name (1
// to 15 ASCII letters, digits or blanks) are returned.
bool ParsePresetFileName(const std::u16string& title, int* slot, std::string* name);

// Returns the number of presets to send (1 for one file), or an
// ImportResult. slots: 255 entries of the transfer slot list; imported: 255
// records, entry l the preset and MERGE data for slots[l] of a several-file
// import.
int ImportPresetFiles(PresetRecord* staging, PresetRecord* bank, MergeStore* store, int* slots,
                      ImportedPreset* imported);

// The caller's notice for a result (null for results that show none).
const char16_t* ImportResultMessage(int result);
