#include "editor/editor_wiring.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "editor/editor_hooks.h"
#include "editor/main_window_state.h"
#include "editor/tap_tempo.h"
#include "entry/box_placement.h"
#include "entry/entry_hooks.h"
#include "entry/merge_label_hit.h"
#include "entry/save_preset.h"
#include "entry/value_edit_box.h"
#include "entry/value_edit_state.h"
#include "exp/exp_page_install.h"
#include "exp/exp_page_state.h"
#include "exp/merge_panel_handlers.h"
#include "exp/merge_row_table.h"
#include "exp/param_lists.h"
#include "files/file_choosers.h"
#include "files/files_entry.h"
#include "files/user_file_loaders.h"
#include "input/input_hooks.h"
#include "input/input_state.h"
#include "input/pointer_input.h"
#include "link/device_rules.h"
#include "link/link_hooks.h"
#include "link/link_ui_state.h"
#include "link/looper_transfer.h"
#include "link/user_file_services.h"
#include "panel/paint_tone_cap.h"
#include "panel/panel_dispatch.h"
#include "platform/window/app.h"
#include "platform/window/file_dialogs.h"
#include "platform/window/loading_dialog.h"
#include "platform/window/main_window.h"
#include "platform/window/message_box.h"
#include "platform/window/shell.h"
#include "platform/window/tick.h"
#include "ui/drop_down_list.h"
#include "ui/page_hooks.h"
#include "ui/page_looper_midi.h"
#include "ui/param_slider.h"
#include "ui/repaint.h"
#include "ui/ui_state.h"
#include "ui/widgets.h"

// The maker's firmware-update page, opened by the toolbar's web page button;
// set when building (-DKV_FIRMWARE_PAGE_URL=...).
#ifndef KV_FIRMWARE_PAGE_URL
#define KV_FIRMWARE_PAGE_URL "https://www.example.com/firmware-update"
#endif
const char16_t* const kFirmwarePageAddress = u"" KV_FIRMWARE_PAGE_URL;

namespace {

// ---- main window ----

int CreateEditBox() { return g_ValueEditBox.Create(); }

// Tap tempo hands 600000 / interval; an interval of a few milliseconds
// would not fit the 16-bit word, so the value is clamped before SetTempo
// narrows it. The tap never touches the device copy: the sender sends it.
void SetTappedTempo(int value, int tempoMode) {
  const int clamped = std::clamp(value, 400, 2600);
  SetTempo(static_cast<uint16_t>(clamped), static_cast<uint8_t>(tempoMode), 0);
}

void ResetLooperUpload() { CancelLooperUpload(); }
bool AbandonDownload() { return AbandonLooperDownload(); }

// ---- the link ----

// The save-preset dialog is the one window titled "Save"; a close and a
// destroy both end it as cancelled.
void PostToSaveWindow(uint32_t) { platform::CloseSaveDialog(); }

// ---- value entry ----

void TapTempoNow() { TapTempo(static_cast<double>(platform::TickCount())); }

// Enter's click at client point (0, 0): a press and its release, queued
// behind the current message in that order.
void PostClickAtOrigin() {
  platform::PostToMainWindow(WmLButtonDown, 0, 0);
  platform::PostToMainWindow(WmLButtonUp, 0, 0);
}

void FocusMainWindow() { platform::FocusMainWindow(); }

// ---- pointer input ----

void ShowSaveDialog() { ShowSavePresetDialog(); }
bool KeyHeld(int virtualKey) { return platform::KeyHeld(virtualKey); }
void OpenFirmwarePage() { platform::OpenUrl(kFirmwarePageAddress); }

// ---- drop-down lists ----

// The list hands g_UploadNames (kUserFileTexts entries, emptied).
int ChooseIrFiles(std::u16string* names) {
  return ChooseIrFile(*reinterpret_cast<std::u16string(*)[kUserFileTexts]>(names));
}
int LoadIrFile(int32_t* dst, const std::u16string& path, char* titleOut) {
  return LoadIrWavFile(dst, path, titleOut) != 0 ? 1 : 0;
}
void ShowWarning(const std::u16string& text, const std::u16string& caption) {
  platform::ShowMessage(text, caption, platform::MessageOk | platform::MessageIconWarning,
                        platform::MessageOwner::MainWindow);
}

int LooperDownloadActive() { return g_LooperDownloadActive.load() != 0 ? 1 : 0; }

// ---- the link's calls into the window ----

// The link posts its messages under its own names: the same numbers.
static_assert(MsgExportPresets == LinkMsgExportPresets);
static_assert(MsgLooperNotice == LinkMsgLooperNotice);
static_assert(MsgUserFileResult == LinkMsgUserFileResult);
static_assert(MsgBulkDone == LinkMsgBulkDone);
static_assert(MsgChainFailed == LinkMsgChainFailed);
static_assert(MsgOwnReadWanted == LinkMsgOwnReadWanted);

void DeviceGone() { platform::SendToMainWindow(WmDestroy, 0, 1); }
void CloseOwnDialogs() { platform::CloseOpenDialogs(); }
void WaitCursor(int on) { platform::SetBusy(on != 0); }
void PostMessageToWindow(uint32_t msg, uintptr_t w, intptr_t l) {
  platform::PostToMainWindow(msg, w, l);
}
void StepLoading() { platform::StepLoadingDialog(); }
void LoadingNotIdentified() { platform::PostLoadingDialogClose(1); }
// The watchdog reads the start before the mark, so the start is stored first.
void SetLooperDownload(int active, uint32_t startTick) {
  if (active) {
    g_LooperDownloadStart.store(startTick);
    g_LooperDownloadActive.store(1);
  } else {
    g_LooperDownloadActive.store(0);
  }
}
void TouchLooperDownload(uint32_t tick) { g_LooperDownloadStart.store(tick); }

}  // namespace

