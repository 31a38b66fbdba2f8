// The export of presets selected in the preset list, driven as the user
// drives it (the rows pressed, with Ctrl for more than one; the Export
// button; the folder or file chosen; the main window's handling of the
// link's message), against the simulated unit, while the unit changes its
// current preset or stores a preset. Each fault is armed on the frame it
// names: just before the unit answers that part of that capture fetch, or
// between the end of the export's read and the window's handling of it.
// Whatever the unit does, the export writes the presets chosen when it
// started, no other: one file each, named after the preset it holds, with
// that preset's MERGE data and the capture of that preset's capture slot
// as the unit holds them, and no notice. The busy lock is up until the
// export has ended: a read the link wants meanwhile (its own, or a slot's
// MERGE data after a store) begins only then. A slot whose content the
// editor does not know (a save the unit stopped answering stored into it)
// is read from the unit before its file is written.

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/merge_store.h"
#include "catalogue/preset_record.h"
#include "catalogue/text_codec.h"
#include "catalogue/tone_capture.h"
#include "editor/editor_hooks.h"
#include "editor/notices.h"
#include "files/files_entry.h"
#include "files/mo_file.h"
#include "files/preset_export.h"
#include "input/input_hooks.h"
#include "input/input_state.h"
#include "input/pointer_input.h"
#include "link/link_ui_state.h"
#include "link/save_preset.h"
#include "link/transfer_chain.h"
#include "link/unit_picture.h"
#include "platform/window/main_window.h"
#include "platform/window/file_dialogs.h"
#include "platform/window/message_box.h"
#include "sim/preset_file_entries.h"
#include "sim/sim_notify.h"
#include "sim/writes_fixture.h"
#include "tests/support/file_test_support.h"
#include "ui/preset_list.h"
#include "ui/ui_state.h"

namespace {

// The simulated unit starts on preset 42 (capture slot 26, kind 2). The
// presets exported: 60 (capture slot 30, kind 2, MERGE data) and 90
// (capture slot 20, kind 0, MERGE data). A preset stored on the unit is
// preset 43 renamed (capture slot 29, kind 1, no MERGE data).
constexpr int kStart = 42;
constexpr int kStoredFrom = 43;

// Presses of the main window (design coordinates).
constexpr int kToolbarY = 56;
constexpr int kExportX = 940;
constexpr int kPresetListX = 1100;
constexpr int kPresetRowTop = 170;
constexpr int kPresetRowPitch = 23;

enum class When { CaptureFetch, AfterTheRead };
enum class Act {
  ChangesTo,
  StoresInto,
  AsksForARead,  // the link asks for a read of the unit's edit buffer
};

struct Case {
  const char* name;
  std::vector<int> selected;  // kStart and the presets pressed with Ctrl
  When when;
  int fetchOf;  // When::CaptureFetch: the preset whose capture fetch ...
  int part;     // ... the unit is answering (part 1 .. 8)
  Act act;
  int preset;   // the preset the unit changes to, or the slot it stores into
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const Case kCases[] = {
    {"ChangeToAnUnselectedPresetDuringTheFirstFetch", {42, 60, 90}, When::CaptureFetch, 42, 2,
     Act::ChangesTo, 70},
    {"ChangeToAPresetBelowDuringTheLastPartOfALaterFetch", {42, 60, 90}, When::CaptureFetch, 60, 8,
     Act::ChangesTo, 10},
    {"ChangeAfterTheReadBeforeTheWindowTakesIt", {42, 60, 90}, When::AfterTheRead, 0, 0, Act::ChangesTo,
     70},
    {"StoreIntoASlotStillToExport", {42, 60, 90}, When::CaptureFetch, 42, 3, Act::StoresInto, 90},
    {"StoreIntoTheSlotWhoseCaptureIsFetched", {42, 60, 90}, When::CaptureFetch, 60, 2, Act::StoresInto,
     60},
    {"OnePresetChangeDuringItsFetch", {42}, When::CaptureFetch, 42, 2, Act::ChangesTo, 70},
    {"OnePresetStoreIntoItsSlotDuringItsFetch", {42}, When::CaptureFetch, 42, 5, Act::StoresInto, 42},
    // What the link then wants to read waits for the export's end.
    {"TheLinkAsksForAReadDuringAFetch", {42, 60, 90}, When::CaptureFetch, 42, 3, Act::AsksForARead, 0},
    {"StoreIntoAnUnselectedSlotDuringAFetch", {42, 60, 90}, When::CaptureFetch, 60, 3, Act::StoresInto, 120},
};

int CaptureSlotOfPreset(const PresetRecord& p) { return p.modules[ModuleToneCap - 1].model - 1; }

bool UsesMerge(const PresetRecord& p) { return p.expAssign.mode[0] == 1 || p.expAssign.mode[1] == 1; }

std::string NameOf(const PresetRecord& p) { return Utf16ToUtf8(ReadFixedName(p.name, kPresetNameSize)); }

// The export driven through the window: the preset list, the Export
// button, the chooser, the main window's handling of the link's message.
class ExportFixture : public WritesFixture {
 protected:
  void SetUp() override {
    WritesFixture::SetUp();
    ResetInputState();
    ResetInputHooks();
    ResetEditorHooks();
    g_InputHooks.keyHeld = [](int key) { return key == kVirtualKeyControl && ctrlHeld_.load(); };
    g_EditorHooks.exportPresets = ExportSelectedPresets;
    // The link and the pointer input share the preset list's selection.
    g_LinkUiRefs = {&g_ClickedControlId, &g_HoverControlId, &g_ButtonDown, g_PresetSelectionFlags};
    platform::ScriptMessageAnswers({});
    platform::TakeShownMessages();
    platform::TakeChooserTitles();
    ASSERT_EQ(device_.Data().currentPreset, kStart);
  }
  void TearDown() override {
    WritesFixture::TearDown();
    platform::StopChooserScript();
    platform::StopMessageScript();
    ResetEditorHooks();
    ResetInputHooks();
    ResetLinkUiRefs();
    ResetLinkUiState();
  }

