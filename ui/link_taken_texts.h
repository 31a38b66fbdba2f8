#pragma once
// The notices of a job the user started that could not begin because the
// link was taken by a chain that runs (transfer_chain.h): the user is told,
// rather than the job being dropped without a word. Caption "Warning".

inline constexpr const char16_t* kMsgSaveLinkTaken =
    u"Preset save failed!\r\nThe unit is busy with another task. Please try again.";
inline constexpr const char16_t* kMsgImportLinkTaken =
    u"Preset import failed!\r\nThe unit is busy with another task. Please try again.";
inline constexpr const char16_t* kMsgExportLinkTaken =
    u"Preset export failed..\r\nThe unit is busy with another task. Please try again.";
inline constexpr const char16_t* kMsgResetLinkTaken =
    u"Reset failed!\r\nThe unit is busy with another task. Please try again.";
