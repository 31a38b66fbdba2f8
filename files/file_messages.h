/*
 * Keeps the wording of notices and captions as inline constexpr pointers to UTF-16 literals, so
 * including files share one definition and nobody has to free a text. Line breaks inside the texts
 * are CR LF.
 */
#pragma once
// The texts of the notices that the preset and user-file procedures show.

inline constexpr const char16_t* kMsgWrongFileName =
    u"Wrong file name format!\r\nPlease check compatibility of file name.";
inline constexpr const char16_t* kMsgWrongPresetFile =
    u"Wrong file format!\r\nPlease check compatibility of preset file.";
inline constexpr const char16_t* kMsgExportFailed = u"Preset export failed..";
// The DS, NR and IR texts end without a full stop, and files_entry_test.cpp compares them
// character for character, so an edit here needs the same edit there.
inline constexpr const char16_t* kMsgWrongDsFile =
    u"Wrong file format!\r\nPlease check compatibility of DS file";
inline constexpr const char16_t* kMsgWrongNrFile =
    u"Wrong file format!\r\nPlease check compatibility of NR file";
inline constexpr const char16_t* kMsgWrongIrFile =
    u"Wrong file format!\r\nPlease check compatibility of IR file";
inline constexpr const char16_t* kMsgWrongLooperFile =
    u"Wrong file format!\r\nPlease check compatibility of Looper file";
// The limit is written out in words, not built from a constant, so a changed limit needs a change
// here by hand.
inline constexpr const char16_t* kMsgAudioTooLong =
    u"Audio time has exceeded maximum.\r\nMaximum time is 30 minutes.";
inline constexpr const char16_t* kMsgFileOccupied =
    u"Failed to open the file.\r\nPlease check whether the file is occupied.";
// The looper import could not write its converted audio (LooperTemp.wav):
// a full disk, a file-size limit, a folder that may not be written.
inline constexpr const char16_t* kMsgLooperTempNotWritten =
    u"Looper import failed!\r\nThe editor could not write its temporary audio file.\r\n"
    u"Please free some disk space and check that the editor's folder can be written.";
// The choices are numbered inside the text itself, so it must be kept in step with the choices
// offered.
inline constexpr const char16_t* kMsgToneCapExists =
    u"TONE CAPTURE file already exists, please select an option:\r\n\r\n"
    u"1.Replace: Replace the existing TONE CAPTURE file.\r\n2.Skip: Skip replacing.\r\n"
    u"3.Cancel: Cancel import.";

inline constexpr const char16_t* kMsgLooperExportFailed = u"Looper export failed!\r\nPlease try again.";

inline constexpr const char16_t* kCaptionError = u"Error";
inline constexpr const char16_t* kCaptionWarning = u"Warning";
inline constexpr const char16_t* kCaptionImport = u"Import";
inline constexpr const char16_t* kCaptionNotice = u"Notice";
