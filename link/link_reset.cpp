/*
 * Returns the link to its start state by calling the reset of each part in turn. The user
 * interface hooks are not touched; ResetLinkHooks puts those back separately.
 */
#include "link/link_reset.h"

#include "link/capture_list_read.h"
#include "link/current_preset_read.h"
#include "link/link_state.h"
#include "link/preset_changes.h"
#include "link/preset_parts.h"
#include "link/preset_selection.h"
#include "link/request_answers.h"
#include "link/save_preset.h"
#include "link/settings_reads.h"
#include "link/slot_read.h"
#include "link/transfer_chain.h"
#include "link/unit_picture.h"

// Tests call this before and after a run so that no flag or chain carries over.
void ResetLinkState() {
  ResetLinkFlags();
  ResetTransferChain();
  ResetPresetParts();
  ResetCurrentPresetRead();
  ResetPresetSelection();
  ResetPresetSave();
  ResetUnitPicture();
  ResetSlotRead();
  ResetRequestAnswers();
  ResetPresetChanges();
  ResetSettingsReads();
  ResetCaptureListRead();
}
