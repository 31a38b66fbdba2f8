/*
 * Plays the unit's write side: it keeps an edit buffer, stored presets, captures, user slots and
 * looper audio in memory and answers the requests that change or read them. Install() and Join()
 * register Answer() as the reply for each request code; Answer() takes mu_, applies the faults a
 * test has set and passes the payload to the handler for its code. The handlers and the two Mirror
 * functions rely on the caller holding mu_, while the public setters and getters lock it
 * themselves. After Join(), changes are copied into the SimDevice's data, so its reads agree with
 * what was written. A looper download runs on its own thread, which shares mu_ and is woken by
 * acknowledgements or by Stop().
 */
#include "sim/sim_writes.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "catalogue/merge_store.h"
#include "link/crc16.h"
#include "link/frame.h"
#include "sim/sim_notify.h"

namespace {

constexpr uint8_t kAck = 0x80;
// 48 frames of 512 bytes, so a full chunk's frame count and frame index each fit the single byte
// they get in a data frame.
constexpr uint32_t kChunkBytes = 24576;
constexpr uint32_t kFrameData = 512;
constexpr int kFrameHeader = 8;
// The first send and up to three repeats.
constexpr int kSendsPerChunk = 4;

// Low byte first: 0x34 0x12 reads as 0x1234.
uint32_t U16(const uint8_t* p) { return p[0] | static_cast<uint32_t>(p[1]) << 8; }
uint32_t U32(const uint8_t* p) {
  return p[0] | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
void Put16(SimBytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v & 0xFF));
  b.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}
void Put32(SimBytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>((v >> (8 * i)) & 0xFF));
}
// Rounds up: 24576 bytes are one chunk, 24577 are two, and 0 bytes are none.
uint32_t ChunkCount(uint32_t size) { return (size + kChunkBytes - 1) / kChunkBytes; }
// k counts from 1 and must not exceed ChunkCount(size), or the unsigned subtraction wraps. For
// 50000 bytes, chunks 1 and 2 hold 24576 and chunk 3 holds 50000 - 49152 = 848.
uint32_t ChunkLength(uint32_t size, uint32_t k) {
  return std::min<uint32_t>(kChunkBytes, size - (k - 1) * kChunkBytes);
}
int FramesOf(uint32_t length) { return static_cast<int>((length + kFrameData - 1) / kFrameData); }

// The shortest request of a code the unit reads beyond its code byte.
int MinimumLength(int code) {
  // Answer() drops a shorter request without a reply, so the handlers can index these bytes
  // unchecked. 0xA5 needs 19 for the 15 name bytes from offset 4, 0xB0 needs 8 header bytes and
  // 512 of data, and 0xB1 has its data from offset 31. Handlers under the default that read
  // further test the length themselves.
  switch (code) {
    case 0xA5: return 19;
    case 0xB0: return 520;
    case 0xB1: return 31;
    case 0xC1: return 3;
    case 0xFD: return 12;
    case 0xF1: return 4;
    default: return 1;
  }
}

// One MERGE cell (10 bytes) into a flat form at its row's offset; a row or
// column outside the record changes nothing.
void PutMergeCell(uint8_t* flat, int row, int column, const uint8_t* cell) {
  // The row is tested before it indexes g_MergeRowCells, as rows differ in how many cells they
  // have.
  if (row < 0 || row >= kMergeRowCount || column < 0 || column >= g_MergeRowCells[row]) return;
  std::memcpy(flat + g_MergeRowOffsets[row] + column * kMergeCellSize, cell, kMergeCellSize);
}

// These codes get a bare acknowledgement after ApplyWrite(). 0xA5 is left out of the range because
// OnSave() answers it with stored data.
bool IsRecordWrite(int code) {
  return (code >= 0x8F && code <= 0x9E) || (code >= 0xA0 && code <= 0xA4) ||
         (code >= 0xA6 && code <= 0xA9) || code == 0xAF || code == 0xB2;
}

}  // namespace

SimWrites::SimWrites(SimUnit& unit) : unit_(unit), memory_(std::make_unique<SimWriteMemory>()) {
  std::memset(memory_->editMerge, 0, sizeof memory_->editMerge);
  // No preset is current yet; OnReadCurrent() stays silent until a load or a store sets one.
  memory_->current = -1;
  std::memset(memory_->merge, 0, sizeof memory_->merge);
  std::memset(memory_->captureData, 0, sizeof memory_->captureData);
  std::memset(memory_->captureName, 0, sizeof memory_->captureName);
  std::memset(memory_->captureKind, 0, sizeof memory_->captureKind);
}

SimWrites::~SimWrites() { Stop(); }

// The flag is set under mu_ so the download thread cannot test it and then sleep through the
// wake-up. The lock is released before the join because the thread needs mu_ to leave its wait;
// calling this with mu_ held would deadlock. A second call finds nothing to join.
void SimWrites::Stop() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    stopping_ = true;
  }
  downloadWake_.notify_all();
  if (downloadThread_.joinable()) downloadThread_.join();
}

// Applies from the next wait for an acknowledgement; a wait already begun keeps its limit.
void SimWrites::SetChunkAckWait(int ms) {
  std::lock_guard<std::mutex> lock(mu_);
  chunkAckWait_ = std::chrono::milliseconds(ms);
}

