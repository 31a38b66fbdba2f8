// Chains in the whole editor against the simulated unit. One chain at a
// time: the user clicks Import while an export read runs and while a save
// runs (the unit holds its answer to the chain's second part until the
// click has been made). The click is refused under the busy lock, no import
// chooser opens and nothing is sent to the unit's slots; the running chain
// ends with its own result: the exported file on disk, the saved slot in
// the unit and the bank, no notice, and the busy lock given back. And an
// export whose preset changes on the unit between two parts of its read
// ends with its notice and no file.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue/preset_record.h"
#include "catalogue/state_mutex.h"
#include "catalogue/text_codec.h"
#include "catalogue/merge_store.h"
#include "files/mo_file.h"
#include "link/link_ui_state.h"
#include "link/unit_picture.h"
#include "platform/window/save_preset_dialog.h"
#include "sim/sim_notify.h"
#include "tests/e2e/e2e_support.h"
#include "tests/support/file_test_support.h"
#include "ui/ui_state.h"

namespace {

// Toolbar buttons (design points).
constexpr int kToolbarY = 56;
constexpr int kSaveX = 570;
constexpr int kImportX = 760;
constexpr int kExportX = 940;
constexpr int kSaveSlot = 60;

bool Busy() {
  bool busy = false;
  OnUi([&] { busy = platform::IsBusy(); });
  return busy;
}

class ChainE2eTest : public EditorAgainstSimTest {
 protected:
  // The unit holds its answer to the frame of code whose payload byte
  // index holds part, until Release; true once it holds it.
  void HoldAnswer(int code, size_t index, int part) {
    held_ = 0;
    released_ = 0;
    unit_.BeforeReply(
        code, [index, part](const SimBytes& p) { return p.size() > index && p[index] == part; },
        [this](SimUnit&) {
          held_ = 1;
          WaitFor([this] { return released_.load() != 0; }, 30000);
        });
  }
  bool Held() { return WaitFor([this] { return held_.load() != 0; }); }
  void Release() { released_ = 1; }

  // The Import click, made while a chain runs: refused. Empty when it was.
  std::string ClickImportWhileBusy() {
    if (!Busy()) return "no busy lock while the chain runs; ";
    if (!Click(kImportX, kToolbarY)) return "the UI stalled at the Import click; ";
    return "";
  }

  std::string Scenario();

