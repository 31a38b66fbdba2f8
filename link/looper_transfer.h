#pragma once
// Looper transfers: the announcements of an upload (0xFD) and a download
// (0xFE, prepared by 0xFF), and the data phase that moves the audio after
// the unit has accepted one (see looper_transfer.cpp for its design).

#include <atomic>
#include <cstdint>

#include "link/link_hooks.h"
#include "link/time_limits.h"  // kLooperChunkAckMs

// Codes of the data phase: the upload's data frames and the unit's chunk
// acknowledgements; the download's data frames and the editor's chunk
// acknowledgements.
constexpr uint8_t kLooperUploadDataCode = 0xF0;
constexpr uint8_t kLooperDownloadDataCode = 0xF1;
constexpr int kLooperFrameHeader = 8;      // payload bytes before the data
constexpr int kLooperFrameData = 512;      // data bytes of a full frame
constexpr int kLooperFramesPerChunk = 48;  // 24,576 / 512
constexpr int kLooperChunkAckLength = 4;   // code, status, chunk (u16)
constexpr int kLooperSendsPerChunk = 4;    // the first send and three resends

// How long a chunk waits for its acknowledgement before it is sent again
// (kLooperChunkAckMs); tests on a loaded machine may lengthen it.
extern std::atomic<uint32_t> g_LooperChunkAckMs;

// The sender thread's work while it is paused: one step of a running
// upload's data phase. False when no upload is running (the sender then
// sleeps as before).
bool LooperDataTurn();

// The user declined to import another looper file (notice 146 answered
// No): the sequence byte back to 1 and the looper file closed.
void CancelLooperUpload();

// The unit aborted a looper import (notification 0x72): a running upload
// ends on the sender's next turn (pause over, MsgLooperNotice (1, 0xFFFF)
// posted once by the data phase). With no upload running it changes
// nothing (the notification is only acknowledged).
void LooperImportAborted();

// The main window's watchdog gave up a download that stopped receiving
// data (it posts the failure notice itself): the partial chunk and the
// file written so far are dropped; the chosen file stays as it was. False
// when no download runs (any more: it may have ended while the watchdog
// looked), which then changes nothing and has no failure to report.
bool AbandonLooperDownload();
// The link stops (device gone, window closed): a running download ends as
// an abandoned one does and MsgLooperNotice (0, 0x7FFF) reports the export
// failed. Nothing when none runs.
void StopLooperDownload();

// True while an upload's or a download's data phase runs.
bool LooperUploadRunning();
bool LooperDownloadRunning();

// The data phase back to idle (start of a run, tests).
void ResetLooperTransfer();

// Reply handlers of the data phase (receiver thread): the unit's chunk
// acknowledgement of an upload (0xF0) and a data frame of a download (0xF1).
void OnLooperChunkAck(const uint8_t* frame, int arg);
void OnLooperDataFrame(const uint8_t* frame, int arg);