// The reply holds a bare this, so this object must outlive the unit's use of it. 0x87 and 0x8E are
// not registered here, since they need the presets that Join() brings.
void SimWrites::Install() {
  auto answer = [this](SimUnit& unit, const uint8_t* frame) { Answer(unit, frame); };
  for (int code = 0x8F; code <= 0xFF; ++code) {
    if (IsRecordWrite(code) || code == 0xA5 || code == 0xB0 || code == 0xB1 || code == 0xC1 ||
        code == 0xF0 || code == 0xF1 || code >= 0xFD) {
      unit_.SetReply(code, answer);
    }
  }
}

// Takes a copy of the device's presets and MERGE data. From then on the copy here leads and is
// mirrored back, so presets changed directly in the device's data afterwards are not seen until
// another Join(). The device is kept by pointer and must outlive its use here.
void SimWrites::Join(SimDevice& device) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    device_ = &device;
    const SimDeviceData& d = device.Data();
    for (int s = 0; s < kSimBulkSlots; ++s) {
      memory_->presets[s] = d.presets[s];
      std::memcpy(memory_->merge[s], d.merge[s], kSimMergeBytes);
    }
    // device_ is already set, so this also writes the current preset back to the device's data.
    LoadCurrent(d.currentPreset);
  }
  auto answer = [this](SimUnit& unit, const uint8_t* frame) { Answer(unit, frame); };
  unit_.SetReply(0x8E, answer);
  unit_.SetReply(0x87, answer);
}

// Edits not yet stored are lost, as the load overwrites the edit buffer. The notification goes out
// under mu_, which keeps it in step with the change it reports.
void SimWrites::ChangePreset(SimUnit& unit, int index) {
  std::lock_guard<std::mutex> lock(mu_);
  LoadCurrent(index);
  unit.Notify(SimPresetChanged(index));
}

// moduleIndex counts from 0. The ToneCap record is refused here; its write, 0x98, has a layout of
// its own too. One word changes, but the whole record is reported.
void SimWrites::TurnKnob(SimUnit& unit, int moduleIndex, int word, uint16_t value) {
  if (moduleIndex < 0 || moduleIndex >= kModuleRecordCount || moduleIndex == ModuleToneCap - 1) return;
  if (word < 0 || word >= kModuleWordCount) return;
  std::lock_guard<std::mutex> lock(mu_);
  ModuleRecord& record = memory_->edit.modules[moduleIndex];
  record.words[word] = value;
  unit.Notify(SimModuleRecord(moduleIndex, record));
}

void SimWrites::SetPresetTempo(SimUnit& unit, uint16_t tempo) {
  std::lock_guard<std::mutex> lock(mu_);
  memory_->edit.tempo = tempo;
  const uint16_t global = device_ != nullptr ? device_->Data().globalTempo : 0;
  unit.Notify(SimTempoChanged(global, tempo));
}

void SimWrites::SetAssignment(SimUnit& unit, int pedal, uint8_t target, uint8_t param, uint8_t listRow,
                              uint8_t mode) {
  if (pedal < 0 || pedal > 1) return;
  std::lock_guard<std::mutex> lock(mu_);
  ExpAssignment& a = memory_->edit.expAssign;
  a.target[pedal] = target;
  a.param[pedal] = param;
  a.listRow[pedal] = listRow;
  a.mode[pedal] = mode;
  // Both pedals are reported though one changed. The order is that of a 0xA6 write after its code
  // byte: target, parameter and list row for each pedal, the two modes, then the unit's own pedal
  // settings, which are 0 before Join().
  const uint8_t bytes[10] = {a.target[0], a.param[0], a.listRow[0], a.target[1], a.param[1], a.listRow[1],
                             a.mode[0],   a.mode[1],
                             device_ != nullptr ? device_->Data().pedalSetting[0] : uint8_t{0},
                             device_ != nullptr ? device_->Data().pedalSetting[1] : uint8_t{0}};
  unit.Notify(SimAssignTargets(bytes));
}

void SimWrites::SetCtrlSwitch(SimUnit& unit, int sw, uint8_t option, uint8_t colour, uint8_t function) {
  if (sw < 0 || sw >= kCtrlSwitchCount) return;
  std::lock_guard<std::mutex> lock(mu_);
  PresetCtrlBlock& c = memory_->edit.ctrl;
  c.switchOption[sw] = option & 1;
  c.switchColour[sw] = colour;
  c.switchFunction[sw] = function;
  // The block as the unit reports it: per switch the flags (global source,
  // global option, preset option), the global and preset colours and
  // functions.
  uint8_t bytes[40] = {};
  const uint8_t* global = device_ != nullptr ? device_->Data().ctrlArrays : nullptr;
  for (int i = 0; i < kCtrlSwitchCount; ++i) {
    const uint8_t source = global != nullptr ? global[i] & 1 : 0;
    const uint8_t globalOption = global != nullptr ? global[8 + i] & 1 : 0;
    // Bit 0 is the global source, bit 1 the global option and bit 2 the preset's option: source 1,
    // global option 0 and preset option 1 give 5. ApplyWrite() and ApplySettingsWrite() split the
    // flags of a 0xA3 write by the same bits.
    bytes[i] = static_cast<uint8_t>(source | globalOption << 1 | (c.switchOption[i] & 1) << 2);
    bytes[8 + i] = global != nullptr ? global[16 + i] : 0;
    bytes[16 + i] = c.switchColour[i];
    bytes[24 + i] = global != nullptr ? global[24 + i] : 0;
    bytes[32 + i] = c.switchFunction[i];
  }
  unit.Notify(SimCtrlSwitchBlock(bytes));
}

