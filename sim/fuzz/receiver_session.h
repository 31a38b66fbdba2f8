#pragma once
// The body of the receiver's fuzz target, shared by the libFuzzer target and
// the test that replays its corpus on every compiler.
//
// Once per process the link runs its whole start-up against the simulated
// unit (both link threads, the unit's 255 presets, MERGE data, user-slot
// names and tone captures), then the threads stop and what the start-up left
// is kept. Each input starts from exactly that state, so that a run is
// reproducible input by input, and is handled on the calling thread: no link
// thread runs and nothing waits.
//
// An input:
//   byte 0   the exchange the editor is in when the reports arrive:
//            bits 0 .. 1: 0 none, 1 saving into a slot, 2 the bulk transfer
//            of imported presets, 3 a user-file upload; bit 2 an export
//            waits for the edit preset read; bit 3 a tone-capture fetch
//            runs; bit 4 the frames' CRCs are left as they come (otherwise
//            every complete frame in the stream gets its CRC made right, so
//            that the handlers behind the check are reached); bit 5 a looper
//            upload announcement (byte 1 even) or a looper download request
//            (byte 1 odd) has gone out, when no other chain runs (the
//            unit's reply to it is taken);
//   byte 1   a parameter of the exchange (slot, slots or upload kind);
//   then     input reports as FeedReportStream reads them: a count byte and
//            up to 63 data bytes.
// After the input the handlers' state is checked (ReceiverStateFault).

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "catalogue/merge_store.h"
#include "catalogue/model_catalogue.h"
#include "catalogue/preset_record.h"
#include "catalogue/records_reset.h"
#include "catalogue/settings_records.h"
#include "catalogue/state_mutex.h"
#include "catalogue/tone_capture.h"
#include "link/device_link.h"
#include "link/device_rules.h"
#include "link/frame.h"
#include "link/link_hooks.h"
#include "link/link_state.h"
#include "link/link_threads.h"
#include "link/link_ui_state.h"
#include "link/receiver.h"
#include "link/request_builders.h"
#include "link/request_table.h"
#include "link/sender.h"
#include "link/sync_state.h"
#include "link/transfer_chain.h"
#include "link/edit_buffer_read.h"
#include "link/slot_read.h"
#include "link/unit_picture.h"
#include "link/looper_transfer.h"
#include "link/transfer_state.h"
#include "link/user_file_services.h"
#include "link/link_reset.h"
#include "link/save_preset.h"
#include "link/chain_starters.h"
#include "platform/hid/memory_port.h"
#include "sim/sim_device.h"
#include "sim/sim_unit.h"

// Input bytes before the report stream.
constexpr size_t kReceiverInputHeader = 2;

enum ReceiverExchange : uint8_t {
  ExchangeNone = 0,
  ExchangeSave = 1,
  ExchangeBulk = 2,
  ExchangeUpload = 3,
};
constexpr uint8_t kExchangeMask = 0x03;
constexpr uint8_t kExportWaitsBit = 0x04;
constexpr uint8_t kCaptureFetchBit = 0x08;
constexpr uint8_t kRawCrcBit = 0x10;
constexpr uint8_t kLooperAskedBit = 0x20;
// A read of the link's own runs: the unit's edit buffer, or (the
// parameter's highest bit) the read of slot parameter % 255: its MERGE
// data, and with the parameter's bit 6 its record too.
constexpr uint8_t kOwnReadBit = 0x40;

