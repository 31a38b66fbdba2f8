#pragma once
// The status message of the update: posted by the update thread to the
// update window, which owns the texts (update_window.h).
#include <cstdint>

constexpr uint32_t MsgUpdateStatus = 0x0400 + 8;  // WM_USER + 8

enum UpdateStatusCode : int {
  StatusUpdateError0 = 1,
  StatusUpdateError1 = 2,
  StatusUpdateError2 = 3,
  StatusSerialNumberError = 4,
  StatusApplyError = 5,
  StatusOpenFirmwareFail = 6,
  StatusOpenDeviceFail = 7,
  StatusSendFail = 8,
  StatusMcuTimeout = 9,
  StatusUpdateSuccessful = 10,
  StatusProgress = 11,
  StatusSectionError = 12,
};

// Stage markers posted with StatusProgress (above 100, ignored by the bar).
constexpr int kStageUpdateStarted = 101;
constexpr int kStageFileLoaded = 103;
constexpr int kStageApplyAccepted = 104;
constexpr int kStageSectionsSent = 105;
constexpr int kProgressIdentified = 2;

// Where the update thread's status messages go; by default posted to the
// update window (any thread). Tests record them instead.
using PostUpdateStatusFn = void (*)(int code, intptr_t value);
extern PostUpdateStatusFn g_PostUpdateStatus;
void PostUpdateStatus(int code, intptr_t value);
