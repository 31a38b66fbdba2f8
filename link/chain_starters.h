#pragma once
// The starters of the chains the user starts (transfer_chain.h), one per
// chain: each claims the link for its chain, raises the wait cursor, sets
// the cursor to the chain's first part and raises the chain's flag. Called
// while another chain runs, a starter returns false and changes nothing.
// (The save's starter is beside its state: save_preset.h. The link's own
// reads, which the user does not start, begin in own_reads.h.)

// Sending presets to the unit: cursor (0, 1, 1), flag 15.
bool BeginBulkTransfer();
// The export's read of the unit's current preset: the preset list's
// selection kept in g_ExportSelection, g_ExportRequested set, cursor
// (0, 1, 1), flag 8. The wait cursor stays up after the read: the
// export that goes on in the main window gives it back when it ends.
bool BeginPresetExport();
// The export's fetch of tone-capture slot slotNumber (1 .. 50):
// g_CaptureFetchBusy set, cursor (8, slotNumber, 1), flag 11. It runs inside
// an export, which gives the wait cursor back when it ends. A part that
// does not come within the chain's limit ends the fetch as every chain
// ends (EndChainFailed), g_CaptureFetchBusy kCaptureFetchUnfinished.
bool BeginCaptureFetch(int slotNumber);
// The export stopped waiting for its capture: the fetch ends as failed
// (when the chain's own time-out has not ended it already) and
// g_CaptureFetchBusy is cleared.
void AbandonCaptureFetch();
// The upload batch the user-file lists prepared: cursor (0, 1, 1), flag 18.
bool BeginUserFileUpload();
// Clearing user slot slotNumber (1-based model number) of module (DS/OD,
// AMP or CAB; another module is refused): cursor (module - 1, slotNumber,
// 1), flag 17.
bool BeginClearUserSlot(int module, int slotNumber);
// The factory reset: flag 23.
bool BeginFactoryReset();
// The looper upload of the converted file (g_LooperUploadSize set, the
// file open for reading): its announcement, flag 20.
bool BeginLooperUpload();
// The looper download into the file the user chose: its request, flag 21.
bool BeginLooperDownload();
