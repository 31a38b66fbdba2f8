#pragma once
// The simulated unit's side of the editor's writes and transfers: it
// acknowledges every record write, stores the save exchange, the bulk
// chunks, the user-file uploads and the slot commands in its own memory,
// answers the looper announcements and runs the looper data phase in both
// directions. Faults on request: a code left unanswered, acknowledgements
// dropped, the unit going silent or disappearing after so many frames, a
// download frame lost, a download that stops.
//
// The unit plays its edit buffer apart from its slots, as the device does.
// A footswitch (ChangePreset), also one of the preset already current, and
// the editor's selection (0x8E, answered here once the read side is joined)
// load a slot with its MERGE data into the edit buffer, dropping what was
// edited there. A knob turned on the unit (TurnKnob), the other edits on
// the unit (tempo, assignment, CTRL switch, MERGE cell) and every record
// write of the editor (the module records, VOL, FX LOOP, the tempo, the
// chain, the CTRL block, the assignment, the CTRL lists and a MERGE cell)
// change the edit buffer only; the settings such a write carries (the VOL
// position, the global tempo, the CTRL switches' global part, the pedal
// settings), and the writes of the output equaliser, the system block and
// the MIDI tables, change the unit's settings, which its reads of them
// answer from once the read side is joined. The read of the current preset (0x87,
// answered here once joined) returns the edit buffer as it is, with its
// MERGE data. A save stores the edit buffer and its MERGE data into the
// slot, under the request's name, for every request of part 1 (the edit
// buffer takes that name), and answers each part from the slot. The unit's
// own store (StoreEditBuffer) puts the edit buffer into a slot, makes that
// slot current and reports it (0x25). A transfer of one preset (chunk byte
// [4] 0) writes the edit buffer and its MERGE data; a transfer of several
// writes their slots, and the edit buffer takes its current slot again once
// chunk 4 (the preset) and chunk 8 (its MERGE data) of that slot have
// arrived.
//
// Each act changes the memory and sends its report under the memory's
// lock, so that the unit's reports and answers leave in the order the unit
// made them.
//
// Handlers run on the unit's thread; the looper download's frames are sent
// by a thread of its own. The accessors may be called from any thread.

#include <array>
#include <chrono>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "catalogue/merge_store.h"
#include "catalogue/preset_record.h"
#include "sim/sim_device.h"
#include "sim/sim_unit.h"

constexpr int kSimBulkSlots = 255;
constexpr int kSimMergeBytes = 2048;
constexpr int kSimCaptureSlots = 50;
constexpr int kSimCaptureBytes = 4096;
constexpr int kSimCaptureNameBytes = 25;

// What the unit holds after the editor's writes (wire form: model and page
// counted from 1).
struct SimWriteMemory {
  PresetRecord edit;                       // the unit's edit buffer
  uint8_t editMerge[kSimMergeBytes];       // its MERGE data (flat form)
  int current;                             // the slot it was loaded from (-1: not known
                                           // before Join or a preset change)
  PresetRecord presets[kSimBulkSlots];     // stored slots
  uint8_t merge[kSimBulkSlots][kSimMergeBytes];
  uint8_t captureData[kSimCaptureSlots][kSimCaptureBytes];
  uint8_t captureName[kSimCaptureSlots][kSimCaptureNameBytes];
  uint8_t captureKind[kSimCaptureSlots];
};

class SimWrites {
 public:
  explicit SimWrites(SimUnit& unit);
  ~SimWrites();
  SimWrites(const SimWrites&) = delete;
  SimWrites& operator=(const SimWrites&) = delete;

  // Registers a reply for every write, transfer, slot and looper code.
  void Install();
  // Joins the unit's read side to this write side, so that they are one
  // unit: the slots, their MERGE data and the current preset start as the
  // device's (the edit buffer that preset), the preset selection (0x8E)
  // and the read of the current preset (0x87) are answered here, and what
  // is stored in a slot or made current here is stored or made current in
  // the device's data too, which the bank reads answer from; so is a
  // capture a transfer stores, which the slot-name, checksum and capture
  // reads then answer for. Call before the unit starts; after Install.
  void Join(SimDevice& device);

