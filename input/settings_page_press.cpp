// Presses on the SYSTEM, GLOBAL EQ and MIDI pages. Each page owns every
// press while it is open and ends the click itself.
#include <mutex>

#include "catalogue/notice_texts.h"
#include "catalogue/settings_records.h"
#include "catalogue/state_mutex.h"
#include "input/hit_test.h"
#include "input/input_hooks.h"
#include "input/input_state.h"
#include "input/press_steps.h"
#include "link/link_state.h"
#include "link/link_ui_state.h"
#include "link/chain_starters.h"
#include "platform/window/message_box.h"
#include "ui/drop_down_list.h"
#include "ui/page_looper_midi.h"
#include "ui/param_slider.h"
#include "ui/ui_state.h"

namespace {

// The output whose bytes the SYSTEM page edits, kept to the two outputs.
// Caller holds g_StateMutex.
int SystemOutput() { return g_SystemSettings.systemOutput != 0 ? 1 : 0; }

// ---- SYSTEM -------------------------------------------------------------

bool PressSystemPopup(uint16_t x, uint16_t y) {
  // An open list takes the press before the popup's own rectangle is tested, so a list that
  // reaches past the popup's edge still gets its click. Lists 86 to 91 edit bytes 17 to 22: k = 2
  // pairs list 88 with byte 19.
  for (int k = 0; k < 6; ++k) {
    if (g_ColourListState[k] == kListStateOpen) {
      g_DropDownLists[86 + k].OnClickByte(x, y, SystemSettingsByte(17 + k));
      g_ColourListState[k] = kListStateClosed;
      return true;
    }
  }
  // The second set of lists keeps its states at 6 + k, after the first six. Lists 92 to 99 edit
  // bytes 23 to 30.
  for (int k = 0; k < 8; ++k) {
    if (g_ColourListState[6 + k] == kListStateOpen) {
      g_DropDownLists[92 + k].OnClickByte(x, y, SystemSettingsByte(23 + k));
      g_ColourListState[6 + k] = kListStateClosed;
      return true;
    }
  }
  if (!HitRect(x, y, 240, 18, 801, 376)) {
    g_ClickedControlId = 0;
    g_OpenPopup = 0;
    SetPageRegister(21, 0);
    return true;
  }
  {
    // The braces end this lock before the selector tests further down take the same mutex. The
    // rows are tested first, so they go by the selector as it stood before this press.
    std::lock_guard<StateMutex> lock(g_StateMutex);
    if (g_CtrlSettings.systemSelector == 0) {
      for (int k = 0; k < 6; ++k) {
        // Row 154, which would be id 2004, takes no press.
        if (k == 3) continue;
        if (HitRow(x, y, 151 + k)) {
          g_ClickedControlId = 2001 + k;
          // Only a closed list has its state changed here; a list in another state is left as it
          // is.
          if (g_ColourListState[k] == kListStateClosed) g_ColourListState[k] = 0;
        }
      }
    } else if (g_CtrlSettings.systemSelector == 1) {
      for (int k = 0; k < 8; ++k) {
        // Rows 160 and 164, which would be ids 2010 and 2014, are passed over in the same way.
        if (k == 3 || k == 7) continue;
        if (HitRow(x, y, 157 + k)) {
          g_ClickedControlId = 2007 + k;
          if (g_ColourListState[6 + k] == kListStateClosed) g_ColourListState[6 + k] = 0;
        }
      }
    }
  }
  if (HitRect(x, y, 278, 75, 509, 111)) {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    g_CtrlSettings.systemSelector = 0;
    SetPageRegister(35, 0);
  }
  if (HitRect(x, y, 531, 74, 764, 111)) {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    g_CtrlSettings.systemSelector = 1;
    SetPageRegister(36, 0);
  }
  if (HitRect(x, y, 483, 336, 560, 356)) {
    g_OpenPopup = 0;
    SetPageRegister(21, 0);
  }
  return true;
}

// The SYSTEM page elements 431 .. 447 (g_ChainGapRects rows 15 .. 31).
void PressSystemElements(uint16_t x, uint16_t y) {
  // The first row that holds the point gives the id 431 + row; the byte that goes with the id is
  // written under the lock, and the page register follows after it. This does not end the press:
  // PressSystemPage goes on to the labels and sliders.
  int hit = -1;
  for (int k = 0; k <= 16; ++k) {
    if (HitRect(x, y, g_ChainGapRects[15 + k])) {
      hit = k;
      break;
    }
  }
  // Row 14, which would be id 445, does nothing when pressed.
  if (hit < 0 || hit == 14) return;
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    // Id 444 is refused while byte 7 is 1, the rule PressSystemPage also applies to the value
    // label with k = 5. Both ids then keep their earlier values, and the code below works on
    // those.
    if (!(hit == 13 && *SystemSettingsByte(7) == 1)) {
      g_OpenPopup = 431 + hit;
      g_ClickedControlId = 431 + hit;
    }
    switch (g_OpenPopup) {
      case 436: *SystemSettingsByte(7) = 1; break;
      case 437:
        // Byte 12 goes to 50 only when byte 7 changes from 1 to 0, so the old value must be tested
        // before it is cleared. A second press on 437 leaves byte 12 alone.
        if (*SystemSettingsByte(7) == 1) *SystemSettingsByte(12) = 50;
        *SystemSettingsByte(7) = 0;
        break;
      case 438: *SystemSettingsByte(8) = 1; break;
      case 439: *SystemSettingsByte(8) = 0; break;
      case 440: *SystemSettingsByte(9) = 1; break;
      case 441: *SystemSettingsByte(9) = 0; break;
      case 446: g_OpenView = 0; break;
      default: break;
    }
  }
  // The lock ended with the block above, so the question for 447 waits for its answer without this
  // function holding g_StateMutex.
  const int id = g_ClickedControlId;
  if (id == 431) {
    SetPageRegister(26, 0);
  } else if (id >= 432 && id <= 435) {
    SetPageRegister(27, 0);
  } else if (id >= 436 && id <= 444) {
    SetPageRegister(30, 0);
  } else if (id == 446) {
    SetPageRegister(0, 0);
  } else if (id == 447) {
    const int answer = platform::ShowMessage(kMsgAskReset, kCaptionWarning,
                                             platform::MessageYesNo | platform::MessageIconWarning,
                                             platform::MessageOwner::MainWindow);
    // BeginFactoryReset runs only after a yes, and the second message appears only when it returns
    // false.
    if (answer == platform::AnswerYes && !BeginFactoryReset()) {
      platform::ShowMessage(kMsgResetLinkTaken, kCaptionWarning, platform::MessageOk, platform::MessageOwner::None);
    }
  }
}

