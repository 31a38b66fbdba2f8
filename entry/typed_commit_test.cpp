/*
 * Drives CommitTypedValue with a view, a clicked id and a text, then looks at the records for what
 * was stored. Every record is first filled with marker values, so a refused text shows as a marker
 * still in place and a stray write shows as a marker gone. The tests are mostly tables of cases,
 * one for each family of labels: module panel, tempo, slot names, system and EQ pages, FX LOOP,
 * MIDI tables and MERGE. Each table loop runs SetUp again, since one commit would otherwise leave
 * its value for the next case.
 */
#include "entry/typed_commit.h"

#include <gtest/gtest.h>

#include <string>

#include "catalogue/model_catalogue.h"
#include "catalogue/module_ids.h"
#include "catalogue/preset_record.h"
#include "catalogue/settings_records.h"
#include "catalogue/tone_capture.h"
#include "entry/value_edit_state.h"
#include "link/link_ui_state.h"
#include "ui/drop_down_list.h"
#include "ui/page_looper_midi.h"
#include "ui/ui_state.h"

namespace {

// No case expects this value, so a word that still holds it was not written. Byte fields use 0xEE
// in the same way.
constexpr uint16_t kSentinel = 0xBEEF;
// No 16-bit word or byte can equal -1, so it can stand in the expected column for "the marker is
// still there".
constexpr int kUnchanged = -1;

// Used for failure messages, where the plain letters and digits of the cases survive the
// narrowing.
std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

// Holds the marker fill and the short accessors for the edit and MERGE copies, which have the same
// module records and must be told apart in the checks.
class TypedCommitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_EditPreset = PresetRecord();
    g_MergeModuleArea = ModuleArea();
    // Module ids count from 1, so the loop includes kModuleRecordCount itself.
    for (int m = 1; m <= kModuleRecordCount; ++m) {
      for (uint16_t& w : ModuleRecordOf(&g_EditPreset, m)->words) w = kSentinel;
      for (uint16_t& w : ModuleRecordOf(&g_MergeModuleArea, m)->words) w = kSentinel;
    }
    g_EditPreset.fxLoop.sendLevel = g_EditPreset.fxLoop.returnLevel = g_EditPreset.fxLoop.dryWet =
        kSentinel;
    g_MergeModuleArea.fxLoop.sendLevel = g_MergeModuleArea.fxLoop.returnLevel =
        g_MergeModuleArea.fxLoop.dryWet = kSentinel;
    g_SystemSettings = SystemSettings();
    // This also leaves general[16], the tempo mode, at 238, which is neither 0 nor 1; the tempo
    // test has to set it before a tempo can be stored.
    for (uint8_t& b : g_SystemSettings.general) b = 0xEE;
    for (uint8_t& b : g_SystemSettings.midiProgramTable) b = 0xEE;
    for (uint8_t& b : g_SystemSettings.midiProgramMap) b = 0xEE;
    g_OutputSettings = OutputSettings();
    for (auto& g : g_OutputSettings.eqGroups) {
      for (uint16_t& w : g) w = kSentinel;
    }
    g_CtrlSettings = CtrlSettings();
    g_CtrlSettings.volPosition = 0xEE;
    g_CtrlSettings.globalTempo = kSentinel;
    g_EditPreset.tempo = kSentinel;
    // Some labels depend on the page shown, such as EQ label 599 with model 5, so each case starts
    // on the first pages.
    for (int& p : g_PanelPages) p = 0;
    for (auto& f : g_ToneCapSlotKinds) f = 0;
    for (int32_t& m : g_ListScrollMemory) m = 0;
    g_PresetProgramTop = 0;
    g_ProgramMapTop = 0;
    ResetValueEditState();
    g_ClickedControlId = 0;
  }
  // The globals outlive the test, so the scroll positions, clicked id and edit state are put back.
  // The records keep their markers.
  void TearDown() override { SetUp(); }

  // Sets the globals that Enter would find and then commits. The view is the active control; the
  // clicked id matters for pages and the model list, and label cases pass 0.
  static void Commit(int view, int clicked, const char16_t* text) {
    g_ClickedControlId = clicked;
    g_ValueEditText = text;
    CommitTypedValue(view);
  }
  static ModuleRecord& Edit(int module) { return *ModuleRecordOf(&g_EditPreset, module); }
  static ModuleRecord& Merge(int module) { return *ModuleRecordOf(&g_MergeModuleArea, module); }
};

