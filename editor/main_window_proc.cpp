#include "editor/main_window_proc.h"

#include <mutex>

#include "catalogue/notice_texts.h"
#include "catalogue/state_mutex.h"
#include "editor/edit_gate.h"
#include "editor/editor_hooks.h"
#include "editor/main_window_state.h"
#include "editor/notices.h"
#include "editor/tap_tempo.h"
#include "files/capture_import.h"
#include "link/own_reads.h"
#include "link/link_state.h"
#include "link/link_threads.h"
#include "link/transfer_chain.h"
#include "link/tick.h"
#include "link/unit_picture.h"
#include "platform/window/app.h"
#include "platform/window/end_signals.h"
#include "platform/window/loading_dialog.h"
#include "platform/window/main_window.h"
#include "platform/window/message_box.h"
#include "platform/window/nested_loop.h"
#include "platform/window/tick.h"
#include "ui/back_buffer.h"
#include "ui/edit_placement.h"
#include "ui/image_table.h"
#include "ui/repaint.h"
#include "ui/scale.h"
#include "ui/text_styles.h"
#include "ui/ui_state.h"

namespace {

constexpr int kPresetListControl = 11;

void TimerStartupTick() {
  UiEventScope scope;
  g_StartupTicks += 1;
  if (g_StartupTicks >= kStartupTickLimit) {
    platform::KillTimer(TimerStartup);
    platform::ShowMessage(kMsgPresetDataNotRetrieved, kCaptionErrorLowercase, platform::MessageOk,
                          platform::MessageOwner::LoadingDialog);
    OnMainDestroy(0);
    return;
  }
  if (g_SyncComplete.load() != 0) {
    platform::KillTimer(TimerStartup);
    platform::SetTimer(TimerRepaint, kRepaintMs);
    platform::DestroyLoadingDialog();
    platform::ShowMainWindow(true);
  }
}

// The watchdog first, so that a frame composed now shows what it did.
void TimerRepaintTick() {
  BeginOwnReadWhenIdle();
  if (g_LooperDownloadActive.load() &&
      MsFrom(g_LooperDownloadStart.load(), platform::TickCount()) > kLooperDownloadLimitMs) {
    UiEventScope scope;
    g_LooperDownloadActive.store(0);
    // A download that ended while the watchdog looked has reported itself.
    if (g_EditorHooks.abandonLooperDownload()) platform::PostToMainWindow(MsgLooperNotice, 0, 0x7FFF);
  }
  RepaintOnChange();
}

}  // namespace

void BeginOwnReadWhenIdle() {
  // Inside a job of the user's (its busy lock up, as an export writing its
  // files holds it), a nested loop (a message box, a dialog, a chooser, a
  // pump) or a question the window shows (an imported capture's) the read
  // waits: the user's job, or the answer's, would find the link taken.
  if (g_StopSequenceDone || platform::IsBusy() || platform::NestedLoopDepth() != 0 || CaptureQuestionOpen()) {
    return;
  }
  // The read of a doubt of which preset the unit plays, tried again at its
  // pace while the unit is silent.
  RetryDoubtsReadWhenDue();
  if (!OwnReadWanted()) return;  // a tick that begins nothing changes nothing
  UiEventScope scope;
  BeginWantedOwnRead();
}

void InstallMainWindowHandlers() {
  platform::WindowHandlers h;
  h.onPaint = PaintMainWindow;
  h.onLButtonDown = MainWndLButtonDown;
  h.onLButtonUp = MainWndLButtonUp;
  h.onMouseMove = MainWndMouseMove;
  h.onMouseWheel = MainWndMouseWheel;
  h.onKeyDown = OnMainKeyDown;
  h.onKeyUp = nullptr;
  h.onFocusLost = OnMainKillFocus;
  h.onResize = OnMainResize;
  h.onTimer = OnMainTimer;
  h.onMessage = OnMainMessage;
  h.onClose = OnMainClose;
  platform::SetWindowHandlers(h);
  platform::SetLoadingDialogCloseHandler(OnSplashClose);
  platform::SetNestedLoopHook(NoteNestedLoop);
}

void OnMainCreate() {
  g_EditorHooks.initWidgets();
  g_EditorHooks.createValueEditBox();
  CreateBackBuffer();
  LoadImageTable();
  platform::SetTimer(TimerStartup, kStartupMs);
}

void OnMainDestroy(intptr_t notice) {
  if (g_StopSequenceDone) {
    platform::EndAtOnceOnSignal(false);
    platform::PostQuit(0);
    return;
  }
  g_StopSequenceDone = 1;
  DeleteBackBuffer();
  platform::KillTimer(TimerRepaint);
  platform::KillTimer(TimerStartup);
  // A transfer that writes the unit in chunks finishes the slot or file it
  // writes and begins no further one, so that the unit holds none of them
  // part new, part old; the wait has the link's bounds (a unit gone ends it
  // at once).
  g_EndAsked.store(1);
  WaitForWholeWrites();
  // What follows is short, or waits for a write the unit does not take
  // while a looper download's file is still to be dropped: a further
  // signal goes to the loop again (OnMainClose).
  platform::EndAtOnceOnSignal(false);
  StopLink();  // running and pause flags cleared, the device link closed
  if (notice == 1) {
    platform::ShowMessage(kMsgDeviceDisconnected, kCaptionNotice, platform::MessageIconWarning,
                          platform::MessageOwner::MainWindow);
  }
  platform::PostQuit(0);
}

