/*
 * Paints the LOOPER and MIDI pages into a recording canvas and checks the texts, images and fills
 * they leave, with their pixel positions. A test writes the global settings bytes and UI state,
 * calls a painter, then searches the recorded operations. The MIDI painter also changes state, so
 * some tests check the clicked control, the tab and the option bytes after a paint. Operations
 * pile up on the canvas over successive paints, hence the Clear calls before a test looks at a
 * fresh picture.
 */
#include "ui/page_looper_midi.h"

#include <gtest/gtest.h>

#include "catalogue/option_lists.h"
#include "catalogue/settings_records.h"
#include "link/link_state.h"
#include "link/link_ui_state.h"
#include "link/transfer_state.h"
#include "link/link_reset.h"
#include "tests/support/recording_canvas.h"
#include "ui/back_buffer.h"
#include "ui/drop_down_list.h"
#include "ui/ui_state.h"

namespace {

// Kept at namespace scope because the hook is a plain function pointer: the lambda set in SetUp
// can capture nothing and has to read a global.
int g_DownloadMark = 0;

class LooperMidiPageTest : public ::testing::Test {
 protected:
  // The lists are emptied before they are initialised, and the hooks are reset before the test's
  // own download hook goes in, since a later reset would drop it. The tests start on the MIDI page
  // with tab 690 shown.
  void SetUp() override {
    g_SystemSettings = SystemSettings();
    ResetLinkState();
    ResetTransferState();
    ResetMidiPageState();
    ResetDropDownLists();
    InitDropDownLists();
    ResetLooperPageHooks();
    g_DownloadMark = 0;
    g_LooperPageHooks.looperDownloadActive = [] { return g_DownloadMark; };
    g_ClickedControlId = 0;
    g_HoverControlId = 0;
    g_OpenPopup = 0;
    g_OpenView = 349;
    g_MidiPageTab = 690;
    g_BackBufferDC = &canvas_;
  }
  // The canvas is a member of the fixture and dies with it, so the global pointer to it must be
  // cleared here.
  void TearDown() override {
    g_BackBufferDC = nullptr;
    g_OpenView = 0;
    g_OpenPopup = 0;
    g_ClickedControlId = 0;
    ResetLooperPageHooks();
    ResetDropDownLists();
  }
  // Keeps drawing order, so for a table column the index in the result is the shown row.
  std::vector<std::u16string> TextsAtX(int x) const {
    std::vector<std::u16string> out;
    for (const DrawOp& op : canvas_.Texts()) {
      if (op.left == x) out.push_back(op.text);
    }
    return out;
  }