// A value label of the module panel: the label is the active control.
struct PanelCase {
  int module;
  int model;
  int label;
  const char16_t* text;
  int word;      // word written
  int expected;  // kUnchanged: nothing stored
  // Some words are read through a neighbouring flag or mode word, which has to be set first; -1
  // means that the case needs none.
  int setWord = -1;  // a second word of the record set before the commit
  int setValue = 0;
};

// Each case commits one label and then checks the whole record, so a value written to a
// neighbouring word fails too. The same label returns with other models or mode words where these
// change the outcome: SYNTH label 151 takes "1/4T" with word 5 at 2 and refuses it with word 5 at
// 0.
TEST_F(TypedCommitTest, ModulePanelLabels) {
  // Many expected words are offsets from the lowest value. A level from -60 is stored in half
  // steps, so 6 gives (6 + 60) * 2 = 132. A delay time from 20 gives 500 - 20 = 480. High cut runs
  // backwards from 20001, so 20000 gives 1 and 1000 gives 19001, while 0 is kept as 0. CAB label
  // 209 stores 100 less the value, and 30 becomes 70. A synced DELAY time changes the top four
  // bits and keeps the lower twelve of the marker.
  const PanelCase cases[] = {
      // the validity rule on a 0 .. 100 label
      {ModuleDsOd, 0, 188, u"0", 0, 0},
      {ModuleDsOd, 0, 188, u"00", 0, kUnchanged},
      {ModuleDsOd, 0, 188, u"+0", 0, kUnchanged},
      {ModuleDsOd, 0, 188, u"0.00", 0, kUnchanged},
      {ModuleDsOd, 0, 188, u"100", 0, 100},
      {ModuleDsOd, 0, 188, u"100.001", 0, kUnchanged},
      {ModuleDsOd, 0, 188, u"12abc", 0, 12},
      {ModuleDsOd, 0, 188, u"abc", 0, kUnchanged},
      {ModuleDsOd, 0, 188, u"-1", 0, kUnchanged},
      {ModuleDsOd, 0, 192, u"21.5", 4, 21},
      {ModuleAmp, 0, 197, u"40", 6, 40},
      {ModuleAmp, 0, 200, u"41", 9, 41},
      {ModuleWah, 0, 184, u"-0", 3, 120},
      {ModuleSynth, 0, 148, u"-24", 1, 0},
      {ModuleSynth, 0, 148, u"0.05", 1, 240},
      {ModuleSynth, 0, 162, u"24", 21, 480},
      // COMP by model
      {ModuleComp, 7, 171, u"20", 0, 95},
      {ModuleComp, 7, 171, u"20.5", 0, kUnchanged},
      {ModuleComp, 0, 174, u"50", 3, kUnchanged},
      {ModuleComp, 2, 174, u"-80", 3, 0},
      {ModuleComp, 7, 180, u"12", 9, 184},
      {ModuleComp, 0, 180, u"30", 9, 220},
      // high cut and inverted kinds
      {ModuleCab, 0, 206, u"0", 7, 0},
      {ModuleCab, 0, 206, u"20000", 7, 1},
      {ModuleCab, 0, 206, u"1000", 7, 19001},
      {ModuleCab, 0, 206, u"999", 7, kUnchanged},
      {ModuleCab, 0, 206, u"20001", 7, kUnchanged},
      {ModuleCab, 0, 206, u"00", 7, kUnchanged},
      {ModuleCab, 0, 209, u"30", 11, 70},
      {ModuleCab, 0, 209, u"0", 11, 100},
      {ModuleCab, 0, 209, u"25", 11, 75},
      {ModuleCab, 0, 350, u"25", 11, 25},
      {ModuleCab, 0, 208, u"6", 9, 132},
      {ModuleReverb, 0, 259, u"0", 3, 0},
      {ModuleReverb, 0, 259, u"20000", 3, 1},
      {ModuleReverb, 10, 264, u"50", 8, kUnchanged},
      {ModuleReverb, 7, 264, u"3", 8, 126},
      // note names
      {ModuleWah, 6, 181, u"1/8d", 0, 109},
      {ModuleWah, 6, 181, u"1/2D", 0, 103},
      {ModuleWah, 6, 181, u"1/8 ", 0, 1},
      {ModuleWah, 0, 181, u"1/2D", 0, 1},
      {ModuleSynth, 0, 151, u"1/4T", 6, 1007, 5, 2},
      {ModuleSynth, 0, 151, u"12.3", 6, 123, 5, 2},
      {ModuleSynth, 0, 151, u"1/4T", 6, kUnchanged, 5, 0},
      {ModuleSynth, 0, 151, u"10000", 6, 9940, 5, 0},
      {ModuleSynth, 0, 158, u"50", 16, 50, 15, 1},
      {ModuleSynth, 0, 165, u"50", 26, kUnchanged, 25, 3},
      {ModuleSynth, 0, 154, u"1/4", 9, 199},
      {ModuleSynth, 0, 154, u"1/32t", 9, 210},
      {ModuleSynth, 0, 154, u"20", 9, 198},
      {ModuleSynth, 0, 154, u"0.1", 9, kUnchanged},
      {ModuleSynth, 0, 170, u"13", 31, 13},
      {ModuleFxA, 28, 270, u"1/8", 0, 2004},
      {ModuleFxA, 28, 270, u"1500", 0, 1500},
      {ModuleFxA, 28, 270, u"1/1", 0, 1},
      {ModuleFxB, 28, 285, u"1/8", 0, 2004},
      {ModuleFxA, 30, 270, u"44100", 0, 42600},
      {ModuleFxA, 30, 270, u"1500", 0, 0},
      {ModuleFxA, 5, 270, u"1/1", 0, 101},
      {ModuleFxA, 26, 272, u"1/32T", 2, 116},
      {ModuleFxA, 26, 274, u"1/4", 4, 1},
      {ModuleFxA, 28, 274, u"0", 4, 0},
      {ModuleFxB, 22, 289, u"-60", 4, 0},
      {ModuleFxB, 22, 288, u"-60", 3, kUnchanged},
      {ModuleFxB, 36, 285, u"50", 0, kUnchanged},  // FX B has models 0 .. 34
      {ModuleFxA, 36, 270, u"50", 0, 50},
      {ModuleFxA, 0, 284, u"3", 14, 126},
      // DELAY time words by their sync flag
      {ModuleDelay, 0, 240, u"500", 2, 480, 4, 0},
      {ModuleDelay, 0, 240, u"1/8", 2, kUnchanged, 4, 0},
      {ModuleDelay, 0, 240, u"1/8D", 2, (4 << 12) | (kSentinel & 0x0FFF), 4, 1},
      {ModuleDelay, 0, 240, u"300", 2, kUnchanged, 4, 1},
      {ModuleDelay, 0, 240, u"500", 2, kUnchanged, 4, 2},
      {ModuleDelay, 2, 241, u"300", 3, 280, 5, 0},
      {ModuleDelay, 7, 242, u"1/16T", 4, (8 << 12) | (kSentinel & 0x0FFF), 12, 1},
      {ModuleDelay, 8, 248, u"2000", 10, 1980, 18, 0},
      {ModuleDelay, 7, 249, u"-60", 11, 0},
      {ModuleDelay, 0, 249, u"-60", 11, kUnchanged},
      {ModuleDelay, 0, 254, u"3", 17, 126},
      {ModuleDelay, 7, 243, u"-100", 5, 0},
      // NS, EQ, TONE CAP
      {ModuleNs, 0, 212, u"1", 2, kUnchanged},
      {ModuleNs, 1, 212, u"3", 2, 126},
      {ModuleEq, 7, 222, u"5", 2, 47},
      {ModuleEq, 6, 221, u"18000", 1, 17970},
      {ModuleEq, 0, 226, u"1", 6, kUnchanged},
      {ModuleEq, 0, 236, u"0", 16, 0},
      {ModuleToneCap, 0, 218, u"-60", 3, 0},
      {ModuleVol, 0, 268, u"50", 1, 50},
  };
  for (const auto& c : cases) {
    SetUp();
    // The model and the mode word go in after SetUp, which would overwrite them, and before the
    // commit, which depends on them.
    Edit(c.module).model = static_cast<uint8_t>(c.model);
    if (c.setWord >= 0) Edit(c.module).words[c.setWord] = static_cast<uint16_t>(c.setValue);
    Commit(c.label, 0, c.text);
    int expected = c.expected == kUnchanged ? kSentinel : c.expected;
    EXPECT_EQ(Edit(c.module).words[c.word], expected)
        << "label " << c.label << " model " << c.model << " text " << Narrow(c.text);
    // No other word of the record changed (the set-up word apart).
    for (int w = 0; w < kModuleWordCount; ++w) {
      // The word under test was checked above, and the mode word holds the value the case gave it,
      // so neither can be compared with the marker.
      if (w == c.word || w == c.setWord) continue;
      EXPECT_EQ(Edit(c.module).words[w], kSentinel) << "label " << c.label << " word " << w;
    }
  }
}

