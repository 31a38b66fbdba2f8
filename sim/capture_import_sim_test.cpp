// The one-preset import of a container whose tone capture differs from the
// one the unit holds in the same slot, against the simulated unit: the user
// replaces the unit's capture, or declines and chooses another slot (also
// after turning the unit to another preset), or the unit closes the
// question before the user answers, or stores a preset meanwhile (the read
// of its MERGE data that the editor then wants waits for the answer, which
// the link does not refuse). The capture must go only where the user
// sent it, through that transfer and through a later import that carries
// the unit's own capture for the slot.

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "catalogue/notice_texts.h"
#include "catalogue/preset_record.h"
#include "catalogue/tone_capture.h"
#include "files/capture_import.h"
#include "files/files_entry.h"
#include "files/preset_export.h"
#include "files/mo_file.h"
#include "editor/editor_hooks.h"
#include "editor/notices.h"
#include "link/transfer_chain.h"
#include "input/input_hooks.h"
#include "input/input_state.h"
#include "input/pointer_input.h"
#include "link/crc16.h"
#include "link/link_ui_state.h"
#include "link/transfer_state.h"
#include "platform/window/file_dialogs.h"
#include "platform/window/message_box.h"
#include "platform/window/nested_loop.h"
#include "sim/preset_file_entries.h"
#include "sim/sim_notify.h"
#include "sim/writes_fixture.h"
#include "tests/support/file_test_support.h"
#include "ui/drop_down_list.h"
#include "ui/preset_list.h"
#include "ui/ui_state.h"

