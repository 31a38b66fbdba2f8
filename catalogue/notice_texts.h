#pragma once

// The texts of the message boxes the editor shows, and their captions, in
// one table. They are the editor's own words: each stands here once, byte
// for byte as the user reads it, and every place that shows one names it
// from here. The folder is the bottom one, so that every folder that shows
// a notice may include it.

// Captions.
inline constexpr const char16_t* kCaptionError = u"Error";
inline constexpr const char16_t* kCaptionWarning = u"Warning";
inline constexpr const char16_t* kCaptionImport = u"Import";
inline constexpr const char16_t* kCaptionNotice = u"Notice";
inline constexpr const char16_t* kCaptionInfo = u"Info";
// The start's give-up on the unit's presets says it in small letters.
inline constexpr const char16_t* kCaptionErrorLowercase = u"error";

// The editor's start and its hold on the unit (editor/editor_main.cpp,
// editor/main_window_proc.cpp). The open that failed, caption "Error"; the
// rest "Notice", but the presets not read, caption "error". The notices
// built around a path (no such device, the missing pictures, the udev rule)
// are made where they are said.
inline constexpr const char16_t* kMsgOpenFailed =
    u"Device could not be identified!\r\nPlease check the connection of the KV710 Lite to "
    u"your computer!!";
inline constexpr const char16_t* kMsgNotIdentified =
    u"Device could not be identified!\r\nPlease check the connection of the KV710 to your "
    u"computer.";
inline constexpr const char16_t* kMsgPresetDataNotRetrieved =
    u"Failed to retrieve preset data!\r\nPlease check your device and try again.";
inline constexpr const char16_t* kMsgDeviceDisconnected =
    u"Device disconnected!\r\nPlease check your device and try again.";

// A job the user started that could not begin because the link was taken
// by a chain that runs (transfer_chain.h): the user is told, rather than
// the job being dropped without a word. Caption "Warning".
inline constexpr const char16_t* kMsgSaveLinkTaken =
    u"Preset save failed!\r\nThe unit is busy with another task. Please try again.";
inline constexpr const char16_t* kMsgImportLinkTaken =
    u"Preset import failed!\r\nThe unit is busy with another task. Please try again.";
inline constexpr const char16_t* kMsgExportLinkTaken =
    u"Preset export failed..\r\nThe unit is busy with another task. Please try again.";
inline constexpr const char16_t* kMsgResetLinkTaken =
    u"Reset failed!\r\nThe unit is busy with another task. Please try again.";

// The questions a press asks before it goes on (input/). Caption
// "Warning", buttons YES and NO.
inline constexpr const char16_t* kMsgAskSaveModified =
    u"The current preset data has been modified, would you like to save it?";
inline constexpr const char16_t* kMsgAskReset =
    u"Are you sure you want to reset?\r\nSelect \"YES\" to reset.\r\nSelect \"NO\" to return.";

// The save dialog's checks of the name typed (entry/). Caption "Warning".
inline constexpr const char16_t* kMsgNameTooLong =
    u"Preset name is too long.\r\nPreset name must be 15 characters or less.";
inline constexpr const char16_t* kMsgNameInvalidCharacter =
    u"Invalid character!\r\nOnly uppercase and lowercase letters and spaces are supported.";

// The preset and user-file procedures (files/; the IR list's upload in
// ui/drop_down_list.cpp): a file that cannot be read, named or written.
// Caption "Warning"; the export's, "Error".
inline constexpr const char16_t* kMsgWrongFileName =
    u"Wrong file name format!\r\nPlease check compatibility of file name.";
inline constexpr const char16_t* kMsgWrongPresetFile =
    u"Wrong file format!\r\nPlease check compatibility of preset file.";
inline constexpr const char16_t* kMsgExportFailed = u"Preset export failed..";
inline constexpr const char16_t* kMsgWrongDsFile =
    u"Wrong file format!\r\nPlease check compatibility of DS file";
inline constexpr const char16_t* kMsgWrongNrFile =
    u"Wrong file format!\r\nPlease check compatibility of NR file";
inline constexpr const char16_t* kMsgWrongIrFile =
    u"Wrong file format!\r\nPlease check compatibility of IR file";
inline constexpr const char16_t* kMsgWrongLooperFile =
    u"Wrong file format!\r\nPlease check compatibility of Looper file";
inline constexpr const char16_t* kMsgAudioTooLong =
    u"Audio time has exceeded maximum.\r\nMaximum time is 30 minutes.";
inline constexpr const char16_t* kMsgFileOccupied =
    u"Failed to open the file.\r\nPlease check whether the file is occupied.";