// Label 267 belongs to the VOL module but stores outside its record. The refused 101 must leave
// the 100 of the first commit, and the last loop shows that no VOL word was touched.
TEST_F(TypedCommitTest, VolPositionIsAByteOfTheCtrlSettings) {
  Commit(267, 0, u"100");
  EXPECT_EQ(g_CtrlSettings.volPosition, 100);
  Commit(267, 0, u"101");
  EXPECT_EQ(g_CtrlSettings.volPosition, 100);
  for (uint16_t w : Edit(ModuleVol).words) EXPECT_EQ(w, kSentinel);
}

TEST_F(TypedCommitTest, IdsWithoutACaseStoreNothing) {
  // The ids sit in gaps and at the edges of the dispatch: 219 and 255 pass the panel range yet
  // match no label, 300 and 351 lie just outside it, and 324 and 348 are list rows, which count as
  // clicked ids and not as views.
  const int views[] = {0, 219, 255, 300, 313, 321, 324, 348, 351, 9999, -1};
  for (int view : views) {
    SetUp();
    // 188 and "50" would store a value if 188 were the view, so this also shows that the clicked
    // id alone selects nothing.
    Commit(view, 188, u"50");
    for (int m = 1; m <= kModuleRecordCount; ++m) {
      for (uint16_t w : Edit(m).words) ASSERT_EQ(w, kSentinel) << view;
    }
    EXPECT_EQ(g_SystemSettings.general[10], 0xEE);
  }
}

