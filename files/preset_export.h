#pragma once
// Preset export: the presets selected in the preset list go to preset
// containers, one file per preset, each holding its bank slot's record, the
// slot's MERGE data and its capture. One selected preset: a save dialog,
// whatever preset is current; a chosen file name the import would refuse
// (not "<bank><letter>-<name>.mo", ParsePresetFileName) gets the wrong
// file name notice and no file. None or several: a folder, and each selected
// slot goes into "<folder>/<bank><letter>-<name>.mo". A preset whose
// capture slot holds a capture on the unit gets its data fetched from the
// unit first. UI thread; failures are reported here. While a capture is
// fetched, and between two files, the window's messages are handled: once
// the program ends the export stops there, without a word when the user
// closed it (platform::Closing), with its failure notice when the link
// stopped (the unit went away). Each file written is whole.

#include <cstdint>
#include <string>

#include "catalogue/merge_store.h"
#include "catalogue/preset_record.h"

constexpr int kCaptureFetchPasses = 1002;
constexpr uint32_t kCaptureFetchPassMs = 5;

// True when the chosen road finished; false after a cancel or a failure.
// The presets written are those selection marks when it is called; each is
// taken from the bank whole (its record, MERGE data and capture slot at
// once) before its capture is fetched, and its file is named after it.
bool ExportPresets(PresetRecord* bank, MergeStore* store, const uint8_t* selection);

// Returns after about ms milliseconds, having handled the UI thread's
// messages meanwhile.
void PumpMessagesFor(uint32_t ms);
// The wait step of the capture fetch (tests replace it).
extern void (*g_CaptureFetchPump)(uint32_t ms);

// "NNL-" + name + ".mo" for slot s, the name part made from the bank
// record's name by FileNamePartOf, so that the import accepts the file.
std::u16string PresetFileName(int slot, const PresetRecord& record);

// The container of one preset in file form: its record, its MERGE flat form
// when a pedal is in MERGE mode, its capture when the capture record of its
// slot holds one. Returns the result of MoFile::Save.
bool SavePresetContainer(const std::string& path, const PresetRecord& record,
                         const uint8_t* mergeFlat);