  // ---- the unit's own acts (a player at the unit) ----
  // Call them from a BeforeReply or AfterActing action, from a
  // SimUnit::Later action, or while the unit does not run.
  // A footswitch selects preset index, also the one already current: the
  // edit buffer becomes slot index with its MERGE data, and the unit reports
  // the change (0x0E).
  void ChangePreset(SimUnit& unit, int index);
  // A knob turned on the unit: word of module moduleIndex (0 .. 12, not 8,
  // TONE CAP) of the edit buffer becomes value; the unit reports the module
  // record (0x10 + moduleIndex). No slot changes.
  void TurnKnob(SimUnit& unit, int moduleIndex, int word, uint16_t value);
  // Edits of the edit buffer's part-4 fields and MERGE data on the unit,
  // each reported as the unit reports it; no slot changes:
  // the preset tempo (0x20, with the unit's global tempo) ...
  void SetPresetTempo(SimUnit& unit, uint16_t tempo);
  // ... a pedal's assignment (0x26, with the unit's pedal settings) ...
  void SetAssignment(SimUnit& unit, int pedal, uint8_t target, uint8_t param, uint8_t listRow,
                     uint8_t mode);
  // ... a CTRL switch's preset part (0x23, with the unit's global parts) ...
  void SetCtrlSwitch(SimUnit& unit, int sw, uint8_t option, uint8_t colour, uint8_t function);
  // ... the VOL switch and its words 0 .. 3 (0x1D; word 0 the position) ...
  void SetVolume(SimUnit& unit, uint8_t on, uint8_t position, uint8_t w1, uint8_t w2, uint8_t w3);
  // ... and one MERGE cell (0x29).
  void EditMergeCell(SimUnit& unit, int row, int column, const MergeCell& cell);
  // The unit stores its edit buffer with its MERGE data into slot, which
  // becomes its current preset, and reports the stored preset (0x25, four
  // parts).
  void StoreEditBuffer(SimUnit& unit, int slot);
  // Edits on the unit make its edit buffer preset (its MERGE data kept),
  // which it then stores into slot as StoreEditBuffer does.
  void StorePreset(SimUnit& unit, int slot, const PresetRecord& preset);
  // Stops the looper download thread (also done by the destructor).
  void Stop();
  // How long the unit waits for the editor's acknowledgement of a download
  // chunk before it sends the chunk again (1000 ms).
  void SetChunkAckWait(int ms);

  // The unit's memory (lock with Lock() while reading it from a test).
  SimWriteMemory& Memory() { return *memory_; }
  std::unique_lock<std::mutex> Lock() const { return std::unique_lock<std::mutex>(mu_); }

  // ---- faults ----
  // Requests of code are received but not answered (false: answered again).
  void SetUnanswered(int code, bool unanswered);
  // After n more frames of code the unit answers nothing at all; with
  // disappear it also vanishes from the bus.
  void FailAfter(int code, int n, bool disappear);
  // Save requests (0xA5) of this part and later are received but not
  // answered; every other request still is (0: every part answered).
  void StopSaveAtPart(int part);
  // Runs action on the unit's thread when the nth frame of code from now
  // arrives, before the unit answers it: a notification sent there reaches
  // the editor ahead of the answer. The action must not call this object.
  void BeforeAnswer(int code, int nth, std::function<void(SimUnit&)> action);

  // ---- user files ----
  // The data of each completed upload, by (kind, slot): parts in order.
  SimBytes UploadedFile(int kind, int slot) const;
  // What user slot (kind, slot) holds: every part the unit took written in
  // place, over what the slot held before (empty: nothing written there
  // since the unit started, or cleared since).
  SimBytes UserSlotData(int kind, int slot) const;
  std::vector<uint8_t> UploadedTitle(int kind, int slot) const;
  // The clears the unit made, of any slot.
  int ClearedSlots() const;
  // Clears the unit made of slot of list (4 DS/OD, 5 AMP, 6 CAB: the upload
  // kinds' numbers); a clear also forgets the file uploaded there.
  int ClearsOf(int list, int slot) const;

  // ---- looper ----
  // Status of the next upload announcement replies (0x80 accepts).
  void SetLooperUploadStatus(uint8_t status);
  // Drops the unit's next n chunk acknowledgements of an upload.
  void DropUploadAcks(int n);
  // The upload audio received so far (complete chunks only) and whether the
  // announced size has arrived.
  SimBytes LooperUploaded() const;
  bool LooperUploadComplete() const;
  // Chunks the unit saw more than once (resends).
  int RepeatedUploadChunks() const;
  // The unit sends its accepting reply to an upload announcement or a
  // download request once more, after chunk k of the transfer has been
  // acknowledged (0: never).
  void RepeatAcceptAfterChunk(int chunk);