void OnMainResize(int clientWidth, int clientHeight) {
  UiEventScope scope;
  if (clientHeight != g_LastClientHeight) {
    g_ScaleY = static_cast<float>(clientHeight) / 778.0f;
    g_LastClientHeight = clientHeight;
  }
  if (clientWidth != g_LastClientWidth) {
    g_ScaleX = static_cast<float>(clientWidth) / 1232.0f;
    g_LastClientWidth = clientWidth;
  }
  SetEditFont(g_BackBufferDC, g_TextStyles[24]);
  if (!g_FirstResizeDone && platform::MainWindowExists()) {
    g_FirstResizeDone = 1;
    if (clientWidth != kDesignWidth || clientHeight != kDesignHeight) {
      platform::SetClientSize(kDesignWidth, kDesignHeight);
    }
  }
  g_EditorHooks.placeValueEditBox(g_ClickedControlId);
}

void OnMainKeyDown(int virtualKey, bool ctrl) {
  UiEventScope scope;
  // The receiver selects the current preset alone when one arrives: the
  // selection is written under the lock.
  if (virtualKey == 0x41) {
    if (ctrl && g_HoverControlId == kPresetListControl) {
      std::lock_guard<StateMutex> lock(g_StateMutex);
      for (auto& f : g_PresetSelectionFlags) f = 1;
    }
    return;
  }
  if (virtualKey == platform::VkEscape) {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    for (auto& f : g_PresetSelectionFlags) f = 0;
    return;
  }
  if (virtualKey == platform::VkSpace) {
    TapTempo(static_cast<double>(platform::TickCount()));
  }
}

void OnMainKillFocus() {
  UiEventScope scope;
  g_EditorHooks.endSliderDrags();
  g_ButtonDown = 0;
}

void OnMainTimer(int id) {
  if (id == TimerStartup) TimerStartupTick();
  if (id == TimerRepaint) TimerRepaintTick();
}

void MainWndLButtonDown(int x, int y) {
  UiEventScope scope;
  // Presses are dropped while the wait cursor is up, while a selection of
  // another preset is out (an edit made then would be made on the preset
  // the selection leaves, and dropped by its load), and, but for those that
  // change nothing of the preset, while which preset the unit plays is in
  // doubt (edit_gate.h).
  const int designX = ClientToDesignX(x);
  const int designY = ClientToDesignY(y);
  if (WindowRefusesPress(designX, designY)) return;
  g_EditorHooks.lButtonDown(designX, designY);
}

void MainWndLButtonUp(int x, int y) {
  UiEventScope scope;
  g_EditorHooks.lButtonUp(ClientToDesignX(x), ClientToDesignY(y));
}

void MainWndMouseMove(int x, int y) {
  UiEventScope scope;
  g_EditorHooks.mouseMove(ClientToDesignX(x), ClientToDesignY(y));
}

void MainWndMouseWheel(int x, int y, int delta) {
  UiEventScope scope;
  g_EditorHooks.mouseWheel(ClientToDesignX(x), ClientToDesignY(y), delta);
}

void OnMainMessage(uint32_t msg, uintptr_t w, intptr_t l) {
  UiEventScope scope;
  switch (msg) {
    case WmDestroy: OnMainDestroy(l); break;
    case MsgExportPresets: OnExportPresets(w, l); break;
    case MsgLooperNotice: OnLooperNotice(w, l); break;
    case MsgUserFileResult: OnUserFileResult(w, l); break;
    case MsgBulkDone: OnBulkDone(w, l); break;
    case MsgChainFailed: OnChainFailed(w, l); break;
    case MsgOwnReadWanted:
      TakeOwnReadAsk();
      BeginOwnReadWhenIdle();
      break;
    case WmLButtonDown:
      MainWndLButtonDown(static_cast<int16_t>(l & 0xFFFF), static_cast<int16_t>((l >> 16) & 0xFFFF));
      break;
    case WmLButtonUp:
      MainWndLButtonUp(static_cast<int16_t>(l & 0xFFFF), static_cast<int16_t>((l >> 16) & 0xFFFF));
      break;
    default: break;
  }
}

void OnMainClose() {
  UiEventScope scope;
  // From the moment the window goes until the wait for a whole slot or
  // file has ended, a further SIGTERM, SIGHUP or SIGINT (a second Ctrl-C)
  // ends the program at once, out of the wait: the user asked twice.
  platform::EndAtOnceOnSignal(true);
  platform::ShowMainWindow(false);
  // No chain begins from now on, and the one that writes the unit ends at
  // its next whole slot or file (OnMainDestroy waits for it).
  g_EndAsked.store(1);
  // From now on the job that runs ends without a word and every wait on
  // the UI thread stops.
  platform::CloseProgram();
  OnMainDestroy(0);
}

void OnSplashClose(intptr_t code) {
  UiEventScope scope;
  if (code == 1) {
    platform::ShowMessage(kMsgNotIdentified, kCaptionNotice, platform::MessageIconWarning,
                          platform::MessageOwner::LoadingDialog);
  }
  OnMainDestroy(0);
}
