#include "editor/notices.h"

#include <mutex>
#include <string>

#include "catalogue/notice_texts.h"
#include "catalogue/state_mutex.h"
#include "editor/editor_hooks.h"
#include "editor/main_window_state.h"
#include "files/capture_import.h"
#include "link/chain_starters.h"
#include "link/link_state.h"
#include "link/link_ui_state.h"
#include "link/transfer_chain.h"
#include "link/unit_picture.h"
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
    {1, 0x91, kMsgLooperRecordingNoImport, kCaptionNotice, platform::MessageIconWarning,
     LooperAction::None},
    {0, 0x91, kMsgLooperRecordingNoExport, kCaptionNotice, platform::MessageIconWarning,
     LooperAction::None},
    {1, 0x92, kMsgLooperDataExists, kCaptionNotice, platform::MessageYesNo | platform::MessageIconWarning,
     LooperAction::AskImportAgain},
    {0, 0x93, kMsgLooperDataEmpty, kCaptionNotice, platform::MessageIconWarning, LooperAction::None},
    {kAnyW, 0xFFFF, kMsgLooperImportFailed, kCaptionNotice, platform::MessageIconWarning,
     LooperAction::ReleaseBusy},
    {kAnyW, 0x7FFF, kMsgLooperExportFailed, kCaptionNotice, platform::MessageIconWarning,
     LooperAction::ReleaseBusy},
    // The looper data phase reports its success with these two.
    {kAnyW, 0xFFFE, kMsgLooperImportDone, kCaptionNotice, platform::MessageOk, LooperAction::ReleaseBusy},
    {kAnyW, 0x7FFE, kMsgLooperExportDone, kCaptionNotice, platform::MessageOk, LooperAction::ReleaseBusy},
};

// The notice of a looper message; null when it says nothing.
const LooperNotice* FindLooperNotice(uintptr_t w, intptr_t l) {
  for (const LooperNotice& n : kLooperNotices) {
    if (n.l == l && (n.w == kAnyW || static_cast<uintptr_t>(n.w) == w)) return &n;
  }
  return nullptr;
}

int Show(const char16_t* text, const char16_t* caption, uint32_t kind) {
  return platform::ShowMessage(text, caption, kind, MessageOwner::MainWindow);
}

}  // namespace

void ReleaseBusyLock() {
  if (g_ActiveChain.load() == ChainNone) platform::SetBusy(false);
  AskForWantedOwnReads();
}

bool EndsAJob(uint32_t msg, uintptr_t w, intptr_t l) {
  switch (msg) {
    case MsgExportPresets:
    case MsgUserFileResult:
    case MsgBulkDone:
    case MsgChainFailed:
      return true;
    case MsgLooperNotice: {
      const LooperNotice* n = FindLooperNotice(w, l);
      return n != nullptr && n->action == LooperAction::ReleaseBusy;
    }
    default:
      return false;
  }
}

void OnLooperNotice(uintptr_t w, intptr_t l) {
  const LooperNotice* n = FindLooperNotice(w, l);
  if (n == nullptr) return;
  if (EndsAJob(MsgLooperNotice, w, l)) ReleaseBusyLock();
  int answer = Show(n->text, n->caption, n->kind);
  if (n->action == LooperAction::AskImportAgain) {
    if (answer == platform::AnswerYes) {
      BeginLooperUpload();
    } else {
      g_EditorHooks.resetLooperUpload();
    }
  }
}

// A transfer the link gave up because the unit stopped answering
// (kChainTimedOut), or because the editor could not send it a part
// (kChainNotSent): said so, rather than ending with the cursor alone. A
// save or an export the unit's own preset change made fail
// (kChainPresetChanged) says that instead.
constexpr intptr_t kUnitStoppedAnswering = kChainTimedOut;

void OnUserFileResult(uintptr_t w, intptr_t l) {
  if (l == kUnitStoppedAnswering) {
    Show(kMsgUploadNoAnswer, kCaptionWarning, platform::MessageIconWarning);
  } else if (l == kChainNotSent) {
    Show(kMsgUploadNotSent, kCaptionWarning, platform::MessageIconWarning);
  } else if (w == 0) {
    if (l == 0) {
      Show(kMsgIrImportDone, kCaptionInfo, platform::MessageOk);
    } else if (l >= 2) {
      Show(kMsgWrongIrFile, kCaptionWarning, platform::MessageIconWarning);
    }
  } else if (w == 1) {
    if (l == 0) {
      Show(kMsgNrImportDone, kCaptionInfo, platform::MessageOk);
    } else if (l >= 2) {
      Show(kMsgWrongNrFile, kCaptionWarning, platform::MessageIconWarning);
    }
  }
  ReleaseBusyLock();
}

void OnBulkDone(uintptr_t w, intptr_t l) {
  // Capture slots of a several-file import that the unit did not take say
  // again what the unit holds.
  EndCaptureImport(w == 1);
  if (w == 1) {
    Show(kMsgPresetImportDone, kCaptionInfo, platform::MessageOk);
  } else if (l == kUnitStoppedAnswering) {
    Show(kMsgImportNoAnswer, kCaptionWarning, platform::MessageIconWarning);
  } else if (l == kChainNotSent) {
    Show(kMsgImportNotSent, kCaptionWarning, platform::MessageIconWarning);
  }
  ReleaseBusyLock();
}

void OnExportPresets(uintptr_t, intptr_t l) {
  if (l != 0) {
    // The read of the unit's current preset failed: no export.
    ReleaseBusyLock();
    const char16_t* text = l == kChainPresetChanged ? kMsgExportPresetChanged : kMsgExportFailed;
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
      {ChainSave, kUnitStoppedAnswering, kMsgSaveNoAnswer},
      {ChainSave, kChainNotSent, kMsgSaveNotSent},
      {ChainSave, kChainPresetChanged, kMsgSavePresetChanged},
      {ChainSave, kChainNotAsShown, kMsgSaveNotAsShown},
      {ChainSave, kChainEditedOnUnit, kMsgSaveEditedOnUnit},
      {ChainClearSlot, kUnitStoppedAnswering, kMsgClearSlotNoAnswer},
      {ChainClearSlot, kChainNotSent, kMsgClearSlotNotSent},
      {ChainFactoryReset, kUnitStoppedAnswering, kMsgResetNoAnswer},
      {ChainFactoryReset, kChainNotSent, kMsgResetNotSent},
  };
  if (w == ChainSave) {
    // The save did not happen: a preset the list picked to go on to after
    // it is not selected, and the list shows the preset that is loaded.
    std::lock_guard<StateMutex> lock(g_StateMutex);
    ListShowsTheLoadedPreset();
  }
  ReleaseBusyLock();
  for (const ChainNotice& n : kNotices) {
    if (n.kind == w && n.cause == l) Show(n.text, kCaptionWarning, platform::MessageIconWarning);
  }
}
