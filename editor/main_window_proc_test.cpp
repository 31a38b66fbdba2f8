#include "editor/main_window_proc.h"

#include <gtest/gtest.h>

#include <vector>

#include "editor/editor_hooks.h"
#include "editor/main_window_state.h"
#include "editor/notices.h"
#include "link/link_hooks.h"
#include "link/link_state.h"
#include "link/unit_picture.h"
#include "link/transfer_chain.h"
#include "link/link_reset.h"
#include "platform/window/app.h"
#include "platform/window/loading_dialog.h"
#include "platform/window/main_window.h"
#include "platform/window/message_box.h"
#include "platform/window/nested_loop.h"
#include "platform/window/tick.h"
#include "ui/back_buffer.h"
#include "ui/scale.h"
#include "ui/ui_state.h"

namespace {

struct Point {
  int x, y;
  bool operator==(const Point& o) const { return x == o.x && y == o.y; }
};
std::vector<int> g_tempos;
std::vector<Point> g_downs, g_ups, g_moves;
int g_looperResets = 0;
int g_downloadsAbandoned = 0;
bool g_downloadRunning = true;  // what the link's download says when the watchdog gives up

class EditorFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    g_tempos.clear();
    g_downs.clear();
    g_ups.clear();
    g_moves.clear();
    g_looperResets = 0;
    g_downloadsAbandoned = 0;
    g_downloadRunning = true;
    ResetMainWindowState();
    ResetLinkState();
    ResetEditorHooks();
    g_EditorHooks.setTempo = [](int value, int) { g_tempos.push_back(value); };
    g_EditorHooks.lButtonDown = [](int x, int y) { g_downs.push_back({x, y}); };
    g_EditorHooks.lButtonUp = [](int x, int y) { g_ups.push_back({x, y}); };
    g_EditorHooks.mouseMove = [](int x, int y) { g_moves.push_back({x, y}); };
    g_EditorHooks.resetLooperUpload = [] { ++g_looperResets; };
    g_EditorHooks.abandonLooperDownload = [] {
      ++g_downloadsAbandoned;
      return g_downloadRunning;
    };
    g_ScaleX = g_ScaleY = 1.0f;
    platform::ScriptMessageAnswers({});
    platform::SetBusy(false);
  }
  void TearDown() override {
    platform::RealTick();
    platform::StopMessageScript();
    platform::SetBusy(false);
    DeleteBackBuffer();
    platform::DestroyMainWindow();
    platform::DestroyLoadingDialog();
    platform::PumpMessages();
    platform::SetWindowHandlers({});
    ResetEditorHooks();
    g_ScaleX = g_ScaleY = 1.0f;
    for (auto& f : g_PresetSelectionFlags) f = 0;
  }
};

void TapAt(uint32_t ms) {
  platform::FakeTick(100000 + ms);
  OnMainKeyDown(platform::VkSpace, false);
}

TEST_F(EditorFixture, TapTempoTable) {
  struct Case {
    std::vector<int> taps;  // ms
    std::vector<int> tempos;
    bool busy = false;  // the busy lock up (a job of the user's runs): no tap is taken
  } cases[] = {
      {{0, 500}, {1200}},
      {{0, 250}, {2400}},
      {{0, 200}, {3000}},  // the tempo setter clamps it to 2600
      {{0, 1600}, {375}},  // and this to 400
      {{0, 2000}, {}},
      {{0, 2000, 2500}, {1200}},      // the late tap started a new pair
      {{0, 500, 1000}, {1200, 1200}},
      {{0, 0}, {}},                   // the same tick: ignored
      {{1000, 500, 1000}, {1200}},    // the clock went back: a new first tap
      {{0, 333}, {1801}},
      {{0, 500}, {}, true},
  };
  for (const auto& k : cases) {
    g_tempos.clear();
    g_TapTempoTicks[0] = g_TapTempoTicks[1] = 0.0;
    platform::SetBusy(k.busy);
    for (int t : k.taps) TapAt(static_cast<uint32_t>(t));
    platform::SetBusy(false);
    EXPECT_EQ(g_tempos, k.tempos) << k.taps.size() << " taps, last " << k.taps.back() << (k.busy ? ", busy" : "");
  }
}