void SimWrites::SetVolume(SimUnit& unit, uint8_t on, uint8_t position, uint8_t w1, uint8_t w2, uint8_t w3) {
  std::lock_guard<std::mutex> lock(mu_);
  ModuleRecord& vol = memory_->edit.modules[ModuleVol - 1];
  vol.enabled = on;
  vol.words[0] = position;
  vol.words[1] = w1;
  vol.words[2] = w2;
  vol.words[3] = w3;
  // The pedal's position is the unit's setting too (its read 0x86).
  if (device_ != nullptr) device_->Data().volPosition = position;
  unit.Notify(SimVolumeValues(on, position, w1, w2, w3));
}

void SimWrites::EditMergeCell(SimUnit& unit, int row, int column, const MergeCell& cell) {
  std::lock_guard<std::mutex> lock(mu_);
  PutMergeCell(memory_->editMerge, row, column, reinterpret_cast<const uint8_t*>(&cell));
  unit.Notify(SimMergeCell(row, column, cell));
}

// The slot becomes the current one, and the edit buffer needs no reload because the two are now
// equal. The preset then goes out part by part as notifications.
void SimWrites::StoreEditBuffer(SimUnit& unit, int slot) {
  if (slot < 0 || slot >= kSimBulkSlots) return;
  std::lock_guard<std::mutex> lock(mu_);
  memory_->presets[slot] = memory_->edit;
  std::memcpy(memory_->merge[slot], memory_->editMerge, kSimMergeBytes);
  memory_->current = slot;
  MirrorSlot(slot);
  if (device_ != nullptr) device_->Data().currentPreset = slot;
  for (const SimBytes& part : SimPresetParts(slot, memory_->edit)) unit.Notify(part);
}

void SimWrites::StorePreset(SimUnit& unit, int slot, const PresetRecord& preset) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    memory_->edit = preset;
  }
  // Called with mu_ free again, because it locks mu_ itself and a std::mutex cannot be taken twice
  // by one thread. The MERGE data stored with the preset is whatever the edit buffer holds.
  StoreEditBuffer(unit, slot);
}

// The caller holds mu_. An index outside the slots changes nothing, so the edit buffer and the
// current preset stay as they were.
void SimWrites::LoadCurrent(int index) {
  if (index < 0 || index >= kSimBulkSlots) return;
  memory_->current = index;
  memory_->edit = memory_->presets[index];
  std::memcpy(memory_->editMerge, memory_->merge[index], kSimMergeBytes);
  if (device_ != nullptr) device_->Data().currentPreset = index;
}

void SimWrites::MirrorSlot(int s) {
  if (device_ == nullptr) return;
  SimDeviceData& d = device_->Data();
  d.presets[s] = memory_->presets[s];
  std::memcpy(d.merge[s], memory_->merge[s], kSimMergeBytes);
}

void SimWrites::MirrorCapture(int c) {
  if (device_ == nullptr) return;
  SimDeviceData& d = device_->Data();
  std::memcpy(d.toneCapData[c], memory_->captureData[c], kSimToneCapDataSize);
  d.toneCapKinds[c] = memory_->captureKind[c];
  // Recomputed for each part that arrives, so until the last data part is in, it covers a mix of
  // new and earlier bytes.
  d.toneCapCrcs[c] = Crc16(memory_->captureData[c], kSimToneCapCrcBytes);
  // Cleared first so that no tail of an earlier name remains, then filled up to the smaller of the
  // two name sizes.
  std::memset(d.toneCapNames[c], 0, kSimToneCapNameSize);
  std::memcpy(d.toneCapNames[c], memory_->captureName[c], std::min(kSimToneCapNameSize, kSimCaptureNameBytes));
}

void SimWrites::OnSelect(SimUnit& unit, const uint8_t* p, int length) {
  if (length >= 2) LoadCurrent(p[1]);
  unit.Reply({0x8E, kAck});
}

void SimWrites::OnReadCurrent(SimUnit& unit, const uint8_t* p, int length) {
  if (device_ != nullptr && device_->Faults().silentFromCode.load() == 0x87) return;
  // Parts 1 to 4 are the preset record and 5 to 8 the MERGE data, 512 bytes each, so part 6 starts
  // at byte 512 of the MERGE data. A request without a part byte counts as part 0 and gets no
  // reply.
  const int part = length >= 2 ? p[1] : 0;
  if (part < 1 || part > 8 || memory_->current < 0) return;
  const uint8_t* data = part <= 4 ? reinterpret_cast<const uint8_t*>(&memory_->edit) + (part - 1) * 512
                                  : memory_->editMerge + (part - 5) * 512;
  // Header and data laid out in one buffer of the reply's size (GCC's
  // release build took an insert behind a five-byte list for a write
  // past its end).
  SimBytes reply(5 + 512);
  reply[0] = 0x87;
  reply[1] = kAck;
  reply[2] = static_cast<uint8_t>(memory_->current);
  reply[3] = 0;
  reply[4] = static_cast<uint8_t>(part);
  std::memcpy(reply.data() + 5, data, 512);
  unit.Reply(reply);
}