  // A press (the test's thread as the window's).
  static void Press(int x, int y) {
    WindowHeld window;
    OnMainLButtonDown(x, y);
    OnMainLButtonUp(x, y);
  }

  // The row of preset s pressed, the list scrolled to show it.
  static void PressRow(int s) {
    const int top = std::max(0, std::min(s - 3, kPresetSlotCount - kPresetListRows));
    g_PresetListTop = top;
    Press(kPresetListX, kPresetRowTop + kPresetRowPitch * (s - top) + 10);
  }

  // The current preset's row alone, then the others with Ctrl held.
  void Select(const std::vector<int>& slots) {
    PressRow(kStart);
    ctrlHeld_ = true;
    for (int s : slots) {
      if (s != kStart) PressRow(s);
    }
    ctrlHeld_ = false;
    std::vector<int> selected;
    std::lock_guard<StateMutex> lock(g_StateMutex);
    for (int s = 0; s < kPresetSlotCount; ++s) {
      if (g_PresetSelectionFlags[s] == 1) selected.push_back(s);
    }
    ASSERT_EQ(selected, slots) << "the preset list's selection";
  }

  // What the unit does, on its own thread or the test's.
  void UnitActs(SimUnit& unit, Act act, int preset) {
    if (act == Act::AsksForARead) {
      MarkEditBufferUnknown(kPictureWhole);
      acted_ = true;
      return;
    }
    SimDeviceData& d = device_.Data();
    d.currentPreset = preset;
    if (act == Act::ChangesTo) {
      unit.Notify(SimPresetChanged(preset));
    } else {
      PresetRecord stored;
      std::memcpy(&stored, &d.presets[kStoredFrom], sizeof stored);
      SetPresetName(&stored, u"Stored On Unit");
      std::memcpy(&d.presets[preset], &stored, sizeof stored);
      for (const SimBytes& part : SimPresetParts(preset, stored)) unit.Notify(part);
    }
    acted_ = true;
  }

  // What is wrong with the file at path for a preset the unit held as
  // record (MERGE data merge): its record, its MERGE entry when a pedal of
  // the record is in MERGE mode, and the unit's capture of the record's
  // capture slot when the unit holds one there. Empty when nothing is.
  std::string FileMismatch(const std::string& path, const PresetRecord& record, const uint8_t* merge) {
    MoFile file;
    if (!file.Load(path)) return "the file cannot be read";
    const PresetFileEntries entries = FindPresetFileEntries(file);
    const int mergeEntry = entries.merge, capture = entries.capture;
    std::string wrong;
    PresetRecord got{};
    if (!ReadFilePreset(file, entries, &got)) {
      wrong += "no preset; ";
    } else if (std::memcmp(&got, &record, sizeof got) != 0) {
      wrong += "the preset \"" + NameOf(got) + "\", not \"" + NameOf(record) + "\" as the unit holds it; ";
    }
    if (UsesMerge(record) != (mergeEntry >= 0)) {
      wrong += mergeEntry >= 0 ? "MERGE data for a preset without; " : "no MERGE data; ";
    } else if (mergeEntry >= 0) {
      std::vector<uint8_t> m(kMergeFlatSize);
      if (!file.CopyPayload(static_cast<uint32_t>(mergeEntry), m.data(), kMergeFlatSize) ||
          std::memcmp(m.data(), merge, kMergeDataSize) != 0) {
        wrong += "MERGE data that is not the preset's; ";
      }
    }
    const int c = CaptureSlotOfPreset(record);
    const SimDeviceData& d = device_.Data();
    const bool held = c >= 0 && c < kSimToneCapSlots && d.toneCapKinds[c] < 3;
    if (held != (capture >= 0)) {
      wrong += capture >= 0 ? "a capture for an empty capture slot; " : "no capture; ";
    } else if (capture >= 0) {
      std::vector<uint8_t> bytes(kToneCaptureDataSize);
      if (!file.CopyPayload(static_cast<uint32_t>(capture), bytes.data(), kToneCaptureDataSize) ||
          std::memcmp(bytes.data(), d.toneCapData[c], kToneCaptureDataSize) != 0) {
        wrong += "a capture that is not the unit's capture of slot " + std::to_string(c + 1) + "; ";
      }
    }
    return wrong;
  }