TEST_F(EditorFixture, CtrlAOverThePresetListAndEscape) {
  g_HoverControlId = 5;
  OnMainKeyDown(0x41, true);
  EXPECT_EQ(g_PresetSelectionFlags[0], 0);
  g_HoverControlId = 11;
  OnMainKeyDown(0x41, false);
  EXPECT_EQ(g_PresetSelectionFlags[0], 0);
  OnMainKeyDown(0x41, true);
  for (uint8_t f : g_PresetSelectionFlags) ASSERT_EQ(f, 1);
  g_HoverControlId = 0;
  OnMainKeyDown(platform::VkEscape, false);
  for (uint8_t f : g_PresetSelectionFlags) ASSERT_EQ(f, 0);
}

TEST_F(EditorFixture, ResizeScalesAndPressesArriveInDesignCoordinates) {
  ASSERT_TRUE(platform::CreateMainWindow(u"KV710 LITE"));
  g_FirstResizeDone = 1;
  struct Case {
    int w, h;
    float sx, sy;
    Point client;
    Point design;
  } cases[] = {
      {2464, 1556, 2.0f, 2.0f, {200, 100}, {100, 50}},
      {924, 583, 0.75f, 583 / 778.0f, {75, 75}, {100, 100}},
      {1232, 778, 1.0f, 1.0f, {-20, 30}, {0, 30}},  // captured left of the window
      {1232, 778, 1.0f, 1.0f, {1300, -1}, {1300, 0}},
  };
  for (const auto& k : cases) {
    g_downs.clear();
    OnMainResize(k.w, k.h);
    EXPECT_FLOAT_EQ(g_ScaleX, k.sx);
    EXPECT_FLOAT_EQ(g_ScaleY, k.sy);
    MainWndLButtonDown(k.client.x, k.client.y);
    ASSERT_EQ(g_downs.size(), 1u);
    EXPECT_EQ(g_downs[0], k.design) << k.w;
  }
}

TEST_F(EditorFixture, FirstResizeFixesTheClientArea) {
  ASSERT_TRUE(platform::CreateMainWindow(u"KV710 LITE"));
  platform::SetClientSize(1000, 700);
  OnMainResize(1000, 700);
  EXPECT_EQ(g_FirstResizeDone, 1);
  int w = 0, h = 0;
  platform::GetClientSize(&w, &h);
  EXPECT_EQ(w, 1232);
  EXPECT_EQ(h, 778);
  platform::SetClientSize(2464, 1556);
  OnMainResize(2464, 1556);  // later resizes are the user's
  platform::GetClientSize(&w, &h);
  EXPECT_EQ(w, 2464);
  EXPECT_FLOAT_EQ(g_ScaleX, 2.0f);
}

TEST_F(EditorFixture, BusyLockDropsPressesOnly) {
  platform::SetBusy(true);
  MainWndLButtonDown(10, 10);
  MainWndMouseMove(11, 12);
  MainWndLButtonUp(13, 14);
  EXPECT_TRUE(g_downs.empty());
  EXPECT_EQ(g_moves, (std::vector<Point>{{11, 12}}));
  EXPECT_EQ(g_ups, (std::vector<Point>{{13, 14}}));
  platform::SetBusy(false);
  MainWndLButtonDown(10, 10);
  EXPECT_EQ(g_downs.size(), 1u);
}

