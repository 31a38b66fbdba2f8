#pragma once
// The payloads of the unit's notifications (codes below 0x80), as the unit
// sends them when something changes on it. Send them with SimUnit::Notify.
// Model and page bytes of records are counted from 1, as on the wire.

#include <cstdint>
#include <string>
#include <vector>

#include "catalogue/merge_store.h"
#include "catalogue/preset_record.h"
#include "sim/sim_unit.h"

SimBytes SimPresetChanged(int index);                                   // 0x0E
SimBytes SimPageChanged(int s, int c = 0, int d = 0, int e = 0, int f = 0);  // 0x0F
// 0x10 .. 0x17, 0x19 .. 0x1C: module index 0 .. 12 (not 8, TONE CAP).
SimBytes SimModuleRecord(int moduleIndex, const ModuleRecord& record);
SimBytes SimToneCapRecord(const std::string& name, const uint8_t states[3], uint8_t enabled,
                          uint8_t slotNumber, const uint16_t words[16]);  // 0x18
SimBytes SimVolumeValues(uint8_t on, uint8_t position, uint8_t w1, uint8_t w2,
                         uint8_t w3);                                    // 0x1D
SimBytes SimFxLoopRecord(const FxLoopRecord& record);                   // 0x1E
SimBytes SimToneCapSlotKinds(const uint8_t kinds[50]);                  // 0x1F
SimBytes SimTempoChanged(uint16_t globalTempo, uint16_t presetTempo);   // 0x20
SimBytes SimChainOrder(const ChainOrder& chain);  // 0x21, states first on the wire
SimBytes SimOutputEqBlock(const uint8_t groups[54]);                    // 0x22
SimBytes SimCtrlSwitchBlock(const uint8_t bytes[40]);                   // 0x23
SimBytes SimSystemSettings(const uint8_t general[36]);                  // 0x24
// 0x25: the four parts of a preset stored in slot.
std::vector<SimBytes> SimPresetParts(int slot, const PresetRecord& preset);
SimBytes SimPresetPart(int slot, int part, const uint8_t* data512);
SimBytes SimAssignTargets(const uint8_t bytes[10]);                     // 0x26
SimBytes SimPresetTable(const uint8_t bytes[32]);                       // 0x27
SimBytes SimSettingsTable(int table, int index, int value);             // 0x28
SimBytes SimMergeCell(int row, int column, const MergeCell& cell);      // 0x29
SimBytes SimKeepAlive();                                                // 0x2F
SimBytes SimToneCapWords(const uint16_t crcs[50]);                      // 0x30
SimBytes SimLooperImportAborted();                                      // 0x72