// nth counts requests of this code from now on: 1 means the next one. With 0 or less the action
// does not run.
void SimWrites::BeforeAnswer(int code, int nth, std::function<void(SimUnit&)> action) {
  std::lock_guard<std::mutex> lock(mu_);
  beforeAnswer_.push_back({code, nth, std::move(action)});
}

void SimWrites::SetUnanswered(int code, bool unanswered) {
  std::lock_guard<std::mutex> lock(mu_);
  unanswered_[static_cast<size_t>(code & 0xFF)] = unanswered;
}

// Lets n more requests of the code through; the next one and all requests after it, whatever their
// code, are then ignored. Calling this again ends a failure in progress.
void SimWrites::FailAfter(int code, int n, bool disappear) {
  std::lock_guard<std::mutex> lock(mu_);
  failCode_ = code;
  failAfter_ = n;
  failDisappear_ = disappear;
  failed_ = false;
}

// 0 turns this off. With 3, parts 1 and 2 are answered and 3 and 4 are not; the slot has been
// written by then, since part 1 does the storing.
void SimWrites::StopSaveAtPart(int part) {
  std::lock_guard<std::mutex> lock(mu_);
  stopSavePart_ = part;
}

// Each call for failCode_ uses up one of the allowed requests, so Answer() calls it once per
// frame. With failAfter_ at 2, two calls count down to 0 and the third sets failed_, which then
// holds for other codes too.
bool SimWrites::Failing(int code) {
  if (!failed_ && code == failCode_) {
    if (failAfter_ <= 0) {
      failed_ = true;
    } else {
      --failAfter_;
    }
  }
  return failed_;
}

void SimWrites::Answer(SimUnit& unit, const uint8_t* frame) {
  const int code = FrameCode(frame);
  const uint8_t* p = frame + kFrameHeaderSize;
  const int length = FramePayloadLength(frame);
  bool vanish = false;
  {
    std::unique_lock<std::mutex> lock(mu_);
    for (PendingAction& a : beforeAnswer_) {
      // Runs with mu_ held, so an action must not call a method of this class that locks it. The
      // count falls before any other check, so requests that then go unanswered are counted as
      // well.
      if (a.code == code && a.left > 0 && --a.left == 0) a.action(unit);
    }
    // Remembered so that the unit disappears only at the request that trips the failure, not at
    // each one after it.
    const bool wasFailed = failed_;
    if (Failing(code)) {
      vanish = !wasFailed && failDisappear_;
    } else if (!unanswered_[static_cast<size_t>(code)] && length >= MinimumLength(code)) {
      // An unanswered or too short request does not get this far: it is neither applied nor
      // acknowledged.
      if (IsRecordWrite(code)) {
        ApplyWrite(p, length);
        unit.Reply({static_cast<uint8_t>(code), kAck});
      } else if (code == 0xA5) {
        OnSave(unit, p);
      } else if (code == 0x8E) {
        OnSelect(unit, p, length);
      } else if (code == 0x87) {
        OnReadCurrent(unit, p, length);
      } else if (code == 0xB0) {
        OnBulk(unit, p);
      } else if (code == 0xB1) {
        OnUpload(unit, p, length);
      } else if (code == 0xC1) {
        // The same key OnUpload() builds from kind and slot: 2 and 5 give 517. The clear is
        // counted even if the slot held nothing.
        const int key = p[1] * 256 + p[2];
        ++clearsBySlot_[key];
        uploads_.erase(key);
        userSlots_.erase(key);
        uploadTitles_.erase(key);
        unit.Reply({0xC1, kAck, p[1], p[2]});
      } else if (code == 0xFD) {
        OnLooperAnnounce(unit, p);
      } else if (code == 0xF0) {
        OnLooperData(unit, p, length);
      } else if (code == 0xF1) {
        OnDownloadAck(p);
      } else if (code == 0xFE) {
        // OnDownloadRequest() begins with Stop(), which locks mu_ and joins a thread that may be
        // waiting for it.
        lock.unlock();
        OnDownloadRequest(unit);
      } else if (code == 0xFF) {
        unit.Reply({0xFF, kAck});
      }
    }
  }
  // Done after the block above, with mu_ released.
  if (vanish) unit.Disappear();
}

