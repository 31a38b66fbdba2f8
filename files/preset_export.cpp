#include "files/preset_export.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include "catalogue/notice_texts.h"
#include "catalogue/state_mutex.h"
#include "catalogue/text_codec.h"
#include "catalogue/tone_capture.h"
#include "files/capture_import.h"
#include "files/file_choosers.h"
#include "files/mo_file.h"
#include "files/preset_file_name.h"
#include "files/preset_import.h"
#include "link/link_state.h"
#include "link/sync_state.h"
#include "link/chain_starters.h"
#include "platform/window/app.h"
#include "platform/window/message_box.h"

void (*g_CaptureFetchPump)(uint32_t ms) = PumpMessagesFor;

namespace {

void ExportError(const char16_t* text) {
  platform::ShowMessage(text, kCaptionError, platform::MessageOk | platform::MessageIconError,
                        platform::MessageOwner::None);
}

// Whether the program is ending: the user closed it, the link stopped (the
// unit went away) or the message loop is ending.
bool ProgramEnding() {
  return platform::Closing() || g_LinkRunning.load() == 0 || platform::LoopEnding();
}

// Fetches the capture of slot c from the unit; false when it does not
// arrive within the passes or the link ended the fetch unfinished, or the
// link is busy with another chain, or the program is ending (the wait
// stops at once then; a capture that came in the same pass as the close
// begins no file either).
bool FetchCapture(int c) {
  if (!BeginCaptureFetch(c + 1)) {
    ExportError(kMsgExportFailed);
    return false;
  }
  int passes = 0;
  while (g_CaptureFetchBusy.load() == kCaptureFetching && !ProgramEnding() &&
         passes < kCaptureFetchPasses) {
    g_CaptureFetchPump(kCaptureFetchPassMs);
    ++passes;
  }
  if (g_CaptureFetchBusy.load() != 0 || ProgramEnding()) {
    if (g_CaptureFetchBusy.load() != 0) AbandonCaptureFetch();
    ExportError(kMsgExportFailed);
    return false;
  }
  return true;
}

// Between two files: the window's waiting messages (a close among them),
// then whether the export goes on to the next file. A program its user
// closed ends the export without a word; one that ends otherwise (the unit
// went away) says that the export failed.
bool GoOnToNextFile() {
  if (platform::ApplicationExists() && platform::IsUiThread()) platform::PumpMessages();
  if (!ProgramEnding()) return true;
  ExportError(kMsgExportFailed);
  return false;
}

// The capture step on bank slot s, under the state lock: the kind fix-up,
// and the capture slot to fetch, -1 for none. A capture slot that no row of
// g_ToneCapSlotKinds marks holds no capture: its record is zeroed, so that
// no capture entry is written.
int CaptureStep(const PresetRecord* bank, int s) {
  const int c = CaptureSlotOf(bank[s]);
  if (c < 0) return -1;
  SlotCaptureKindFixUp(s);  // the kind of the row that marks c, if one does
  if (SlotMarked(c)) return c;
  std::memset(&g_ToneCaptureRecords[c], 0, sizeof g_ToneCaptureRecords[c]);
  return -1;
}

// One preset as the export takes it from the bank, in one hold of the state
// lock: slot s's record after the capture step, the capture slot to fetch
// (-1 for none) and the slot's stored MERGE data. The capture step's kind
// fix-up is made in the bank record itself (it stays there, also when the
// fetch that follows fails). The unit may store another preset into the
// slot while the capture is fetched: that changes the bank, not what was
// taken, and that preset keeps its own kind.
struct TakenPreset {
  PresetRecord record;
  int fetch = -1;
  uint8_t merge[kMergeFlatSize] = {};
};

// Caller holds g_StateMutex.
void TakePreset(PresetRecord* bank, MergeStore* store, int s, TakenPreset* out) {
  out->fetch = CaptureStep(bank, s);
  out->record = bank[s];
  std::memcpy(out->merge, store->FlattenStored(nullptr, static_cast<uint16_t>(s)), kMergeFlatSize);
}

// Fetches the taken preset's capture and writes its container to path.
// False after a failed fetch or save, both already reported.
bool WritePreset(const TakenPreset& taken, const std::u16string& path) {
  if (taken.fetch >= 0 && !FetchCapture(taken.fetch)) return false;
  if (!SavePresetContainer(Utf16ToUtf8(path), taken.record, taken.merge)) {
    ExportError(kMsgExportFailed);
    return false;
  }
  return true;
}

}  // namespace