TEST_F(EditorFixture, LooperNoticeTable) {
  struct Case {
    uintptr_t w;
    intptr_t l;
    int answer;
    const char16_t* text;  // null: no notice
    uint32_t kind;
    bool busyAfter;
    bool uploadAgain;
    int resets;
  } cases[] = {
      {1, 0x91, 1, u"Recording…Cannot import", 0x30, true, false, 0},
      {0, 0x91, 1, u"Recording…Cannot export", 0x30, true, false, 0},
      {1, 0x92, platform::AnswerYes,
       u"Looper data already exists, would you like to import another file?\r\nClick \"YES\" to "
       u"start or \"NO\" to return.",
       0x34, true, true, 0},
      {1, 0x92, platform::AnswerNo,
       u"Looper data already exists, would you like to import another file?\r\nClick \"YES\" to "
       u"start or \"NO\" to return.",
       0x34, true, false, 1},
      {0, 0x93, 1, u"Looper data is empty, cannot export.", 0x30, true, false, 0},
      {0, 0xFFFF, 1,
       u"Looper import failed!\r\nPlease check compatibility of looper file.\r\nIf problem "
       u"reoccurs, please restart the software and try again.",
       0x30, false, false, 0},
      {1, 0x7FFF, 1, u"Looper export failed!\r\nPlease try again.", 0x30, false, false, 0},
      {0, 0xFFFE, 1, u"Looper file import successful!", 0, false, false, 0},
      {1, 0x7FFE, 1, u"Looper data export successful.", 0, false, false, 0},
      {0, 0x92, 1, nullptr, 0, true, false, 0},  // other combinations: nothing
      {1, 0x93, 1, nullptr, 0, true, false, 0},
      {1, 0x90, 1, nullptr, 0, true, false, 0},
  };
  for (const auto& k : cases) {
    platform::ScriptMessageAnswers({k.answer});
    platform::SetBusy(true);
    // Each notice ends a looper chain: none runs (the "Yes" above claimed
    // the link for the upload it asked again).
    ResetTransferChain();
    RaisePendingRequest(20, 0);
    g_looperResets = 0;
    OnMainMessage(MsgLooperNotice, k.w, k.l);
    auto shown = platform::TakeShownMessages();
    if (k.text) {
      ASSERT_EQ(shown.size(), 1u) << k.l;
      EXPECT_EQ(shown[0].text, k.text);
      EXPECT_EQ(shown[0].caption, u"Notice");
      EXPECT_EQ(shown[0].kind, k.kind) << k.l;
      EXPECT_EQ(shown[0].owner, platform::MessageOwner::MainWindow);
    } else {
      EXPECT_TRUE(shown.empty()) << k.w << "/" << k.l;
    }
    EXPECT_EQ(platform::IsBusy(), k.busyAfter) << k.l;
    EXPECT_EQ(EndsAJob(MsgLooperNotice, k.w, k.l), !k.busyAfter) << k.w << "/" << k.l;
    EXPECT_EQ(GetPendingRequest(20), k.uploadAgain ? 1 : 0) << k.l;
    EXPECT_EQ(g_looperResets, k.resets) << k.l;
  }
}