// A write changes the edit buffer only if its length is exactly the one for its code; otherwise it
// passes through without effect, and Answer() still acknowledges it.
void SimWrites::ApplyWrite(const uint8_t* p, int length) {
  PresetRecord& e = memory_->edit;
  const int code = p[0];
  if (code >= 0x90 && code <= 0x9C && code != 0x98 && length == 85) {
    // The code gives the module's index: 0x93 writes modules[3]. The record follows the code byte
    // unchanged.
    std::memcpy(&e.modules[code - 0x90], p + 1, sizeof(ModuleRecord));
  } else if (code == 0x98 && length == 55) {
    ModuleRecord& tc = e.modules[ModuleToneCap - 1];
    tc.enabled = p[21];
    tc.model = p[22];
    // Sixteen words from byte 23, low byte first; the last takes bytes 53 and 54, the end of the
    // 55-byte write.
    for (int w = 0; w < 16; ++w) tc.words[w] = static_cast<uint16_t>(U16(p + 23 + 2 * w));
  } else if (code == 0x9D && length == 6) {
    ModuleRecord& vol = e.modules[ModuleVol - 1];
    vol.enabled = p[1];
    vol.words[0] = p[2];
    for (int w = 1; w <= 3; ++w) vol.words[w] = p[2 + w];
  } else if (code == 0x9E && length == 13) {
    std::memcpy(&e.fxLoop, p + 1, sizeof e.fxLoop);
  } else if (code == 0xA0 && length == 5) {
    // The write carries two tempos: the global one in bytes 1 and 2, which ApplySettingsWrite()
    // takes, and the preset's in bytes 3 and 4.
    e.tempo = static_cast<uint16_t>(U16(p + 3));
  } else if (code == 0xA1 && length == 33) {
    std::memcpy(e.chain.positionState, p + 1, kChainPositions);
    std::memcpy(e.chain.moduleAt, p + 15, kChainPositions);
    std::memcpy(e.chain.marker, p + 29, kChainMarkers);
  } else if (code == 0xA3 && length == 41) {
    // The preset's part of the CTRL block (the global part is no preset's).
    for (int i = 0; i < kCtrlSwitchCount; ++i) {
      e.ctrl.switchOption[i] = (p[1 + i] >> 2) & 1;
      e.ctrl.switchColour[i] = p[17 + i];
      e.ctrl.switchFunction[i] = p[33 + i];
    }
  } else if (code == 0xA6 && length == 11) {
    for (int pedal = 0; pedal < 2; ++pedal) {
      e.expAssign.target[pedal] = p[1 + 3 * pedal];
      e.expAssign.param[pedal] = p[2 + 3 * pedal];
      e.expAssign.listRow[pedal] = p[3 + 3 * pedal];
      e.expAssign.mode[pedal] = p[7 + pedal];
    }
  } else if (code == 0xA7 && length == 33) {
    for (int i = 0; i < kCtrlSwitchCount; ++i) {
      // Four bytes per switch hold seven 4-bit entries, low half first: 0x21 0x43 0x65 0x07
      // becomes 1, 2, 3, 4, 5, 6, 7. The high half of the fourth byte is ignored.
      uint8_t* list = e.ctrl.moduleList[i];
      for (int k = 0; k < 3; ++k) {
        list[2 * k] = p[1 + 4 * i + k] & 0x0F;
        list[2 * k + 1] = p[1 + 4 * i + k] >> 4;
      }
      list[6] = p[4 + 4 * i] & 0x0F;
    }
  } else if (code == 0xA9 && length == 13) {
    PutMergeCell(memory_->editMerge, p[1], p[2], p + 3);
  }
  // Called for every code, since writes such as 0xA0, 0xA3 and 0xA6 carry preset values and unit
  // settings together.
  ApplySettingsWrite(p, length);
}

void SimWrites::ApplySettingsWrite(const uint8_t* p, int length) {
  // Before Join() there is nowhere to keep unit settings, so they are dropped.
  if (device_ == nullptr) return;
  SimDeviceData& d = device_->Data();
  const int code = p[0];
  if (code == 0x9D && length == 6) {
    d.volPosition = p[2];
  } else if (code == 0xA0 && length == 5) {
    d.globalTempo = static_cast<uint16_t>(U16(p + 1));
  } else if (code == 0xA2 && length == 55) {
    std::memcpy(d.eqGroups, p + 1, sizeof d.eqGroups);
  } else if (code == 0xA3 && length == 41) {
    // The global part: source and option flags, colour, function.
    for (int i = 0; i < kCtrlSwitchCount; ++i) {
      // ctrlArrays is four runs of eight: source, option, colour and function. SetCtrlSwitch()
      // reads it back by the same offsets.
      d.ctrlArrays[i] = p[1 + i] & 1;
      d.ctrlArrays[8 + i] = (p[1 + i] >> 1) & 1;
      d.ctrlArrays[16 + i] = p[9 + i];
      d.ctrlArrays[24 + i] = p[25 + i];
    }
  } else if (code == 0xA4 && length == 1 + static_cast<int>(sizeof d.general)) {
    std::memcpy(d.general, p + 1, sizeof d.general);
  } else if (code == 0xA6 && length == 11) {
    d.pedalSetting[0] = p[9];
    d.pedalSetting[1] = p[10];
  } else if (code == 0xA8 && length == 4 && p[1] <= 1) {
    (p[1] == 0 ? d.midiProgramMap : d.midiProgramTable)[p[2]] = p[3];
  }
}

