/*
 * Binds the window's import, export and upload commands to the editor's global records. The preset
 * functions only pass those globals on, while the upload picker clears the old names, runs the
 * chooser for the kind, tries a lone file with its loader, and publishes kind and count last.
 */
#include "files/files_entry.h"

#include <cstring>

#include "catalogue/merge_store.h"
#include "catalogue/notice_texts.h"
#include "catalogue/preset_record.h"
#include "catalogue/tone_capture.h"
#include "files/capture_import.h"
#include "files/file_choosers.h"
#include "files/preset_export.h"
#include "files/preset_import.h"
#include "files/user_file_loaders.h"
#include "link/link_ui_state.h"
#include "link/transfer_state.h"
#include "platform/window/message_box.h"

// g_UploadNames is passed straight to choosers that take an array of exactly kUserFileTexts
// strings: one folder or path plus 20 names.
static_assert(kUserFileTexts == kUploadNameCount);

int ImportPresetFilesIntoUnit() {
  return ImportPresetFiles(&g_StagingPreset, g_PresetBank, &g_MergeStore, g_TransferSlotList,
                           g_ImportedPresets);
}

ToneCaptureRecord* ImportCaptureSource() {
  // A slot number at or past the table's end means no capture, so it is checked before indexing.
  if (g_ImportCaptureSlot >= kToneCaptureSlots) return nullptr;
  return &g_ToneCaptureRecords[g_ImportCaptureSlot];
}

void ExportSelectedPresets() { ExportPresets(g_PresetBank, &g_MergeStore, g_ExportSelection); }

int PickUserFilesForUpload(int kind) {
  for (auto& name : g_UploadNames) name.clear();
  // With several files no loader runs here, so an old title would otherwise remain.
  std::memset(g_UploadFileTitle, 0, sizeof g_UploadFileTitle);
  int count = 0;
  switch (kind) {
    case UploadDs: count = ChooseDsFile(g_UploadNames); break;
    case UploadNr: count = ChooseNrFile(g_UploadNames); break;
    case UploadIr: count = ChooseIrFile(g_UploadNames); break;
    default: return 0;
  }
  if (count <= 0) return 0;
  // Only a lone file has its full path in entry 0; with more, that entry is the folder and the
  // files are left unchecked.
  if (count == 1) {
    bool loaded = false;
    const char16_t* notice = nullptr;
    switch (kind) {
      case UploadDs:
        loaded = LoadDsFile(g_DsUploadData, g_UploadNames[0], g_UploadFileTitle);
        notice = kMsgWrongDsFile;
        break;
      case UploadNr:
        loaded = LoadNrFile(g_UploadNames[0], g_UploadFileTitle);
        notice = kMsgWrongNrFile;
        break;
      // Only UploadIr can arrive here, as other kinds have already returned above.
      default:
        loaded = LoadIrWavFile(g_UploadFileData, g_UploadNames[0], g_UploadFileTitle) != 0;
        notice = kMsgWrongIrFile;
        break;
    }
    if (!loaded) {
      platform::ShowMessage(notice, kCaptionWarning, platform::MessageOk | platform::MessageIconWarning,
                            platform::MessageOwner::MainWindow);
      return 0;
    }
  }
  // Stored after the names and any loaded data are in place; a cancelled or refused pick leaves
  // the earlier kind and count as they were.
  g_UploadKind.store(static_cast<uint8_t>(kind));
  g_UploadFileCount.store(static_cast<uint8_t>(count));
  return count;
}