// What the start-up left: every record the handlers write, the link's
// registers and the user interface's values.
struct ReceiverStartState {
  PresetRecord edit;
  PresetRecord device;
  PresetRecord staging;
  PresetRecord bank[kPresetBankSize];
  ModuleArea mergeArea;
  MergeRecord mergeCurrent;
  MergeRecord mergeShadow;
  MergeRecord mergeStored[kMergeStoredCount];
  uint8_t mergeFlat[kMergeFlatSize];
  SystemSettings system, deviceSystem;
  OutputSettings output, deviceOutput;
  CtrlSettings ctrl, deviceCtrl;
  AssignViewState assignView;
  ToneCaptureRecord captures[kToneCaptureSlots];
  uint16_t captureCrcs[kToneCaptureSlots];
  uint8_t captureKinds[kToneCaptureKinds * kToneCaptureSlots];
  std::u16string driveNames[kDriveModelCount];
  std::u16string ampNames[kAmpModelCount];
  std::u16string cabNames[kCabModelCount];
  std::u16string toneCapNames[kToneCapSlotCount];
  DeviceInfo deviceInfo;
  uint8_t identified;
  int pageRegister, pageRegisterSent;
  int openView, openPopup, selectedModule, midiPageTab, selectedCtrlSwitch;
  int currentPreset, loadedPreset, selectionAnchor, listTop, modified;
  int panelPages[kPanelPageCount];
  int cabPanelPages[kCabPanelPageCount];
  int clicked, hover, buttonDown;
  uint8_t selection[kSelectionFlagCount];
};

struct ReceiverSession {
  std::shared_ptr<hid::MemoryPort> unitPort;
  std::unique_ptr<SimUnit> unit;
  std::unique_ptr<SimDevice> device;
  std::shared_ptr<hid::MemoryPort> port;  // the device end collects the answers
  std::unique_ptr<ReceiverStartState> start;
  bool ready = false;
};

inline ReceiverSession& TheReceiverSession() {
  static ReceiverSession session;
  return session;
}

inline std::atomic<int>& ReceiverStartupSteps() {
  static std::atomic<int> steps{0};
  return steps;
}

// ---- the looper file, in memory --------------------------------------------
// The download writes and the upload reads succeed, so that the data phase
// is reached; nothing touches the disk.

inline bool ReceiverWavSeek(uint32_t) { return true; }
inline int32_t ReceiverWavRead(uint8_t* dst, int32_t count) {
  if (count > 0) std::memset(dst, 0, static_cast<size_t>(count));
  return count;
}
inline bool ReceiverWavHeader(int, int, int, int, uint32_t) { return true; }
inline bool ReceiverWavAppend(const uint8_t*, int32_t count) { return count > 0; }
inline bool ReceiverWavFinish() { return true; }
inline void ReceiverWavClose() {}

inline void InstallReceiverServices() {
  ResetUserFileServices();
  g_UserFileServices.wavSeekData = ReceiverWavSeek;
  g_UserFileServices.wavReadData = ReceiverWavRead;
  g_UserFileServices.wavWriteHeader = ReceiverWavHeader;
  g_UserFileServices.wavAppendData = ReceiverWavAppend;
  g_UserFileServices.wavFinishWrite = ReceiverWavFinish;
  g_UserFileServices.wavCloseFiles = ReceiverWavClose;
}

// ---- the state after the start-up ---------------------------------------------

// Copies a value, or an array of them element by element (an atomic is
// loaded or stored).
template <typename To, typename From>
void CopyStartValue(To& to, const From& from) {
  if constexpr (std::is_array_v<To>) {
    for (size_t i = 0; i < std::extent_v<To>; ++i) CopyStartValue(to[i], from[i]);
  } else {
    to = from;
  }
}