void PumpMessagesFor(uint32_t ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  do {
    if (platform::ApplicationExists() && platform::IsUiThread()) platform::PumpMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  } while (std::chrono::steady_clock::now() < end);
}

std::u16string PresetFileName(int slot, const PresetRecord& record) {
  char head[16];
  std::snprintf(head, sizeof head, "%.2d", slot / 3 + 1);
  std::u16string name = Utf8ToUtf16(head);
  name += g_SlotLetters[slot % 3];
  name += u'-';
  name += FileNamePartOf(ReadFixedName(record.name, kPresetNameSize));  // as the import reads it
  name += u".mo";
  return name;
}

bool SavePresetContainer(const std::string& path, const PresetRecord& record,
                         const uint8_t* mergeFlat) {
  MoFile file;
  file.AddEntry(g_MoEntryNames[0], "KV710_BASEDATA", 1, 4);
  file.AppendPayload(reinterpret_cast<const uint8_t*>(&record), kPresetRecordSize);
  if (record.expAssign.mode[0] == 1 || record.expAssign.mode[1] == 1) {
    file.AddEntry(g_MoEntryNames[1], "KV710_MERGE", 5, 8);
    file.AppendPayload(mergeFlat, kMergeFlatSize);
  }
  const int c = CaptureSlotOf(record);
  if (c >= 0) {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    const ToneCaptureRecord& capture = g_ToneCaptureRecords[c];
    if (capture.state != 0) {
      char label[kToneCaptureNameSize + 1] = {};
      std::memcpy(label, capture.name, kToneCaptureNameSize);
      file.AddEntry(g_MoEntryNames[2], label, 9, 17);
      file.AppendPayload(capture.data, kToneCaptureDataSize);
      file.AppendPayload(capture.name, 512);  // the name and the first 487 data bytes
    }
  }
  return file.Save(path);
}

bool ExportPresets(PresetRecord* bank, MergeStore* store, const uint8_t* selection) {
  // The presets chosen now are the ones written: the capture fetches below
  // let the window's messages through, and the selection may change
  // meanwhile.
  uint8_t chosen[kPresetSlotCount];
  std::memcpy(chosen, selection, sizeof chosen);
  int count = 0;
  int last = -1;
  for (int s = 0; s < kPresetSlotCount; ++s) {
    if (chosen[s] == 1) {
      ++count;
      last = s;
    }
  }
  TakenPreset taken;
  if (count == 1) {
    std::u16string path;
    {
      std::lock_guard<StateMutex> lock(g_StateMutex);
      path = PresetFileName(last, bank[last]);
    }
    const int answer = ChoosePresetSaveFile(&path);
    if (answer == 0) return false;
    // The import takes a preset's slot and name from its file's name, and
    // refuses a file whose name is not of that form: such a name is
    // refused here, before any file is written.
    int namedSlot = 0;
    std::string namedName;
    if (answer != 1 || !ParsePresetFileName(PathLeaf(path), &namedSlot, &namedName)) {
      ExportError(kMsgWrongFileName);
      return false;
    }
    {
      std::lock_guard<StateMutex> lock(g_StateMutex);
      TakePreset(bank, store, last, &taken);
    }
    return WritePreset(taken, path);
  }

  std::u16string folder;
  if (!ChooseDirectory(&folder)) return false;
  bool first = true;
  for (int s = 0; s < kPresetSlotCount; ++s) {
    if (chosen[s] != 1) continue;
    if (!first && !GoOnToNextFile()) return false;
    first = false;
    // The file is named after the preset it holds.
    std::u16string path;
    {
      std::lock_guard<StateMutex> lock(g_StateMutex);
      path = folder + u"/" + PresetFileName(s, bank[s]);
      if (path.size() <= kMaxPathChars) TakePreset(bank, store, s, &taken);
    }
    if (path.size() > kMaxPathChars) {
      ExportError(kMsgExportFailed);
      return false;
    }
    if (!WritePreset(taken, path)) return false;
  }
  return true;
}
