#pragma once

// The global settings records, each held as an edit copy (changed by the
// user interface) and a device copy (what the unit is known to hold; written
// only by the link), and the editor-only view state of the EXP page.
//
// There are no accessors: users read and write the fields directly, with
// g_StateMutex (catalogue/state_mutex.h) held.

#include <cstddef>
#include <cstdint>

#include "catalogue/preset_record.h"

constexpr int kSystemGeneralSize = 36;
constexpr int kMidiTableSize = 256;
constexpr int kEqGroupCount = 3;
constexpr int kEqGroupWords = 9;

#pragma pack(push, 1)

// SYSTEM and MIDI settings, 549 bytes.
struct SystemSettings {
  // The 36-byte block of requests 0xA4 / 0x24 / 0x84, in byte order. Named
  // bytes: 1 + 3 x systemOutput + k (k = 0 .. 2, k = 1 the output routing);
  // 14 CTRL page offers switches 0 .. 3 (0) or all eight (1); 15 MIDI tab;
  // 16 tempo mode (0 preset tempo, 1 global tempo); 17 .. 30 colours 0 .. 7;
  // 31, 32, 34, 35 MIDI channels and two-way options.
  uint8_t general[kSystemGeneralSize];     // +0
  uint8_t midiProgramTable[kMidiTableSize];  // +36   slot n -> program 0 .. 127
  uint8_t midiProgramMap[kMidiTableSize];  // +292  program (bank 0, then bank 1) -> slot
  uint8_t systemOutput;                    // +548  0 or 1

  constexpr SystemSettings()  // all zero
      : general{}, midiProgramTable{}, midiProgramMap{}, systemOutput(0) {}
};

// Output equaliser settings of the GLOBAL EQ page, 56 bytes.
struct alignas(2) OutputSettings {
  uint8_t eqOutput;   // +0  output shown, 1 or 2; 1 at start
  uint8_t eqScratch;  // +1  pointer input's scratch byte; never sent
  uint16_t eqGroups[kEqGroupCount][kEqGroupWords];  // +2, +20, +38; group eqOutput shown

  constexpr OutputSettings() : eqOutput(1), eqScratch(0), eqGroups{} {}  // all zero but eqOutput
};

// Global half of the CTRL footswitch setup and a few other bytes, 38 bytes.
// Index i is the CTRL switch 0 .. 7, p the pedal 0 EXP1, 1 EXP2.
struct alignas(2) CtrlSettings {
  uint16_t globalTempo;                      // +0   tenths of a BPM
  uint8_t switchFunction[kCtrlSwitchCount];  // +2   0 .. 8
  uint8_t switchSource[kCtrlSwitchCount];    // +10  0 preset block, 1 global bytes here
  uint8_t switchOption[kCtrlSwitchCount];    // +18  0 or 1
  uint8_t switchColour[kCtrlSwitchCount];    // +26  0 .. 7
  uint8_t pedalSetting[2];                   // +34  per pedal (EXP page)
  uint8_t systemSelector;                    // +36  colour sub-view layout 0 or 1
  uint8_t volPosition;                       // +37  VOL pedal position 0 .. 100

  constexpr CtrlSettings()  // all zero
      : globalTempo(0), switchFunction{}, switchSource{}, switchOption{}, switchColour{},
        pedalSetting{}, systemSelector(0), volPosition(0) {}
};

// Editor-only state of the EXP page, 31 bytes.
struct AssignViewState {
  uint8_t editedPedal;              // +0  0 EXP1, 1 EXP2
  uint8_t listPage[2][kAssignTargetCount];  // +1  [pedal][AssignTarget]

  constexpr AssignViewState() : editedPedal(0), listPage{} {}  // all zero
};

#pragma pack(pop)

static_assert(sizeof(SystemSettings) == 549);
static_assert(offsetof(SystemSettings, midiProgramTable) == 36);
static_assert(offsetof(SystemSettings, midiProgramMap) == 292);
static_assert(offsetof(SystemSettings, systemOutput) == 548);

static_assert(sizeof(OutputSettings) == 56);
static_assert(offsetof(OutputSettings, eqScratch) == 1);
static_assert(offsetof(OutputSettings, eqGroups) == 2);
static_assert(alignof(OutputSettings) == 2);

static_assert(sizeof(CtrlSettings) == 38);
static_assert(offsetof(CtrlSettings, switchFunction) == 2);
static_assert(offsetof(CtrlSettings, switchSource) == 10);
static_assert(offsetof(CtrlSettings, switchOption) == 18);
static_assert(offsetof(CtrlSettings, switchColour) == 26);
static_assert(offsetof(CtrlSettings, pedalSetting) == 34);
static_assert(offsetof(CtrlSettings, systemSelector) == 36);
static_assert(offsetof(CtrlSettings, volPosition) == 37);

static_assert(sizeof(AssignViewState) == 31);
static_assert(offsetof(AssignViewState, listPage) == 1);

extern SystemSettings g_SystemSettings;
extern SystemSettings g_DeviceSystemSettings;
extern OutputSettings g_OutputSettings;
extern OutputSettings g_DeviceOutputSettings;
extern CtrlSettings g_CtrlSettings;
extern CtrlSettings g_DeviceCtrlSettings;
extern AssignViewState g_AssignViewState;

// The nine words of the equaliser group that eqOutput selects (group 1 or 2,
// bytes 20 .. 37 or 38 .. 55); null when eqOutput holds anything else.
uint16_t* ShownEqGroup(OutputSettings* settings);
