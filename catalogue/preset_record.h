#pragma once

// The preset record and its parts, the preset copies and the slot tables.
//
// A preset is one 2048-byte record that travels unchanged between the unit,
// the editor's memory and the preset files: little-endian, fixed widths, no
// pointers inside, zero-filled by the constructors, copied whole with memcpy.
//
// Model and page bytes of the module records are counted from 1 on the wire,
// in files, in g_PresetBank and in g_StagingPreset (0 means none), and from 0
// in g_EditPreset and g_DevicePreset. LowerModelPageBytes and
// RaiseModelPageBytes convert between the two.
//
// Every instance below is shared by the UI, receiver and sender threads and
// guarded by g_StateMutex (catalogue/state_mutex.h); the records carry no lock.
//
// The records are packed to 1 byte and aligned to 2 so that every u16 word
// sits on an even address: a pointer to a parameter word (uint16_t*) is safe.
// The constructors are constexpr, so the global instances are complete before
// any code runs (no dependence on the order of static initialisation).

#include <cstddef>
#include <cstdint>
#include <string>

#include "catalogue/module_ids.h"

constexpr int kPresetRecordSize = 2048;
constexpr int kPresetPartSize = 512;    // a preset travels in four parts
constexpr int kPresetPartCount = 4;
constexpr int kPresetNameSize = 16;     // 15 characters and a NUL
constexpr int kModuleWordCount = 40;
constexpr int kChainPositions = 14;
constexpr int kChainMarkers = 4;
constexpr int kCtrlSwitchCount = 8;
constexpr int kCtrlModuleListSize = 7;
constexpr int kPresetSlotCount = 255;   // slots 0 .. 254, "01A" .. "85C"
constexpr int kPresetBankSize = 256;    // entry 255 never used

#pragma pack(push, 1)

// One effect module of a preset (ModuleIds 1 .. 14).
struct alignas(2) ModuleRecord {
  uint8_t enabled;                   // +0  1 on, 0 off
  uint8_t model;                     // +1  counted from 0 in the edit/device copies, else from 1
  uint8_t page;                      // +2  panel page, counted like model
  uint8_t spare;                     // +3  carried
  uint16_t words[kModuleWordCount];  // +4  parameter word n at 4 + 2n

  constexpr ModuleRecord() : enabled(0), model(0), page(0), spare(0), words{} {}
};

// FX LOOP (ModuleId 15), placed where a fifteenth module record would start.
struct alignas(2) FxLoopRecord {
  uint8_t enabled;       // +0
  uint8_t spare;         // +1  carried
  uint16_t sendLevel;    // +2
  uint16_t returnLevel;  // +4
  uint16_t dryWet;       // +6
  uint16_t loopMode;     // +8
  uint16_t outputMode;   // +10

  constexpr FxLoopRecord()
      : enabled(0), spare(0), sendLevel(0), returnLevel(0), dryWet(0), loopMode(0), outputMode(0) {}
};

// The effect chain. Inside the record the module ids come first; the 33-byte
// chain payload on the wire carries positionState, moduleAt, marker instead.
struct ChainOrder {
  uint8_t moduleAt[kChainPositions];       // +0   ModuleId at position 0 .. 13
  uint8_t positionState[kChainPositions];  // +14  1 = block on
  uint8_t marker[kChainMarkers];           // +28  chain gap index of each marker

  // COMP .. REVERB, SYNTH, VOL; states and markers 0.
  constexpr ChainOrder() : moduleAt{}, positionState{}, marker{} {
    for (int i = 0; i < 12; ++i) moduleAt[i] = static_cast<uint8_t>(ModuleComp + i);
    moduleAt[12] = ModuleSynth;
    moduleAt[13] = ModuleVol;
  }
};

// Per-preset CTRL footswitch data; index i is the CTRL switch 0 .. 7.
struct PresetCtrlBlock {
  uint8_t switchOption[kCtrlSwitchCount];                   // +0   0 or 1
  uint8_t switchColour[kCtrlSwitchCount];                   // +8   0 .. 7
  uint8_t switchFunction[kCtrlSwitchCount];                 // +16  0 .. 8
  uint8_t moduleList[kCtrlSwitchCount][kCtrlModuleListSize];  // +24  ModuleIds, 0 = empty
  uint8_t reserved[276];                                    // +80  carried

