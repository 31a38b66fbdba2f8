#pragma once
// The link's time limits and the main window's, in one table: how long each
// wait on the unit or on a job lasts at most. The limits tests lengthen are
// atomics beside the code that waits (g_LateWriteWordMs in device_link.h;
// g_ReplyWaitMs, g_IdleWaitMs in sender.h; g_LateAnswerMs in request_answers.h; g_ChainReplyLimitMs in
// transfer_chain.h; g_LooperChunkAckMs in looper_transfer.h;
// g_NotIdentifiedDelayMs in sync_state.h; g_DoubtReadRetryMs in
// unit_picture.h), each starting at its value here.

#include <cstdint>

// ---- the device link (device_link.h) ----

// How long the link waits for the port's word on a report whose write it
// gave up at the port's limit (hid::kWriteTimeoutMs) but which the port
// still carries, before it writes anything more: longer than the kernel
// lets a USB write wait (about 5 s from its start), so that the word on a
// write of a working port always comes within it. A report still carried
// after it leaves the link writing nothing until the port has ended it.
constexpr int kLateWriteWordMs = 6000;

// ---- the sender (sender.h) ----

// How long the sender waits for the reply to an awaited request before it
// sends the request again.
constexpr int kReplyWaitMs = 500;
// The sends of an awaited request, each followed by a reply wait: the first
// and two repeats; after the last the sender gives the request up.
constexpr int kSendsPerRequest = 3;
// The longest a turn of the cycle that sent nothing waits for the work
// signal before the sender walks the cycle again anyway.
constexpr int kIdleWaitMs = 20;

// ---- the answer matcher (request_answers.h), the settings reads (settings_reads.h) ----

// The longest the unit is taken to answer: the frames of a request whose
// answer has not come within it of the request's last send count as lost,
// and a settings read not answered within it may go again.
constexpr int kLateAnswerMs = kReplyWaitMs * kSendsPerRequest;

// ---- the link's own reads (unit_picture.h) ----

// While which preset the unit plays is in doubt and the unit has sent
// nothing since a read of the link's own went unanswered, the read of its
// edit buffer is tried again this long after the last went unanswered.
constexpr uint32_t kDoubtReadRetryMs = 2000;

// ---- the chains (transfer_chain.h, looper_transfer.h) ----

// How long a chain waits for the reply to its part before it ends failed.
constexpr uint32_t kChainReplyLimitMs = 5000;
// How long a looper upload's chunk waits for its acknowledgement before it
// is sent again (kLooperSendsPerChunk sends at most).
constexpr uint32_t kLooperChunkAckMs = 1000;

// ---- the start-up (sync_state.h) ----

// How long the receiver waits, after the unit named itself wrongly, before
// it stops the link.
constexpr int kNotIdentifiedDelayMs = 500;

// ---- the main window (main_window_state.h) ----

// The loading timer's period, from the window's creation until the
// start-up has ended.
constexpr int kStartupMs = 300;
// The longest the start-up may take before the editor gives up and ends.
constexpr int kLoadingLimitMs = 120000;
// The repaint timer's period, once loaded: it also starts the link's own
// reads and looks at the looper download's watchdog.
constexpr int kRepaintMs = 50;
// How long a looper download the unit announced may go without data before
// the window abandons it.
constexpr uint32_t kLooperDownloadLimitMs = 5000;