// Calls pair(live, kept) for every value of the start-up's state that an
// input may change and that is kept as it was.
template <typename Pair>
void PairStartState(ReceiverStartState& s, Pair&& pair) {
  pair(g_EditPreset, s.edit);
  pair(g_DevicePreset, s.device);
  pair(g_StagingPreset, s.staging);
  pair(g_PresetBank, s.bank);
  pair(g_MergeModuleArea, s.mergeArea);
  pair(g_MergeStore.current, s.mergeCurrent);
  pair(g_MergeStore.shadow, s.mergeShadow);
  pair(g_MergeStore.stored, s.mergeStored);
  pair(g_SystemSettings, s.system);
  pair(g_DeviceSystemSettings, s.deviceSystem);
  pair(g_OutputSettings, s.output);
  pair(g_DeviceOutputSettings, s.deviceOutput);
  pair(g_CtrlSettings, s.ctrl);
  pair(g_DeviceCtrlSettings, s.deviceCtrl);
  pair(g_AssignViewState, s.assignView);
  pair(g_ToneCaptureRecords, s.captures);
  pair(g_ToneCaptureCrcs, s.captureCrcs);
  pair(g_ToneCapSlotKinds, s.captureKinds);
  pair(g_DriveModelNames, s.driveNames);
  pair(g_AmpModelNames, s.ampNames);
  pair(g_CabModelNames, s.cabNames);
  pair(g_ToneCapSlotNames, s.toneCapNames);
  pair(g_DeviceInfo, s.deviceInfo);
  pair(g_OpenView, s.openView);
  pair(g_OpenPopup, s.openPopup);
  pair(g_SelectedModule, s.selectedModule);
  pair(g_MidiPageTab, s.midiPageTab);
  pair(g_SelectedCtrlSwitch, s.selectedCtrlSwitch);
  pair(g_CurrentPresetIndex, s.currentPreset);
  pair(g_LoadedPresetIndex, s.loadedPreset);
  pair(g_PresetSelectionAnchor, s.selectionAnchor);
  pair(g_PresetListTop, s.listTop);
  pair(g_PresetModified, s.modified);
  pair(g_PanelPages, s.panelPages);
  pair(g_CabPanelPages, s.cabPanelPages);
  pair(*g_LinkUiRefs.clickedControlId, s.clicked);
  pair(*g_LinkUiRefs.hoverControlId, s.hover);
  pair(*g_LinkUiRefs.buttonDown, s.buttonDown);
}

inline void KeepStartState(ReceiverStartState* s) {
  std::lock_guard<StateMutex> lock(g_StateMutex);
  PairStartState(*s, [](auto& live, auto& kept) { CopyStartValue(kept, live); });
  std::memcpy(s->mergeFlat, g_MergeStore.flat, kMergeFlatSize);
  std::memcpy(s->selection, g_LinkUiRefs.presetSelectionFlags, sizeof s->selection);
  s->identified = g_DeviceIdentified.load();
  s->pageRegister = g_PageRegister.load();
  s->pageRegisterSent = g_PageRegisterSent.load();
}

// Everything back to the kept state; every exchange idle, no request raised,
// the start-up complete.
inline void RestoreStartState(ReceiverStartState& s) {
  ResetLinkState();
  g_SyncComplete.store(1);
  SetPageRegister(s.pageRegisterSent, 1);
  SetPageRegister(s.pageRegister, 0);
  ResetSyncState();
  g_NotIdentifiedDelayMs.store(0);
  g_DeviceIdentified.store(s.identified);
  ResetTransferState();
  ResetLooperTransfer();
  ResetTransferChain();
  g_ChainReplyLimitMs.store(kChainReplyLimitMs);
  g_ReceiveQueue.clear();
  std::lock_guard<StateMutex> lock(g_StateMutex);
  PairStartState(s, [](auto& live, auto& kept) { CopyStartValue(live, kept); });
  std::memcpy(g_MergeStore.flat, s.mergeFlat, kMergeFlatSize);
  g_MergeStore.flatLength = kMergeFlatSize;
  std::memcpy(g_LinkUiRefs.presetSelectionFlags, s.selection, sizeof s.selection);
}

// ---- the session ------------------------------------------------------------

