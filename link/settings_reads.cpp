#include "link/settings_reads.h"

#include <atomic>
#include <cstring>
#include <mutex>

#include "catalogue/state_mutex.h"
#include "link/link_state.h"
#include "link/request_answers.h"
#include "link/tick.h"

namespace {

constexpr int kFirstRead = 0x82;
constexpr int kBlockCount = 5;  // 0x82 .. 0x86

// A block's state (g_StateMutex), but unknown, which is atomic so that it
// may be asked about from any thread.
struct SettingsBlock {
  std::atomic<bool> unknown{false};
  bool readOut = false;        // a read on its way
  uint32_t readTick = 0;       // when it went out
  uint32_t answersAtRead = 0;  // UnitAnswers() then
  bool writtenSince = false;   // a write of the block built since it went out
};
SettingsBlock g_Blocks[kBlockCount];

// The block a read code reads; null for another code.
SettingsBlock* BlockOfRead(int readCode) {
  const int i = readCode - kFirstRead;
  return i >= 0 && i < kBlockCount ? &g_Blocks[i] : nullptr;
}

// The block a write of code carries settings of; null for another code.
SettingsBlock* BlockOfWrite(int code) {
  switch (code) {
    case 0xA2: return BlockOfRead(0x82);  // the output equaliser
    case 0xA3: return BlockOfRead(0x83);  // the CTRL switches' global bytes
    case 0xA4: return BlockOfRead(0x84);  // the system block
    case 0xA8: return BlockOfRead(0x85);  // a MIDI table entry
    case 0xA0:                            // the global tempo
    case 0xA6:                            // the pedal setting
    case 0x9D:                            // the VOL position
      return BlockOfRead(0x86);
    default: return nullptr;
  }
}

}  // namespace

void NoteSettingsWriteDropped(int code) {
  SettingsBlock* b = BlockOfWrite(code);
  if (b != nullptr) b->unknown.store(true);
}

void NoteSettingsWriteBuilt(int code) {
  SettingsBlock* b = BlockOfWrite(code);
  if (b != nullptr) b->writtenSince = true;
}

bool TakeSettingsRead(int readCode) {
  SettingsBlock* b = BlockOfRead(readCode);
  if (b == nullptr || g_SyncComplete.load() == 0 || !b->unknown.load()) return false;
  std::lock_guard<StateMutex> lock(g_StateMutex);
  const uint32_t now = TickCountMs();
  if (b->readOut) {
    // Its reply may still come; once it counts as lost, the read goes again
    // when the unit has answered something since.
    if (MsFrom(b->readTick, now) <= static_cast<uint32_t>(g_LateAnswerMs.load())) return false;
    if (UnitAnswers() == b->answersAtRead) return false;
  } else {
    b->writtenSince = false;
  }
  b->readOut = true;
  b->readTick = now;
  b->answersAtRead = UnitAnswers();
  return true;
}

bool TakeSettingsReply(int readCode) {
  SettingsBlock* b = BlockOfRead(readCode);
  if (b == nullptr || !b->readOut) return false;  // no read of the block on its way
  b->readOut = false;
  if (b->writtenSince) return false;  // older than what the unit holds: read again
  b->unknown.store(false);
  return true;
}

void TakeSettingsField(void* edit, void* device, const void* unit, size_t size) {
  if (std::memcmp(edit, device, size) == 0) std::memcpy(edit, unit, size);
  std::memcpy(device, unit, size);
}

bool SettingsBlockKnown(int readCode) {
  const SettingsBlock* b = BlockOfRead(readCode);
  return b != nullptr && !b->unknown.load();
}

void ResetSettingsReads() {
  for (SettingsBlock& b : g_Blocks) {
    b.unknown.store(false);
    b.readOut = false;
    b.writtenSince = false;
  }
}
