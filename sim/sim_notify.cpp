/*
 * Builds the payloads of the unit's notifications: the code byte first, then the fields in wire
 * order. Records go out as their bytes lie in memory, so the layout of their structs is the wire
 * layout; 16-bit arguments are split into bytes, low byte first. The functions share no state and
 * send nothing: a test hands the result to SimUnit::Notify, which puts the frame around it.
 */
#include "sim/sim_notify.h"

#include <cstring>

namespace {

// Appends n bytes (sized first, then copied).
void AppendBytes(SimBytes& out, const void* bytes, size_t n) {
  // The pointer is taken after the resize, which may move the buffer; at is the old end, where the
  // new bytes belong.
  size_t at = out.size();
  out.resize(at + n);
  std::memcpy(out.data() + at, bytes, n);
}

SimBytes With(uint8_t code, const void* bytes, size_t n) {
  SimBytes out(1, code);
  AppendBytes(out, bytes, n);
  return out;
}

// Independent of the host's byte order: 0x1234 goes out as 34, then 12.
void PutWord(SimBytes& out, uint16_t w) {
  out.push_back(static_cast<uint8_t>(w & 0xFF));
  out.push_back(static_cast<uint8_t>(w >> 8));
}

}  // namespace

SimBytes SimPresetChanged(int index) { return {0x0E, static_cast<uint8_t>(index), 0}; }

SimBytes SimPageChanged(int s, int c, int d, int e, int f) {
  return {0x0F, static_cast<uint8_t>(s), static_cast<uint8_t>(c), static_cast<uint8_t>(d),
          static_cast<uint8_t>(e), static_cast<uint8_t>(f)};
}

// Index 0 gives code 0x10 and 12 gives 0x1C. Index 8 would give 0x18, whose payload
// SimToneCapRecord lays out differently.
SimBytes SimModuleRecord(int moduleIndex, const ModuleRecord& record) {
  return With(static_cast<uint8_t>(0x10 + moduleIndex), &record, sizeof record);
}

SimBytes SimToneCapRecord(const std::string& name, const uint8_t states[3], uint8_t enabled,
                          uint8_t slotNumber, const uint16_t words[16]) {
  uint8_t field[20] = {};
  // A name of 20 bytes or more fills the field with no zero after it; a shorter one leaves zeros
  // behind it.
  std::memcpy(field, name.data(), name.size() < 20 ? name.size() : 20);
  SimBytes out = With(0x18, field, sizeof field);
  AppendBytes(out, states, 3);
  out.push_back(enabled);
  out.push_back(slotNumber);
  // Brings the payload to 58 bytes: code 1, name 20, states 3, two single bytes, words 32.
  for (int w = 0; w < 16; ++w) PutWord(out, words[w]);
  return out;
}

SimBytes SimVolumeValues(uint8_t on, uint8_t position, uint8_t w1, uint8_t w2, uint8_t w3) {
  return {0x1D, on, position, w1, w2, w3};
}

SimBytes SimFxLoopRecord(const FxLoopRecord& record) { return With(0x1E, &record, sizeof record); }

SimBytes SimToneCapSlotKinds(const uint8_t kinds[50]) { return With(0x1F, kinds, 50); }

SimBytes SimTempoChanged(uint16_t globalTempo, uint16_t presetTempo) {
  SimBytes out(1, 0x20);
  PutWord(out, globalTempo);
  PutWord(out, presetTempo);
  return out;
}

SimBytes SimChainOrder(const ChainOrder& chain) {
  SimBytes out = With(0x21, chain.positionState, kChainPositions);
  AppendBytes(out, chain.moduleAt, kChainPositions);
  AppendBytes(out, chain.marker, kChainMarkers);
  return out;
}

SimBytes SimOutputEqBlock(const uint8_t groups[54]) { return With(0x22, groups, 54); }
SimBytes SimCtrlSwitchBlock(const uint8_t bytes[40]) { return With(0x23, bytes, 40); }
SimBytes SimSystemSettings(const uint8_t general[36]) { return With(0x24, general, 36); }

SimBytes SimPresetPart(int slot, int part, const uint8_t* data512) {
  SimBytes out = {0x25, static_cast<uint8_t>(slot), 0, static_cast<uint8_t>(part)};
  AppendBytes(out, data512, kPresetPartSize);
  return out;
}

std::vector<SimBytes> SimPresetParts(int slot, const PresetRecord& preset) {
  std::vector<SimBytes> parts;
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&preset);
  for (int part = 1; part <= kPresetPartCount; ++part) {
    // Parts count from 1 but offsets from 0: part 1 starts at byte 0, part 2 at kPresetPartSize.
    parts.push_back(SimPresetPart(slot, part, bytes + (part - 1) * kPresetPartSize));
  }
  return parts;
}

SimBytes SimAssignTargets(const uint8_t bytes[10]) { return With(0x26, bytes, 10); }
SimBytes SimPresetTable(const uint8_t bytes[32]) { return With(0x27, bytes, 32); }

SimBytes SimSettingsTable(int table, int index, int value) {
  return {0x28, static_cast<uint8_t>(table), static_cast<uint8_t>(index),
          static_cast<uint8_t>(value)};
}

SimBytes SimMergeCell(int row, int column, const MergeCell& cell) {
  SimBytes out = {0x29, static_cast<uint8_t>(row), static_cast<uint8_t>(column)};
  AppendBytes(out, &cell, sizeof cell);
  return out;
}

SimBytes SimKeepAlive() { return {0x2F}; }

SimBytes SimToneCapWords(const uint16_t crcs[50]) {
  SimBytes out(1, 0x30);
  for (int i = 0; i < 50; ++i) PutWord(out, crcs[i]);
  return out;
}

SimBytes SimLooperImportAborted() { return {0x72}; }