// The popup ids that let a press reach the six sliders of the SYSTEM page.
bool IsSystemSliderRow(int popup) {
  return popup == 431 || popup == 433 || popup == 435 || popup == 442 || popup == 443 ||
         popup == 444;
}

}  // namespace

// The order of the tests decides who gets a press: the button for popup 2000 first, even over an
// open list, then the open popup, then the area outside the page, which closes it, and last the
// page's own boxes, rows, labels and sliders.
void PressSystemPage(uint16_t x, uint16_t y) {
  if (HitRect(x, y, 308, 706, 419, 744)) {
    g_OpenPopup = 2000;
    g_ClickedControlId = 2000;
    SetPageRegister(34, 0);
    return;
  }
  if (g_OpenPopup == 2000) {
    PressSystemPopup(x, y);
    return;
  }
  if (g_OpenPopup == 432) {
    const bool took = g_DropDownLists[62].OnClickByte(x, y, &g_SystemSettings.systemOutput);
    // The list closes whether or not the click was taken, but the register follows only a taken
    // one: output 0 gives 28 and output 1 gives 29.
    g_OpenPopup = 0;
    if (took) {
      std::lock_guard<StateMutex> lock(g_StateMutex);
      SetPageRegister(28 + g_SystemSettings.systemOutput, 0);
    }
    return;
  }
  if (g_OpenPopup == 434) {
    uint8_t* routing;
    {
      std::lock_guard<StateMutex> lock(g_StateMutex);
      // Each output has three bytes in a row, starting at 1 for output 0 and at 4 for output 1.
      // This list edits the middle one, byte 2 or byte 5.
      routing = SystemSettingsByte(2 + 3 * SystemOutput());
    }
    g_DropDownLists[63].OnClickByte(x, y, routing);
    g_OpenPopup = 0;
    return;
  }
  if (!HitRect(x, y, 260, 19, 778, 755)) {
    CloseOpenPage();
    return;
  }
  if (HitRect(x, y, 382, 649, 401, 666) || HitRect(x, y, 581, 649, 600, 666)) {
    // The left box ends at 401, so x alone tells which of the two was hit.
    const bool global = x >= 581;
    {
      std::lock_guard<StateMutex> lock(g_StateMutex);
      *SystemSettingsByte(16) = global ? 1 : 0;
    }
    g_ClickedControlId = global ? 2018 : 2017;
    SetPageRegister(32, 0);
    return;
  }
  // A press on a slider row sets g_OpenPopup here and may move a slider in the same call, so this
  // has to run before the IsSystemSliderRow test.
  PressSystemElements(x, y);
  for (int k = 0; k < 6; ++k) {
    if (HitValueLabel(x, y, kSystemSliderFirst + k)) {
      if (k == 5) {
        std::lock_guard<StateMutex> lock(g_StateMutex);
        // While byte 7 is 1 this value cannot be opened for typing: the press ends before the edit
        // box is placed.
        if (*SystemSettingsByte(7) == 1) return;
      }
      g_OpenPopup = 300 + k;
      g_ClickedControlId = 300 + k;
      g_InputHooks.placeValueEditBox(300 + k);
      // Label 0 gives register 26, labels 1 and 2 give 27, and 3 to 5 give 30, the same registers
      // PressSystemElements sets for its rows.
      SetPageRegister(k == 0 ? 26 : k <= 2 ? 27 : 30, 0);
      return;
    }
  }
  // A press on a label has returned by now, so the edit box it placed is not emptied here.
  EmptyEditBoxForClick();
  if (!IsSystemSliderRow(g_OpenPopup)) return;
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    const int s = SystemOutput();
    // The byte for each slider, in slider order. Output 0 gives 0, 1, 3, 10, 11, 12 and output 1
    // gives 0, 4, 6, 10, 11, 12; only the second and third depend on the output.
    const int targets[6] = {0, 1 + 3 * s, 3 + 3 * s, 10, 11, 12};
    for (int k = 0; k < 6; ++k) {
      if (g_ParamSliders[kSystemSliderFirst + k].PressByte(x, y, SystemSettingsByte(targets[k]))) return;
    }
  }
  // No slider took the press, so the selected row is let go.
  g_ClickedControlId = 5;
  g_OpenPopup = 0;
  SetPageRegister(21, 0);
}