void SimWrites::OnSave(SimUnit& unit, const uint8_t* p) {
  const int slot = p[1];
  const int part = p[3];
  if (slot >= kSimBulkSlots || part < 1 || part > 4) return;
  if (stopSavePart_ != 0 && part >= stopSavePart_) return;
  // A reference, so when part 1 overwrites the slot below, the reply already shows the new
  // contents. Parts 2 to 4 store nothing and only read the slot back.
  PresetRecord& stored = memory_->presets[slot];
  if (part == 1) {
    // The edit buffer goes into the slot under the name; the edit buffer
    // is that named preset now.
    std::memcpy(memory_->edit.name, p + 4, 15);
    // Ends the name even when all 15 bytes sent are in use.
    memory_->edit.name[15] = 0;
    stored = memory_->edit;
    std::memcpy(memory_->merge[slot], memory_->editMerge, kSimMergeBytes);
    MirrorSlot(slot);
  }
  SimBytes reply(8 + 512, 0);
  reply[0] = 0xA5;
  reply[1] = kAck;
  reply[2] = static_cast<uint8_t>(slot);
  reply[4] = static_cast<uint8_t>(part);
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&stored) + (part - 1) * 512;
  std::memcpy(reply.data() + 8, bytes, 512);
  unit.Reply(reply);
}

void SimWrites::OnBulk(SimUnit& unit, const uint8_t* p) {
  const int s = p[1];
  const int c = p[3];
  const int n = p[7];
  const uint8_t* data = p + 8;
  // c picks the target: 1 to 4 the preset, 5 to 8 its MERGE data, 9 to 16 a capture's data, 17 the
  // capture's name. A capture number n outside the slots stores nothing but is still acknowledged.
  if (s >= kSimBulkSlots || c < 1 || c > 17) return;
  const bool editBuffer = p[4] == 0;  // one preset, from the import's staging record
  if (c <= 4) {
    PresetRecord& preset = editBuffer ? memory_->edit : memory_->presets[s];
    std::memcpy(reinterpret_cast<uint8_t*>(&preset) + (c - 1) * 512, data, 512);
    if (!editBuffer) MirrorSlot(s);
    // A write to the current slot reaches the edit buffer only with the preset's last part, so the
    // parts before it do not leave the edit buffer half replaced. The MERGE data does the same at
    // part 8.
    if (!editBuffer && c == 4 && s == memory_->current) memory_->edit = memory_->presets[s];
  } else if (c <= 8) {
    uint8_t* merge = editBuffer ? memory_->editMerge : memory_->merge[s];
    std::memcpy(merge + (c - 5) * 512, data, 512);
    if (!editBuffer) MirrorSlot(s);
    if (!editBuffer && c == 8 && s == memory_->current) {
      std::memcpy(memory_->editMerge, memory_->merge[s], kSimMergeBytes);
    }
  } else if (n >= 1 && n <= kSimCaptureSlots && c <= 16) {
    std::memcpy(memory_->captureData[n - 1] + (c - 9) * 512, data, 512);
    memory_->captureKind[n - 1] = p[6];
    MirrorCapture(n - 1);
  } else if (n >= 1 && n <= kSimCaptureSlots) {
    std::memcpy(memory_->captureName[n - 1], data, kSimCaptureNameBytes);
    MirrorCapture(n - 1);
  }
  unit.Reply({0xB0, kAck, static_cast<uint8_t>(s), 0, static_cast<uint8_t>(c)});
}

void SimWrites::OnUpload(SimUnit& unit, const uint8_t* p, int length) {
  const int kind = p[1];
  const int slot = p[3];
  const int parts = p[4];
  const int part = p[5];
  const int key = kind * 256 + slot;
  // uploadParts_ collects data in order of arrival and starts over at part 1, so a later part sent
  // twice appears twice. userSlots_ below places data by part number, so there a repeat overwrites
  // itself.
  if (part == 1) uploadParts_[key].clear();
  uploadParts_[key].insert(uploadParts_[key].end(), p + 31, p + length);
  // The slot takes each part in its place as it comes.
  const size_t partBytes = static_cast<size_t>(length - 31);
  SimBytes& held = userSlots_[key];
  // The offset comes from this part's own size, so the parts of a file must be equally long: with
  // 100 data bytes, part 3 lands at 200 and the slot grows to 300.
  const size_t at = static_cast<size_t>(part >= 1 ? part - 1 : 0) * partBytes;
  if (held.size() < at + partBytes) held.resize(at + partBytes, 0);
  std::copy(p + 31, p + length, held.begin() + static_cast<std::ptrdiff_t>(at));
  // UploadedFile() and UploadedTitle() show an upload only once its last part has come; the title
  // is the 25 bytes from offset 6.
  if (part == parts) {
    uploads_[key] = uploadParts_[key];
    uploadTitles_[key].assign(p + 6, p + 31);
  }
  unit.Reply({0xB1, kAck, p[1], p[2], p[3], p[4], p[5]});
}

// Returns a copy, as the data may change once mu_ is released. A slot never written, or cleared
// since, gives an empty result.
SimBytes SimWrites::UserSlotData(int kind, int slot) const {
  std::lock_guard<std::mutex> lock(mu_);
  auto it = userSlots_.find(kind * 256 + slot);
  return it == userSlots_.end() ? SimBytes{} : it->second;
}

