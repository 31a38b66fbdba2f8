#pragma once
// The whole link back to its state at program start: its flags and
// registers (link_state.h), the running chain (transfer_chain.h), the
// preset assemblies (preset_parts.h), the selection's note
// (preset_selection.h), the save (save_preset.h), the read of a slot
// (slot_read.h), the editor's picture of the unit (unit_picture.h) and the
// counts of the unit's own acts (preset_changes.h).
void ResetLinkState();