// ---- GLOBAL EQ -----------------------------------------------------------

void PressGlobalEqPage(uint16_t x, uint16_t y) {
  // The list closes on any press. The register is worked out after the click, so it goes by the
  // output just chosen, and it is set even if the choice did not change.
  if (g_OpenPopup == 470) {
    g_DropDownLists[64].OnClickByte(x, y, &g_OutputSettings.eqOutput);
    g_OpenPopup = 0;
    g_ClickedControlId = 0;
    std::lock_guard<StateMutex> lock(g_StateMutex);
    SetPageRegister(51 + g_OutputSettings.eqOutput, 0);
    return;
  }
  if (!HitRect(x, y, 260, 88, 711, 622)) {
    CloseOpenPage();
    return;
  }
  for (int k = 0; k < 8; ++k) {
    if (HitValueLabel(x, y, kGlobalEqSliderFirst + k)) {
      {
        std::lock_guard<StateMutex> lock(g_StateMutex);
        // Labels 0 to 3 set eqScratch to 1 and labels 4 to 7 set it to 2; the slider loop below
        // keeps the same split.
        g_OutputSettings.eqScratch = k <= 3 ? 1 : 2;
      }
      g_OpenPopup = 306 + k;
      g_ClickedControlId = 306 + k;
      g_InputHooks.placeValueEditBox(306 + k);
      return;
    }
  }
  EmptyEditBoxForClick();
  // Held to the end of the function, so the group index read from eqOutput and the writes to that
  // group fall under one lock.
  std::lock_guard<StateMutex> lock(g_StateMutex);
  // The group the page shows; a byte beyond the three groups edits none.
  const int s = g_OutputSettings.eqOutput;
  const bool group = s >= 0 && s < kEqGroupCount;
  for (int row = 0; row < kGlobalEqRectCount; ++row) {
    if (!HitRect(x, y, g_GlobalEqRects[row])) continue;
    // Row 0 gives 470, the popup whose list gets the next press at the top of this function.
    g_OpenPopup = 470 + row;
    g_ClickedControlId = 470 + row;
    if ((row == 1 || row == 2) && group) {
      // Entry 0 of a group is the value chosen by rows 1 and 2. The sliders below edit entries 1
      // to 8, hence their 1 + k.
      g_OutputSettings.eqGroups[s][0] = row == 1 ? 0 : 1;
    } else if (row == 3) {
      g_OpenView = 0;
      SetPageRegister(0, 0);
    }
    return;
  }
  if (group) {
    for (int k = 0; k < 8; ++k) {
      if (g_ParamSliders[kGlobalEqSliderFirst + k].Press(x, y, &g_OutputSettings.eqGroups[s][1 + k])) {
        g_OutputSettings.eqScratch = k <= 3 ? 1 : 2;
        return;
      }
    }
  }
  g_OpenPopup = 0;
}