// The mode decides which tempo receives the value, and the other must keep its marker. Mode 2
// stores in neither. 260 is accepted and 260.1 refused, so the limit is tested on the typed
// number, before it is cut to tenths.
TEST_F(TypedCommitTest, TempoField) {
  const std::tuple<int, const char16_t*, int, int> cases[] = {
      // tempo mode, text, preset tempo, global tempo
      {0, u"120.57", 1205, kUnchanged}, {0, u"260", 2600, kUnchanged},
      {0, u"40", 400, kUnchanged},      {0, u"39.9", kUnchanged, kUnchanged},
      {0, u"260.1", kUnchanged, kUnchanged}, {1, u"99.5", kUnchanged, 995},
      {2, u"120", kUnchanged, kUnchanged},   {0, u"x", kUnchanged, kUnchanged},
  };
  for (const auto& [mode, text, preset, global] : cases) {
    SetUp();
    g_SystemSettings.general[16] = static_cast<uint8_t>(mode);
    Commit(kTempoField, 0, text);
    EXPECT_EQ(g_EditPreset.tempo, preset == kUnchanged ? kSentinel : preset) << Narrow(text);
    EXPECT_EQ(g_CtrlSettings.globalTempo, global == kUnchanged ? kSentinel : global);
  }
}

// One slot is followed through a missing capture, two accepted names, an unknown kind and rows
// outside the list. The steps build on each other, so their order matters.
TEST_F(TypedCommitTest, ToneCaptureSlotRename) {
  // SetUp does not reset the slot names, so the old one is kept here and put back at the end.
  const std::u16string before = g_ToneCapSlotNames[15];
  Edit(ModuleToneCap).words[5] = 1;
  // With row 10 at the top, row 329 is the sixth one shown, slot 15.
  g_ListScrollMemory[4] = 10;
  Commit(kModelListView, 329, u"Clean");
  EXPECT_EQ(g_ToneCapSlotNames[15], before);  // no capture of kind 1 there
  // Marks slot 15 as holding a capture of kind 1, the kind chosen in word 5 above; the same commit
  // now succeeds.
  g_ToneCapSlotKinds[1 * 50 + 15] = 1;
  Commit(kModelListView, 329, u"Clean");
  EXPECT_EQ(g_ToneCapSlotNames[15], u"16:Clean");
  // Digits are a name here, not a value, and the new name replaces the old one instead of being
  // added to it.
  Commit(kModelListView, 329, u"123");
  EXPECT_EQ(g_ToneCapSlotNames[15], u"16:123");
  Edit(ModuleToneCap).words[5] = 3;  // no such kind
  Commit(kModelListView, 329, u"Other");
  EXPECT_EQ(g_ToneCapSlotNames[15], u"16:123");
  // A row past the last slot.
  Edit(ModuleToneCap).words[5] = 1;
  // Row 348 would now be slot 40 + 24 = 64, past the last slot 49.
  g_ListScrollMemory[4] = 40;
  EXPECT_EQ(ToneCapSlotOfRow(348), -1);
  Commit(kModelListView, 348, u"Far");
  // 323 is one below the first row id, so it is refused before the scroll position counts.
  Commit(kModelListView, 323, u"Far");
  EXPECT_EQ(g_ToneCapSlotNames[15], u"16:123");
  g_ToneCapSlotNames[15] = before;
}