// Runs the start-up against the simulated unit once; false when it did not
// complete in time (the inputs then run against whatever it reached).
inline bool StartReceiverSession() {
  ReceiverSession& r = TheReceiverSession();
  if (r.ready) return true;
  ResetLinkState();
  ResetSyncState();
  ResetLinkUiRefs();
  ResetLinkUiState();
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    ResetRecordsToStart();
  }
  g_ReceiveQueue.clear();
  ResetLinkHooks();
  ReceiverStartupSteps().store(0);
  g_LinkHooks.stepLoadingProgress = [] { ReceiverStartupSteps().fetch_add(1); };
  g_ReplyWaitMs.store(1500);

  r.unitPort = std::make_shared<hid::MemoryPort>();
  r.unit = std::make_unique<SimUnit>(r.unitPort);
  r.device = std::make_unique<SimDevice>(*r.unit);
  g_DeviceLink.Attach(r.unitPort);
  r.device->InstallStartupReplies();
  r.unit->Start();
  StartLinkThreads();
  // The last step is posted when the tone-capture CRCs (0x8B) have arrived.
  constexpr int kStartupSteps = 2059;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  bool complete = false;
  while (std::chrono::steady_clock::now() < deadline) {
    complete = g_SyncComplete.load() == 1 && ReceiverStartupSteps().load() >= kStartupSteps;
    if (complete) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  StopLink();
  JoinLinkThreads();
  r.unit->Stop();
  g_ReplyWaitMs.store(kReplyWaitMs);

  ResetLinkHooks();
  InstallReceiverServices();
  r.port = std::make_shared<hid::MemoryPort>();
  g_DeviceLink.Attach(r.port);
  r.start = std::make_unique<ReceiverStartState>();
  KeepStartState(r.start.get());
  r.ready = true;
  return complete;
}

// Detaches the session's port and puts the link's hooks, services and
// values back to their start (for a test process that goes on).
inline void EndReceiverSession() {
  ReceiverSession& r = TheReceiverSession();
  if (!r.ready) return;
  g_DeviceLink.Attach(nullptr);
  ResetLinkHooks();
  ResetUserFileServices();
  ResetLinkState();
  ResetSyncState();
  ResetTransferState();
  ResetLooperTransfer();
  ResetTransferChain();
  ResetLinkUiState();
  g_ReceiveQueue.clear();
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    ResetRecordsToStart();
  }
  r.port.reset();
  r.device.reset();
  r.unit.reset();
  r.unitPort.reset();
  r.start.reset();
  r.ready = false;
}

// ---- one input ------------------------------------------------------------------

// Raises the pending-request flag that drives the builder of request code.
inline void RaiseRequestOf(int code) { RaisePendingRequest(FindRequestEntry(code)->flag, 1); }

// Puts the editor in the middle of an exchange, as the user interface and
// the sender's builder leave it when the first request has gone out.
inline void BeginReceiverExchange(uint8_t kind, uint8_t parameter) {
  switch (kind & kExchangeMask) {
    case ExchangeSave:
      BeginPresetSave(parameter % kPresetSlotCount);
      SavePresetToSlot(0);
      break;
    case ExchangeBulk: {
      const int count = 1 + parameter % 3;
      for (int i = 0; i < count; ++i) g_TransferSlotList[i] = (parameter + 85 * i) % kPresetSlotCount;
      g_TransferSlotCount.store(count);
      BeginBulkTransfer();
      WriteBulkChunk(0);
      break;
    }
    case ExchangeUpload: {
      const int kind = UploadDs + parameter % 3;
      UploadKindInfo info{};
      GetUploadKindInfo(kind, &info);
      g_UploadKind.store(static_cast<uint8_t>(kind));
      g_UploadFileCount.store(1);
      g_UserSlotNumber.store(info.firstSlot + (parameter / 3) % (info.lastSlot - info.firstSlot + 1));
      std::memcpy(g_UploadFileTitle, "fuzz", 5);
      BeginUserFileUpload();
      UploadUserFile(0);
      break;
    }
    default:
      break;
  }
  if ((kind & kLooperAskedBit) != 0) {
    // A looper transfer is a chain too, one at a time: the parameter's
    // lowest bit picks the download.
    if ((parameter & 1) == 0) {
      if (BeginLooperUpload()) StartLooperUpload(0);
    } else if (BeginLooperDownload()) {
      StartLooperDownload(0);
    }
  }
  // The window begins a read of the link's own only when no chain runs.
  if ((kind & kOwnReadBit) != 0) {
    if ((parameter & 0x80) != 0) {
      // The read of a slot whose record is not known asks for its record
      // parts too.
      const int slot = parameter % kPresetSlotCount;
      if ((parameter & 0x40) != 0) MarkSlotUnknown(slot, kPictureRecord);
      if (BeginSlotRead(slot)) RequestBankPart(0);
    } else if (BeginEditBufferRead()) {
      RequestEditPreset(0);
    }
  }
  g_SendLength = 0;  // the request is taken as sent
  // The export's read and the capture fetch wait as chains, each only when
  // no other chain runs (one chain at a time): the export first.
  if ((kind & kExportWaitsBit) != 0 && ChainStart(ChainExport)) g_ExportRequested.store(1);
  if ((kind & kCaptureFetchBit) != 0 && ChainStart(ChainCaptureFetch)) g_CaptureFetchBusy.store(1);
}

