// The one-preset import of a container whose tone capture differs from the
// one the unit holds in the same slot, against the simulated unit: the user
// replaces the unit's capture, or declines and chooses another slot (also
// after turning the unit to another preset), or the unit closes the
// question before the user answers. The capture must go only where the user
// sent it, through that transfer and through a later import that carries
// the unit's own capture for the slot.

#include <cstring>
#include <mutex>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "catalogue/preset_record.h"
#include "catalogue/tone_capture.h"
#include "files/files_entry.h"
#include "files/mo_file.h"
#include "input/input_hooks.h"
#include "input/input_state.h"
#include "input/pointer_input.h"
#include "link/crc16.h"
#include "link/link_ui_state.h"
#include "link/transfer_state.h"
#include "platform/window/file_dialogs.h"
#include "platform/window/message_box.h"
#include "sim/sim_notify.h"
#include "sim/writes_fixture.h"
#include "tests/support/file_test_support.h"
#include "ui/drop_down_list.h"
#include "ui/ui_state.h"

namespace {

// Capture slots (from 0) of the unit as the simulated unit starts: 4 holds
// a capture of kind 0, 7 none, 9 one of kind 1.
constexpr int kImportSlot = 4;
constexpr int kFreeSlot = 7;
constexpr int kOccupiedSlot = 9;

// Presses of the main window (design coordinates).
constexpr int kImportX = 760, kToolbarY = 56;
constexpr int kOverlayYesX = 450, kOverlayNoX = 600, kOverlayButtonY = 330;
constexpr int kSlotFieldX = 600, kSlotFieldY = 240;
constexpr int kSlotOkX = 520;

enum class Answer { Yes, NoThenSlot, UnitClosesTheQuestion };

struct Case {
  const char* name;
  Answer answer;
  int slot;  // the slot the capture is sent to; -1 none
  bool unitChangesPreset = false;  // while the question is open
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const Case kCases[] = {
    {"Yes", Answer::Yes, kImportSlot},
    {"NoThenFreeSlot", Answer::NoThenSlot, kFreeSlot},
    {"NoThenOccupiedSlot", Answer::NoThenSlot, kOccupiedSlot},
    {"NoThenTheSameSlot", Answer::NoThenSlot, kImportSlot},
    {"UnitChangesPresetThenNoThenFreeSlot", Answer::NoThenSlot, kFreeSlot, true},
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
                      const char* label) {
    PresetRecord p;
    {
      std::lock_guard<StateMutex> lock(g_StateMutex);
      p = g_PresetBank[30];
    }
    p.modules[ModuleToneCap - 1].model = static_cast<uint8_t>(c + 1);
    p.modules[ModuleToneCap - 1].words[5] = 0;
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

  static void Press(int x, int y) {
    OnMainLButtonDown(x, y);
    OnMainLButtonUp(x, y);
  }

  int BulkDones() const {
    int n = 0;
    for (const PostedMessage& m : Posts()) n += m.message == LinkMsgBulkDone ? 1 : 0;
    return n;
  }

  // What the unit holds in capture slot c (from 0): its own capture,
  // overwritten by every capture chunk it received for the slot.
  std::vector<uint8_t> HeldCapture(int c) const {
    std::vector<uint8_t> held(device_.Data().toneCapData[c], device_.Data().toneCapData[c] + kToneCaptureDataSize);
    for (const SimBytes& p : unit_.Payloads()) {
      if (p.size() == 520 && p[0] == 0xB0 && p[7] == c + 1 && p[3] >= 9 && p[3] <= 16) {
        std::memcpy(held.data() + (p[3] - 9) * 512, p.data() + 8, 512);
      }
    }
    return held;
  }
  // Which capture the unit holds in slot c: its own, the imported one or
  // something else.
  std::string Held(int c) const {
    const std::vector<uint8_t> held = HeldCapture(c);
    if (held == OwnCapture(c)) return "its own capture";
    if (held == ImportedCapture()) return "the imported capture";
    return "other bytes";
  }
  std::vector<uint8_t> OwnCapture(int c) const {
    return {device_.Data().toneCapData[c], device_.Data().toneCapData[c] + kToneCaptureDataSize};
  }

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
    dones = 1;
  }
  const std::string importSlotAfterwards = k.slot == kImportSlot ? "the imported capture" : "its own capture";
  EXPECT_EQ(Held(kImportSlot), importSlotAfterwards) << "after the question";
  if (k.slot >= 0) {
    EXPECT_EQ(Held(k.slot), "the imported capture") << "after the question";
  }

  // Later: two presets, one of them on the same slot with the capture the
  // unit held there at the start (as an export of the unit carries it).
  const std::vector<uint8_t> own = OwnCapture(kImportSlot);
  WriteContainer("11A-Backup.mo", kImportSlot, &own, "Capture 5");
  WriteContainer("12A-Other.mo", -1, nullptr, nullptr);
  platform::ScriptChooserAnswers({{dir_.WidePath("11A-Backup.mo"), dir_.WidePath("12A-Other.mo")}});
  Press(kImportX, kToolbarY);
  ASSERT_TRUE(WaitFor([&] { return BulkDones() == dones + 1; }));
  EXPECT_TRUE(platform::TakeShownMessages().empty());
  {
    std::unique_lock<std::mutex> lock = writes_.Lock();
    EXPECT_EQ(writes_.Memory().presets[30].modules[ModuleToneCap - 1].model, kImportSlot + 1);
  }
  EXPECT_EQ(Held(kImportSlot), importSlotAfterwards) << "after the later import";
  if (k.slot >= 0) {
    EXPECT_EQ(Held(k.slot), "the imported capture") << "after the later import";
  }
}

INSTANTIATE_TEST_SUITE_P(Answers, CaptureImportSimTest,
                         ::testing::Combine(::testing::ValuesIn(kCases), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<Case, bool>>& i) {
                           return std::string(std::get<0>(i.param).name) +
                                  (std::get<1>(i.param) ? "AfterAnExport" : "");
                         });

}  // namespace
