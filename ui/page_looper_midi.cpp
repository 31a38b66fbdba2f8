/*
 * Paints the LOOPER page and the MIDI page with its three scrolling tables. DrawMidiPage also
 * handles clicks while it paints: it first turns a tab click into g_MidiListMode, then stores a
 * radio click in the settings byte that this mode selects, and only then draws the radio, the
 * channel list and the open table. The first shown row and the selected row of each table live in
 * globals, so they persist between paints until ResetMidiPageState.
 */
#include "ui/page_looper_midi.h"

#include "catalogue/option_lists.h"
#include "catalogue/preset_record.h"
#include "catalogue/settings_records.h"
#include "link/link_state.h"
#include "link/link_ui_state.h"
#include "link/transfer_state.h"
#include "ui/back_buffer.h"
#include "ui/draw.h"
#include "ui/drop_down_list.h"
#include "ui/image_table.h"
#include "ui/layout_tables.h"
#include "ui/number_format.h"
#include "ui/text_styles.h"
#include "ui/ui_state.h"


// The first index is the column and the second the row, so an entry must be inserted at the same
// place in all three columns. Row 16, for example, reads TAP TEMPO, 30, 0-127.
const std::u16string g_MidiCcChart[3][kMidiCcChartRows] = {
    {u"BANK SELECT", u"COMP ON/OFF", u"WAH ON/OFF", u"FX A ON/OFF", u"OD/DS ON/OFF",
     u"AMP ON/OFF", u"CAB ON/OFF", u"NS ON/OFF", u"TONE CAP ON/OFF", u"EQ ON/OFF",
     u"FX B ON/OFF", u"FX LOOP ON/OFF", u"DELAY ON/OFF", u"REVERB ON/OFF",
     u"LOOPER ENTER/EXIT", u"TUNER ENTER/EXIT", u"TAP TEMPO", u"LOOPER REC/DUB",
     u"LOOPER ONCE", u"STOP", u"CLEAR", u"UNDO/REDO", u"REVERSE", u"1/2 SPEED",
     u"EXP1 PEDAL", u"EXP2 PEDAL", u"CTRL 1", u"CTRL 2", u"CTRL 3", u"CTRL A", u"CTRL B",
     u"CTRL C"},
    {u"0",  u"10", u"11", u"12", u"13", u"14", u"15", u"16", u"17", u"18", u"19",
     u"20", u"21", u"22", u"23", u"24", u"30", u"50", u"51", u"52", u"53", u"54",
     u"55", u"56", u"57", u"58", u"60", u"61", u"62", u"63", u"64", u"65"},
    {u"0-1",   u"0-127", u"0-127", u"0-127", u"0-127", u"0-127", u"0-127", u"0-127",
     u"0-127", u"0-127", u"0-127", u"0-127", u"0-127", u"0-127", u"0-127", u"0-127",
     u"0-127", u"0-127", u"0-127", u"0-127", u"0-127", u"0-127", u"0-127", u"0-127",
     u"0-127", u"0-127", u"0-127", u"0-127", u"0-127", u"0-127", u"0-127", u"0-127"},
};


int g_PresetProgramTop = 0;
int g_ProgramMapTop = 0;
int g_CcChartTop = 0;
// Selected rows, counted from the start of the table and not from the first shown row. Index 0
// belongs to view 693, 1 to view 695 and 2 to view 694.
int g_MidiTableRow[3] = {};