// The data bytes of an input's reports, one after the other, and the count
// of each report (the reading of FeedReportStream).
struct ReceiverReports {
  std::vector<uint8_t> bytes;
  std::vector<uint8_t> counts;
};

inline void SplitReceiverReports(const uint8_t* data, size_t size, ReceiverReports* out) {
  out->bytes.clear();
  out->counts.clear();
  size_t i = 0;
  while (i < size) {
    const size_t count = std::min<size_t>({data[i], 63, size - i - 1});
    out->bytes.insert(out->bytes.end(), data + i + 1, data + i + 1 + count);
    out->counts.push_back(static_cast<uint8_t>(count));
    i += 1 + count;
  }
}

// Gives every complete frame in the bytes, as the receiver would cut them,
// the CRC it should carry.
inline void MakeFrameCrcs(std::vector<uint8_t>& bytes) {
  const size_t size = bytes.size();
  size_t k = 0;
  while (k + kFrameOverhead <= size) {
    uint8_t* f = bytes.data() + k;
    if (f[0] != kFrameStart0 || f[1] != kFrameStart1) {
      ++k;
      continue;
    }
    const size_t n = static_cast<size_t>(FramePayloadLength(f));
    if (n > static_cast<size_t>(kMaxReplyPayload) || k + n + kFrameOverhead > size) {
      ++k;
      continue;
    }
    StoreFrameCrc(f);
    k += n + kFrameOverhead;
  }
}

// The editor's answers since the last call: a fault text when a report's
// count lies outside 1 .. 63 or the bytes are not whole frames with their
// CRCs, else null.
inline const char* ReceiverAnswersFault() {
  std::vector<uint8_t> bytes;
  uint8_t report[hid::kOutputReportSize];
  const char* fault = nullptr;
  while (TheReceiverSession().port->DeviceRead(report, 0) == 1) {
    if (report[1] < 1 || report[1] > 63) fault = "an answer report with a count outside 1 .. 63";
    bytes.insert(bytes.end(), report + 2, report + 2 + std::min<int>(report[1], 63));
  }
  if (fault) return fault;
  struct Count {
    size_t good = 0;
    int bad = 0;
  } count;
  FrameSink sink = {[](const uint8_t* f, void* c) {
                      static_cast<Count*>(c)->good += FramePayloadLength(f) + kFrameOverhead;
                    },
                    [](const uint8_t*, void* c) { ++static_cast<Count*>(c)->bad; }, &count};
  const size_t total = bytes.size();
  ScanFrames(bytes, kSendFrameSize, sink);
  if (count.bad != 0 || count.good != total) return "an answer that is not a whole frame with its CRC";
  return nullptr;
}

