#pragma once
// The files part's entry points for the editor's window, pointer input and
// slot lists, bound to the editor's global records.

#include <cstdint>

struct ToneCaptureRecord;

// The Import button: ImportPresetFiles on g_StagingPreset, g_PresetBank,
// g_MergeStore, g_TransferSlotList and g_ImportedPresets (UI thread, no lock
// held).
int ImportPresetFilesIntoUnit();
// The capture record of the slot a one-file import placed its capture in;
// null when the imported preset has no capture slot.
ToneCaptureRecord* ImportCaptureSource();
// MsgExportPresets: ExportPresets on g_PresetBank, g_MergeStore and the
// presets selected when the export was started (g_ExportSelection).
void ExportSelectedPresets();

// The import button of a DS/OD, NR or IR user-slot list (kind 4, 5 or 6):
// empties g_UploadNames, lets the user choose up to 20 files, and checks a
// single chosen file at once with its loader (its data and title then stand
// in the upload buffers); a file that fails shows the kind's notice. Returns
// the number of files to upload (0: nothing to do). On a result above 0,
// g_UploadKind and g_UploadFileCount are set; the caller raises the upload.
int PickUserFilesForUpload(int kind);
