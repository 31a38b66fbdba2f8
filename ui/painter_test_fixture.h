#pragma once
// Shared set-up of the painter tests: every record and every piece of UI
// state back to program start, and the back buffer replaced by a recording
// canvas. Header only; used by the *_test.cpp files of this folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/preset_record.h"
#include "catalogue/settings_records.h"
#include "link/link_state.h"
#include "link/link_ui_state.h"
#include "link/sync_state.h"
#include "link/link_reset.h"
#include "tests/support/recording_canvas.h"
#include "ui/back_buffer.h"
#include "ui/chain_view.h"
#include "ui/page_hooks.h"
#include "ui/pointer_state.h"
#include "ui/ui_state.h"

// What the list hook was asked to draw.
struct ListDraw {
  int list;
  const std::u16string* items;
  int value;
};

inline std::vector<ListDraw>& RecordedLists() {
  static std::vector<ListDraw> lists;
  return lists;
}

inline std::vector<std::string>& RecordedPages() {
  static std::vector<std::string> pages;
  return pages;
}

inline int& ColourListStateForTests() {
  static int state = 0;
  return state;
}

class PainterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_EditPreset = PresetRecord();
    g_DevicePreset = PresetRecord();
    g_StagingPreset = PresetRecord();
    for (auto& p : g_PresetBank) p = PresetRecord();
    g_SystemSettings = SystemSettings();
    g_CtrlSettings = CtrlSettings();
    g_DeviceInfo = DeviceInfo();
    ResetLinkUiRefs();
    ResetLinkUiState();
    ResetLinkState();
    ResetPointerState();
    ResetChainState();
    g_HoverControlId = 0;
    g_ClickedControlId = 0;
    g_ButtonDown = 0;
    for (auto& f : g_PresetSelectionFlags) f = 0;
    RecordedLists().clear();
    RecordedPages().clear();
    ColourListStateForTests() = 0;
    ResetPageHooks();
    g_PageHooks.drawList = [](int list, const std::u16string* items, uint8_t value) {
      RecordedLists().push_back({list, items, value});
    };
    g_PageHooks.colourListState = [](int) { return ColourListStateForTests(); };
    g_PageHooks.drawSystemPage = [] { RecordedPages().push_back("SYSTEM"); };
    g_PageHooks.drawCtrlPage = [] { RecordedPages().push_back("CTRL"); };
    g_PageHooks.drawGlobalEqPage = [] { RecordedPages().push_back("GLOBAL EQ"); };
    g_PageHooks.drawExpPage = [] { RecordedPages().push_back("EXP"); };
    g_PageHooks.drawMidiPage = [] { RecordedPages().push_back("MIDI"); };
    g_PageHooks.drawLooperPage = [] { RecordedPages().push_back("LOOPER"); };
    // SetUp may run again inside a table test: the canvas starts empty and
    // the back buffer to restore stays the one found first.
    rec_.Clear();
    if (g_BackBufferDC != &rec_) saved_ = g_BackBufferDC;
    g_BackBufferDC = &rec_;
  }
  void TearDown() override {
    g_BackBufferDC = saved_;
    ResetPageHooks();
  }

  // Image ops of one id, in drawing order.
  std::vector<DrawOp> ImagesOf(int id) const {
    std::vector<DrawOp> out;
    for (const DrawOp& op : rec_.Images()) {
      if (op.imageId == id) out.push_back(op);
    }
    return out;
  }
  std::vector<DrawOp> Fills() const { return rec_.OfKind(DrawOpKind::Fill); }

  RecordingCanvas rec_;
  platform::Canvas* saved_ = nullptr;
};