// ---- MIDI -----------------------------------------------------------------

namespace {

// The register to return to when a table popup closes, chosen by the tab behind it.
void PageRegisterByTab() { SetPageRegister(g_MidiPageTab == 689 ? 41 : 38, 0); }

void PressChannelList(uint16_t x, uint16_t y) {
  // A press on the scroll strip returns before the list sees it, so the popup stays open.
  // StepThumb gets y measured from the strip's top: a press at 300 gives 65.
  if (x >= 693 && x <= 713 && y >= 235 && y <= 466) {
    g_ClickedControlId = 692;
    g_MidiListThumbPressed[3] = 1;
    const bool mode1 = g_MidiListMode == 1;
    const int p = StepThumb(g_ListScroll, y - 235.0, mode1 ? 30.0 : 25.7, mode1 ? 6 : 7, 25.0, false);
    g_ListScroll = static_cast<int8_t>(p);
    g_ListScrollMemory[6] = p;
    return;
  }
  const bool took = g_MidiListMode == 0 ? g_DropDownLists[83].OnClickByte(x, y, SystemSettingsByte(31))
                                        : g_DropDownLists[101].OnClickByte(x, y, SystemSettingsByte(34));
  // The popup closes either way; only a click the list did not take also clears the clicked id.
  if (!took) g_ClickedControlId = 0;
  g_OpenPopup = 0;
}

// Popups 693 (k 0) and 695 (k 1) with their value cells; 694 (k 2).
void PressMidiTable(int popup, uint16_t x, uint16_t y) {
  const int k = popup == 693 ? 0 : popup == 695 ? 1 : 2;
  int* first = k == 0 ? &g_PresetProgramTop : k == 1 ? &g_ProgramMapTop : &g_CcChartTop;
  // Rows are 24 high and x is not tested. With a top of 10, a press at y 300 falls in r = 2 (286
  // to 310) and gives row 12. On a shared edge such as 262 the upper row wins.
  for (int r = 0; r < 19; ++r) {
    if (238 + 24 * r <= y && y <= 262 + 24 * r) {
      g_MidiTableRow[k] = r + *first;
      break;
    }
  }
  // The thumb moves 1.07 for each row scrolled, or 13.05 in the third table. There a top of 20
  // puts it at 499, and with its height of 26 it ends at 525, the foot of the strip.
  const double thumbTop = 238.0 + *first * (k == 2 ? 13.05 : 1.07);
  if (x >= 744 && x <= 751 && y >= thumbTop && y <= thumbTop + 26.0) g_MidiListThumbPressed[k] = 1;
  if (!HitRect(x, y, 342, 166, 761, 579)) {
    g_OpenPopup = 0;
    PageRegisterByTab();
  } else if (HitRect(x, y, 514, 541, 590, 562)) {
    g_OpenPopup = 0;
    g_MidiListEditFlags[k] = 0;
    PageRegisterByTab();
  } else if (k == 2) {
    // A press inside the third table ends here: it sets no clicked id and places no edit box.
    return;
  } else if (HitRect(x, y, 356, 238, 745, 525)) {
    g_ClickedControlId = k == 0 ? 386 : 388;
    g_MidiListEditFlags[k] = 0;
    // Each shown row has a box 15 wide and 15 high. In the first table a press at 680, 270 lies in
    // the box of r = 1 (y 266.41 to 281.41) and gives id 856.
    const double left = k == 0 ? 672.0 : 683.5;
    for (int r = 0; r < kMidiTableShownRows; ++r) {
      const double top = 238.0 + 23.91 * r;
      if (x >= left && x <= left + 15.0 && y >= top + 4.5 && y <= top + 19.5) {
        // The two runs of ids start 12 apart, so more than 12 shown rows would make them overlap.
        g_ClickedControlId = (k == 0 ? 855 : 867) + r;
        break;
      }
    }
  } else if (HitRect(x, y, 744, 238, 751, 525)) {
    g_ClickedControlId = k == 0 ? 387 : 389;
    g_MidiListEditFlags[k] = 0;
  }
  if (k == 2) return;
  // Nothing is moved when g_OpenView already equals the clicked id; otherwise the edit box is
  // emptied and then placed for that id.
  if (g_OpenView != g_ClickedControlId) {
    EmptyEditBoxForClick();
    g_InputHooks.placeValueEditBox(g_ClickedControlId);
  }
}

}  // namespace

