/*
 * Drives the edit box logic with a recorder in place of the window: a test puts text into
 * g_BoxRecord, then reads back the text and the number of hides. The fixture turns the three entry
 * hooks into named events, so their order can be compared, and fills the DS/OD words with a marker
 * that makes a missing store visible. The last test puts the platform's functions back and works
 * on a real main window and edit box.
 */
#include "entry/value_edit_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "catalogue/module_ids.h"
#include "catalogue/preset_record.h"
#include "catalogue/settings_records.h"
#include "catalogue/tone_capture.h"
#include "entry/box_recorder_test_support.h"
#include "entry/entry_hooks.h"
#include "entry/value_edit_state.h"
#include "link/link_state.h"
#include "link/link_ui_state.h"
#include "platform/window/edit_box.h"
#include "platform/window/main_window.h"
#include "ui/drop_down_list.h"
#include "ui/ui_state.h"

namespace {

// The hooks are set to lambdas without captures, so they reach the running fixture's events_
// through this pointer.
std::vector<std::string>* g_Events = nullptr;

class ValueEditBoxTest : public ::testing::Test {
 protected:
  // One test calls this again between its cases, so it clears the events, ids and request itself
  // and does not rely on a newly built fixture.
  void SetUp() override {
    RecordBoxOps();
    events_.clear();
    g_Events = &events_;
    g_EntryHooks.tapTempo = [] { g_Events->push_back("tap"); };
    g_EntryHooks.postClickAtOrigin = [] { g_Events->push_back("click"); };
    g_EntryHooks.postMainWindowFocus = [] { g_Events->push_back("focus"); };
    g_EditPreset = PresetRecord();
    for (uint16_t& w : ModuleRecordOf(&g_EditPreset, ModuleDsOd)->words) w = 0xBEEF;
    ResetValueEditState();
    for (auto& f : g_ToneCapSlotKinds) f = 0;
    for (int32_t& m : g_ListScrollMemory) m = 0;
    RaisePendingRequest(19, 0);
    g_OpenView = 0;
    g_ClickedControlId = 0;
  }
  void TearDown() override {
    ResetEntryHooks();
    ResetValueEditBoxOps();
    g_Events = nullptr;
    g_OpenView = 0;
    g_ClickedControlId = 0;
    for (auto& f : g_ToneCapSlotKinds) f = 0;
    RaisePendingRequest(19, 0);
  }
  // Types each character as the box's procedure sees it; what the box
  // takes is appended to its text, a carriage return excepted.
  static void Type(const std::u16string& chars) {
    for (char16_t c : chars) {
      // A carriage return is also reported as taken, but by then the commit has run inside the
      // call, so it must not be appended to the text.
      if (!OnValueEditBoxChar(c) && c != u'\r') {
        if (c == u'\b') {
          if (!g_BoxRecord.text.empty()) g_BoxRecord.text.pop_back();
        } else {
          g_BoxRecord.text.push_back(c);
        }
      }
    }
  }
  std::vector<std::string> events_;
};

TEST_F(ValueEditBoxTest, CharacterFilter) {
  const std::u16string accepted = u"0123456789ABCXYZabcxyz+-./ \r\b";
  for (char16_t c : accepted) EXPECT_TRUE(IsValueEditBoxChar(c)) << static_cast<int>(c);
  const std::u16string refused = u",:;\t\n*_=!?@#%&()[]<>\"'\\|~`^\x7f\x01\x16\u00e9\u00c4";
  for (char16_t c : refused) EXPECT_FALSE(IsValueEditBoxChar(c)) << static_cast<int>(c);
  Type(u"1/4T");
  EXPECT_EQ(g_BoxRecord.text, u"1/4T");
  g_BoxRecord.text.clear();
  // The comma, colon and tab are swallowed, which leaves 1, 5 and 2.
  Type(u"1,5:\t2");
  EXPECT_EQ(g_BoxRecord.text, u"152");
}

TEST_F(ValueEditBoxTest, SpaceTapsTheTempoAndIsTyped) {
  Type(u"1 2");
  EXPECT_EQ(g_BoxRecord.text, u"1 2");
  EXPECT_EQ(events_, std::vector<std::string>{"tap"});
}

TEST_F(ValueEditBoxTest, EnterCommitsHidesAndClicksTheMainWindow) {
  g_OpenView = 188;  // DS/OD "Gain" label
  g_ClickedControlId = 188;
  Type(u"42\r");
  EXPECT_EQ(ModuleRecordOf(&g_EditPreset, ModuleDsOd)->words[0], 42);
  EXPECT_EQ(g_ValueEditText, u"42");
  EXPECT_EQ(g_BoxRecord.text, u"");
  EXPECT_EQ(g_BoxRecord.hides, 1);
  // The focus goes back during the commit, the click follows after the box is closed.
  EXPECT_EQ(events_, (std::vector<std::string>{"focus", "click"}));
}

TEST_F(ValueEditBoxTest, OnlyFifteenCharactersAreCommitted) {
  g_OpenView = 188;
  // Nineteen characters, set directly; the copy keeps the first 15, up to the second 5.
  g_BoxRecord.text = u"1234567890123456789";
  OnValueEditBoxEnter();
  EXPECT_EQ(g_ValueEditText, u"123456789012345");
  EXPECT_EQ(ModuleRecordOf(&g_EditPreset, ModuleDsOd)->words[0], 0xBEEF);  // out of range
}

TEST_F(ValueEditBoxTest, EmptyEnterHidesWithoutCommitting) {
  g_OpenView = 188;
  g_ValueEditText = u"77";
  Type(u"\r");
  // The text of the previous commit survives an empty Enter, and no focus event is posted, only
  // the click.
  EXPECT_EQ(g_ValueEditText, u"77");
  EXPECT_EQ(ModuleRecordOf(&g_EditPreset, ModuleDsOd)->words[0], 0xBEEF);
  EXPECT_EQ(g_BoxRecord.hides, 1);
  EXPECT_EQ(events_, std::vector<std::string>{"click"});
}

TEST_F(ValueEditBoxTest, NoClickOnSettingsLabelsAndTheExpAndMidiPages) {
  // The first four rows stand on both sides of the borders of 300 .. 313. Rows 8 and 349 use
  // clicked ids outside that range, so there the open view alone must hold back the click.
  const std::tuple<int, int, bool> cases[] = {
      // open view, clicked id, click posted
      {5, 300, false}, {7, 313, false}, {5, 299, true}, {7, 314, true},
      {8, 524, false}, {349, 857, false}, {188, 188, true}, {10, 10, true},
  };
  for (const auto& [view, clicked, click] : cases) {
    SetUp();
    g_OpenView = view;
    g_ClickedControlId = clicked;
    g_BoxRecord.text = u"1";
    OnValueEditBoxEnter();
    EXPECT_EQ(!events_.empty() && events_.back() == "click", click) << view << " " << clicked;
    SetUp();
    g_OpenView = view;
    g_ClickedControlId = clicked;
    OnValueEditBoxEnter();  // empty box: the same rule
    EXPECT_EQ(!events_.empty() && events_.back() == "click", click) << view << " " << clicked;
  }
}

TEST_F(ValueEditBoxTest, RenamingACapturedSlotRaisesItsWrite) {
  ModuleRecordOf(&g_EditPreset, ModuleToneCap)->words[5] = 2;
  g_ListScrollMemory[4] = 3;
  g_OpenView = 12;
  g_ClickedControlId = 326;  // slot 5
  g_BoxRecord.text = u"Lead";
  OnValueEditBoxEnter();
  EXPECT_EQ(GetPendingRequest(19), 0);  // the slot holds no capture of kind 2
  // Kinds are indexed as kind * 50 + slot: entry 55 marks slot 5 for kind 1, while words[5] of the
  // preset selects kind 2. The later entry 105 is the one that matches.
  g_ToneCapSlotKinds[1 * 50 + 5] = 1;
  g_BoxRecord.text = u"Lead";
  OnValueEditBoxEnter();
  EXPECT_EQ(GetPendingRequest(19), 0);  // a capture of another kind
  g_ToneCapSlotKinds[2 * 50 + 5] = 1;
  g_BoxRecord.text = u"";
  OnValueEditBoxEnter();
  EXPECT_EQ(GetPendingRequest(19), 0);  // nothing committed
  // SetUp does not reset the slot names, so the old name is kept here and put back at the end. The
  // stored name gets the slot's number from 1 in front: slot 5 becomes "06:".
  const std::u16string before = g_ToneCapSlotNames[5];
  g_BoxRecord.text = u"Lead";
  OnValueEditBoxEnter();
  EXPECT_EQ(GetPendingRequest(19), 1);
  EXPECT_EQ(g_ToneCapSlotNames[5], u"06:Lead");
  g_ToneCapSlotNames[5] = before;
}

TEST_F(ValueEditBoxTest, ClearAndHide) {
  g_BoxRecord.text = u"12";
  g_ValueEditText = u"12";
  HideValueEditBoxWindow();
  EXPECT_EQ(g_BoxRecord.text, u"12");
  EXPECT_EQ(g_ValueEditText, u"12");
  EXPECT_EQ(g_BoxRecord.hides, 1);
  EmptyValueEditBox();
  EXPECT_EQ(g_BoxRecord.text, u"");
  EXPECT_EQ(g_ValueEditText, u"");
  EXPECT_EQ(g_BoxRecord.hides, 2);
}

TEST_F(ValueEditBoxTest, CreatesTheRealBoxHidden) {
  ResetValueEditBoxOps();
  ValueEditBox box;
  // The failed call comes first, on the same object, to show that a later Create can still
  // succeed.
  EXPECT_EQ(box.Create(), 0);  // no main window
  ASSERT_TRUE(platform::CreateMainWindow(u"test"));
  EXPECT_EQ(box.Create(), 1);
  EXPECT_EQ(box.window, 1);
  EXPECT_TRUE(platform::EditBoxExists());
  EXPECT_FALSE(platform::EditBoxVisible());
  platform::SetEditBoxText(u"33");
  g_OpenView = 188;
  OnValueEditBoxEnter();
  EXPECT_EQ(ModuleRecordOf(&g_EditPreset, ModuleDsOd)->words[0], 33);
  EXPECT_EQ(platform::EditBoxText(), u"");
  platform::DestroyMainWindow();
}

}  // namespace
