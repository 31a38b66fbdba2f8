#include "link/preset_selection.h"

#include <atomic>
#include <mutex>

#include "catalogue/preset_record.h"
#include "catalogue/state_mutex.h"
#include "link/chain_flags.h"
#include "link/frame.h"
#include "link/frame_handlers.h"
#include "link/link_state.h"
#include "link/link_ui_state.h"
#include "link/preset_changes.h"
#include "link/request_answers.h"
#include "link/unit_picture.h"

namespace {

constexpr int kSelectionCode = 0x8E;

// The preset the user picked, which the selection's next request asks for
// (-1 none).
std::atomic<int> g_SelectionWanted{-1};
// The preset the selection's last request asked for (-1 none).
std::atomic<int> g_SelectionPreset{-1};
// The selection's moment, its request going out, where the picture of the
// edit buffer it loads begins (under g_StateMutex).
JobMoment g_SelectionJob;
// From the user's pick (RequestPresetSelection) until the editor has the
// answer, or the sender gave the request up (the unit's preset is then in
// doubt, which SelectionOut counts).
std::atomic<bool> g_SelectionOut{false};

}  // namespace

void RequestPresetSelection(int index) {
  g_SelectionOut.store(true);
  g_LoadedPresetIndex = index;
  g_SelectionWanted.store(index);
  RaisePendingRequest(kSelectPresetFlag, 1);  // after the index its request reads
}

int TakeWantedSelection() { return g_SelectionWanted.exchange(-1); }

void NoteSelectionSent(int index) {
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    g_SelectionJob = JobMomentNow();
  }
  g_SelectionPreset.store(index);
}

bool SelectionOut() {
  if (g_SelectionOut.load()) return true;
  // A give-up marks the doubt before the pick stops counting as out.
  return UnitPresetInDoubt() && EditBufferReadWanted();
}

void NoteSelectionGivenUp() { g_SelectionOut.store(false); }

void ResetPresetSelection() {
  g_SelectionWanted.store(-1);
  g_SelectionJob = JobMoment{PictureMoment(), UnitPresetChanges(), UnitBufferEdits()};
  g_SelectionPreset.store(-1);
  g_SelectionOut.store(false);
}

void OnCurrentPresetReply(const uint8_t* frame, int) {
  if (frame[kFrameHeaderSize + 1] != StatusAck) return;
  JobMoment selection;
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    selection = g_SelectionJob;
  }
  const bool loaded = UnitLoadedSince(selection);
  const bool edited = UnitEditedSince(selection);
  // Only the answer the sender waits for loads the preset. A later one
  // answers a repeat of the request (or one the sender gave up, which left
  // the edit buffer unknown): the unit loaded the preset again when it got
  // it, before any later frame; over a preset or an edit of its own made
  // since the selection went out, so its edit buffer is then not known.
  // An answer in doubt (request_answers.h) may be another selection's, and
  // the unit may not have loaded the preset picked: the selection counts
  // as given up (the unit's preset is in doubt and read), and so does an
  // earlier one that an answer no frame waited for may have been taken for.
  if (!TakeAwaitedAnswer()) {
    if (AnswerInDoubt()) NoteReadForDoubt(kSelectionCode);
    if (loaded || edited) MarkEditBufferUnknown(kPictureWhole);
    if (AnswerInDoubt()) MarkUnitPresetInDoubt();
    return;
  }
  if (AnswerInDoubt()) {
    {
      std::lock_guard<StateMutex> lock(g_StateMutex);
      NoteRequestDropped(kSelectionCode);
      NoteSelectionGivenUp();
    }
    EndReplyWait();
    return;
  }
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    int idx = g_SelectionPreset.load();
    // No selection of the editor's: the preset it shows.
    if (idx < 0) idx = g_CurrentPresetIndex;
    if (!loaded && idx >= 0 && idx < kPresetSlotCount) {
      g_CurrentPresetIndex = idx;
      g_LoadedPresetIndex = idx;
      LoadPresetFromBank(idx, selection.picture);
    }
  }
  NoteEditBufferLoaded();
  EndReplyWait();
  SetPageRegister(0, 1);
  if (loaded || edited) MarkEditBufferUnknown(kPictureWhole);
  g_SelectionOut.store(false);
}
