#include "link/own_reads.h"

#include "link/capture_list_read.h"
#include "link/edit_buffer_read.h"
#include "link/link_state.h"
#include "link/request_answers.h"
#include "link/slot_read.h"
#include "link/transfer_chain.h"
#include "link/unit_picture.h"

bool BeginWantedOwnRead() {
  if (g_SyncComplete.load() == 0 || g_ActiveChain.load() != ChainNone) return false;
  // The read of the edit buffer waits while a doubt it answers runs
  // (request_answers.h); the others go meanwhile.
  if (EditBufferReadWanted() && DoubtsLetReadBegin()) return BeginEditBufferRead();
  const int slot = FirstWantedSlotRead();
  if (slot >= 0) return BeginSlotRead(slot);
  return CaptureListReadWanted() && BeginCaptureListRead();
}