// The looper import could not write its converted audio (LooperTemp.wav):
// a full disk, a file-size limit, a folder that may not be written.
inline constexpr const char16_t* kMsgLooperTempNotWritten =
    u"Looper import failed!\r\nThe editor could not write its temporary audio file.\r\n"
    u"Please free some disk space and check that the editor's folder can be written.";
// Caption "Import", buttons Replace, Skip and Cancel.
inline constexpr const char16_t* kMsgToneCapExists =
    u"TONE CAPTURE file already exists, please select an option:\r\n\r\n"
    u"1.Replace: Replace the existing TONE CAPTURE file.\r\n2.Skip: Skip replacing.\r\n"
    u"3.Cancel: Cancel import.";

// The end of a job the link ran, as the main window hears it
// (editor/notices.cpp): the job's success, caption "Info".
inline constexpr const char16_t* kMsgIrImportDone =
    u"IR import successful!\r\nYour custom IR is now available on the selected Cab SIM slot.";
inline constexpr const char16_t* kMsgNrImportDone = u"NR import successful!";
inline constexpr const char16_t* kMsgPresetImportDone = u"Preset import successful!";

// A job the link gave up because the unit stopped answering
// (kChainTimedOut), that the unit's own preset change made fail
// (kChainPresetChanged), a save that found the unit holding other data
// than the editor showed (kChainNotAsShown), or one that an edit made on
// the unit made fail (kChainEditedOnUnit). Caption "Warning"; the
// export's, "Error".
inline constexpr const char16_t* kMsgUploadNoAnswer =
    u"Upload failed!\r\nThe unit did not answer. Please try again.";
inline constexpr const char16_t* kMsgImportNoAnswer =
    u"Preset import failed!\r\nThe unit did not answer. Please try again.";
inline constexpr const char16_t* kMsgSaveNoAnswer =
    u"Preset save failed!\r\nThe unit did not answer. Please try again.";
inline constexpr const char16_t* kMsgSavePresetChanged =
    u"Preset save failed!\r\nA preset changed on the unit during the save. Please try again.";
inline constexpr const char16_t* kMsgSaveNotAsShown =
    u"Preset save failed!\r\nThe unit held other preset data than the editor showed. Please try again.";
inline constexpr const char16_t* kMsgSaveEditedOnUnit =
    u"Preset save failed!\r\nThe preset was edited on the unit during the save. Please try again.";
inline constexpr const char16_t* kMsgClearSlotNoAnswer =
    u"Clearing the slot failed!\r\nThe unit did not answer. Please try again.";
inline constexpr const char16_t* kMsgResetNoAnswer =
    u"Reset failed!\r\nThe unit did not answer. Please try again.";
// A job the link gave up because the editor could not send the unit a
// part of it (kChainNotSent): the unit got none of that part and did
// nothing of it. Caption "Warning".
inline constexpr const char16_t* kMsgUploadNotSent =
    u"Upload failed!\r\nThe editor could not send to the unit. Please check the connection and try again.";
inline constexpr const char16_t* kMsgImportNotSent =
    u"Preset import failed!\r\nThe editor could not send to the unit. Please check the connection and try again.";
inline constexpr const char16_t* kMsgSaveNotSent =
    u"Preset save failed!\r\nThe editor could not send to the unit. Please check the connection and try again.";
inline constexpr const char16_t* kMsgClearSlotNotSent =
    u"Clearing the slot failed!\r\nThe editor could not send to the unit. Please check the connection and try again.";
inline constexpr const char16_t* kMsgResetNotSent =
    u"Reset failed!\r\nThe editor could not send to the unit. Please check the connection and try again.";
inline constexpr const char16_t* kMsgExportPresetChanged =
    u"Preset export failed..\r\nThe unit changed its preset during the export. Please try again.";

// The looper's transfer, as the unit answers it or as it ends
// (editor/notices.cpp; the export's failure also files/looper_convert.cpp).
// Caption "Notice".
inline constexpr const char16_t* kMsgLooperRecordingNoImport = u"Recording…Cannot import";
inline constexpr const char16_t* kMsgLooperRecordingNoExport = u"Recording…Cannot export";
inline constexpr const char16_t* kMsgLooperDataExists =
    u"Looper data already exists, would you like to import another file?\r\n"
    u"Click \"YES\" to start or \"NO\" to return.";
inline constexpr const char16_t* kMsgLooperDataEmpty = u"Looper data is empty, cannot export.";
inline constexpr const char16_t* kMsgLooperImportFailed =
    u"Looper import failed!\r\nPlease check compatibility of looper file.\r\n"
    u"If problem reoccurs, please restart the software and try again.";
inline constexpr const char16_t* kMsgLooperExportFailed = u"Looper export failed!\r\nPlease try again.";
inline constexpr const char16_t* kMsgLooperImportDone = u"Looper file import successful!";
inline constexpr const char16_t* kMsgLooperExportDone = u"Looper data export successful.";