SimBytes SimWrites::UploadedFile(int kind, int slot) const {
  std::lock_guard<std::mutex> lock(mu_);
  auto it = uploads_.find(kind * 256 + slot);
  return it == uploads_.end() ? SimBytes{} : it->second;
}

std::vector<uint8_t> SimWrites::UploadedTitle(int kind, int slot) const {
  std::lock_guard<std::mutex> lock(mu_);
  auto it = uploadTitles_.find(kind * 256 + slot);
  return it == uploadTitles_.end() ? std::vector<uint8_t>{} : it->second;
}

int SimWrites::ClearsOf(int list, int slot) const {
  std::lock_guard<std::mutex> lock(mu_);
  auto it = clearsBySlot_.find(list * 256 + slot);
  return it == clearsBySlot_.end() ? 0 : it->second;
}

int SimWrites::ClearedSlots() const {
  std::lock_guard<std::mutex> lock(mu_);
  int clears = 0;
  for (const auto& slot : clearsBySlot_) clears += slot.second;
  return clears;
}

// ---- looper upload ------------------------------------------------------------

void SimWrites::SetLooperUploadStatus(uint8_t status) {
  std::lock_guard<std::mutex> lock(mu_);
  uploadStatus_ = status;
}

// Only the acknowledgement is lost: the chunk is kept, and when the sender repeats it, it is
// counted as a repeat.
void SimWrites::DropUploadAcks(int n) {
  std::lock_guard<std::mutex> lock(mu_);
  dropUploadAcks_ = n;
}

void SimWrites::OnLooperAnnounce(SimUnit& unit, const uint8_t* p) {
  // A refused announcement leaves the state of the earlier upload untouched.
  if (uploadStatus_ == kAck) {
    uploadSize_ = U32(p + 1);
    uploadChunk_ = 1;
    uploadFrame_ = 0;
    uploadPartial_.clear();
    uploaded_.clear();
    repeatedChunks_ = 0;
  }
  unit.Reply({0xFD, uploadStatus_});
}

void SimWrites::OnLooperData(SimUnit& unit, const uint8_t* p, int length) {
  if (length < kFrameHeader) return;
  const uint32_t chunk = U16(p + 1);
  const int index = p[3];
  const int frames = p[4];
  const uint32_t n = U16(p + 5);
  auto ack = [&](uint32_t k) {
    if (dropUploadAcks_ > 0) {
      --dropUploadAcks_;
      return;
    }
    SimBytes reply = {0xF0, kAck};
    Put16(reply, k);
    unit.Reply(reply);
  };
  // The stated data length must match the payload. Before an announcement uploadSize_ gives no
  // chunks, so every chunk number is too high.
  if (n != static_cast<uint32_t>(length - kFrameHeader) || chunk == 0 ||
      chunk > ChunkCount(uploadSize_)) {
    return;
  }
  // A chunk already held was sent again: its data is not appended twice, but its last frame is
  // acknowledged again so the sender can go on.
  if (chunk < uploadChunk_) {
    if (index + 1 == frames) {
      ++repeatedChunks_;
      ack(chunk);
    }
    return;
  }
  // Frame 0 restarts the chunk, even halfway through it.
  if (chunk == uploadChunk_ && index == 0) {
    uploadPartial_.clear();
    uploadFrame_ = 0;
  }
  // After a gap the chunk is dropped and no acknowledgement follows. With frames 0, 1, 3, frame 3
  // is not the expected 2; the frames after it are ignored too, until frame 0 comes again.
  if (chunk != uploadChunk_ || index != uploadFrame_) {
    uploadPartial_.clear();
    uploadFrame_ = 0;
    return;
  }
  uploadPartial_.insert(uploadPartial_.end(), p + kFrameHeader, p + length);
  if (++uploadFrame_ < frames) return;
  // A chunk of the wrong total size is neither kept nor acknowledged, and must be sent again from
  // frame 0.
  if (uploadPartial_.size() == ChunkLength(uploadSize_, chunk)) {
    uploaded_.insert(uploaded_.end(), uploadPartial_.begin(), uploadPartial_.end());
    ++uploadChunk_;
    ack(chunk);
    if (static_cast<int>(chunk) == repeatAcceptAfter_) unit.Reply({0xFD, kAck});
  }
  uploadPartial_.clear();
  uploadFrame_ = 0;
}

SimBytes SimWrites::LooperUploaded() const {
  std::lock_guard<std::mutex> lock(mu_);
  return uploaded_;
}

bool SimWrites::LooperUploadComplete() const {
  std::lock_guard<std::mutex> lock(mu_);
  // False before an announcement, when both sizes are 0 and would otherwise match.
  return uploadSize_ != 0 && uploaded_.size() == uploadSize_;
}

int SimWrites::RepeatedUploadChunks() const {
  std::lock_guard<std::mutex> lock(mu_);
  return repeatedChunks_;
}

void SimWrites::RepeatAcceptAfterChunk(int chunk) {
  std::lock_guard<std::mutex> lock(mu_);
  repeatAcceptAfter_ = chunk;
}