namespace {

// Capture slots (from 0) of the unit as the simulated unit starts: 4 holds
// a capture of kind 0, 7 none, 9 one of kind 1.
constexpr int kImportSlot = 4;
constexpr int kFreeSlot = 7;
constexpr int kOccupiedSlot = 9;

// Presses of the main window (design coordinates).
constexpr int kImportX = 760, kExportX = 940, kToolbarY = 56;
constexpr int kPresetListX = 1100, kPresetRowTop = 170, kPresetRowPitch = 23;
constexpr int kOverlayYesX = 450, kOverlayNoX = 600, kOverlayButtonY = 330;
constexpr int kSlotFieldX = 600, kSlotFieldY = 240;
constexpr int kSlotOkX = 520;

enum class Answer { Yes, NoThenSlot, UnitClosesTheQuestion };

struct Case {
  const char* name;
  Answer answer;
  int slot;  // the slot the capture is sent to; -1 none
  bool unitChangesPreset = false;  // while the question is open
  bool unitStoresAPreset = false;  // into another slot, while the question is open
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const Case kCases[] = {
    {"Yes", Answer::Yes, kImportSlot},
    {"NoThenFreeSlot", Answer::NoThenSlot, kFreeSlot},
    {"NoThenOccupiedSlot", Answer::NoThenSlot, kOccupiedSlot},
    {"NoThenTheSameSlot", Answer::NoThenSlot, kImportSlot},
    {"UnitChangesPresetThenNoThenFreeSlot", Answer::NoThenSlot, kFreeSlot, true},
    {"UnitStoresAPresetThenYes", Answer::Yes, kImportSlot, false, true},
    {"UnitClosesTheQuestion", Answer::UnitClosesTheQuestion, -1},
};

std::vector<uint8_t> ImportedCapture() {
  std::vector<uint8_t> d(kToneCaptureDataSize);
  for (size_t i = 0; i < d.size(); ++i) d[i] = static_cast<uint8_t>(0xA5 ^ (i * 13));
  return d;
}

// Each case with the slot's record as the editor starts it (nothing fetched)
// and as an export of a preset on the slot leaves it (the unit's capture,
// fetched, its record's state still 1).
class CaptureImportSimTest : public WritesFixture,
                             public ::testing::WithParamInterface<std::tuple<Case, bool>> {
 protected:
  void SetUp() override {
    WritesFixture::SetUp();
    ResetInputState();
    ResetInputHooks();
    ResetDropDownLists();
    InitDropDownLists();
    g_InputHooks.importPresetFiles = ImportPresetFilesIntoUnit;
    g_InputHooks.importCaptureSource = ImportCaptureSource;
    // The link and the import write the pointer input's values in place.
    g_LinkUiRefs = {&g_ClickedControlId, &g_HoverControlId, &g_ButtonDown, g_PresetSelectionFlags};
    platform::ScriptMessageAnswers({});
    // The unit's checksums of the slots in play are those of the captures it holds.
    SimDeviceData& d = device_.Data();
    for (int c : {kImportSlot, kFreeSlot, kOccupiedSlot}) {
      d.toneCapCrcs[c] = Crc16(d.toneCapData[c], kToneCaptureCrcBytes);
    }
    for (int c = 0; c < kSimToneCapSlots; ++c) own_[c].assign(d.toneCapData[c], d.toneCapData[c] + kToneCaptureDataSize);
    ASSERT_EQ(d.toneCapKinds[kImportSlot], 0);
    ASSERT_EQ(d.toneCapKinds[kFreeSlot], 0xFF);
    ASSERT_EQ(d.toneCapKinds[kOccupiedSlot], 1);
  }
  void TearDown() override {
    WritesFixture::TearDown();
    platform::StopChooserScript();
    platform::StopMessageScript();
    ResetInputHooks();
    ResetLinkUiRefs();
    ResetLinkUiState();
  }

  // A preset container in file form: a preset of the unit's bank on capture
  // slot c (-1: none), with capture when given.
  void WriteContainer(const std::string& leaf, int c, const std::vector<uint8_t>* capture,
                      const char* label, uint16_t kind = 0) {
    PresetRecord p;
    {
      std::lock_guard<StateMutex> lock(g_StateMutex);
      p = g_PresetBank[30];
    }
    p.modules[ModuleToneCap - 1].model = static_cast<uint8_t>(c + 1);
    p.modules[ModuleToneCap - 1].words[5] = kind;
    MoFile mo;
    ASSERT_TRUE(mo.AddEntry("KV710_BASEDATA", "KV710_BASEDATA", 1, 4));
    mo.AppendPayload(reinterpret_cast<const uint8_t*>(&p), sizeof p);
    if (capture) {
      std::vector<uint8_t> payload = *capture;
      payload.resize(4608, 0);
      ASSERT_TRUE(mo.AddEntry("KV710_TONECAP", label, 9, 17));
      mo.AppendPayload(payload.data(), payload.size());
    }
    ASSERT_TRUE(mo.Save(dir_.Path(leaf)));
  }

  // A press (the test's thread as the window's).
  static void Press(int x, int y) {
    WindowHeld window;
    OnMainLButtonDown(x, y);
    OnMainLButtonUp(x, y);
  }

  int BulkDones() const {
    int n = 0;
    for (const PostedMessage& m : Posts()) n += m.message == LinkMsgBulkDone ? 1 : 0;
    return n;
  }

  // What the unit holds in capture slot c (from 0).
  std::vector<uint8_t> HeldCapture(int c) {
    std::unique_lock<std::mutex> lock = writes_.Lock();
    return {device_.Data().toneCapData[c], device_.Data().toneCapData[c] + kToneCaptureDataSize};
  }
  // Which capture the unit holds in slot c: its own, the imported one or
  // something else.
  std::string Held(int c) {
    const std::vector<uint8_t> held = HeldCapture(c);
    if (held == OwnCapture(c)) return "its own capture";
    if (held == ImportedCapture()) return "the imported capture";
    return "other bytes";
  }
  // The capture slot c (from 0) held when the unit started.
  std::vector<uint8_t> OwnCapture(int c) const { return own_[c]; }

  std::vector<uint8_t> own_[kSimToneCapSlots];
  ScratchFolder dir_;
};

TEST_P(CaptureImportSimTest, TheUnitKeepsTheCaptureTheUserDidNotReplace) {
  const Case& k = std::get<0>(GetParam());
  const bool afterAnExport = std::get<1>(GetParam());
  RunStartup();
  ASSERT_TRUE(WaitFor([] {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    return ToneCapSlotKind(kImportSlot) == 0 && ToneCapSlotKind(kFreeSlot) < 0 &&
           ToneCapSlotKind(kOccupiedSlot) == 1;
  }));
  if (afterAnExport) {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    ToneCaptureRecord& r = g_ToneCaptureRecords[kImportSlot];
    std::memcpy(r.data, device_.Data().toneCapData[kImportSlot], kToneCaptureDataSize);
    SetToneCaptureName(&r, u"Capture 5");
    r.state = ToneCapturePending;
  }
  const std::vector<uint8_t> imported = ImportedCapture();
  WriteContainer("05A-Lead.mo", kImportSlot, &imported, "Imported Cap");
  unit_.ClearRecords();

  // One file whose capture differs from the unit's in its slot: the question.
  platform::ScriptChooserAnswers({{dir_.WidePath("05A-Lead.mo")}});
  Press(kImportX, kToolbarY);
  ASSERT_EQ(g_OpenView, 2035);
  if (k.unitChangesPreset) {
    // The user turns the unit to another preset: the question stays.
    const int other = (g_CurrentPresetIndex + 5) % kPresetSlotCount;
    unit_.Notify(SimPresetChanged(other));
    LetReceiverCatchUp();  // the change has been handled whole
    ASSERT_EQ(g_CurrentPresetIndex, other);
    ASSERT_EQ(g_OpenView, 2035);
  }

  if (k.unitStoresAPreset) {
    // The unit stores its edit buffer into another slot: the editor wants
    // that slot's MERGE data, which the report does not carry, read. The
    // window has had its ticks meanwhile; the question stays, and the read
    // waits for the answer.
    constexpr int kStoredSlot = 130;
    const int reads = unit_.CountFrames(0x88);
    writes_.StoreEditBuffer(unit_, kStoredSlot);
    LetReceiverCatchUp();
    (void)unit_.WaitForFrames(0x88, reads + 1, 2000);
    ASSERT_EQ(g_OpenView, 2035);
  }
  int dones = 0;
  switch (k.answer) {
    case Answer::Yes:
      Press(kOverlayYesX, kOverlayButtonY);
      break;
    case Answer::NoThenSlot: {
      Press(kOverlayNoX, kOverlayButtonY);  // NO: choose another slot
      ASSERT_EQ(g_OpenView, 2036);
      Press(kSlotFieldX, kSlotFieldY);
      ASSERT_EQ(g_OpenPopup, 2041);
      const DropDownList& list = g_DropDownLists[125];
      Press(list.left + 20, list.top + 23 * k.slot + 12);
      Press(kSlotOkX, kOverlayButtonY);
      if (k.slot != kFreeSlot) {
        ASSERT_EQ(g_OpenView, 2037);  // the chosen slot holds a capture
        Press(kOverlayYesX, kOverlayButtonY);
      }
      break;
    }
    case Answer::UnitClosesTheQuestion:
      // The unit turns to its AMP page before the user answers.
      unit_.Notify(SimPageChanged(6));
      ASSERT_TRUE(WaitFor([] { return g_OpenView != 2035; }));
      break;
  }
  if (k.slot >= 0) {
    ASSERT_EQ(g_OpenView, 0);
    ASSERT_TRUE(WaitFor([&] { return BulkDones() == 1; }));
    int succeeded = 0;
    for (const PostedMessage& m : Posts()) succeeded += m == PostedMessage{LinkMsgBulkDone, 1, 0} ? 1 : 0;
    EXPECT_EQ(succeeded, 1) << "the transfer the answer started";
    dones = 1;
    // The read the store wanted follows the import.
    if (k.unitStoresAPreset) {
      ASSERT_TRUE(WaitForLinkAtRest());
    }
  }
  const std::string importSlotAfterwards = k.slot == kImportSlot ? "the imported capture" : "its own capture";
  EXPECT_EQ(Held(kImportSlot), importSlotAfterwards) << "after the question";
  if (k.slot >= 0) {
    EXPECT_EQ(Held(k.slot), "the imported capture") << "after the question";
  }

  // Later: two presets, one of them on the same slot with the capture the
  // unit held there at the start (as an export of the unit carries it).
  // Where the unit holds the imported capture now, the import asks, and the
  // user skips; where it holds its own, there is nothing to ask.
  const std::vector<uint8_t> own = OwnCapture(kImportSlot);
  WriteContainer("11A-Backup.mo", kImportSlot, &own, "Capture 5");
  WriteContainer("12A-Other.mo", -1, nullptr, nullptr);
  platform::ScriptChooserAnswers({{dir_.WidePath("11A-Backup.mo"), dir_.WidePath("12A-Other.mo")}});
  platform::ScriptMessageAnswers({platform::AnswerNo});
  Press(kImportX, kToolbarY);
  ASSERT_TRUE(WaitFor([&] { return BulkDones() == dones + 1; }));
  const std::vector<platform::ShownMessage> asked = platform::TakeShownMessages();
  if (k.slot == kImportSlot) {
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, kMsgToneCapExists);
  } else {
    EXPECT_TRUE(asked.empty());
  }
  {
    std::unique_lock<std::mutex> lock = writes_.Lock();
    EXPECT_EQ(writes_.Memory().presets[30].modules[ModuleToneCap - 1].model, kImportSlot + 1);
  }
  EXPECT_EQ(Held(kImportSlot), importSlotAfterwards) << "after the later import";
  if (k.slot >= 0) {
    EXPECT_EQ(Held(k.slot), "the imported capture") << "after the later import";
  }
}

// A capture a one-preset import sends into a slot is there with the kind
// its preset gives it, whatever kind of capture the slot held before: an
// export afterwards of a stored preset on that capture slot writes the
// preset with that kind, and that capture.
class CaptureKindSimTest : public CaptureImportSimTest {
 protected:
  void SetUp() override {
    CaptureImportSimTest::SetUp();
    ResetEditorHooks();
    g_InputHooks.keyHeld = [](int key) { return key == kVirtualKeyControl && ctrlHeld_.load(); };
    g_EditorHooks.exportPresets = ExportSelectedPresets;
  }
  void TearDown() override {
    CaptureImportSimTest::TearDown();
    ResetEditorHooks();
  }
  int ExportsRead() const {
    int n = 0;
    for (const PostedMessage& m : Posts()) n += m.message == LinkMsgExportPresets && m.w == 0 ? 1 : 0;
    return n;
  }
  // The row of preset s pressed, the list scrolled to show it.
  static void PressRow(int s) {
    const int top = std::max(0, std::min(s - 3, kPresetSlotCount - kPresetListRows));
    g_PresetListTop = top;
    Press(kPresetListX, kPresetRowTop + kPresetRowPitch * (s - top) + 10);
  }
  // The transfer of an import the unit took none of the chunks of ends as
  // unanswered (the BulkDone after doneBefore), the main window handles its
  // message, and the unit answers again.
  void TheImportEndsUnanswered(int doneBefore) {
    ASSERT_TRUE(WaitFor([&] { return BulkDones() == doneBefore + 1; }));
    const PostedMessage failed{LinkMsgBulkDone, 0, kChainTimedOut};
    ASSERT_EQ(Posts().back(), failed);
    {
      WindowHeld window;
      OnBulkDone(failed.w, failed.l);  // the main window's handling of the message
    }
    platform::TakeShownMessages();
    writes_.SetUnanswered(0xB0, false);
    GenerousWaits();
  }
  inline static std::atomic<bool> ctrlHeld_{false};
};

struct KindCase {
  const char* name;
  int slot;       // the capture slot (from 0) the import sends to
  uint16_t kind;  // the kind its preset gives the capture
  bool asks;      // the slot holds another capture: the import asks first
};

TEST_F(CaptureKindSimTest, AnExportAfterwardsWritesTheKindTheUnitHolds) {
  const KindCase cases[] = {
      {"a kind-1 slot takes a kind-0 capture", kOccupiedSlot, 0, true},
      {"an empty slot takes a kind-2 capture", kFreeSlot, 2, false},
      {"a kind-0 slot takes a kind-1 capture", kImportSlot, 1, true},
  };
  RunStartup();
  const std::vector<uint8_t> imported = ImportedCapture();
  int sent = 0;
  for (const KindCase& k : cases) {
    SCOPED_TRACE(k.name);
    // A stored preset of the unit on the capture slot.
    int stored = -1;
    PresetRecord unitPreset;
    {
      std::unique_lock<std::mutex> lock = writes_.Lock();
      for (int s = 0; s < kSimPresetCount && stored < 0; ++s) {
        if (writes_.Memory().presets[s].modules[ModuleToneCap - 1].model == k.slot + 1) stored = s;
      }
      ASSERT_GE(stored, 0);
      unitPreset = writes_.Memory().presets[stored];
    }
    ASSERT_NE(stored, g_CurrentPresetIndex.load());

    const std::string leaf = "0" + std::to_string(sent + 1) + "A-Kind.mo";
    WriteContainer(leaf, k.slot, &imported, "Imported Cap", k.kind);
    platform::ScriptChooserAnswers({{dir_.WidePath(leaf)}});
    Press(kImportX, kToolbarY);
    ASSERT_EQ(g_OpenView == 2035, k.asks);
    if (k.asks) Press(kOverlayYesX, kOverlayButtonY);  // replace the unit's capture
    ASSERT_TRUE(WaitFor([&] { return BulkDones() == sent + 1; }));
    ++sent;

    // The current preset's row, the stored preset's with Ctrl; Export, to a
    // folder.
    PressRow(g_CurrentPresetIndex.load());
    ctrlHeld_ = true;
    PressRow(stored);
    ctrlHeld_ = false;
    const std::string folder = dir_.Path("export-" + std::to_string(sent));
    std::filesystem::create_directories(folder);
    platform::ScriptChooserAnswers({{Utf8ToUtf16(folder)}});
    const int reads = ExportsRead();
    Press(kExportX, kToolbarY);
    ASSERT_TRUE(WaitFor([&] { return ExportsRead() == reads + 1; }));
    {
      WindowHeld window;
      OnExportPresets(0, 0);  // the main window's handling of the message
    }
    EXPECT_TRUE(platform::TakeShownMessages().empty());

    MoFile file;
    ASSERT_TRUE(file.Load(folder + "/" + Utf16ToUtf8(PresetFileName(stored, unitPreset))));
    const PresetFileEntries entries = FindPresetFileEntries(file);
    const int capture = entries.capture;
    PresetRecord got{};
    ASSERT_TRUE(ReadFilePreset(file, entries, &got)) << "no preset in the exported file";
    EXPECT_EQ(got.modules[ModuleToneCap - 1].words[5], k.kind) << "the kind in the exported file";
    PresetRecord expected = unitPreset;
    expected.modules[ModuleToneCap - 1].words[5] = k.kind;
    EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << "the exported preset is the unit's";
    ASSERT_GE(capture, 0) << "no capture in the exported file";
    std::vector<uint8_t> bytes(kToneCaptureDataSize);
    ASSERT_TRUE(file.CopyPayload(static_cast<uint32_t>(capture), bytes.data(), kToneCaptureDataSize));
    EXPECT_EQ(bytes, imported);
  }
}

// A several-preset import whose transfer fails before the capture it
// replaces reached the unit: the capture slot still says what the unit
// holds, so an export afterwards of a stored preset on that slot writes the
// unit's kind and the unit's capture.
TEST_F(CaptureKindSimTest, AFailedSeveralPresetImportLeavesTheKindTheUnitHolds) {
  RunStartup();
  int stored = -1;
  PresetRecord unitPreset;
  {
    std::unique_lock<std::mutex> lock = writes_.Lock();
    for (int s = 0; s < kSimPresetCount && stored < 0; ++s) {
      if (writes_.Memory().presets[s].modules[ModuleToneCap - 1].model == kOccupiedSlot + 1) stored = s;
    }
    ASSERT_GE(stored, 0);
    unitPreset = writes_.Memory().presets[stored];
  }
  ASSERT_NE(stored, g_CurrentPresetIndex.load());
  // Two containers; the first brings a kind-2 capture for the unit's kind-1
  // slot, which the user replaces.
  const std::vector<uint8_t> imported = ImportedCapture();
  WriteContainer("80A-Replace.mo", kOccupiedSlot, &imported, "Imported Cap", 2);
  WriteContainer("81A-Other.mo", -1, nullptr, "");
  ASSERT_LT(stored, 237) << "the stored preset is one the import writes";
  platform::ScriptChooserAnswers({{dir_.WidePath("80A-Replace.mo"), dir_.WidePath("81A-Other.mo")}});
  platform::ScriptMessageAnswers({platform::AnswerYes});
  // The unit takes none of the transfer's chunks.
  writes_.SetUnanswered(0xB0, true);
  ShortenWaits();
  Press(kImportX, kToolbarY);
  ASSERT_EQ(platform::TakeShownMessages().size(), 1u) << "the Replace/Skip question";
  TheImportEndsUnanswered(0);
  ASSERT_TRUE(WaitForLinkAtRest());
  {
    // The bank's copy of the stored preset on that slot is the unit's again.
    std::lock_guard<StateMutex> lock(g_StateMutex);
    EXPECT_EQ(std::memcmp(&g_PresetBank[stored], &unitPreset, sizeof unitPreset), 0)
        << "the bank's preset on the capture slot, kind word " << g_PresetBank[stored].modules[ModuleToneCap - 1].words[5];
  }

  // The current preset's row, the stored preset's with Ctrl; Export, to a
  // folder.
  PressRow(g_CurrentPresetIndex.load());
  ctrlHeld_ = true;
  PressRow(stored);
  ctrlHeld_ = false;
  const std::string folder = dir_.Path("export-after-a-failed-import");
  std::filesystem::create_directories(folder);
  platform::ScriptChooserAnswers({{Utf8ToUtf16(folder)}});
  const int reads = ExportsRead();
  Press(kExportX, kToolbarY);
  ASSERT_TRUE(WaitFor([&] { return ExportsRead() == reads + 1; }));
  {
    WindowHeld window;
    OnExportPresets(0, 0);  // the main window's handling of the message
  }
  EXPECT_TRUE(platform::TakeShownMessages().empty());

  MoFile file;
  std::string written;
  for (const auto& e : std::filesystem::directory_iterator(folder)) written += e.path().filename().string() + " ";
  ASSERT_TRUE(file.Load(folder + "/" + Utf16ToUtf8(PresetFileName(stored, unitPreset)))) << "written: " << written;
  const PresetFileEntries entries = FindPresetFileEntries(file);
  PresetRecord got{};
  ASSERT_TRUE(ReadFilePreset(file, entries, &got)) << "no preset in the exported file";
  EXPECT_EQ(got.modules[ModuleToneCap - 1].words[5], 1) << "the kind in the exported file";
  EXPECT_EQ(std::memcmp(&got, &unitPreset, sizeof got), 0) << "the exported preset is the unit's";
  ASSERT_GE(entries.capture, 0) << "no capture in the exported file";
  std::vector<uint8_t> bytes(kToneCaptureDataSize);
  ASSERT_TRUE(file.CopyPayload(static_cast<uint32_t>(entries.capture), bytes.data(), kToneCaptureDataSize));
  EXPECT_EQ(bytes, OwnCapture(kOccupiedSlot)) << "the capture in the exported file is the unit's";
}

// A several-preset import writes the bank's slots before its transfer
// sends them: one that writes nothing of them on the unit (the unit takes
// none of its chunks, or the link is taken when the user imports) leaves
// each of those slots as the unit holds it, read from the unit.
TEST_F(CaptureKindSimTest, ASeveralPresetImportThatWritesNothingLeavesTheBankAsTheUnitHoldsIt) {
  struct Case {
    const char* what;
    bool refused;
  };
  const Case cases[] = {{"the unit takes none of its chunks", false}, {"the link is taken", true}};
  constexpr int kSlots[] = {237, 240};  // "80A", "81A"
  RunStartup();
  WriteContainer("80A-First.mo", -1, nullptr, "");
  WriteContainer("81A-Second.mo", -1, nullptr, "");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::ScriptChooserAnswers({{dir_.WidePath("80A-First.mo"), dir_.WidePath("81A-Second.mo")}});
    platform::ScriptMessageAnswers({});
    const int doneBefore = BulkDones();
    if (c.refused) {
      ASSERT_TRUE(ChainStart(ChainSlotRead));  // a read of the link's own holds the link
    } else {
      writes_.SetUnanswered(0xB0, true);
      ShortenWaits();
    }
    Press(kImportX, kToolbarY);
    if (c.refused) {
      const std::vector<platform::ShownMessage> shown = platform::TakeShownMessages();
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0].text, kMsgImportLinkTaken);
      EndChainDone(ChainSlotRead);
    } else {
      TheImportEndsUnanswered(doneBefore);
    }
    ASSERT_TRUE(WaitForLinkAtRest());
    std::lock_guard<StateMutex> lock(g_StateMutex);
    std::unique_lock<std::mutex> unitLock = writes_.Lock();
    for (int s : kSlots) {
      EXPECT_EQ(std::memcmp(&g_PresetBank[s], &writes_.Memory().presets[s], sizeof(PresetRecord)), 0)
          << "the bank's slot " << s << " is not the unit's";
      EXPECT_EQ(std::memcmp(g_MergeStore.stored[s].Bytes(), writes_.Memory().merge[s], kMergeDataSize), 0)
          << "the MERGE rows of slot " << s << " are not the unit's";
    }
  }
}

