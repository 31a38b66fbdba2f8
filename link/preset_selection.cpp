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

// The preset the user picked, which the selection's next request asks for
// (-1 none).
std::atomic<int> g_SelectionWanted{-1};
// The preset the selection's last request asked for (-1 none), and the
// unit's preset changes and edits counted when it was built.
std::atomic<int> g_SelectionPreset{-1};
std::atomic<uint32_t> g_SelectionChanges{0};
std::atomic<uint32_t> g_SelectionEdits{0};
// The moment of the picture of the edit buffer the selection loads: its
// request going out (under g_StateMutex).
PictureMoment g_SelectionMoment;

}  // namespace

void RequestPresetSelection(int index) {
  g_LoadedPresetIndex = index;
  g_SelectionWanted.store(index);
  RaisePendingRequest(kSelectPresetFlag, 1);  // after the index its request reads
}

int TakeWantedSelection() { return g_SelectionWanted.exchange(-1); }

void NoteSelectionSent(int index) {
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    g_SelectionMoment = MomentOfRequest();
  }
  g_SelectionChanges.store(UnitPresetChanges());
  g_SelectionEdits.store(UnitBufferEdits());
  g_SelectionPreset.store(index);
}

void ResetPresetSelection() {
  g_SelectionWanted.store(-1);
  g_SelectionMoment = PictureMoment();
  g_SelectionPreset.store(-1);
  g_SelectionChanges.store(UnitPresetChanges());
  g_SelectionEdits.store(UnitBufferEdits());
}

void OnCurrentPresetReply(const uint8_t* frame, int) {
  if (frame[kFrameHeaderSize + 1] != StatusAck) return;
  const bool loaded = UnitPresetChanges() != g_SelectionChanges.load();
  const bool edited = UnitBufferEdits() != g_SelectionEdits.load();
  // Only the answer the sender waits for loads the preset. A later one
  // answers a repeat of the request (or one the sender gave up, which left
  // the edit buffer unknown): the unit loaded the preset again when it got
  // it, before any later frame; over a preset or an edit of its own made
  // since the selection went out, so its edit buffer is then not known.
  if (!TakeAwaitedAnswer()) {
    if (loaded || edited) MarkEditBufferUnknown(kPictureWhole);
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
      LoadPresetFromBank(idx, g_SelectionMoment);
    }
  }
  NoteEditBufferLoaded();
  EndReplyWait();
  SetPageRegister(0, 1);
  if (loaded || edited) MarkEditBufferUnknown(kPictureWhole);
}