  ScratchFolder dir_;
  std::atomic<int> held_{0};
  std::atomic<int> released_{0};
};

std::string ChainE2eTest::Scenario() {
  std::ostringstream fail;
  const std::string shown = WaitUntilShown();
  if (!shown.empty()) return shown;
  const std::string exported = dir_.Path("01A-Held Export.mo");
  platform::ScriptChooserAnswers({{Utf8ToUtf16(exported)}});
  platform::TakeChooserTitles();

  // ---- Import during the export read ----
  const int selected = Locked<int>([] { return g_CurrentPresetIndex.load(); });
  HoldAnswer(0x87, 1, 2);
  if (!Click(kExportX, kToolbarY)) return "the UI stalled at the Export click";
  if (!Held()) return "the export read never asked for its second part";
  fail << ClickImportWhileBusy();
  Release();
  if (!WaitFor([&] { return std::filesystem::exists(exported); })) {
    fail << "the export wrote no file; ";
    return fail.str();
  }
  if (!WaitFor([] { return !Busy(); })) fail << "the busy lock stayed after the export; ";
  MoFile file;
  PresetRecord fromFile{};
  if (!file.Load(exported) || file.EntryCount() < 1 || file.EntryName(0) != "KV710_BASEDATA" ||
      !file.CopyPayload(0, reinterpret_cast<uint8_t*>(&fromFile), kPresetRecordSize)) {
    fail << "the exported file holds no preset; ";
  } else {
    const PresetRecord bank = Locked<PresetRecord>([selected] { return g_PresetBank[selected]; });
    if (std::memcmp(&fromFile, &bank, sizeof bank) != 0) fail << "the exported preset is not the selected slot's; ";
  }
  std::vector<std::u16string> titles = platform::TakeChooserTitles();
  if (titles != std::vector<std::u16string>{u"Save as"}) {
    fail << titles.size() << " choosers opened during the export, not only its own; ";
  }

  // ---- Import during a save ----
  platform::ScriptSavePresetDialogs({{
      {platform::SaveDialogStep::PickSlot, kSaveSlot, u""},
      {platform::SaveDialogStep::PressSave, 0, u"Held Save"},
  }});
  HoldAnswer(0xA5, 3, 2);
  if (!Click(kSaveX, kToolbarY)) return "the UI stalled at the Save click";
  if (!Held()) return "the save never asked for its second part";
  fail << ClickImportWhileBusy();
  Release();
  if (!WaitFor([] { return !Busy(); })) fail << "the busy lock stayed after the save; ";
  if (!WaitFor([] { return Locked<bool>([] { return PresetName(g_PresetBank[kSaveSlot]) == u"Held Save"; }); })) {
    fail << "the save did not reach the bank; ";
  }
  {
    auto unitLock = writes_.Lock();
    const PresetRecord unitSlot = writes_.Memory().presets[kSaveSlot];
    unitLock.unlock();
    const PresetRecord bank = Locked<PresetRecord>([] { return g_PresetBank[kSaveSlot]; });
    if (std::memcmp(&unitSlot, &bank, sizeof bank) != 0) fail << "the bank slot is not what the unit stored; ";
  }
  if (!platform::TakeChooserTitles().empty()) fail << "a chooser opened during the save; ";
  if (unit_.CountFrames(0xB0) != 0) fail << "a preset chunk went to the unit; ";
  return fail.str();
}

// The unit's preset changes between two parts of the export's read: the
// failure notice saying so, no file, and the busy lock given back.
TEST_F(ChainE2eTest, AnExportWhosePresetChangesWritesNoFile) {
  const std::string exported = dir_.Path("changed-export.mo");
  RunScenario([this, &exported]() -> std::string {
    const std::string shown = WaitUntilShown();
    if (!shown.empty()) return shown;
    platform::ScriptChooserAnswers({{Utf8ToUtf16(exported)}});
    platform::TakeChooserTitles();
    platform::TakeShownMessages();
    unit_.BeforeReply(0x87, [](const SimBytes& p) { return p[1] == 3; }, [this](SimUnit& u) {
      writes_.ChangePreset(u, (device_.Data().currentPreset + 5) % kSimPresetCount);
    });
    unit_.ClearRecords();
    if (!Click(kExportX, kToolbarY)) return "the UI stalled at the Export click";
    std::vector<platform::ShownMessage> notices;
    if (!WaitFor([&] {
          for (platform::ShownMessage& m : platform::TakeShownMessages()) notices.push_back(m);
          return !notices.empty() && !Busy();
        })) {
      return "no notice, or the busy lock stayed";
    }
    std::ostringstream fail;
    if (notices.size() != 1 ||
        notices[0].text != u"Preset export failed..\r\nThe unit changed its preset during the export. Please try again." ||
        notices[0].caption != u"Error") {
      fail << notices.size() << " notices, not the export's failure for a changed preset; ";
    }
    if (std::filesystem::exists(exported)) fail << "a file was written; ";
    if (!platform::TakeChooserTitles().empty()) fail << "the export's chooser opened; ";
    if (unit_.CountFrames(0x87) != 3) fail << unit_.CountFrames(0x87) << " parts asked for, not 3; ";
    return fail.str();
  });
}

// While the export writes its files (two presets, each with its capture
// fetched, the window's messages pumped between them), the unit stores its
// preset into another slot: the link wants that slot's MERGE data read
// back, and that read waits for the export's end. Both files are written
// whole, no notice, the busy lock up and no other chain at every part of
// the fetches; then the slot's MERGE rows are the unit's.
TEST_F(ChainE2eTest, AReadTheLinkWantsDuringAnExportWaitsForItsEnd) {
  constexpr int kStoredInto = 200;
  const std::string folder = dir_.Path("export-with-a-read");
  std::filesystem::create_directories(folder);
  RunScenario([this, &folder]() -> std::string {
    const std::string shown = WaitUntilShown();
    if (!shown.empty()) return shown;
    // Two presets whose capture slots hold captures; the first made current
    // on the unit, both selected in the list.
    std::vector<int> withCapture;
    {
      auto unitLock = writes_.Lock();
      const SimDeviceData& d = device_.Data();
      for (int s = 0; s < kSimPresetCount && withCapture.size() < 2; ++s) {
        const int c = d.presets[s].modules[ModuleToneCap - 1].model - 1;
        if (s != d.currentPreset && s != kStoredInto && c >= 0 && c < kSimToneCapSlots && d.toneCapKinds[c] < 3) {
          withCapture.push_back(s);
        }
      }
    }
    if (withCapture.size() < 2) return "not two presets of the unit use a capture";
    writes_.ChangePreset(unit_, withCapture[0]);
    // The list selects the preset the unit loaded alone once the editor has
    // taken the change (under the state lock): the user's selection is made
    // after that, as a user's click would be.
    bool selected = false;
    if (!WaitFor([&] {
          return OnUi([&] {
                   std::lock_guard<StateMutex> lock(g_StateMutex);
                   if (g_LoadedPresetIndex.load() != withCapture[0] || g_PresetSelectionFlags[withCapture[0]] != 1 ||
                       g_ActiveChain.load() != ChainNone || OwnReadWanted()) {
                     return;
                   }
                   for (int s : withCapture) g_PresetSelectionFlags[s] = 1;
                   selected = true;
                 }) && selected;
        })) {
      return "the footswitch never reached the list";
    }
    platform::ScriptChooserAnswers({{Utf8ToUtf16(folder)}});
    platform::TakeShownMessages();
    auto busyAtEveryPart = std::make_shared<std::atomic<bool>>(true);
    auto parts = std::make_shared<std::atomic<int>>(0);
    unit_.BeforeReply(0x8A, [](const SimBytes& p) { return p.size() > 3 && p[3] == 2; },
                      [this](SimUnit& u) { writes_.StoreEditBuffer(u, kStoredInto); });
    for (int i = 0; i < 16; ++i) {
      unit_.AfterActing(0x8A, [](const SimBytes&) { return true; }, [busyAtEveryPart, parts](SimUnit&) {
        parts->fetch_add(1);
        if (!platform::IsBusy() || g_ActiveChain.load() != ChainCaptureFetch) busyAtEveryPart->store(false);
      });
    }
    unit_.ClearRecords();
    if (!Click(kExportX, kToolbarY)) return "the UI stalled at the Export click";
    std::ostringstream fail;
    std::vector<platform::ShownMessage> notices;
    if (!WaitFor([&] {
          for (platform::ShownMessage& m : platform::TakeShownMessages()) notices.push_back(m);
          return parts->load() >= 16 || !notices.empty();
        })) {
      fail << "the export fetched " << parts->load() << " capture parts, not 16; ";
    }
    if (!WaitFor([] { return LinkAtRest(); })) {
      return fail.str() + "the link never came to rest after the export";
    }
    for (platform::ShownMessage& m : platform::TakeShownMessages()) notices.push_back(m);
    for (const platform::ShownMessage& m : notices) fail << "notice \"" << Utf16ToUtf8(m.text) << "\"; ";
    if (!busyAtEveryPart->load()) fail << "the busy lock was down, or another chain ran, during a fetch; ";
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
      if (!e.is_regular_file()) continue;
      ++files;
      MoFile file;
      bool hasCapture = false;
      if (file.Load(e.path().string())) {
        for (uint32_t k = 0; k < file.EntryCount(); ++k) hasCapture = hasCapture || file.EntryName(k) == "KV710_TONECAP";
      }
      if (!hasCapture) fail << e.path().filename().string() << " holds no capture; ";
    }
    if (files != 2) fail << files << " files written, not 2; ";
    // The read-back came after the export: no part of it between the first
    // and the last part of the export's fetches.
    const std::vector<SimBytes> frames = unit_.Payloads();
    size_t firstFetch = frames.size(), lastFetch = 0, readBacks = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
      if (frames[i][0] == 0x8A) {
        firstFetch = std::min(firstFetch, i);
        lastFetch = i;
      }
    }
    for (size_t i = 0; i < frames.size(); ++i) {
      if (frames[i][0] != 0x88) continue;
      ++readBacks;
      if (i > firstFetch && i < lastFetch) fail << "a read-back part went out during the export; ";
    }
    if (readBacks != 4) fail << readBacks << " read-back parts, not 4; ";
    const bool mergeRead = Locked<bool>([this] {
      auto unitLock = writes_.Lock();
      return std::memcmp(g_MergeStore.stored[kStoredInto].Bytes(), writes_.Memory().merge[kStoredInto],
                         kMergeDataSize) == 0;
    });
    if (!mergeRead) fail << "the MERGE rows of the slot the unit stored into are not the unit's; ";
    return fail.str();
  });
}

TEST_F(ChainE2eTest, ImportClickedWhileAChainRunsIsRefused) {
  RunScenario([this] { return Scenario(); });
  for (const platform::ShownMessage& m : platform::TakeShownMessages()) {
    ADD_FAILURE() << "unexpected message box: " << Utf16ToUtf8(m.text);
  }
  platform::StopSavePresetDialogScript();
}

}  // namespace