TEST_F(EditorFixture, UserFileAndBulkNotices) {
  struct Case {
    uint32_t msg;
    uintptr_t w;
    intptr_t l;
    const char16_t* text;
    const char16_t* caption;
  } cases[] = {
      {MsgUserFileResult, 0, 0,
       u"IR import successful!\r\nYour custom IR is now available on the selected Cab SIM slot.",
       u"Info"},
      {MsgUserFileResult, 0, 2, u"Wrong file format!\r\nPlease check compatibility of IR file",
       u"Warning"},
      {MsgUserFileResult, 0, 7, u"Wrong file format!\r\nPlease check compatibility of IR file",
       u"Warning"},
      {MsgUserFileResult, 1, 0, u"NR import successful!", u"Info"},
      {MsgUserFileResult, 1, 3, u"Wrong file format!\r\nPlease check compatibility of NR file",
       u"Warning"},
      {MsgUserFileResult, 2, 0, nullptr, nullptr},  // DS: no notice
      {MsgUserFileResult, 2, 5, nullptr, nullptr},
      // The unit stopped answering: said for every kind.
      {MsgUserFileResult, 0, 1, u"Upload failed!\r\nThe unit did not answer. Please try again.",
       u"Warning"},
      {MsgUserFileResult, 1, 1, u"Upload failed!\r\nThe unit did not answer. Please try again.",
       u"Warning"},
      {MsgUserFileResult, 2, 1, u"Upload failed!\r\nThe unit did not answer. Please try again.",
       u"Warning"},
      // The editor could not send the unit a part: said for every kind.
      {MsgUserFileResult, 0, kChainNotSent,
       u"Upload failed!\r\nThe editor could not send to the unit. Please check the connection and try again.",
       u"Warning"},
      {MsgUserFileResult, 2, kChainNotSent,
       u"Upload failed!\r\nThe editor could not send to the unit. Please check the connection and try again.",
       u"Warning"},
      {MsgBulkDone, 1, 0, u"Preset import successful!", u"Info"},
      {MsgBulkDone, 0, 0, nullptr, nullptr},
      {MsgBulkDone, 0, 1, u"Preset import failed!\r\nThe unit did not answer. Please try again.",
       u"Warning"},
      {MsgBulkDone, 0, kChainNotSent,
       u"Preset import failed!\r\nThe editor could not send to the unit. Please check the connection and try "
       u"again.",
       u"Warning"},
      // The chains of one request that got no answer.
      {MsgChainFailed, ChainSave, kChainTimedOut,
       u"Preset save failed!\r\nThe unit did not answer. Please try again.", u"Warning"},
      // A save whose slot holds another preset: the unit changed its preset
      // before it stored the save, or stored another preset in the slot.
      {MsgChainFailed, ChainSave, kChainPresetChanged,
       u"Preset save failed!\r\nA preset changed on the unit during the save. Please try again.", u"Warning"},
      // A save that stored other data than shown, the unit doing nothing of
      // its own: the editor did not know what the unit's edit buffer held.
      {MsgChainFailed, ChainSave, kChainNotAsShown,
       u"Preset save failed!\r\nThe unit held other preset data than the editor showed. Please try again.",
       u"Warning"},
      // A save that stored other data than shown because the preset was
      // edited on the unit, the unit making no other preset current.
      {MsgChainFailed, ChainSave, kChainEditedOnUnit,
       u"Preset save failed!\r\nThe preset was edited on the unit during the save. Please try again.",
       u"Warning"},
      {MsgChainFailed, ChainClearSlot, 1,
       u"Clearing the slot failed!\r\nThe unit did not answer. Please try again.", u"Warning"},
      {MsgChainFailed, ChainFactoryReset, 1,
       u"Reset failed!\r\nThe unit did not answer. Please try again.", u"Warning"},
      // The chains of one request the editor could not send.
      {MsgChainFailed, ChainSave, kChainNotSent,
       u"Preset save failed!\r\nThe editor could not send to the unit. Please check the connection and try again.",
       u"Warning"},
      {MsgChainFailed, ChainClearSlot, kChainNotSent,
       u"Clearing the slot failed!\r\nThe editor could not send to the unit. Please check the connection and try "
       u"again.",
       u"Warning"},
      {MsgChainFailed, ChainFactoryReset, kChainNotSent,
       u"Reset failed!\r\nThe editor could not send to the unit. Please check the connection and try again.",
       u"Warning"},
  };
  for (const auto& k : cases) {
    platform::SetBusy(true);
    OnMainMessage(k.msg, k.w, k.l);
    auto shown = platform::TakeShownMessages();
    if (k.text) {
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0].text, k.text);
      EXPECT_EQ(shown[0].caption, k.caption);
    } else {
      EXPECT_TRUE(shown.empty()) << k.w << "/" << k.l;
    }
    EXPECT_FALSE(platform::IsBusy());  // always released
    EXPECT_TRUE(EndsAJob(k.msg, k.w, k.l)) << k.msg << ": " << k.w << "/" << k.l;
  }
}

// The unit's current preset read for an export: the export goes on, or,
// when the unit stopped answering the read or changed its preset during
// it, the failure notice alone, saying which. The
// busy lock the read raised stays while the export runs and goes with its
// end either way.
TEST_F(EditorFixture, ExportReadGoesOnOrShowsTheFailure) {
  static int exports = 0;
  static bool busyDuringExport = false;
  exports = 0;
  g_EditorHooks.exportPresets = [] {
    ++exports;
    busyDuringExport = platform::IsBusy();
  };
  struct Case {
    intptr_t l;
    int exports;
    const char16_t* text;
  } cases[] = {
      {0, 1, nullptr},
      {kChainTimedOut, 0, u"Preset export failed.."},
      {kChainPresetChanged, 0,
       u"Preset export failed..\r\nThe unit changed its preset during the export. Please try again."},
  };
  for (const Case& k : cases) {
    exports = 0;
    busyDuringExport = false;
    platform::SetBusy(true);
    OnMainMessage(MsgExportPresets, 0, k.l);
    EXPECT_EQ(exports, k.exports) << k.l;
    EXPECT_EQ(busyDuringExport, k.exports == 1) << k.l;
    EXPECT_FALSE(platform::IsBusy()) << k.l;
    EXPECT_TRUE(EndsAJob(MsgExportPresets, 0, k.l)) << k.l;
    auto shown = platform::TakeShownMessages();
    if (k.text) {
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0].text, k.text);
      EXPECT_EQ(shown[0].caption, u"Error");
      EXPECT_EQ(shown[0].kind, platform::MessageOk | platform::MessageIconError);
    } else {
      EXPECT_TRUE(shown.empty());
    }
  }
}