// A case selected by the page and the clicked id.
struct PageCase {
  int view;
  int clicked;
  const char16_t* text;
  int byteOffset;  // SystemSettings byte, or OutputSettings byte for view 7
  int expected;
  int setup = 0;   // view 5: the system output; view 7: the EQ group
};

// On view 5 the chosen output moves the target: label 301 writes byte 1 for output 0, byte 4 for
// output 1 and nothing for output 2. On view 7 the groups lie 18 bytes apart, so label 306 writes
// at byte 4 for group 0 and at byte 22 for group 1. Its value is an offset from 40: 1000 gives
// 960. Label 307 counts half steps from -10, so 0.25 gives 20.5, cut to 20.
TEST_F(TypedCommitTest, SystemAndGlobalEqPages) {
  const PageCase cases[] = {
      {5, 300, u"-60", 0, 1},    {5, 300, u"-59.9", 0, 2}, {5, 300, u"-50", 0, 2},
      {5, 300, u"-45", 0, 2},    {5, 300, u"0", 0, 9},     {5, 300, u"0.2", 0, 10},
      {5, 300, u"5.6", 0, 21},   {5, 300, u"6", 0, 21},    {5, 300, u"-61", 0, kUnchanged},
      {5, 300, u"6.5", 0, kUnchanged},
      {5, 301, u"40", 1, 40},    {5, 301, u"40", 4, 40, 1}, {5, 301, u"40", 1, kUnchanged, 2},
      {5, 302, u"-100", 3, 0},   {5, 302, u"0", 3, 100},   {5, 302, u"100", 3, 200},
      {5, 302, u"150", 3, kUnchanged}, {5, 302, u"-100", 6, 0, 1},
      {5, 303, u"55", 10, 55},   {5, 305, u"56", 12, 56},  {5, 306, u"50", 10, kUnchanged},
      {7, 306, u"1000", 22, 960, 1}, {7, 307, u"0.25", 24, 20, 1}, {7, 307, u"-10", 24, 0, 1},
      {7, 313, u"0", 36, 0, 1},  {7, 313, u"20000", 36, 1, 1}, {7, 312, u"800", 52, 800, 2},
      {7, 306, u"39", 22, kUnchanged, 1}, {7, 306, u"1000", 22, kUnchanged, 3},
      {7, 305, u"1000", 22, kUnchanged, 1}, {7, 306, u"40", 4, 0, 0},
  };
  for (const auto& c : cases) {
    SetUp();
    if (c.view == 5) {
      // The output has to be set after SetUp, which clears the whole record.
      g_SystemSettings.systemOutput = static_cast<uint8_t>(c.setup);
      Commit(5, c.clicked, c.text);
      // Reading by byte offset checks the layout of the record along with the value, which a check
      // through the field names would not do.
      const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&g_SystemSettings);
      EXPECT_EQ(bytes[c.byteOffset], c.expected == kUnchanged ? 0xEE : c.expected)
          << c.clicked << " " << Narrow(c.text);
    } else {
      g_OutputSettings.eqOutput = static_cast<uint8_t>(c.setup);
      Commit(7, c.clicked, c.text);
      const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&g_OutputSettings);
      // EQ values are 16-bit words with the low byte first, so the two bytes are joined in that
      // order.
      uint16_t word = static_cast<uint16_t>(bytes[c.byteOffset] | (bytes[c.byteOffset + 1] << 8));
      EXPECT_EQ(word, c.expected == kUnchanged ? kSentinel : c.expected)
          << c.clicked << " " << Narrow(c.text);
    }
  }
}