// An import whose transfer ends inside the capture it sends (the unit has
// the preset, and of the capture what its chunks brought, with the kind
// they carry): an export afterwards writes what the unit holds, the slot a
// several-preset import wrote as the unit holds it, a stored preset on the
// capture slot with the kind of the capture the unit holds there, and that
// capture; also where the export begins before any read of the link's own
// (a box of the window open until then).
TEST_F(CaptureKindSimTest, AnImportCutInItsCaptureLeavesTheExportWhatTheUnitHolds) {
  struct Cut {
    const char* what;
    bool several;   // a several-preset import (else one preset, into the edit buffer)
    int chunk;      // the chunk of its first preset the transfer ends at
    bool reaches;   // the unit takes that chunk (its answer is lost), or never gets it
    uint16_t kind;  // the kind the import's preset gives its capture
    bool exportFirst;  // the export begins before any read of the link's own
  };
  const Cut cuts[] = {
      {"several presets, the first capture chunk taken, its answer lost", true, 9, true, 2, false},
      {"several presets, a capture chunk that never reaches the unit", true, 16, false, 0, false},
      {"several presets, the capture's name taken, its answer lost", true, 17, true, 2, false},
      {"several presets, a capture chunk that never reaches the unit, the export first", true, 16, false, 0, true},
      {"one preset, a capture chunk whose answer is lost", false, 12, true, 2, false},
  };
  constexpr int kWritten = 237;  // "80A"
  RunStartup();
  // A stored preset of the unit on the capture slot.
  int stored = -1;
  {
    std::unique_lock<std::mutex> lock = writes_.Lock();
    for (int s = 0; s < kSimPresetCount && stored < 0; ++s) {
      if (writes_.Memory().presets[s].modules[ModuleToneCap - 1].model == kOccupiedSlot + 1) stored = s;
    }
  }
  ASSERT_GE(stored, 0);
  ASSERT_LT(stored, kWritten) << "the stored preset is one the import writes";
  ASSERT_NE(stored, g_CurrentPresetIndex.load());
  int dones = 0;
  for (const Cut& c : cuts) {
    SCOPED_TRACE(c.what);
    // The reads the last round left wanted have ended: the link is free.
    ASSERT_TRUE(WaitForLinkAtRest());
    // Each round's capture differs from the one the unit holds in the slot:
    // the import asks, and the user replaces it.
    std::vector<uint8_t> capture = ImportedCapture();
    for (uint8_t& b : capture) b = static_cast<uint8_t>(b + dones + 1);
    WriteContainer("80A-Cut.mo", kOccupiedSlot, &capture, "Cut Cap", c.kind);
    WriteContainer("81A-Other.mo", -1, nullptr, "");
    if (c.several) {
      platform::ScriptChooserAnswers({{dir_.WidePath("80A-Cut.mo"), dir_.WidePath("81A-Other.mo")}});
      platform::ScriptMessageAnswers({platform::AnswerYes});
    } else {
      platform::ScriptChooserAnswers({{dir_.WidePath("80A-Cut.mo")}});
    }
    unit_.BeforeReply(0xB0,
                      [c](const SimBytes& p) {
                        return p.size() > 4 && p[3] == c.chunk && p[4] == (c.several ? 1 : 0) &&
                               (!c.several || p[1] == kWritten);
                      },
                      [this, c](SimUnit& u) {
                        if (c.reaches) {
                          u.DropReplies(1);
                        } else {
                          writes_.SetUnanswered(0xB0, true);
                        }
                        ShortenWaits();
                      });
    std::optional<platform::NestedLoopScope> box;
    if (c.exportFirst) box.emplace();
    Press(kImportX, kToolbarY);
    if (c.several) {
      ASSERT_EQ(platform::TakeShownMessages().size(), 1u) << "the Replace/Skip question";
    } else {
      ASSERT_EQ(g_OpenView, kToneCapOverlayView) << "the question about the imported capture";
      Press(kOverlayYesX, kOverlayButtonY);  // replace the unit's capture
    }
    TheImportEndsUnanswered(dones);
    ++dones;
    unit_.ClearBeforeReply();
    if (!c.exportFirst) {
      ASSERT_TRUE(WaitForLinkAtRest());
    }
    std::vector<int> exported = {stored};
    if (c.several) exported.push_back(kWritten);
    std::vector<PresetRecord> unitSlots;
    int unitKind;
    {
      std::unique_lock<std::mutex> lock = writes_.Lock();
      for (int s : exported) unitSlots.push_back(writes_.Memory().presets[s]);
      unitKind = device_.Data().toneCapKinds[kOccupiedSlot];
    }
    ASSERT_EQ(unitKind, c.kind) << "the unit never took the capture's kind";

    // The current preset's row, the exported slots' with Ctrl; Export, to
    // a folder.
    PressRow(g_CurrentPresetIndex.load());
    ctrlHeld_ = true;
    for (int s : exported) PressRow(s);
    ctrlHeld_ = false;
    const std::string folder = dir_.Path("export-after-cut-" + std::to_string(dones));
    std::filesystem::create_directories(folder);
    platform::ScriptChooserAnswers({{Utf8ToUtf16(folder)}});
    const int reads = ExportsRead();
    Press(kExportX, kToolbarY);
    box.reset();
    ASSERT_TRUE(WaitFor([&] { return ExportsRead() == reads + 1; }));
    {
      WindowHeld window;
      OnExportPresets(0, 0);  // the main window's handling of the message
    }
    EXPECT_TRUE(platform::TakeShownMessages().empty());

    for (size_t k = 0; k < exported.size(); ++k) {
      const int s = exported[k];
      SCOPED_TRACE("the file of slot " + std::to_string(s));
      // The slot as the unit holds it, with the kind of the capture the
      // unit holds (the slot the import wrote carries that kind already).
      PresetRecord expected = unitSlots[k];
      if (s == kWritten) {
        EXPECT_EQ(expected.modules[ModuleToneCap - 1].words[5], unitKind) << "the kind the unit's slot holds";
      }
      expected.modules[ModuleToneCap - 1].words[5] = static_cast<uint16_t>(unitKind);
      MoFile file;
      ASSERT_TRUE(file.Load(folder + "/" + Utf16ToUtf8(PresetFileName(s, unitSlots[k]))));
      const PresetFileEntries entries = FindPresetFileEntries(file);
      PresetRecord got{};
      ASSERT_TRUE(ReadFilePreset(file, entries, &got)) << "no preset in the exported file";
      EXPECT_EQ(got.modules[ModuleToneCap - 1].words[5], unitKind) << "the kind in the exported file";
      EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << "the exported preset is the unit's";
      ASSERT_GE(entries.capture, 0) << "no capture in the exported file";
      std::vector<uint8_t> bytes(kToneCaptureDataSize);
      ASSERT_TRUE(file.CopyPayload(static_cast<uint32_t>(entries.capture), bytes.data(), kToneCaptureDataSize));
      EXPECT_EQ(bytes, HeldCapture(kOccupiedSlot)) << "the capture in the exported file is the unit's";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Answers, CaptureImportSimTest,
                         ::testing::Combine(::testing::ValuesIn(kCases), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<Case, bool>>& i) {
                           return std::string(std::get<0>(i.param).name) +
                                  (std::get<1>(i.param) ? "AfterAnExport" : "");
                         });

}  // namespace
