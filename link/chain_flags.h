#pragma once
// The pending-request flags of the chains the user starts: raised by their
// starters (link_state.h) and by the replies that ask for the next part,
// taken by the chains' builders.

constexpr int kCurrentPresetReadFlag = 8;  // 0x87, the unit's current preset as its edit buffer
                                          // holds it: the start-up's, the export's and the
                                          // read of the edit buffer
constexpr int kBankReadFlag = 9;          // 0x88, a bank slot in parts: the start-up's, and
                                          // after it a slot's MERGE parts read back
constexpr int kSlotNamesFlag = 10;      // 0x89, the user-slot lists: the start-up's, and after
                                        // it the capture list read again
constexpr int kCaptureFetchFlag = 11;   // 0x8A, a tone capture's data
constexpr int kCaptureChecksumsFlag = 12;  // 0x8B, the capture slots' checksums: the start-up's,
                                           // and after it with the capture list
constexpr int kSelectPresetFlag = 13;   // 0x8E, the unit loads g_LoadedPresetIndex into its
                                        // edit buffer (a selection in the preset list)
constexpr int kBulkFlag = 15;           // 0xB0, presets to the unit
constexpr int kSaveFlag = 16;           // 0xA5, the edit preset into a slot
constexpr int kClearSlotFlag = 17;      // 0xC1, a user slot cleared
constexpr int kUploadFlag = 18;         // 0xB1, DS, NR and IR files
constexpr int kLooperUploadFlag = 20;   // 0xFD, the looper upload's announcement
constexpr int kLooperDownloadFlag = 21; // 0xFE, the looper download's request
constexpr int kFactoryResetFlag = 23;   // 0xAF