namespace {

// Gives the hook a callable start value, so DrawLooperPage needs no null check.
int NoDownload() { return 0; }

constexpr int kTab689 = 689;
constexpr int kTab690 = 690;
constexpr int kChannelControl = 692;
constexpr int kProgramTableView = 693;
constexpr int kCcChartView = 694;
constexpr int kProgramMapView = 695;
// Shares the number 695 with kProgramMapView. The two don't clash because this one is compared
// with g_ClickedControlId and the other with g_OpenPopup.
constexpr int kRadioOn = 695;
constexpr int kRadioOff = 696;
constexpr int kPresetEntries = 255;
constexpr int kProgramMapEntries = 256;

const ControlRect& Ctl(int row) { return g_ControlRects[row]; }

void DrawTable(int view) {
  const ControlRect& area = Ctl(144);
  const ControlRect& bar = Ctl(145);
  int t = 0;
  int s = 0;
  int background = 0;
  switch (view) {
    case kProgramTableView:
      t = g_PresetProgramTop;
      s = g_MidiTableRow[0];
      background = 235;
      break;
    case kCcChartView:
      t = g_CcChartTop;
      s = g_MidiTableRow[2];
      background = 236;
      break;
    case kProgramMapView:
      t = g_ProgramMapTop;
      s = g_MidiTableRow[1];
      background = 237;
      break;
    default:
      return;
  }
  DrawImage(background, 342, 166);
  if (g_HoverControlId == 699) DrawImage(166, Ctl(143).left, Ctl(143).top);
  if (view == kCcChartView) {
    // The thumb moves a fixed distance per scrolled row, cut to whole pixels: with t at 10 it sits
    // 130 below the bar's top here, but only 10 below it in the two longer tables.
    DrawImage(239, bar.left + 2, static_cast<int>(bar.top + t * 13.05));
  } else {
    DrawImage(239, bar.left + 1, static_cast<int>(bar.top + t * 1.07));
  }

  // The highlight steps 23.91 per row while the texts step 24. With s at 5 and t at 2 it starts 71
  // below the area's top, and the text of that row 74 below.
  const double selY = area.top + (s - t) * 23.91;
  const int y = static_cast<int>(selY);
  // A selected row that is scrolled out, or that would not fit completely above the bottom edge,
  // gets no highlight.
  if (area.top <= y && y <= area.bottom - 23.91) {
    switch (view) {
      case kProgramTableView:
        FillSolidRect(g_BackBufferDC, area.left, y, area.right, y + 23, kListCurrentFill);
        DrawImage(238, area.left + 316, y + 4);
        break;
      case kCcChartView:
        FillSolidRect(g_BackBufferDC, area.left, y, area.right + 1, y + 23, kListCurrentFill);
        break;
      default:
        FillSolidRect(g_BackBufferDC, area.left - 1, y, area.right, y + 23, kListCurrentFill);
        DrawImage(238, area.left + 327, y + 4);
        break;
    }
  }

  // The texts come after the highlight, which would otherwise paint over the selected row.
  const TextStyle& style19 = g_TextStyles[19];
  for (int i = 0; i < kMidiTableShownRows; ++i) {
    const int n = t + i;
    const int rowY = area.top + 24 * i + 2;
    // Rows beyond the table's entries (a first row the pointer input left
    // out of range) show nothing.
    if (n < 0) continue;
    if (view == kProgramTableView) {
      if (n >= kPresetEntries) continue;
      DrawTextAt(g_BackBufferDC, style19, area.left + 97, rowY, g_PresetSlotLabels[n]);
      DrawTextAt(g_BackBufferDC, style19, area.right - 97, rowY,
                 FormatInt(g_SystemSettings.midiProgramTable[n]));
    } else if (view == kCcChartView) {
      if (n >= kMidiCcChartRows) continue;
      DrawTextAt(g_BackBufferDC, g_TextStyles[21], area.left + 79, rowY, g_MidiCcChart[0][n]);
      DrawTextAt(g_BackBufferDC, g_TextStyles[21], area.left + 192, rowY, g_MidiCcChart[1][n]);
      DrawTextAt(g_BackBufferDC, g_TextStyles[21], area.left + 307, rowY, g_MidiCcChart[2][n]);
    } else {
      if (n >= kProgramMapEntries) continue;
      // The 256 entries are shown as two runs of 128: entry 127 reads 0 and 127, entry 130 reads 1
      // and 2.
      DrawTextAt(g_BackBufferDC, style19, area.left + 54, rowY, n <= 127 ? u"0" : u"1");
      DrawTextAt(g_BackBufferDC, style19, area.left + 163, rowY, FormatInt(n <= 127 ? n : n - 128));
      DrawTextAt(g_BackBufferDC, style19, area.left + 302, rowY,
                 g_PcMapSlotLabels[g_SystemSettings.midiProgramMap[n]]);
    }
  }
}

}  // namespace

LooperPageHooks g_LooperPageHooks = {NoDownload};

