#include "editor/notices.h"

#include <mutex>
#include <string>

#include "editor/editor_hooks.h"
#include "files/capture_import.h"
#include "catalogue/notice_texts.h"
#include "catalogue/state_mutex.h"
#include "link/link_state.h"
#include "link/link_ui_state.h"
#include "link/own_reads.h"
#include "link/transfer_chain.h"
#include "platform/window/main_window.h"
#include "platform/window/message_box.h"

namespace {

using platform::MessageOwner;

constexpr int kAnyW = -1;

enum class LooperAction { None, ReleaseBusy, AskImportAgain };

struct LooperNotice {
  int w;  // kAnyW: any
  intptr_t l;
  const char16_t* text;
  const char16_t* caption;
  uint32_t kind;
  LooperAction action;
};

const LooperNotice kLooperNotices[] = {
    {1, 0x91, u"Recording…Cannot import", u"Notice", platform::MessageIconWarning,
     LooperAction::None},
    {0, 0x91, u"Recording…Cannot export", u"Notice", platform::MessageIconWarning,
     LooperAction::None},
    {1, 0x92,
     u"Looper data already exists, would you like to import another file?\r\n"
     u"Click \"YES\" to start or \"NO\" to return.",
     u"Notice", platform::MessageYesNo | platform::MessageIconWarning,
     LooperAction::AskImportAgain},
    {0, 0x93, u"Looper data is empty, cannot export.", u"Notice", platform::MessageIconWarning,
     LooperAction::None},
    {kAnyW, 0xFFFF,
     u"Looper import failed!\r\nPlease check compatibility of looper file.\r\n"
     u"If problem reoccurs, please restart the software and try again.",
     u"Notice", platform::MessageIconWarning, LooperAction::ReleaseBusy},
    {kAnyW, 0x7FFF, u"Looper export failed!\r\nPlease try again.", u"Notice",
     platform::MessageIconWarning, LooperAction::ReleaseBusy},
    // The looper data phase reports its success with these two.
    {kAnyW, 0xFFFE, u"Looper file import successful!", u"Notice", platform::MessageOk,
     LooperAction::ReleaseBusy},
    {kAnyW, 0x7FFE, u"Looper data export successful.", u"Notice", platform::MessageOk,
     LooperAction::ReleaseBusy},
};

int Show(const char16_t* text, const char16_t* caption, uint32_t kind) {
  return platform::ShowMessage(text, caption, kind, MessageOwner::MainWindow);
}

// The end of a job gives the busy lock back, unless a chain holds the link
// by now (a read of the link's own begun once the job's chain had freed
// it): that chain keeps it until it ends. A read of the link's own that
// waited for the job may begin now.
void ReleaseBusyLock() {
  if (g_ActiveChain.load() == ChainNone) platform::SetBusy(false);
  AskForWantedOwnReads();
}

}  // namespace

void OnLooperNotice(uintptr_t w, intptr_t l) {
  for (const LooperNotice& n : kLooperNotices) {
    if (n.l != l || (n.w != kAnyW && static_cast<uintptr_t>(n.w) != w)) continue;
    if (n.action == LooperAction::ReleaseBusy) ReleaseBusyLock();
    int answer = Show(n.text, n.caption, n.kind);
    if (n.action == LooperAction::AskImportAgain) {
      if (answer == platform::AnswerYes) {
        BeginLooperUpload();
      } else {
        g_EditorHooks.resetLooperUpload();
      }
    }
    return;
  }
}

// A transfer the link gave up because the unit stopped answering
// (kChainTimedOut): said so, rather than ending with the cursor alone. A
// save or an export the unit's own preset change made fail
// (kChainPresetChanged) says that instead.
constexpr intptr_t kUnitStoppedAnswering = kChainTimedOut;

void OnUserFileResult(uintptr_t w, intptr_t l) {
  if (l == kUnitStoppedAnswering) {
    Show(u"Upload failed!\r\nThe unit did not answer. Please try again.", u"Warning",
         platform::MessageIconWarning);
  } else if (w == 0) {
    if (l == 0) {
      Show(u"IR import successful!\r\nYour custom IR is now available on the selected Cab SIM slot.",
           u"Info", platform::MessageOk);
    } else if (l >= 2) {
      Show(u"Wrong file format!\r\nPlease check compatibility of IR file", u"Warning",
           platform::MessageIconWarning);
    }
  } else if (w == 1) {
    if (l == 0) {
      Show(u"NR import successful!", u"Info", platform::MessageOk);
    } else if (l >= 2) {
      Show(u"Wrong file format!\r\nPlease check compatibility of NR file", u"Warning",
           platform::MessageIconWarning);
    }
  }
  ReleaseBusyLock();
}

void OnBulkDone(uintptr_t w, intptr_t l) {
  // Capture slots of a several-file import that the unit did not take say
  // again what the unit holds.
  EndCaptureImport(w == 1);
  if (w == 1) {
    Show(u"Preset import successful!", u"Info", platform::MessageOk);
  } else if (l == kUnitStoppedAnswering) {
    Show(u"Preset import failed!\r\nThe unit did not answer. Please try again.", u"Warning",
         platform::MessageIconWarning);
  }
  ReleaseBusyLock();
}

void OnExportPresets(uintptr_t, intptr_t l) {
  if (l != 0) {
    // The read of the unit's current preset failed: no export.
    ReleaseBusyLock();
    const char16_t* text = l == kChainPresetChanged
                               ? u"Preset export failed..\r\nThe unit changed its preset during the export. "
                                 u"Please try again."
                               : kMsgExportFailed;
    platform::ShowMessage(text, kCaptionError, platform::MessageOk | platform::MessageIconError,
                          MessageOwner::None);
    return;
  }
  // The export's read raised the busy lock; its files and capture fetches
  // run under it, and it goes once the export has ended.
  g_EditorHooks.exportPresets();
  ReleaseBusyLock();
}

void OnChainFailed(uintptr_t w, intptr_t l) {
  struct ChainNotice {
    uintptr_t kind;
    intptr_t cause;
    const char16_t* text;
  };
  static constexpr ChainNotice kNotices[] = {
      {ChainSave, kUnitStoppedAnswering, u"Preset save failed!\r\nThe unit did not answer. Please try again."},
      {ChainSave, kChainPresetChanged,
       u"Preset save failed!\r\nA preset changed on the unit during the save. Please try again."},
      {ChainClearSlot, kUnitStoppedAnswering,
       u"Clearing the slot failed!\r\nThe unit did not answer. Please try again."},
      {ChainFactoryReset, kUnitStoppedAnswering, u"Reset failed!\r\nThe unit did not answer. Please try again."},
  };
  if (w == ChainSave) {
    // The save did not happen: a preset the list picked to go on to after
    // it is not selected, and the list shows the preset that is loaded.
    std::lock_guard<StateMutex> lock(g_StateMutex);
    ListShowsTheLoadedPreset();
  }
  ReleaseBusyLock();
  for (const ChainNotice& n : kNotices) {
    if (n.kind == w && n.cause == l) Show(n.text, u"Warning", platform::MessageIconWarning);
  }
}
