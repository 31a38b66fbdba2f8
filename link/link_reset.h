#pragma once
// The whole link back to its state at program start: its flags and
// registers (link_state.h), the running chain (transfer_chain.h), the
// preset assemblies (preset_parts.h), the selection's note
// (preset_selection.h), the save (save_preset.h), the read of a slot
// (slot_read.h) and the editor's picture of the unit (unit_picture.h).
void ResetLinkState();