  inline static std::atomic<bool> ctrlHeld_{false};
  std::atomic<bool> acted_{false};
  ScratchFolder dir_;
};

class ExportSimTest : public ExportFixture, public ::testing::WithParamInterface<Case> {};

TEST_P(ExportSimTest, WritesThePresetsChosenWhenItStarted) {
  const Case& k = GetParam();
  const bool several = k.selected.size() > 1;
  RunStartup();
  // What the unit holds for the chosen presets before it acts.
  SimDeviceData& d = device_.Data();
  std::vector<PresetRecord> records;
  std::vector<SimBytes> merges;
  for (int s : k.selected) {
    PresetRecord r;
    std::memcpy(&r, &d.presets[s], sizeof r);
    records.push_back(r);
    merges.emplace_back(d.merge[s], d.merge[s] + kSimMergeFlatSize);
  }
  ASSERT_EQ(g_LoadedPresetIndex.load(), kStart);
  Select(k.selected);

  if (k.when == When::CaptureFetch) {
    const int slotNumber = CaptureSlotOfPreset(d.presets[k.fetchOf]) + 1;
    const int part = k.part;
    unit_.BeforeReply(
        0x8A,
        [slotNumber, part](const SimBytes& p) {
          return p.size() > 3 && p[1] == 8 && p[2] == slotNumber && p[3] == part;
        },
        [this, &k](SimUnit& unit) { UnitActs(unit, k.act, k.preset); });
  }
  // The busy lock and the chain that runs when the unit answers each part
  // of a capture fetch.
  auto seen = std::make_shared<std::vector<std::pair<bool, int>>>();
  auto seenMutex = std::make_shared<std::mutex>();
  for (int i = 0; i < 3 * 8; ++i) {
    unit_.AfterActing(0x8A, [](const SimBytes&) { return true; }, [seen, seenMutex](SimUnit&) {
      std::lock_guard<std::mutex> lock(*seenMutex);
      seen->emplace_back(platform::IsBusy(), g_ActiveChain.load());
    });
  }
  const std::string folder = dir_.Path("export");
  std::filesystem::create_directories(folder);
  // A name of the form the import takes (no file is written under another).
  const std::string onePath = dir_.Path("05B-chosen.mo");
  platform::ScriptChooserAnswers({{Utf8ToUtf16(several ? folder : onePath)}});

  Press(kExportX, kToolbarY);
  ASSERT_TRUE(WaitForPost({LinkMsgExportPresets, 0, 0}));
  if (k.when == When::AfterTheRead) {
    UnitActs(unit_, k.act, k.preset);
    ASSERT_TRUE(WaitFor([&] { return g_CurrentPresetIndex.load() == k.preset; }));
  }
  {
    WindowHeld window;
    OnExportPresets(0, 0);  // the main window's handling of the message
  }
  EXPECT_TRUE(acted_.load()) << "the unit did not act on the frame the case names";

  // No notice, the one chooser of its road.
  const std::vector<platform::ShownMessage> shown = platform::TakeShownMessages();
  for (const platform::ShownMessage& m : shown) ADD_FAILURE() << "notice: " << Utf16ToUtf8(m.text);
  EXPECT_EQ(platform::TakeChooserTitles(), std::vector<std::u16string>{several ? u"Select Dir" : u"Save as"});

  // The files: one per chosen preset, each named after the preset it holds.
  // A preset the unit stored into a slot before the export took it is the
  // one written; one stored into a slot whose capture is fetched comes too
  // late for that slot's file.
  std::set<std::string> expected;
  for (size_t i = 0; i < k.selected.size(); ++i) {
    const int s = k.selected[i];
    const bool storedBefore = k.act == Act::StoresInto && s == k.preset && s > k.fetchOf;
    if (storedBefore) {
      std::memcpy(&records[i], &d.presets[s], sizeof records[i]);
      merges[i].assign(kSimMergeFlatSize, 0);  // its preset uses no MERGE data
      ASSERT_FALSE(UsesMerge(records[i]));
    }
    const std::string path = several ? folder + "/" + Utf16ToUtf8(PresetFileName(s, records[i])) : onePath;
    expected.insert(path);
    SCOPED_TRACE("the file of slot " + std::to_string(s));
    if (!std::filesystem::exists(path)) {
      ADD_FAILURE() << "no file " << path;
      continue;
    }
    EXPECT_EQ(FileMismatch(path, records[i], merges[i].data()), "");
  }
  std::set<std::string> written;
  for (const auto& e : std::filesystem::directory_iterator(several ? folder : dir_.Folder())) {
    if (e.is_regular_file()) written.insert(e.path().string());
  }
  EXPECT_EQ(written, expected);
  {
    std::lock_guard<std::mutex> lock(*seenMutex);
    EXPECT_FALSE(seen->empty());
    for (const auto& [busy, chain] : *seen) {
      EXPECT_TRUE(busy) << "the busy lock was down during a capture fetch";
      EXPECT_EQ(chain, ChainCaptureFetch) << "another chain ran during a capture fetch";
    }
  }
  // What the link wanted to read comes after the export.
  ASSERT_TRUE(WaitForLinkAtRest());
  if (k.act == Act::StoresInto) {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    EXPECT_EQ(std::memcmp(g_MergeStore.stored[k.preset].Bytes(), d.merge[k.preset], kMergeDataSize), 0)
        << "the MERGE data of the slot the unit stored into";
  }
}

INSTANTIATE_TEST_SUITE_P(UnitActs, ExportSimTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

// A save into slot 60 the unit stored at its part 1 and then stopped
// answering leaves the editor not knowing what the slot holds, and the read
// of the slot the link wants after it goes unanswered too. Once the unit
// answers again, an export of that slot writes what the unit holds there
// (the preset it stored, under the save's name), not the editor's copy of
// the slot from before the save.
TEST_F(ExportFixture, WritesWhatTheUnitHoldsInASlotAnUnansweredSaveLeft) {
  constexpr int kSaved = 60;
  RunStartup();
  ASSERT_EQ(g_LoadedPresetIndex.load(), kStart);
  const int slotReadsBefore = unit_.CountFrames(0x88);
  // The unit stops answering as the save asks for its part 2.
  unit_.BeforeReply(
      0xA5, [](const SimBytes& p) { return p.size() > 3 && p[1] == kSaved && p[3] == 2; },
      [](SimUnit& unit) {
        unit.SetSilent(true);
        ShortenWaits();
      });
  ASSERT_TRUE(BeginPresetSave(kSaved));
  ASSERT_TRUE(WaitForPost({LinkMsgChainFailed, ChainSave, kChainTimedOut}));
  // The link's read of the slot goes out, and ends unanswered.
  ASSERT_TRUE(WaitFor([&] {
    return unit_.CountFrames(0x88) > slotReadsBefore && g_ActiveChain.load() == ChainNone && !OwnReadWanted();
  }));
  unit_.SetSilent(false);
  GenerousWaits();
  PresetRecord held;
  SimBytes heldMerge;
  {
    std::unique_lock<std::mutex> lock = writes_.Lock();
    held = writes_.Memory().presets[kSaved];
    heldMerge.assign(writes_.Memory().merge[kSaved], writes_.Memory().merge[kSaved] + kSimMergeFlatSize);
  }
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    ASSERT_NE(std::memcmp(&g_PresetBank[kSaved], &held, sizeof held), 0)
        << "the editor's copy of the slot is already what the unit stored: the case shows nothing";
  }

  Select({kStart, kSaved});
  const std::string folder = dir_.Path("export");
  std::filesystem::create_directories(folder);
  platform::ScriptChooserAnswers({{Utf8ToUtf16(folder)}});
  Press(kExportX, kToolbarY);
  ASSERT_TRUE(WaitForPost({LinkMsgExportPresets, 0, 0}));
  OnExportPresets(0, 0);  // the main window's handling of the message
  for (const platform::ShownMessage& m : platform::TakeShownMessages()) {
    ADD_FAILURE() << "notice: " << Utf16ToUtf8(m.text);
  }
  const std::string path = folder + "/" + Utf16ToUtf8(PresetFileName(kSaved, held));
  std::string written;
  for (const auto& e : std::filesystem::directory_iterator(folder)) written += " " + e.path().filename().string();
  ASSERT_TRUE(std::filesystem::exists(path)) << "no file of slot " << kSaved << " named after the preset the unit "
                                             << "holds there; the files written:" << written;
  EXPECT_EQ(FileMismatch(path, held, heldMerge.data()), "");
  EXPECT_TRUE(WaitForLinkAtRest());
}

}  // namespace
