/*
 * Tests the name rules directly through SavePresetName and the dialog flow through
 * ShowSavePresetDialog. Scripted dialog runs and message answers stand in for the user, and the
 * texts shown are collected and compared afterwards. An accepted name must appear in both preset
 * copies with request 16 raised, and a refused one must leave both at "Old Name". The last test
 * runs the real dialog and has a second thread close it.
 */
#include "entry/save_preset.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "catalogue/preset_record.h"
#include "link/link_state.h"
#include "link/link_ui_state.h"
#include "link/transfer_state.h"
#include "link/link_reset.h"
#include "platform/window/file_dialogs.h"
#include "platform/window/message_box.h"
#include "platform/window/save_preset_dialog.h"
#include "tests/support/dialog_test_support.h"

namespace {

using platform::SaveDialogStep;

const char16_t* const kTooLong =
    u"Preset name is too long.\r\nPreset name must be 15 characters or less.";
const char16_t* const kInvalid =
    u"Invalid character!\r\nOnly uppercase and lowercase letters and spaces are supported.";

// Both copies start as "Old Name" and the link state is reset, so a changed name or a raised
// request comes from the test itself.
class SavePresetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_EditPreset = PresetRecord();
    g_DevicePreset = PresetRecord();
    SetPresetName(&g_EditPreset, u"Old Name");
    SetPresetName(&g_DevicePreset, u"Old Name");
    g_CurrentPresetIndex = 7;
    // 255 is one past the last slot index, 254, and differs from the current preset 7, so a test
    // that later reads 7 knows the dialog set it.
    g_SaveTargetSlot.store(255);
    ResetLinkState();  // no chain runs, no request raised
    platform::ScriptMessageAnswers({});
    // Taking the messages and runs here drops what an earlier case left, which would otherwise
    // spoil the counts.
    platform::TakeShownMessages();
    platform::TakeSavePresetDialogRuns();
  }
  void TearDown() override {
    platform::StopSavePresetDialogScript();
    platform::StopMessageScript();
    ResetLinkState();
    g_CurrentPresetIndex = 0;
  }
};

struct NameCase {
  const char16_t* text;
  const char* stored;          // nullptr: refused
  const char16_t* warning;     // the message when refused
};

// The 16-letter case fails on length, yet the same letters after a space are saved without the P,
// because the field is cut to 16 characters first. The case of 15 letters and an accented one
// breaks both rules and must give the length warning, which fixes the order of the two checks.
TEST_F(SavePresetTest, NameRules) {
  const NameCase cases[] = {
      {u"Clean Tone", "Clean Tone", nullptr},
      {u"   ", "", nullptr},
      {u"", nullptr, kInvalid},
      {u"Amp 42", "Amp 42", nullptr},
      {u"  Lead  ", "Lead", nullptr},
      {u"A  B", "A  B", nullptr},
      {u"ABCDEFGHIJKLMNOP", nullptr, kTooLong},
      {u" ABCDEFGHIJKLMNO", "ABCDEFGHIJKLMNO", nullptr},
      {u" ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNO", nullptr},
      {u"Caf\u00e9", nullptr, kInvalid},
      {u"Hi-Gain", nullptr, kInvalid},
      {u"Tab\tName", nullptr, kInvalid},
      {u"\u4e2d\u6587", nullptr, kInvalid},
      {u"ABCDEFGHIJKLMNO\u00e9", nullptr, kTooLong},
  };
  for (const auto& c : cases) {
    // An accepted name overwrites both copies and raises a request, so each case needs the
    // starting state again.
    SetUp();
    g_SaveTargetSlot.store(7);  // as the dialog chooses at its start
    bool saved = SavePresetName(c.text);
    auto shown = platform::TakeShownMessages();
    std::string label(c.text, c.text + std::char_traits<char16_t>::length(c.text));
    if (c.stored) {
      EXPECT_TRUE(saved) << label;
      EXPECT_TRUE(shown.empty()) << label;
      char expected[kPresetNameSize] = {};
      // The rest of the array stays zero, so comparing the whole field also proves that "Lead"
      // leaves no tail of "Old Name".
      std::strncpy(expected, c.stored, kPresetNameSize - 1);
      EXPECT_EQ(std::memcmp(g_EditPreset.name, expected, kPresetNameSize), 0) << label;
      EXPECT_EQ(std::memcmp(g_DevicePreset.name, expected, kPresetNameSize), 0) << label;
      EXPECT_EQ(GetPendingRequest(16), 1) << label;
      EXPECT_EQ(g_TransferCursor[0].load(), 7) << label;
    } else {
      EXPECT_FALSE(saved) << label;
      ASSERT_EQ(shown.size(), 1u) << label;
      EXPECT_EQ(shown[0].text, c.warning) << label;
      EXPECT_EQ(shown[0].caption, u"Warning");
      EXPECT_EQ(shown[0].kind, platform::MessageOk);
      EXPECT_EQ(PresetName(g_EditPreset), u"Old Name") << label;
      EXPECT_EQ(PresetName(g_DevicePreset), u"Old Name") << label;
      EXPECT_EQ(GetPendingRequest(16), 0) << label;
    }
  }
}