TEST_F(EditorFixture, StopSequenceRunsOnceAndShowsTheNoticeAfterStoppingTheLink) {
  ASSERT_TRUE(platform::CreateMainWindow(u"KV710 LITE"));
  CreateBackBuffer();
  platform::SetTimer(TimerRepaint, 50);
  g_LinkRunning.store(1);
  g_SendPaused.store(1);
  OnMainMessage(WmDestroy, 0, 1);
  auto shown = platform::TakeShownMessages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, u"Device disconnected!\r\nPlease check your device and try again.");
  EXPECT_EQ(shown[0].caption, u"Notice");
  EXPECT_EQ(g_BackBufferDC, nullptr);
  EXPECT_EQ(g_LinkRunning.load(), 0);
  EXPECT_EQ(g_SendPaused.load(), 0);
  EXPECT_FALSE(platform::TimerRunning(TimerRepaint));
  OnMainMessage(WmDestroy, 0, 1);  // again: harmless, no second notice
  EXPECT_TRUE(platform::TakeShownMessages().empty());
  PaintMainWindow();  // painting after the stop does nothing
  EXPECT_EQ(platform::RunMessageLoop(), 0);  // the quit was asked for
}

TEST_F(EditorFixture, ClosingTheWindowStopsWithoutNotice) {
  ASSERT_TRUE(platform::CreateMainWindow(u"KV710 LITE"));
  OnMainClose();
  EXPECT_TRUE(platform::TakeShownMessages().empty());
  EXPECT_EQ(g_StopSequenceDone, 1);
  EXPECT_EQ(platform::RunMessageLoop(), 0);
}

TEST_F(EditorFixture, StartupTimerShowsTheWindowWhenSyncCompletes) {
  ASSERT_TRUE(platform::CreateLoadingDialog(u"Waiting", kLoadingSteps));
  ASSERT_TRUE(platform::CreateMainWindow(u"KV710 LITE"));
  platform::SetTimer(TimerStartup, 300);
  OnMainTimer(TimerStartup);
  EXPECT_TRUE(platform::LoadingDialogExists());
  EXPECT_FALSE(platform::MainWindowVisible());
  g_SyncComplete.store(1);
  OnMainTimer(TimerStartup);
  EXPECT_FALSE(platform::LoadingDialogExists());
  EXPECT_TRUE(platform::MainWindowVisible());
  EXPECT_FALSE(platform::TimerRunning(TimerStartup));
  EXPECT_TRUE(platform::TimerRunning(TimerRepaint));
  EXPECT_EQ(g_StartupTicks, 2u);
}

TEST_F(EditorFixture, StartupTimesOutOnTheFourHundredthTick) {
  ASSERT_TRUE(platform::CreateLoadingDialog(u"Waiting", kLoadingSteps));
  ASSERT_TRUE(platform::CreateMainWindow(u"KV710 LITE"));
  for (int i = 0; i < 399; ++i) OnMainTimer(TimerStartup);
  EXPECT_TRUE(platform::TakeShownMessages().empty());
  g_SyncComplete.store(1);  // arriving on the 400th tick itself
  OnMainTimer(TimerStartup);
  auto shown = platform::TakeShownMessages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text,
            u"Failed to retrieve preset data!\r\nPlease check your device and try again.");
  EXPECT_EQ(shown[0].caption, u"error");
  EXPECT_EQ(shown[0].kind, 0u);
  EXPECT_EQ(shown[0].owner, platform::MessageOwner::LoadingDialog);
  EXPECT_EQ(g_StopSequenceDone, 1);
  EXPECT_FALSE(platform::MainWindowVisible());
}

TEST_F(EditorFixture, LooperDownloadWatchdog) {
  InstallMainWindowHandlers();
  ASSERT_TRUE(platform::CreateMainWindow(u"KV710 LITE"));
  g_LooperDownloadStart.store(0xFFFFF000u);  // across the wrap of the tick
  g_LooperDownloadActive.store(1);
  platform::SetBusy(true);
  platform::FakeTick(0xFFFFF000u + 5000);
  OnMainTimer(TimerRepaint);
  EXPECT_EQ(g_LooperDownloadActive.load(), 1);  // 5000 ms exactly: not yet
  platform::FakeTick(0xFFFFF000u + 5001);
  OnMainTimer(TimerRepaint);
  EXPECT_EQ(g_LooperDownloadActive.load(), 0);
  EXPECT_EQ(g_downloadsAbandoned, 1);
  platform::PumpMessages();  // the notice arrives as a posted message
  auto shown = platform::TakeShownMessages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, u"Looper export failed!\r\nPlease try again.");
  EXPECT_FALSE(platform::IsBusy());
}

