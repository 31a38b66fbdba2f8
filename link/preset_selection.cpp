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
#include "link/unit_picture.h"

namespace {

// The preset the selection's last request asked for (-1 none), and the
// unit's preset changes and edits counted when it was built.
std::atomic<int> g_SelectionPreset{-1};
std::atomic<uint32_t> g_SelectionChanges{0};
std::atomic<uint32_t> g_SelectionEdits{0};
// Where the picture of the edit buffer the selection loads begins: its
// request going out (under g_StateMutex).
PictureStart g_SelectionStart;

}  // namespace

void RequestPresetSelection(int index) {
  g_LoadedPresetIndex = index;
  RaisePendingRequest(kSelectPresetFlag, 1);
}

void NoteSelectionSent(int index) {
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    g_SelectionStart = BeginPicture();
  }
  g_SelectionChanges.store(UnitPresetChanges());
  g_SelectionEdits.store(UnitBufferEdits());
  g_SelectionPreset.store(index);
}

void ResetPresetSelection() {
  g_SelectionStart = PictureStart();
  g_SelectionPreset.store(-1);
  g_SelectionChanges.store(UnitPresetChanges());
  g_SelectionEdits.store(UnitBufferEdits());
}

void OnCurrentPresetReply(const uint8_t* frame, int) {
  if (frame[kFrameHeaderSize + 1] != StatusAck) return;
  const bool loaded = UnitPresetChanges() != g_SelectionChanges.load();
  const bool edited = UnitBufferEdits() != g_SelectionEdits.load();
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    int idx = g_SelectionPreset.load();
    // No selection of the editor's: the preset it shows.
    if (idx < 0) idx = g_CurrentPresetIndex;
    if (!loaded && idx >= 0 && idx < kPresetSlotCount) {
      g_CurrentPresetIndex = idx;
      g_LoadedPresetIndex = idx;
      LoadPresetFromBank(idx, g_SelectionStart, false);
    }
  }
  NoteEditBufferLoaded();
  EndReplyWait();
  SetPageRegister(0, 1);
  if (loaded || edited) MarkEditBufferUnknown(kPictureWhole);
}
