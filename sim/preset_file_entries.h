#pragma once
// A preset file an export wrote, read back by the tests that check it.

#include <cstdint>
#include <string>

#include "catalogue/preset_record.h"
#include "files/mo_file.h"

// The indexes of a preset file's entries, the last of each name as the
// import takes them; -1 for an entry the file lacks.
struct PresetFileEntries {
  int base = -1;
  int merge = -1;
  int capture = -1;
};

inline PresetFileEntries FindPresetFileEntries(const MoFile& file) {
  PresetFileEntries e;
  for (uint32_t i = 0; i < file.EntriesToWalk(); ++i) {
    const std::string name = file.EntryName(i);
    if (name == "KV710_BASEDATA") e.base = static_cast<int>(i);
    if (name == "KV710_MERGE") e.merge = static_cast<int>(i);
    if (name == "KV710_TONECAP") e.capture = static_cast<int>(i);
  }
  return e;
}

// The preset of the file's preset entry; false when it has none whole.
inline bool ReadFilePreset(const MoFile& file, const PresetFileEntries& e, PresetRecord* preset) {
  return e.base >= 0 &&
         file.CopyPayload(static_cast<uint32_t>(e.base), reinterpret_cast<uint8_t*>(preset), sizeof *preset);
}