  RecordingCanvas canvas_;
};

// Either a paused send or a running download is enough to show the percentage; with both at 0 it
// is absent. Image 227 is expected in all three cases.
TEST_F(LooperMidiPageTest, LooperPercentOnlyWhileATransferRuns) {
  struct Case { int paused, download; bool shown; };
  const Case cases[] = {{0, 0, false}, {1, 0, true}, {0, 1, true}};
  g_TransferPercent.store(42);
  for (const Case& c : cases) {
    canvas_.Clear();
    g_SendPaused.store(static_cast<uint8_t>(c.paused));
    g_DownloadMark = c.download;
    DrawLooperPage();
    const DrawOp* text = canvas_.FindText(u"42%");
    EXPECT_EQ(text != nullptr, c.shown) << c.paused << c.download;
    if (text) {
      EXPECT_EQ(text->left, 414);
      EXPECT_EQ(text->top, 296);
    }
    EXPECT_NE(canvas_.FindImage(227), nullptr);
  }
  g_SendPaused.store(0);
}

// Both option bytes start at 7, a value neither radio writes, so a write to the wrong mode's byte
// shows up. Radio 695 stores 1 and radio 696 stores 0, in byte 32 for tab 690 and in byte 35 for
// tab 689.
TEST_F(LooperMidiPageTest, RadioClickSetsTheOptionOfTheShownMode) {
  struct Case { int tabClick; int radio; int byte; int value; };
  const Case cases[] = {{690, 695, 32, 1}, {689, 695, 35, 1}, {690, 696, 32, 0}, {689, 696, 35, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tabClick << " " << c.radio);
    g_SystemSettings.general[32] = 7;
    g_SystemSettings.general[35] = 7;
    g_ClickedControlId = c.tabClick;
    DrawMidiPage();  // the tab click sets the mode
    g_ClickedControlId = c.radio;
    DrawMidiPage();
    EXPECT_EQ(g_ClickedControlId, 0);
    EXPECT_EQ(g_SystemSettings.general[c.byte], c.value);
    int other = c.byte == 32 ? 35 : 32;
    EXPECT_EQ(g_SystemSettings.general[other], 7);
    EXPECT_EQ(g_MidiListMode, c.tabClick == 689 ? 1 : 0);
  }
}

// Before any tab click the page shows tab 689, the one the list mode
// starts with: its picture, its channel and the radio of its option byte.
TEST_F(LooperMidiPageTest, StartStateShowsTab689WithItsOption) {
  // Undoes the tab 690 chosen in SetUp, which would otherwise hide the start state. Bytes 35 and
  // 32 then get different options, so reading the other tab's byte would move the radio.
  ResetLinkUiState();
  g_SystemSettings.general[34] = 3;
  g_SystemSettings.general[35] = 1;
  g_SystemSettings.general[32] = 0;
  DrawMidiPage();
  EXPECT_EQ(g_MidiPageTab, 689);
  EXPECT_EQ(g_MidiListMode, 1);
  EXPECT_NE(canvas_.FindImage(232), nullptr);
  EXPECT_EQ(canvas_.FindImage(231), nullptr);
  EXPECT_NE(canvas_.FindText(u"4"), nullptr);
  const DrawOp* radio = canvas_.FindImage(156);
  ASSERT_NE(radio, nullptr);
  EXPECT_EQ(radio->left, 517 + 4);  // option 1: radio 695
}

// Channel bytes count from 0 and are shown from 1: byte 3 reads "4", while 16 reads "Omni". Tab
// 690 takes its channel from byte 31 and tab 689 from byte 34.
TEST_F(LooperMidiPageTest, ChannelTextsAndListsByTab) {
  g_SystemSettings.general[31] = 16;
  g_SystemSettings.general[34] = 3;
  DrawMidiPage();
  EXPECT_NE(canvas_.FindText(u"Omni"), nullptr);
  EXPECT_NE(canvas_.FindImage(230), nullptr);

  canvas_.Clear();
  g_MidiPageTab = 689;
  DrawMidiPage();
  EXPECT_NE(canvas_.FindText(u"4"), nullptr);
  EXPECT_NE(canvas_.FindImage(232), nullptr);

  // A channel byte past its list shows no text.
  canvas_.Clear();
  g_SystemSettings.general[34] = 40;
  DrawMidiPage();
  // 601, 331 is where the channel text of tab 689 would stand.
  for (const DrawOp& op : canvas_.Texts()) EXPECT_FALSE(op.left == 601 && op.top == 331);

  // Control 692 opens list 101 on tab 689 and list 83 on tab 690.
  canvas_.Clear();
  g_SystemSettings.general[34] = 3;
  g_ClickedControlId = 692;
  DrawMidiPage();
  // One text is the channel itself, the other ten are rows of the opened list.
  EXPECT_EQ(canvas_.Texts().size(), 1u + 10u);
  canvas_.Clear();
  g_MidiPageTab = 690;
  DrawMidiPage();
  // The channel of this tab is still "Omni", so "10" can only come from the list.
  EXPECT_NE(canvas_.FindText(u"10"), nullptr);
}

// The chart has 32 filled rows and shows 12, so 20 is the last first row and the rows shown are 20
// to 31. Selected row 23 is shown row 3, and its bar starts at 3 x 23.91 = 71.73, cut to 71 below
// the area's top.
TEST_F(LooperMidiPageTest, CcChartAtItsLastPosition) {
  g_OpenPopup = 694;
  g_CcChartTop = 20;
  g_MidiTableRow[2] = 23;
  DrawMidiPage();
  // Area row 144: 356, 238, 745, 525; columns at +79, +192, +307.
  std::vector<std::u16string> functions = TextsAtX(356 + 79);
  ASSERT_EQ(functions.size(), 12u);
  EXPECT_EQ(functions[0], u"CLEAR");
  EXPECT_EQ(functions[3], u"1/2 SPEED");
  EXPECT_EQ(functions[11], u"CTRL C");
  EXPECT_EQ(TextsAtX(356 + 192)[11], u"65");
  EXPECT_EQ(TextsAtX(356 + 307)[0], u"0-127");
  const DrawOp* thumb = canvas_.FindImage(239);
  ASSERT_NE(thumb, nullptr);
  EXPECT_EQ(thumb->left, 746);
  EXPECT_EQ(thumb->top, 238 + 261);
  bool bar = false;
  for (const DrawOp& op : canvas_.OfKind(DrawOpKind::Fill)) {
    if (op.colour == kListCurrentFill) {
      bar = true;
      EXPECT_EQ(op.top, 238 + 71);
      EXPECT_EQ(op.right, 746);
    }
  }
  EXPECT_TRUE(bar);
}

// From first row 125, shown row 2 is entry 127 (bank 0, program 127) and shown row 3 is entry 128
// (bank 1, program 0). Presets are labelled in threes: map value 4 gives 4 / 3 = 1 and remainder
// 1, hence "02B".
TEST_F(LooperMidiPageTest, ProgramMapAndProgramTableRows) {
  g_OpenPopup = 695;
  g_ProgramMapTop = 125;
  g_MidiTableRow[1] = 100;  // scrolled out: no bar
  g_SystemSettings.midiProgramMap[128] = 4;
  DrawMidiPage();
  std::vector<std::u16string> banks = TextsAtX(356 + 54);
  ASSERT_EQ(banks.size(), 12u);
  EXPECT_EQ(banks[2], u"0");
  EXPECT_EQ(banks[3], u"1");
  std::vector<std::u16string> programs = TextsAtX(356 + 163);
  EXPECT_EQ(programs[2], u"127");
  EXPECT_EQ(programs[3], u"0");
  EXPECT_EQ(TextsAtX(356 + 302)[3], u"02B");
  for (const DrawOp& op : canvas_.OfKind(DrawOpKind::Fill)) EXPECT_NE(op.colour, kListCurrentFill);

  canvas_.Clear();
  g_OpenPopup = 693;
  // The last shown row is 243 + 11 = 254, and 254 / 3 = 84 with remainder 2 gives "85C".
  g_PresetProgramTop = 243;
  g_MidiTableRow[0] = 254;
  g_SystemSettings.midiProgramTable[254] = 99;
  DrawMidiPage();
  std::vector<std::u16string> labels = TextsAtX(356 + 97);
  ASSERT_EQ(labels.size(), 12u);
  EXPECT_EQ(labels[11], u"85C");
  EXPECT_EQ(TextsAtX(745 - 97)[11], u"99");
  const DrawOp* mark = canvas_.FindImage(238);
  ASSERT_NE(mark, nullptr);
  EXPECT_EQ(mark->left, 356 + 316);
  EXPECT_EQ(mark->top, 238 + static_cast<int>(11 * 23.91) + 4);

  // A first row left beyond the table shows only the rows that exist.
  canvas_.Clear();
  g_PresetProgramTop = 250;
  DrawMidiPage();
  // Rows 250 to 254 exist, which makes five.
  EXPECT_EQ(TextsAtX(356 + 97).size(), 5u);
}

}  // namespace