// The link stores the tick of each frame it takes while the window's timer
// looks: a frame's tick may be later than the clock the timer read. That is
// a download going on, not one silent for 49 days.
TEST_F(EditorFixture, LooperDownloadWatchdogTakesAFrameNewerThanItsClockAsALiveDownload) {
  InstallMainWindowHandlers();
  ASSERT_TRUE(platform::CreateMainWindow(u"KV710 LITE"));
  g_LooperDownloadStart.store(1005);
  g_LooperDownloadActive.store(1);
  platform::SetBusy(true);
  platform::FakeTick(1000);
  OnMainTimer(TimerRepaint);
  platform::PumpMessages();
  EXPECT_TRUE(platform::TakeShownMessages().empty());
  EXPECT_EQ(g_downloadsAbandoned, 0);
  EXPECT_TRUE(platform::IsBusy());
}

// The download's last frame may land while the watchdog gives up: the
// download has then ended (its file in place, its own notice posted), and
// the watchdog reports no failure over it.
TEST_F(EditorFixture, LooperDownloadWatchdogAfterTheDownloadEnded) {
  InstallMainWindowHandlers();
  ASSERT_TRUE(platform::CreateMainWindow(u"KV710 LITE"));
  g_LooperDownloadStart.store(1000);
  g_LooperDownloadActive.store(1);
  g_downloadRunning = false;
  platform::FakeTick(1000 + 5001);
  OnMainTimer(TimerRepaint);
  EXPECT_EQ(g_LooperDownloadActive.load(), 0);
  EXPECT_EQ(g_downloadsAbandoned, 1);
  platform::PumpMessages();
  EXPECT_TRUE(platform::TakeShownMessages().empty());
}

TEST_F(EditorFixture, SplashCloseWithCodeOneExplainsThenStops) {
  ASSERT_TRUE(platform::CreateLoadingDialog(u"Waiting", kLoadingSteps));
  ASSERT_TRUE(platform::CreateMainWindow(u"KV710 LITE"));
  OnSplashClose(1);
  auto shown = platform::TakeShownMessages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text,
            u"Device could not be identified!\r\nPlease check the connection of the KV710 to "
            u"your computer.");
  EXPECT_EQ(shown[0].owner, platform::MessageOwner::LoadingDialog);
  EXPECT_EQ(g_StopSequenceDone, 1);
  EXPECT_EQ(platform::RunMessageLoop(), 0);
}

}  // namespace

namespace {

// A read of the link's own begins only where the window runs no job of the
// user's: not inside a nested loop (a message box, a dialog, a chooser, a
// pump), not while the busy lock is up (an export writing its files); it
// begins on the link's ask or the next tick of timer 1 once the window is
// free. The read shows itself as the link's chain and the busy lock.
TEST_F(EditorFixture, TheLinksOwnReadWaitsForTheWindowToRunNoJob) {
  ResetUnitPicture();
  g_SyncComplete.store(1);
  g_LinkHooks.setWaitCursor = [](int on) { platform::SetBusy(on != 0); };
  MarkEditBufferUnknown(kPictureWhole);
  {
    platform::NestedLoopScope box;
    OnMainMessage(MsgOwnReadWanted, 0, 0);
    EXPECT_EQ(g_ActiveChain.load(), ChainNone) << "a read began inside a nested loop";
    OnMainTimer(TimerRepaint);
    EXPECT_EQ(g_ActiveChain.load(), ChainNone) << "a read began on a tick inside a nested loop";
  }
  platform::SetBusy(true);  // a job of the user's holds the busy lock
  EXPECT_FALSE(EndsAJob(MsgOwnReadWanted, 0, 0));
  OnMainMessage(MsgOwnReadWanted, 0, 0);
  OnMainTimer(TimerRepaint);
  EXPECT_EQ(g_ActiveChain.load(), ChainNone) << "a read began inside a job of the user's";
  platform::SetBusy(false);
  OnMainTimer(TimerRepaint);
  EXPECT_EQ(g_ActiveChain.load(), ChainEditRead) << "the read never began once the window was free";
  EXPECT_TRUE(platform::IsBusy());
  ResetTransferChain();
  ResetUnitPicture();
  ResetLinkHooks();
}

}  // namespace