void WireLinkHooks() {
  g_LinkHooks.deviceGone = DeviceGone;
  g_LinkHooks.closeOwnFileDialogs = CloseOwnDialogs;
  g_LinkHooks.setWaitCursor = WaitCursor;
  g_LinkHooks.postToMainWindow = PostMessageToWindow;
  g_LinkHooks.stepLoadingProgress = StepLoading;
  g_LinkHooks.loadingNotIdentified = LoadingNotIdentified;
  g_LinkHooks.hideValueEditBox = HideValueEditBoxWindow;
  g_LinkHooks.setLooperDownload = SetLooperDownload;
  g_LinkHooks.touchLooperDownload = TouchLooperDownload;
  // The link writes the pointer input's values in place.
  g_LinkUiRefs = {&g_ClickedControlId, &g_HoverControlId, &g_ButtonDown, g_PresetSelectionFlags};
}

void WireEditor() {
  WireLinkHooks();

  // The module panels, the EXP page and its MERGE tables.
  InstallPanelHandlers();
  InstallExpLists();
  InstallExpPage();
  // The loaders of user files and the looper file for the link.
  InstallUserFileServices();

  // The link's calls into the panel and the save-preset dialog.
  g_LinkHooks.setToneCaptureState = SetToneCaptureState;
  g_LinkHooks.syncToneCapState = SyncToneCapState;
  g_LinkHooks.postToSaveWindow = PostToSaveWindow;

  // The main window.
  g_EditorHooks.initWidgets = InitWidgets;
  g_EditorHooks.createValueEditBox = CreateEditBox;
  g_EditorHooks.placeValueEditBox = PlaceValueEditBox;
  g_EditorHooks.endSliderDrags = EndSliderDrags;
  g_EditorHooks.lButtonDown = OnMainLButtonDown;
  g_EditorHooks.lButtonUp = OnMainLButtonUp;
  g_EditorHooks.mouseMove = OnMainMouseMove;
  g_EditorHooks.mouseWheel = OnMainMouseWheel;
  g_EditorHooks.setTempo = SetTappedTempo;
  g_EditorHooks.exportPresets = ExportSelectedPresets;
  g_EditorHooks.resetLooperUpload = ResetLooperUpload;
  g_EditorHooks.abandonLooperDownload = AbandonDownload;

  // The pointer input.
  g_InputHooks.toneCaptureState = ToneCaptureStateAt;
  g_InputHooks.syncToneCapState = SyncToneCapState;
  g_InputHooks.placeValueEditBox = PlaceValueEditBox;
  g_InputHooks.clearValueEditBox = EmptyValueEditBox;
  g_InputHooks.hideValueEditBox = HideValueEditBoxWindow;
  g_InputHooks.showSavePresetDialog = ShowSaveDialog;
  g_InputHooks.hitTestMergeValueLabels = HitTestMergeValueLabels;
  g_InputHooks.importPresetFiles = ImportPresetFilesIntoUnit;
  g_InputHooks.importCaptureSource = ImportCaptureSource;
  g_InputHooks.assignParamPicker = CallAssignParamPicker;
  g_InputHooks.mergePanelPress = PressMergePanel;
  g_InputHooks.mergePanelDrag = DragMergePanel;
  g_InputHooks.mergeKnobX = MergeKnobXRef;
  g_InputHooks.selectedMergeParam = SelectedMergeParamRef;
  g_InputHooks.keyHeld = KeyHeld;
  g_InputHooks.openFirmwarePage = OpenFirmwarePage;

  // Value entry.
  g_EntryHooks.tapTempo = TapTempoNow;
  g_EntryHooks.postClickAtOrigin = PostClickAtOrigin;
  g_EntryHooks.postMainWindowFocus = FocusMainWindow;
  g_MidiListEditFlagsRef = g_MidiListEditFlags;

  // The drop-down lists.
  g_ListHooks.hideValueEditBox = HideValueEditBoxWindow;
  g_ListHooks.placeValueEditBox = PlaceValueEditBox;
  g_ListHooks.chooseIrFile = ChooseIrFiles;
  g_ListHooks.loadIrWavFile = LoadIrFile;
  g_ListHooks.showWarning = ShowWarning;
  g_ListHooks.toneCaptureState = ToneCaptureStateAt;
  g_ListHooks.setToneCaptureState = SetToneCaptureState;

  // The LOOPER page's download mark.
  g_LooperPageHooks.looperDownloadActive = LooperDownloadActive;

  // The running tone-capture steps repaint on every tick.
  g_FrameAnimationRunning = AnyToneCaptureStepRunning;
}

void UnwireEditor() {
  ResetLinkHooks();
  ResetLinkUiRefs();
  ResetEditorHooks();
  ResetInputHooks();
  ResetEntryHooks();
  ResetListHooks();
  ResetPageHooks();
  ResetLooperPageHooks();
  ResetUserFileServices();
  ResetValueEditState();
  g_FrameAnimationRunning = nullptr;
}