// ---- looper download ----------------------------------------------------------

void SimWrites::SetLooperDownload(SimBytes audio, uint8_t status) {
  std::lock_guard<std::mutex> lock(mu_);
  downloadAudio_ = std::move(audio);
  downloadStatus_ = status;
}

void SimWrites::LoseDownloadFrame(int chunk, int frame) {
  std::lock_guard<std::mutex> lock(mu_);
  loseChunk_ = chunk;
  loseFrame_ = frame;
}

// Chunks up to this number are sent and the thread ends before the next; 0 sets no limit.
void SimWrites::StopDownloadAfter(int chunk) {
  std::lock_guard<std::mutex> lock(mu_);
  stopAfter_ = chunk;
}

int SimWrites::DownloadChunkSends() const {
  std::lock_guard<std::mutex> lock(mu_);
  return downloadSends_;
}

int SimWrites::DownloadChunksAcked() const {
  std::lock_guard<std::mutex> lock(mu_);
  return static_cast<int>(downloadAcked_);
}

bool SimWrites::DownloadFinished() const {
  std::lock_guard<std::mutex> lock(mu_);
  return downloadFinished_;
}

void SimWrites::OnDownloadRequest(SimUnit& unit) {
  Stop();  // a download still being sent ends first
  std::unique_lock<std::mutex> lock(mu_);
  // Stop() left the flag set; a new thread would end at once with it.
  stopping_ = false;
  if (downloadStatus_ != kAck) {
    unit.Reply({0xFE, downloadStatus_});
    return;
  }
  const uint32_t size = static_cast<uint32_t>(downloadAudio_.size());
  SimBytes reply = {0xFE, kAck};
  Put32(reply, size);
  Put32(reply, ChunkCount(size));
  // The length of a last, partial chunk, or 0 if the chunks come out even. For 50000 bytes the
  // reply says 3 chunks and 848.
  Put16(reply, size % kChunkBytes);
  reply.push_back(0);
  downloadSends_ = 0;
  downloadAcked_ = 0;
  downloadFinished_ = false;
  downloadAccept_ = reply;
  unit.Reply(reply);
  // The thread first waits for mu_, held here until return, so its data frames follow the accept
  // above.
  downloadThread_ = std::thread([this] { RunDownload(); });
}

void SimWrites::OnDownloadAck(const uint8_t* p) {
  if (p[1] != kAck) return;
  // An acknowledgement covers all chunks up to its number, and a late one for an earlier chunk
  // does not move the count back.
  downloadAcked_ = std::max(downloadAcked_, U16(p + 2));
  downloadWake_.notify_all();
}

// Holds mu_ except inside wait_for(), which releases it; that is when Answer() can take in an
// acknowledgement.
void SimWrites::RunDownload() {
  std::unique_lock<std::mutex> lock(mu_);
  const uint32_t size = static_cast<uint32_t>(downloadAudio_.size());
  const uint32_t chunks = ChunkCount(size);
  for (uint32_t k = 1; k <= chunks; ++k) {
    bool acked = false;
    for (int send = 0; send < kSendsPerChunk && !acked; ++send) {
      if (stopping_ || (stopAfter_ != 0 && k > static_cast<uint32_t>(stopAfter_))) return;
      const uint32_t length = ChunkLength(size, k);
      const int frames = FramesOf(length);
      for (int f = 0; f < frames; ++f) {
        // Left out of the first send only, so a repeat of the chunk is complete.
        if (send == 0 && static_cast<int>(k) == loseChunk_ && f == loseFrame_) continue;
        const uint32_t offset = (k - 1) * kChunkBytes + static_cast<uint32_t>(f) * kFrameData;
        // The chunk's last frame may be shorter: 848 bytes go as 512 and 336.
        const uint32_t n = std::min<uint32_t>(kFrameData, length - static_cast<uint32_t>(f) * kFrameData);
        SimBytes payload = {0xF1};
        Put16(payload, k);
        payload.push_back(static_cast<uint8_t>(f));
        payload.push_back(static_cast<uint8_t>(frames));
        Put16(payload, n);
        payload.push_back(0);
        payload.insert(payload.end(), downloadAudio_.begin() + offset,
                       downloadAudio_.begin() + offset + n);
        unit_.Notify(payload);
      }
      ++downloadSends_;
      const bool lostFrame = send == 0 && static_cast<int>(k) == loseChunk_ && loseFrame_ >= 0 &&
                             loseFrame_ < frames;
      // The wait also ends on a stop, which must not pass for an acknowledgement, hence the second
      // test. A time-out leaves acked false and the whole chunk is sent again.
      acked = downloadWake_.wait_for(lock, lostFrame ? kLostFrameWait : chunkAckWait_,
                                     [&] { return stopping_ || downloadAcked_ >= k; }) &&
              !stopping_;
    }
    // After the last unanswered send the download is given up, and DownloadFinished() stays false.
    if (!acked) return;
    if (static_cast<int>(k) == repeatAcceptAfter_) unit_.Notify(downloadAccept_);
  }
  // Reached at once for empty audio, which has no chunks.
  downloadFinished_ = true;
}