TEST_F(SavePresetTest, DialogSavesUnderTheChosenSlot) {
  // One run with three steps: the hyphen in "Bad-Name" is refused and the dialog goes on, so "Good
  // Name" is saved in the same run.
  platform::ScriptSavePresetDialogs({{
      {SaveDialogStep::PickSlot, 34, u""},
      {SaveDialogStep::PressSave, 0, u"Bad-Name"},
      {SaveDialogStep::PressSave, 0, u"Good Name"},
  }});
  EXPECT_EQ(ShowSavePresetDialog(), platform::kSaveDialogSaved);
  auto runs = platform::TakeSavePresetDialogRuns();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].name, u"Old Name");
  ASSERT_EQ(runs[0].slotLabels.size(), 255u);
  EXPECT_EQ(runs[0].slotLabels[0], u"01A");
  EXPECT_EQ(runs[0].slotLabels[254], u"85C");
  EXPECT_EQ(runs[0].selected, 7);
  EXPECT_EQ(g_SaveTargetSlot.load(), 34);
  EXPECT_EQ(PresetName(g_EditPreset), u"Good Name");
  EXPECT_EQ(GetPendingRequest(16), 1);
  EXPECT_EQ(g_TransferCursor[0].load(), 34);  // the save starts for the chosen slot
  EXPECT_EQ(platform::TakeShownMessages().size(), 1u);  // the refused first try
}

TEST_F(SavePresetTest, CancelKeepsTheChosenSlotAndTheName) {
  // Two runs are scripted: the first picks slot 100 and cancels, the second has no steps.
  platform::ScriptSavePresetDialogs({{{SaveDialogStep::PickSlot, 100, u""},
                                      {SaveDialogStep::Cancel, 0, u""}},
                                     {}});
  EXPECT_EQ(ShowSavePresetDialog(), platform::kSaveDialogCancelled);
  EXPECT_EQ(g_SaveTargetSlot.load(), 100);
  EXPECT_EQ(PresetName(g_EditPreset), u"Old Name");
  EXPECT_EQ(GetPendingRequest(16), 0);
  // A run without steps (closed by the link) is a cancel too; the slot is
  // the current preset's again.
  EXPECT_EQ(ShowSavePresetDialog(), platform::kSaveDialogCancelled);
  EXPECT_EQ(g_SaveTargetSlot.load(), 7);
  EXPECT_EQ(GetPendingRequest(16), 0);
}

TEST_F(SavePresetTest, ANameFillingTheFieldIsShownWhole) {
  // Sixteen letters go straight into the record, one more than a save accepts, to show that
  // reading the name does not lose the last one.
  std::memcpy(g_EditPreset.name, "ABCDEFGHIJKLMNOP", kPresetNameSize);
  platform::ScriptSavePresetDialogs({{}});
  ShowSavePresetDialog();
  auto runs = platform::TakeSavePresetDialogRuns();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].name, u"ABCDEFGHIJKLMNOP");
}

// The real dialog is titled "Save": the link's close request cancels it.
TEST_F(SavePresetTest, RealDialogIsClosedByTheLink) {
  platform::StopSavePresetDialogScript();
  // The dialog blocks this thread while it is open, so the close has to come from another one.
  std::thread link([] { EXPECT_TRUE(CloseTheDialogOnceOpen()); });
  EXPECT_EQ(ShowSavePresetDialog(), platform::kSaveDialogCancelled);
  link.join();
  // The dialog's start replaced the 255 of SetUp with the current preset.
  EXPECT_EQ(g_SaveTargetSlot.load(), 7);
  EXPECT_EQ(PresetName(g_EditPreset), u"Old Name");
  EXPECT_EQ(GetPendingRequest(16), 0);
}

}  // namespace
