#pragma once
// The simulated unit's memory: identity, page, global settings, the 255
// presets with their MERGE data, the current preset, the user-slot names and
// the tone captures; and the answers to every start-up read built from it.
//
// The presets are held as the unit holds them: model and page bytes counted
// from 1. Change the data before the unit starts or from its own thread.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "catalogue/preset_record.h"
#include "sim/sim_unit.h"

constexpr int kSimPresetCount = 255;
constexpr int kSimMergeFlatSize = 2048;
constexpr int kSimSlotNameSize = 25;
constexpr int kSimToneCapSlots = 50;
constexpr int kSimToneCapNameSize = 16;
constexpr int kSimToneCapDataSize = 4096;
constexpr int kSimToneCapCrcBytes = 2048;  // its checksum covers the first 2048 bytes

struct SimDeviceData {
  // Identification.
  uint8_t deviceName[32];
  uint8_t versionA[7];
  uint8_t versionB[7];
  uint8_t versionC[7];
  uint16_t mode;
  // Page state: page code and four values.
  uint8_t pageState[5];
  // Global settings as the start-up replies carry them.
  uint8_t eqGroups[54];
  uint8_t ctrlArrays[32];  // source, option, colour, function; 8 bytes each
  uint8_t general[36];
  uint8_t midiProgramMap[256];
  uint8_t midiProgramTable[256];
  uint16_t globalTempo;
  uint8_t volPosition;
  uint8_t pedalSetting[2];
  // Presets (model and page from 1) and their MERGE data in the flat form.
  PresetRecord presets[kSimPresetCount];
  uint8_t merge[kSimPresetCount][kSimMergeFlatSize];
  int currentPreset;
  // User slots.
  uint8_t driveNames[11][kSimSlotNameSize];
  uint8_t ampNames[20][kSimSlotNameSize];
  uint8_t cabNames[20][kSimSlotNameSize];
  uint8_t toneCapNames[kSimToneCapSlots][kSimToneCapNameSize];
  uint8_t toneCapKinds[kSimToneCapSlots];  // 0 .. 2, 0xFF none
  uint16_t toneCapCrcs[kSimToneCapSlots];
  uint8_t toneCapData[kSimToneCapSlots][kSimToneCapDataSize];
};

// True when the preset has a pedal in MERGE mode (its MERGE data is read).
bool SimPresetUsesMerge(const PresetRecord& preset);

// Fills data with the unit's factory-like content: 255 distinct presets from
// the catalogue's defaults with varied names, models, pages, pedals (some in
// MERGE mode, some on TONE CAP user slots) and settings.
void BuildSimDevice(SimDeviceData* data);

// Faults of the start-up replies, changeable while the unit runs.
struct SimStartupFaults {
  std::atomic<int> vanishAfterBankParts{-1};  // the unit disappears after n 0x88 replies
  std::atomic<int> bankPartsServed{0};
  std::atomic<int> silentFromCode{-1};        // requests of this code get no reply
};

// The simulated unit's device side of the start-up: owns the data, answers
// requests 0x80 .. 0x8B and 0x8E through the unit's reply table (one
// registration per code), resends its last reply when the editor answers it
// with StatusCrcError, and sends notifications built from the data.
class SimDevice {
 public:
  explicit SimDevice(SimUnit& unit);
  SimDevice(const SimDevice&) = delete;
  SimDevice& operator=(const SimDevice&) = delete;

  SimDeviceData& Data() { return *data_; }
  const SimDeviceData& Data() const { return *data_; }
  SimStartupFaults& Faults() { return faults_; }

  // Registers the start-up replies on the unit.
  void InstallStartupReplies();
  // The reply payload (code and status first) of one start-up request
  // payload; empty when the unit does not answer it.
  SimBytes StartupReply(const uint8_t* payload, int length);
  // Sends a notification around payload.
  void Notify(const SimBytes& payload) { unit_.Notify(payload); }

 private:
  void Answer(SimUnit& unit, const uint8_t* frame);

  SimUnit& unit_;
  std::unique_ptr<SimDeviceData> data_;
  SimStartupFaults faults_;
};