// Labels 879 and 320 share the word at byte 6 from opposite ends: 30 is stored as 70 by the first
// and as 30 by the second. The subtraction comes before the cut, so 30.5 gives 69.5 and then 69,
// not 70.
TEST_F(TypedCommitTest, FxLoopLabels) {
  const std::tuple<int, const char16_t*, int, int> cases[] = {
      // label, text, record byte offset, expected
      {318, u"0", 2, 120},  {318, u"6", 2, 132},   {319, u"-60", 4, 0},  {319, u"7", 4, kUnchanged},
      {879, u"0", 6, 100},  {879, u"100", 6, 0},   {879, u"30", 6, 70},  {879, u"30.5", 6, 69},
      {320, u"100", 6, 100}, {320, u"30", 6, 30},
  };
  for (const auto& [label, text, offset, expected] : cases) {
    SetUp();
    Commit(label, 0, text);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&g_EditPreset.fxLoop);
    uint16_t word = static_cast<uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
    EXPECT_EQ(word, expected == kUnchanged ? kSentinel : expected) << label << Narrow(text);
  }
}

// A program name is a bank number and a letter, three to a bank: "12B" gives 11 * 3 + 1 = 34, and
// "85c" gives 84 * 3 + 2 = 254, the last one. Number rows are more lenient than panel labels:
// "abc" stores 0 there.
TEST_F(TypedCommitTest, MidiTables) {
  const std::tuple<int, const char16_t*, int, int> cases[] = {
      // clicked, text, SystemSettings byte, expected
      {857, u"64", 48, 64},   {857, u"128", 48, kUnchanged}, {857, u"-1", 48, kUnchanged},
      {857, u"abc", 48, 0},   {857, u"12ab", 48, 12},        {866, u"127", 57, 127},
      {870, u"12B", 300, 34}, {870, u"85c", 300, 254},       {870, u"1a", 300, 0},
      {870, u"01A", 300, 0},  {870, u"86A", 300, kUnchanged}, {870, u"5D", 300, kUnchanged},
      {870, u"0A", 300, kUnchanged}, {870, u"A1", 300, kUnchanged},
      {870, u"100A", 300, kUnchanged}, {878, u"2b", 308, 4},
  };
  for (const auto& [clicked, text, offset, expected] : cases) {
    SetUp();
    // The two lists scroll separately, and unequal positions make a mix-up show as a wrong byte.
    g_PresetProgramTop = 10;
    g_ProgramMapTop = 5;
    g_MidiListEditFlagsRef[0] = g_MidiListEditFlagsRef[1] = 1;
    Commit(349, clicked, text);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&g_SystemSettings);
    EXPECT_EQ(bytes[offset], expected == kUnchanged ? 0xEE : expected) << clicked << Narrow(text);
    // Ids below 867 belong to the first list. Its edit flag must drop even when the text was
    // refused, while the flag of the other list stays up.
    EXPECT_EQ(g_MidiListEditFlagsRef[clicked < 867 ? 0 : 1], 0);
    EXPECT_EQ(g_MidiListEditFlagsRef[clicked < 867 ? 1 : 0], 1);
  }
}