  constexpr PresetCtrlBlock()
      : switchOption{}, switchColour{}, switchFunction{}, moduleList{}, reserved{} {}
};

// Expression pedal assignment; index p is the pedal, 0 EXP1, 1 EXP2.
struct ExpAssignment {
  uint8_t target[2];     // +0  AssignTarget of pedal p
  uint8_t param[2];      // +2  parameter index of the target's current model
  uint8_t listRow[2];    // +4  row + 10 x page in the assignable-parameter list
  uint8_t reserved0[2];  // +6  carried
  uint8_t mode[2];       // +8  0 FUNCTION, 1 MERGE
  uint8_t reserved1[6];  // +10 carried

  constexpr ExpAssignment() : target{}, param{}, listRow{}, reserved0{}, mode{}, reserved1{} {}
};

struct alignas(2) PresetRecord {
  uint8_t name[kPresetNameSize];              // +0     8-bit name; may fill all 16 bytes
  ModuleRecord modules[kModuleRecordCount];   // +16    ModuleId m at 16 + (m - 1) x 84
  FxLoopRecord fxLoop;                        // +1192
  ChainOrder chain;                           // +1204
  PresetCtrlBlock ctrl;                       // +1236
  ExpAssignment expAssign;                    // +1592
  uint16_t tempo;                             // +1608  tenths of a BPM
  uint8_t reserved[438];                      // +1610  carried

  constexpr PresetRecord()
      : name{}, modules(), fxLoop(), chain(), ctrl(), expAssign(), tempo(0), reserved{} {}
};

// Fourteen module records and the FX LOOP record: the layout of preset bytes
// 16 .. 1203. g_MergeModuleArea holds the values of the MERGE panel.
struct alignas(2) ModuleArea {
  ModuleRecord modules[kModuleRecordCount];
  FxLoopRecord fxLoop;

  constexpr ModuleArea() : modules(), fxLoop() {}
};

#pragma pack(pop)

static_assert(sizeof(ModuleRecord) == 84);
static_assert(offsetof(ModuleRecord, enabled) == 0);
static_assert(offsetof(ModuleRecord, model) == 1);
static_assert(offsetof(ModuleRecord, page) == 2);
static_assert(offsetof(ModuleRecord, spare) == 3);
static_assert(offsetof(ModuleRecord, words) == 4);

static_assert(sizeof(FxLoopRecord) == 12);
static_assert(offsetof(FxLoopRecord, spare) == 1);
static_assert(offsetof(FxLoopRecord, sendLevel) == 2);
static_assert(offsetof(FxLoopRecord, returnLevel) == 4);
static_assert(offsetof(FxLoopRecord, dryWet) == 6);
static_assert(offsetof(FxLoopRecord, loopMode) == 8);
static_assert(offsetof(FxLoopRecord, outputMode) == 10);

static_assert(sizeof(ChainOrder) == 32);
static_assert(offsetof(ChainOrder, positionState) == 14);
static_assert(offsetof(ChainOrder, marker) == 28);

static_assert(sizeof(PresetCtrlBlock) == 356);
static_assert(offsetof(PresetCtrlBlock, switchColour) == 8);
static_assert(offsetof(PresetCtrlBlock, switchFunction) == 16);
static_assert(offsetof(PresetCtrlBlock, moduleList) == 24);
static_assert(offsetof(PresetCtrlBlock, reserved) == 80);

static_assert(sizeof(ExpAssignment) == 16);
static_assert(offsetof(ExpAssignment, param) == 2);
static_assert(offsetof(ExpAssignment, listRow) == 4);
static_assert(offsetof(ExpAssignment, mode) == 8);
static_assert(offsetof(ExpAssignment, reserved1) == 10);