void ResetLooperPageHooks() { g_LooperPageHooks = {NoDownload}; }

void ResetMidiPageState() {
  g_PresetProgramTop = 0;
  g_ProgramMapTop = 0;
  g_CcChartTop = 0;
  for (int& r : g_MidiTableRow) r = 0;
}

void DrawLooperPage() {
  DrawImage(227, 342, 166);
  // Either condition is enough to show the percentage, and the hook isn't called when sending is
  // already paused.
  if (g_SendPaused.load() != 0 || g_LooperPageHooks.looperDownloadActive() != 0) {
    std::u16string text = FormatInt(g_TransferPercent.load()) + u"%";
    DrawTextAt(g_BackBufferDC, g_TextStyles[1], Ctl(130).left - 100, Ctl(130).top, text);
  }
  switch (g_HoverControlId) {
    case 686: DrawImage(228, Ctl(128).left, Ctl(128).top); break;
    case 687: DrawImage(226, Ctl(129).left, Ctl(129).top); break;
    case 688: DrawImage(166, Ctl(130).left, Ctl(130).top); break;
    default: break;
  }
}

void DrawMidiPage() {
  uint8_t* b = g_SystemSettings.general;
  DrawImage(229, 342, 166);
  // This must run before the option byte is chosen further down, so that a tab click selects the
  // right byte in the same paint. Other clicks leave the mode as it is.
  if (g_ClickedControlId == kTab690) {
    g_MidiListMode = 0;
  } else if (g_ClickedControlId == kTab689) {
    g_MidiListMode = 1;
  }

  // A value other than 689 shows the other tab. The tab decides the channel byte, 34 or 31, while
  // g_MidiListMode decides the radio byte.
  const bool tab689 = g_MidiPageTab == kTab689;
  const ControlRect& field = Ctl(135);
  if (tab689) {
    DrawImage(229, 342, 166);
    DrawImage(232, Ctl(133).left, Ctl(133).top);
    DrawTextAt(g_BackBufferDC, g_TextStyles[1], field.left + 84, field.top + 3,
               OptionText(g_MidiChannelNames2, kMidiChannel2NameCount, b[34]));
  } else {
    DrawImage(230, 342, 166);
    DrawImage(231, Ctl(132).left, Ctl(132).top);
    DrawTextAt(g_BackBufferDC, g_TextStyles[1], field.left + 84, field.top + 3,
               OptionText(g_MidiChannelNames, kMidiChannelNameCount, b[31]));
  }

  switch (g_HoverControlId) {
    case 691: DrawImage(166, Ctl(134).left, Ctl(134).top); break;
    case kChannelControl: DrawImage(13, field.left + 170, field.top); break;
    case 693: DrawImage(233, Ctl(136).left, Ctl(136).top); break;
    case 694:
      if (!tab689) DrawImage(234, Ctl(137).left, Ctl(137).top);
      break;
    default: break;
  }

  // A reference, so that the radio clicks below write straight into the settings.
  uint8_t& option = b[g_MidiListMode == 1 ? 35 : 32];
  if (g_ClickedControlId == kRadioOn) {
    option = 1;
    // The click is used up here. If it stayed, every later paint would store the same value again.
    g_ClickedControlId = 0;
  } else if (g_ClickedControlId == kRadioOff) {
    option = 0;
    g_ClickedControlId = 0;
  }
  // A byte other than 0 or 1 marks neither radio.
  if (option == 1) {
    DrawImage(156, Ctl(138).left + 4, Ctl(138).top + 4);
  } else if (option == 0) {
    DrawImage(156, Ctl(139).left + 3, Ctl(139).top + 4);
  }

  // The click is not cleared here: the list is redrawn on each paint for as long as this control
  // remains the clicked one.
  if (g_ClickedControlId == kChannelControl) {
    if (tab689) {
      DrawDropDownList(101, g_MidiChannelNames2, b[34]);
    } else {
      DrawDropDownList(83, g_MidiChannelNames, b[31]);
    }
  }

  // Comes last so that the table lies over the page and its channel list.
  if (g_OpenPopup == kProgramTableView || g_OpenPopup == kCcChartView ||
      g_OpenPopup == kProgramMapView) {
    DrawTable(g_OpenPopup);
  }
}