// A MERGE value label: the EXP page is the open view.
struct MergeCase {
  int module;  // the module whose model is set
  int model;
  int label;
  const char16_t* text;
  int writtenModule;
  int word;  // -2, -4, -6: FX LOOP record bytes
  int expected;
  int setWord = -1;
  int setValue = 0;
};

// The model and mode words are set in the edit copy, but the value must land in the MERGE copy.
// The rules differ from the panel: "1/4T" is read as the number 1, and with tenths in force gives
// 10. DELAY labels 628 and 629 trade words by model: word 7 belongs to 628 with model 12 and to
// 629 with model 0, so the cases check both sides of the exchange.
TEST_F(TypedCommitTest, MergeLabels) {
  const MergeCase cases[] = {
      {ModuleSynth, 0, 510, u"1000", ModuleSynth, 16, 940, 15, 0},
      {ModuleSynth, 0, 510, u"12.3", ModuleSynth, 16, 123, 15, 2},
      {ModuleSynth, 0, 510, u"1/4T", ModuleSynth, 16, 10, 15, 2},  // numbers only
      {ModuleSynth, 0, 510, u"50", ModuleSynth, 16, kUnchanged, 15, 3},
      {ModuleSynth, 0, 517, u"100", ModuleSynth, 26, 100, 25, 1},
      {ModuleSynth, 0, 517, u"100.5", ModuleSynth, 26, kUnchanged, 25, 1},
      {ModuleSynth, 0, 521, u"7", ModuleSynth, 30, 7},
      {ModuleSynth, 0, 506, u"1/4", ModuleSynth, 9, 8},
      {ModuleComp, 7, 525, u"0", ModuleComp, 1, 0},
      {ModuleComp, 7, 524, u"1", ModuleComp, 0, 0},
      {ModuleComp, 7, 524, u"20", ModuleComp, 0, 95},
      {ModuleComp, 0, 527, u"50", ModuleComp, 3, kUnchanged},
      {ModuleComp, 7, 533, u"12", ModuleComp, 9, 184},
      {ModuleWah, 6, 534, u"1/8d", ModuleWah, 0, 1},
      {ModuleWah, 0, 535, u"0.3", ModuleWah, 1, 0},
      {ModuleWah, 0, 535, u"2", ModuleWah, 1, 17},
      {ModuleWah, 0, 535, u"4", ModuleWah, 1, 37},
      {ModuleFxB, 28, 611, u"0", ModuleFxB, 4, 0},
      {ModuleFxB, 28, 611, u"1000", ModuleFxB, 4, 19001},
      {ModuleFxA, 28, 545, u"1000", ModuleFxA, 4, 19001},
      {ModuleFxA, 28, 541, u"1/8", ModuleFxA, 0, 1},
      {ModuleDelay, 0, 630, u"-100", ModuleDelay, 8, 0},
      {ModuleDelay, 0, 630, u"0", ModuleDelay, 8, 100},
      {ModuleDelay, 0, 630, u"100", ModuleDelay, 8, 200},
      {ModuleDelay, 8, 633, u"-100", ModuleDelay, 11, 0},
      {ModuleDelay, 3, 633, u"-100", ModuleDelay, 11, kUnchanged},
      {ModuleDelay, 12, 628, u"-60", ModuleDelay, 7, 0},
      {ModuleDelay, 12, 628, u"-60", ModuleDelay, 6, kUnchanged},
      {ModuleDelay, 0, 628, u"50", ModuleDelay, 6, 50},
      {ModuleDelay, 12, 629, u"-60", ModuleDelay, 7, kUnchanged},
      {ModuleDelay, 0, 629, u"-60", ModuleDelay, 7, 0},
      {ModuleDelay, 0, 624, u"19", ModuleDelay, 2, kUnchanged},
      {ModuleDelay, 0, 624, u"2000", ModuleDelay, 2, 1980, 4, 1},  // sync flag plays no part
      {ModuleDelay, 7, 627, u"-100", ModuleDelay, 5, 0},
      {ModuleDelay, 7, 627, u"50", ModuleDelay, 5, 150},
      {ModuleEq, 5, 599, u"3", ModuleEq, 10, kUnchanged},
      {ModuleEq, 7, 599, u"30", ModuleEq, 10, 0},
      {ModuleCab, 0, 577, u"30", ModuleCab, 11, 70},
      {ModuleCab, 0, 578, u"30", ModuleCab, 11, 30},
      {ModuleCab, 0, 574, u"0", ModuleCab, 7, 0},
      {ModuleNs, 0, 581, u"50", ModuleNs, 2, kUnchanged},
      {ModuleToneCap, 0, 587, u"6", ModuleToneCap, 3, 132},
      {ModuleReverb, 10, 647, u"50", ModuleReverb, 8, kUnchanged},
      {ModuleReverb, 0, 649, u"3", ModuleReverb, 10, 126},
      {ModuleVol, 0, 651, u"50", ModuleVol, 1, 50},
      {ModuleFxLoop, 0, 880, u"30", ModuleFxLoop, -6, 70},
      {ModuleFxLoop, 0, 880, u"30.5", ModuleFxLoop, -6, 69},
      {ModuleFxLoop, 0, 655, u"30", ModuleFxLoop, -6, 30},
      {ModuleFxLoop, 0, 653, u"6", ModuleFxLoop, -2, 132},
      {ModuleFxLoop, 0, 654, u"-60", ModuleFxLoop, -4, 0},
      {ModuleSynth, 0, 522, u"5", ModuleSynth, 0, kUnchanged},
      {ModuleToneCap, 0, 588, u"5", ModuleToneCap, 4, kUnchanged},
  };
  for (const auto& c : cases) {
    SetUp();
    // FX LOOP has its own record without a model or numbered words, so there is nothing to
    // prepare.
    if (c.module != ModuleFxLoop) {
      Edit(c.module).model = static_cast<uint8_t>(c.model);
      if (c.setWord >= 0) Edit(c.module).words[c.setWord] = static_cast<uint16_t>(c.setValue);
    }
    // The MERGE page shows the labels of one module at a time, so the module has to be selected
    // before the commit.
    g_SelectedModule = c.module;
    Commit(8, c.label, c.text);
    const int expected = c.expected == kUnchanged ? kSentinel : c.expected;
    // A negative word is a byte offset with its sign turned: -6 reads bytes 6 and 7 of the FX LOOP
    // record.
    if (c.word < 0) {
      const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&g_MergeModuleArea.fxLoop);
      EXPECT_EQ(bytes[-c.word] | (bytes[-c.word + 1] << 8), expected) << c.label;
    } else {
      EXPECT_EQ(Merge(c.writtenModule).words[c.word], expected)
          << "label " << c.label << " model " << c.model << " " << Narrow(c.text);
    }
    // The edit copy is never written by a MERGE label.
    for (int w = 0; w < kModuleWordCount; ++w) {
      // The mode word was changed by the case itself, and FX LOOP has no words to compare.
      if (c.module == ModuleFxLoop || w == c.setWord) continue;
      EXPECT_EQ(Edit(c.module).words[w], kSentinel);
    }
  }
  // EQ model 5 takes label 599 on its second page.
  SetUp();
  Edit(ModuleEq).model = 5;
  // On page 0 the table expects this same text to be refused; here it must store (3 + 60) * 2 =
  // 126.
  g_PanelPages[1] = 1;
  Commit(8, 599, u"3");
  EXPECT_EQ(Merge(ModuleEq).words[10], 126);
}

}  // namespace