static_assert(sizeof(PresetRecord) == kPresetRecordSize);
static_assert(offsetof(PresetRecord, modules) == 16);
static_assert(offsetof(PresetRecord, fxLoop) == 1192);
static_assert(offsetof(PresetRecord, chain) == 1204);
static_assert(offsetof(PresetRecord, ctrl) == 1236);
static_assert(offsetof(PresetRecord, expAssign) == 1592);
static_assert(offsetof(PresetRecord, tempo) == 1608);
static_assert(offsetof(PresetRecord, reserved) == 1610);
static_assert(alignof(PresetRecord) == 2);

static_assert(sizeof(ModuleArea) == 1188);
static_assert(offsetof(ModuleArea, fxLoop) == 1176);

// The preset copies.
extern PresetRecord g_EditPreset;     // what the user edits (model/page from 0)
extern PresetRecord g_DevicePreset;   // what the unit holds for it (model/page from 0)
extern PresetRecord g_StagingPreset;  // assembled from parts or an import (from 1)
extern PresetRecord g_PresetBank[kPresetBankSize];  // slot 0 .. 254 (from 1)
extern ModuleArea g_MergeModuleArea;  // values of the MERGE panel; never sent

// Module record of ModuleId 1 .. 14 in a preset or module area; null for any
// other id (FX LOOP has its own record) or a null record.
ModuleRecord* ModuleRecordOf(PresetRecord* preset, int moduleId);
const ModuleRecord* ModuleRecordOf(const PresetRecord* preset, int moduleId);
ModuleRecord* ModuleRecordOf(ModuleArea* area, int moduleId);

// The on/off byte of ModuleId 1 .. 15 (16 + (m - 1) x 84 for all of them,
// FX LOOP included); null for any other id.
uint8_t* ModuleEnabledByte(PresetRecord* preset, int moduleId);

// Model and page numbering. LowerModelPageBytes lowers every nonzero model
// and page byte of the fourteen module records by 1 (a record entering the
// edit copy); RaiseModelPageBytes adds 1 to each (a record leaving it).
// The FX LOOP record has no such bytes.
void LowerModelPageBytes(PresetRecord* preset);
void RaiseModelPageBytes(PresetRecord* preset);

// The preset name, read within its 16 bytes (a name that fills the field
// without a NUL ends at the field's end), as UTF-16.
std::u16string PresetName(const PresetRecord& preset);
// Stores a name: at most 15 characters, Windows-1252, NUL-filled to 16 bytes.
void SetPresetName(PresetRecord* preset, const std::u16string& name);

// ---- TimeSubdivWord ------------------------------------------------------
// A DELAY time word: bits 0 .. 11 the time counted from 20 ms (0 .. 1980),
// bits 12 .. 15 the tempo subdivision index (0 .. 11, "1/4" .. "1/32T").
constexpr uint8_t kTimeField = 0;
constexpr uint8_t kSubdivField = 1;
constexpr uint16_t kMaxTimeField = 1980;
constexpr uint16_t kMaxSubdivField = 11;

// Field 0 returns the time, field 1 the subdivision, each clamped to its
// limit and written back clamped (the other field kept); any other field
// returns the whole word and writes nothing. A null word reads 0.
uint16_t GetTimeSubdivField(uint16_t* word, uint8_t field);
// Stores one field clamped to its limit and keeps the other; any other field
// (or a null word) changes nothing.
void SetTimeSubdivField(uint16_t* word, uint8_t field, uint16_t value);

// ---- Slot labels ---------------------------------------------------------
// Slot s (0 .. 254) is bank s / 3 + 1 with letter A, B, C for s mod 3;
// the label is the two-digit bank and the letter ("01A" .. "85C").
// Entry 255 of both label tables is the empty string.
constexpr int kSlotLabelLength = 3;
extern const char16_t (&g_PresetSlotLabels)[kPresetBankSize][kSlotLabelLength + 1];
extern const char16_t (&g_PcMapSlotLabels)[kPresetBankSize][kSlotLabelLength + 1];
extern const char16_t* const g_SlotLetters[3];   // u"A", u"B", u"C"
extern const char* const g_MoEntryNames[3];      // preset container entry names

// Label of slot s; the empty string for anything outside 0 .. 254.
std::u16string SlotLabel(int slot);