  // The audio a download sends, and the reply status (0x80 sends it).
  void SetLooperDownload(SimBytes audio, uint8_t status = 0x80);
  // Leaves out frame f of chunk k the first time the chunk is sent. No
  // acknowledgement can come for that send, so the unit sends the chunk
  // again after a short wait (kLostFrameWait) rather than its chunk wait.
  void LoseDownloadFrame(int chunk, int frame);
  static constexpr std::chrono::milliseconds kLostFrameWait{100};
  // The unit stops sending the download after chunk k (0: never).
  void StopDownloadAfter(int chunk);
  // Chunk sends of the download so far (resends included) and chunks the
  // editor acknowledged.
  int DownloadChunkSends() const;
  int DownloadChunksAcked() const;
  bool DownloadFinished() const;

 private:
  void Answer(SimUnit& unit, const uint8_t* frame);
  bool Failing(int code);
  void OnSave(SimUnit& unit, const uint8_t* p);
  void OnSelect(SimUnit& unit, const uint8_t* p, int length);
  // The read of the current preset (0x87), from the edit buffer.
  void OnReadCurrent(SimUnit& unit, const uint8_t* p, int length);
  // The edit buffer loads slot index (mu_ held).
  void LoadCurrent(int index);
  // Slot s changed: the joined device holds it too (mu_ held).
  void MirrorSlot(int s);
  // A joined unit's read side holds the capture stored in slot c (0 .. 49):
  // its data, kind, checksum and name.
  void MirrorCapture(int c);
  void OnBulk(SimUnit& unit, const uint8_t* p);
  void OnUpload(SimUnit& unit, const uint8_t* p, int length);
  void OnLooperAnnounce(SimUnit& unit, const uint8_t* p);
  void OnLooperData(SimUnit& unit, const uint8_t* p, int length);
  void OnDownloadRequest(SimUnit& unit);
  void OnDownloadAck(const uint8_t* p);
  void RunDownload();
  void ApplyWrite(const uint8_t* p, int length);
  // The settings a write carries go into the joined read side's data, which
  // the start-up's reads answer from (mu_ held).
  void ApplySettingsWrite(const uint8_t* p, int length);

  SimUnit& unit_;
  SimDevice* device_ = nullptr;  // the joined read side
  std::unique_ptr<SimWriteMemory> memory_;
  mutable std::mutex mu_;
  std::array<bool, 256> unanswered_{};
  int stopSavePart_ = 0;
  int failCode_ = -1;
  int failAfter_ = -1;
  bool failDisappear_ = false;
  bool failed_ = false;
  struct PendingAction {
    int code;
    int left;
    std::function<void(SimUnit&)> action;
  };
  std::vector<PendingAction> beforeAnswer_;

  std::map<int, SimBytes> uploads_;      // key kind * 256 + slot
  std::map<int, SimBytes> uploadParts_;  // file being received
  std::map<int, SimBytes> userSlots_;    // what each slot holds, key as uploads_
  std::map<int, std::vector<uint8_t>> uploadTitles_;
  std::map<int, int> clearsBySlot_;  // key list * 256 + slot

  uint8_t uploadStatus_ = 0x80;
  uint32_t uploadSize_ = 0;
  uint32_t uploadChunk_ = 1;
  int uploadFrame_ = 0;
  SimBytes uploadPartial_;
  SimBytes uploaded_;
  int dropUploadAcks_ = 0;
  int repeatedChunks_ = 0;
  int repeatAcceptAfter_ = 0;

  SimBytes downloadAudio_;
  SimBytes downloadAccept_;  // the reply that started the download
  uint8_t downloadStatus_ = 0x80;
  int loseChunk_ = 0;
  int loseFrame_ = -1;
  int stopAfter_ = 0;
  int downloadSends_ = 0;
  uint32_t downloadAcked_ = 0;
  bool downloadFinished_ = false;
  std::chrono::milliseconds chunkAckWait_{1000};
  std::condition_variable downloadWake_;
  std::thread downloadThread_;
  bool stopping_ = false;
};
