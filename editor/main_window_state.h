#pragma once
// State of the editor's main window and the message and timer numbers it
// answers to.
#include <atomic>
#include <cstdint>

#include "catalogue/change_signals.h"
#include "link/time_limits.h"  // kRepaintMs, kStartupMs, kLoadingLimitMs, kLooperDownloadLimitMs

// Messages (Windows numbering).
constexpr uint32_t WmDestroy = 0x0002;
constexpr uint32_t WmUser = 0x0400;
constexpr uint32_t MsgExportPresets = WmUser + 2;
constexpr uint32_t MsgLooperNotice = WmUser + 4;
constexpr uint32_t MsgUserFileResult = WmUser + 5;
constexpr uint32_t MsgBulkDone = WmUser + 6;
constexpr uint32_t MsgChainFailed = WmUser + 7;
constexpr uint32_t MsgOwnReadWanted = WmUser + 8;  // the link asks for a read of its own (own_reads.h)
// A press and a release posted to the window itself (the value edit box's
// click at client point (0, 0) after Enter); l holds the point as
// y << 16 | x.
constexpr uint32_t WmLButtonDown = 0x0201;
constexpr uint32_t WmLButtonUp = 0x0202;

// Timers.
constexpr int TimerRepaint = 1;  // kRepaintMs, from the end of loading
constexpr int TimerStartup = 2;  // kStartupMs, during loading
constexpr unsigned kStartupTickLimit = kLoadingLimitMs / kStartupMs;  // 400

constexpr int kLoadingSteps = 2060;

extern unsigned g_StartupTicks;
// [0] tick (ms) of the first tap of a pair, 0.0 none; [1] the latest tap.
extern double g_TapTempoTicks[2];
extern int g_LastClientWidth;
extern int g_LastClientHeight;
extern int g_FirstResizeDone;
// 1 while a looper download announced by the unit runs; the receiver
// (through the link's setLooperDownload hook) stores g_LooperDownloadStart
// before it sets g_LooperDownloadActive. Ticks are steady milliseconds
// (platform::TickCount, the link's TickCountMs).
extern ShownValue<uint8_t> g_LooperDownloadActive;
extern std::atomic<uint32_t> g_LooperDownloadStart;
// Set once the stop sequence has run.
extern int g_StopSequenceDone;

// Everything above back to its state at program start.
void ResetMainWindowState();