// The handlers' promises about the records and values they leave: a fault
// text, or null when every one holds.
inline const char* ReceiverStateFault() {
  auto slot = [](int v) { return v >= 0 && v < kPresetSlotCount; };
  if (!slot(g_CurrentPresetIndex)) return "current preset index past the bank";
  if (!slot(g_LoadedPresetIndex)) return "loaded preset index past the bank";
  if (!slot(g_PresetSelectionAnchor)) return "selection anchor past the bank";
  if (g_PresetListTop < 0 || g_PresetListTop > PresetListTopFor(kPresetSlotCount - 1)) {
    return "preset list top past the list";
  }
  if (g_SelectedModule < 0 || g_SelectedModule > kModuleCount) return "selected module past the modules";
  if (!g_ReceiveQueue.empty() &&
      (g_ReceiveQueue[0] != kFrameStart0 ||
       g_ReceiveQueue.size() >= static_cast<size_t>(kMaxReplyPayload + kFrameOverhead))) {
    return "receive queue holds more than the start of one frame";
  }
  if (g_LooperDataBuffer.size() > kLooperChunkBytes) return "looper chunk buffer past one chunk";

  std::lock_guard<StateMutex> lock(g_StateMutex);
  for (const PresetRecord* p : {&g_EditPreset, &g_DevicePreset}) {
    for (int pedal = 0; pedal < 2; ++pedal) {
      if (p->expAssign.target[pedal] > kMaxAssignTarget) return "pedal target past the modules";
    }
    for (int i = 0; i < kCtrlSwitchCount; ++i) {
      if (p->ctrl.switchFunction[i] > kMaxSwitchFunction) return "preset CTRL function past the list";
    }
  }
  for (const CtrlSettings* c : {&g_CtrlSettings, &g_DeviceCtrlSettings}) {
    for (int i = 0; i < kCtrlSwitchCount; ++i) {
      if (c->switchFunction[i] > kMaxSwitchFunction) return "global CTRL function past the list";
      if (c->switchColour[i] > 7) return "global CTRL colour past the list";
      if (c->switchSource[i] > 1 || c->switchOption[i] > 1) return "global CTRL flag not 0 or 1";
    }
  }
  if (g_MergeStore.flatLength != kMergeFlatSize) return "MERGE flat form of another size";
  for (int s = 0; s < kToneCaptureSlots; ++s) {
    if (g_ToneCaptureRecords[s].state > ToneCaptureSkipped) return "tone-capture state past the states";
    int rows = 0;
    for (int k = 0; k < kToneCaptureKinds; ++k) {
      const uint8_t mark = g_ToneCapSlotKinds[k * kToneCaptureSlots + s];
      if (mark > 1) return "tone-capture kind mark not 0 or 1";
      rows += mark;
    }
    if (rows > 1) return "tone-capture slot marked with two kinds";
  }
  return nullptr;
}

// One input, from the kept state; returns the first fault found, or null.
inline const char* RunReceiverInput(const uint8_t* data, size_t size) {
  ReceiverSession& r = TheReceiverSession();
  RestoreStartState(*r.start);
  const uint8_t kind = size > 0 ? data[0] : 0;
  const uint8_t parameter = size > 1 ? data[1] : 0;
  BeginReceiverExchange(kind, parameter);
  if (size > kReceiverInputHeader) {
    static ReceiverReports reports;
    SplitReceiverReports(data + kReceiverInputHeader, size - kReceiverInputHeader, &reports);
    if ((kind & kRawCrcBit) == 0) MakeFrameCrcs(reports.bytes);
    size_t offset = 0;
    for (uint8_t count : reports.counts) {
      ParseReceivedBytes(reports.bytes.data() + offset, count);
      offset += count;
    }
  }
  const char* fault = ReceiverAnswersFault();
  return fault ? fault : ReceiverStateFault();
}