void PressMidiPage(uint16_t x, uint16_t y) {
  if (g_OpenPopup == 692) {
    PressChannelList(x, y);
    return;
  }
  if (g_OpenPopup == 693 || g_OpenPopup == 695 || g_OpenPopup == 694) {
    PressMidiTable(g_OpenPopup, x, y);
    return;
  }
  if (!HitRect(x, y, 342, 166, 761, 531)) {
    CloseOpenPage();
    return;
  }
  if (HitRect(x, y, 423, 221, 533, 259) || HitRect(x, y, 566, 221, 677, 259)) {
    const bool tab689 = x >= 566;
    g_ClickedControlId = tab689 ? 689 : 690;
    g_MidiPageTab = tab689 ? 689 : 690;
    {
      std::lock_guard<StateMutex> lock(g_StateMutex);
      *SystemSettingsByte(15) = tab689 ? 1 : 0;
    }
    // The press goes on to the tests below, but none of their rectangles reaches up to the tabs,
    // which end at y 259.
    SetPageRegister(tab689 ? 41 : 38, 0);
  }
  if (HitRect(x, y, 514, 495, 590, 517)) {
    g_ClickedControlId = 0;
    g_OpenView = 0;
    SetPageRegister(0, 0);
  } else if (HitRect(x, y, 517, 328, 712, 351)) {
    g_ClickedControlId = 692;
    g_OpenPopup = 692;
  } else if (HitRect(x, y, 391, 418, 548, 456)) {
    // Both tabs share this clicked id; the popup tells the tables apart, 693 on tab 689 and 695 on
    // the other.
    g_ClickedControlId = 693;
    if (g_MidiPageTab == 689) {
      g_OpenPopup = 693;
      SetPageRegister(42, 0);
    } else {
      g_OpenPopup = 695;
      SetPageRegister(39, 0);
    }
  } else if (HitRect(x, y, 561, 418, 719, 455) && g_MidiPageTab == 690) {
    g_ClickedControlId = 694;
    g_OpenPopup = 694;
    SetPageRegister(40, 0);
  } else if (HitRect(x, y, 517, 369, 534, 385)) {
    // Only the clicked id is set here. It is separate from g_OpenPopup, where the same number
    // means a table.
    g_ClickedControlId = 695;
  } else if (HitRect(x, y, 630, 369, 647, 385)) {
    g_ClickedControlId = 696;
  }
}
