#include "link/edit_buffer_read.h"

#include <atomic>

#include "link/chain_flags.h"
#include "link/link_hooks.h"
#include "link/link_state.h"
#include "link/request_answers.h"
#include "link/transfer_chain.h"
#include "link/unit_picture.h"

namespace {

// What follows the running read (null: nothing).
std::atomic<EditBufferReadEnd> g_Then{nullptr};

// Part 1 starts the preset afresh (preset_parts.h), and a reply to a part
// asked for before is not taken, since the cursor asks for part 1.
void FirstPart() { BeginTransferChain(kCurrentPresetReadFlag, 0, 1, 1); }

}  // namespace

bool BeginEditBufferRead() {
  if (g_SyncComplete.load() == 0 || !ChainStart(ChainEditRead)) return false;
  NoteEditBufferReadBegun();
  NoteDoubtReadBegun();
  g_Then.store(nullptr);
  g_LinkHooks.setWaitCursor(1);
  FirstPart();
  return true;
}

bool HandOverToEditBufferRead(int from, uint32_t message, uintptr_t w, intptr_t l, EditBufferReadEnd then) {
  if (!HandOverChain(from, ChainEditRead, message, w, l)) return false;
  NoteEditBufferReadBegun();
  NoteDoubtReadBegun();
  g_Then.store(then);
  FirstPart();
  return true;
}

EditBufferReadEnd TakeEditBufferReadEnd() { return g_Then.exchange(nullptr); }
