// Looper transfers.
//
// Announcements. 0xFD announces an upload: size (u32), chunk count (u32),
// size mod 24,576 (u16) and a sequence byte; 0xFE asks for a download and
// 0xFF prepares one. The unit's reply says whether the data phase starts:
// status 0x80 accepts; 0x91, 0x92 and 0x93 are notices for the main window.
// A reply is taken only as the answer to the announcement just sent, once:
// the unit repeating its reply, or replying while a data phase runs,
// changes nothing.
//
// Each transfer is a chain of the link (transfer_chain.h), started by
// BeginLooperUpload or BeginLooperDownload under the wait cursor: while it
// runs no other chain starts. Its announcement waits for the unit's answer
// as a chain's request does; one that does not come within the chain's
// limit ends the transfer with its failure notice (MsgLooperNotice (1,
// 0xFFFF) or (0, 0x7FFF)), and an answer after that is not taken. An answer
// that declines (0x91, 0x92, 0x93) ends the chain with the arrow cursor
// back; an acceptance keeps it until the data phase ends.
//
// The data phase. Audio travels in chunks of 24,576 bytes (the last chunk
// holds what remains); a chunk travels as frames of at most 520 payload
// bytes:
//
//   [0]      code: 0xF0 upload (editor to unit), 0xF1 download (unit to editor)
//   [1 .. 2] chunk number, from 1 (u16 little-endian)
//   [3]      frame index within the chunk, from 0
//   [4]      frames in this chunk (48 for a full chunk)
//   [5 .. 6] data bytes in this frame (u16; 512 but in a chunk's last frame)
//   [7]      0
//   [8 ..]   the data
//
// A chunk is acknowledged by the side that received it with a frame of the
// same code and payload length 4: [1] status 0x80, [2 .. 3] the chunk
// number. The receiving side acknowledges a chunk only when all its frames
// arrived in order; a frame out of order (one was lost) drops the partial
// chunk, and the sender's resend starts it again. A repeated chunk that was
// already stored (its acknowledgement was lost) is acknowledged again and
// not stored twice. A chunk without acknowledgement within 1000 ms is sent
// again, up to three times; one a frame of which the editor could not write
// goes again at once (the unit cannot acknowledge it).
//
// Upload. When the unit accepts the announcement the read file is put at
// its data, the sender is paused (it sends no other request meanwhile), the
// wait cursor set and the sender woken. The sender thread then runs
// LooperDataTurn in each of its paused turns: it reads the next chunk from
// the file, sends its frames and waits for the unit's acknowledgement,
// resending as above. After the last chunk is acknowledged the pause ends
// and MsgLooperNotice (1, 0xFFFE) reports the import done; when a chunk
// stays unacknowledged after its fourth send, the file cannot be read, or
// the unit aborts the import (notification 0x72), the pause ends too and
// MsgLooperNotice (1, 0xFFFF) reports the import failed, once. Both notices
// restore the arrow cursor; no edit made meanwhile is lost, because the
// writes compare the edit copies with the device copies after the pause. A
// 0x72 while no upload runs is only acknowledged.
//
// Download. When the unit accepts, the WAV header for the announced size is
// written and the main window's watchdog starts. The file is written as a
// temporary file beside the chosen one, which takes the chosen file's place
// only when the download completes. The unit then sends the frames of
// chunk 1, and of each next chunk after the editor's acknowledgement. The
// receiver collects a chunk's frames in g_LooperDataBuffer, and every frame
// moves the watchdog's start to now; a complete chunk is appended to the
// file and acknowledged. After the last chunk the watchdog stops, the file
// is flushed, closed and put in place, and MsgLooperNotice (0, 0x7FFE)
// reports the export done; then that chunk is acknowledged. Every other end reports the export failed
// (0x7FFF) and drops the temporary file, so the chosen file stays as it
// was: a file that cannot be written (its header, a chunk, the flush, close
// or rename), a unit that stops sending (the watchdog calls
// AbandonLooperDownload after 5000 ms without a frame and posts the
// notice itself, unless the download ended meanwhile) and the link
// stopping (unit gone, window closed).

#include "link/looper_transfer.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <vector>

#include "catalogue/change_signals.h"
#include "link/device_link.h"
#include "link/chain_flags.h"
#include "link/frame.h"
#include "link/frame_handlers.h"
#include "link/link_hooks.h"
#include "link/link_state.h"
#include "link/request_answers.h"
#include "link/request_builders.h"
#include "link/tick.h"
#include "link/transfer_chain.h"
#include "link/transfer_state.h"
#include "link/user_file_services.h"

std::atomic<uint32_t> g_LooperChunkAckMs{kLooperChunkAckMs};

namespace {

constexpr int kPrepareDownloadFlag = 22;
constexpr uint8_t kStatusRecording = 0x91;
constexpr uint8_t kStatusDataExists = 0x92;
constexpr uint8_t kStatusNoData = 0x93;
constexpr int kUploadAnnounceLength = 12;
constexpr int kDownloadReplyLength = 13;
constexpr int kFrameBufferSize = kFrameOverhead + kLooperFrameHeader + kLooperFrameData;

uint32_t ChunkCount(uint32_t size) {
  return size / kLooperChunkBytes + (size % kLooperChunkBytes != 0 ? 1 : 0);
}

// Bytes of chunk k (from 1) of an audio of size bytes.
uint32_t ChunkLength(uint32_t size, uint32_t k) {
  const uint32_t start = (k - 1) * kLooperChunkBytes;
  return std::min<uint32_t>(kLooperChunkBytes, size - start);
}

int FramesOf(uint32_t length) {
  return static_cast<int>((length + kLooperFrameData - 1) / kLooperFrameData);
}

void PutU16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v & 0xFF);
  p[1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}

void PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>((v >> (8 * i)) & 0xFF);
}

uint32_t GetU16(const uint8_t* p) { return p[0] | static_cast<uint32_t>(p[1]) << 8; }

uint32_t GetU32(const uint8_t* p) {
  return p[0] | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// Sends a chunk acknowledgement of the data phase (status 0x80).
void SendChunkAck(uint8_t code, uint32_t chunk) {
  uint8_t frame[kFrameOverhead + kLooperChunkAckLength];
  SetFrameHeader(frame, kLooperChunkAckLength);
  frame[4] = code;
  frame[5] = StatusAck;
  PutU16(frame + 6, chunk);
  SendFrame(frame);
}

// ---- upload ---------------------------------------------------------------
// The announced size is written by the sender (builder); the rest of the
// state by the receiver when the unit accepts, before the running flag,
// and by the sender thread after it.

struct UploadPhase {
  uint32_t size = 0;
  uint32_t chunks = 0;
  uint32_t chunk = 0;     // the chunk being sent, from 1
  int sends = 0;          // sends of that chunk
  uint32_t sentTick = 0;
  bool unwritten = false;  // a frame of its last send could not be written
  std::vector<uint8_t> data;  // that chunk's bytes
};

UploadPhase g_Upload;
std::atomic<uint32_t> g_AnnouncedUploadSize{0};
std::atomic<uint8_t> g_UploadRunning{0};
// Set when an upload announcement goes out, taken by the unit's reply to it.
std::atomic<uint8_t> g_UploadAnnounced{0};
// Set by the receiver when the unit aborts a running upload; the sender's
// next data turn ends the upload.
std::atomic<uint8_t> g_UploadAbortRequested{0};
std::atomic<uint32_t> g_UploadAckedChunk{0};
std::mutex g_UploadWakeMutex;
std::condition_variable g_UploadWake;

// Sends the frames of the chunk g_Upload holds: one send of it. A frame
// that could not be written ends the send there: the unit, which gets no
// frame after it in order, cannot acknowledge the chunk, so its wait is over
// at once and the chunk goes again whole (or, after its last send, the
// upload fails).
void SendUploadChunk() {
  uint8_t frame[kFrameBufferSize];
  const uint32_t length = static_cast<uint32_t>(g_Upload.data.size());
  const int frames = FramesOf(length);
  bool written = true;
  for (int f = 0; f < frames && written; ++f) {
    const uint32_t offset = static_cast<uint32_t>(f) * kLooperFrameData;
    const uint32_t n = std::min<uint32_t>(kLooperFrameData, length - offset);
    SetFrameHeader(frame, kLooperFrameHeader + static_cast<int>(n));
    uint8_t* p = frame + kFrameHeaderSize;
    p[0] = kLooperUploadDataCode;
    PutU16(p + 1, g_Upload.chunk);
    p[3] = static_cast<uint8_t>(f);
    p[4] = static_cast<uint8_t>(frames);
    PutU16(p + 5, n);
    p[7] = 0;
    std::memcpy(p + kLooperFrameHeader, g_Upload.data.data() + offset, n);
    written = SendFrame(frame) == 1;
  }
  ++g_Upload.sends;
  g_Upload.sentTick = TickCountMs();
  g_Upload.unwritten = !written;
}

// The main window's handling of the notice gives the wait cursor back.
void EndUpload(intptr_t notice) {
  g_Upload.data.clear();
  g_UploadRunning.store(0);  // after the last touch of g_Upload: the receiver may start anew
  g_SendPaused.store(0);
  ChainEnded(ChainLooperUpload);
  g_LinkHooks.postToMainWindow(LinkMsgLooperNotice, 1, notice);
}

// Reads chunk g_Upload.chunk from the file; false when it cannot.
bool ReadUploadChunk() {
  const uint32_t length = ChunkLength(g_Upload.size, g_Upload.chunk);
  g_Upload.data.assign(length, 0);
  uint32_t got = 0;
  while (got < length) {
    int32_t n = g_UserFileServices.wavReadData(g_Upload.data.data() + got,
                                               static_cast<int32_t>(length - got));
    if (n <= 0) return false;
    got += static_cast<uint32_t>(n);
  }
  return true;
}

void WaitForUploadAck(int ms) {
  std::unique_lock<std::mutex> lock(g_UploadWakeMutex);
  g_UploadWake.wait_for(lock, std::chrono::milliseconds(ms), [] {
    return g_UploadAckedChunk.load() == g_Upload.chunk || g_UploadAbortRequested.load() != 0 ||
           g_LinkRunning.load() == 0;
  });
}

// ---- download -------------------------------------------------------------
// Receiver thread, and the UI thread when it abandons a download.

struct DownloadPhase {
  bool running = false;
  uint32_t size = 0;
  uint32_t chunks = 0;
  uint32_t announcedChunks = 0;
  uint32_t remainder = 0;
  uint32_t chunk = 1;  // the chunk being received
  int frame = 0;       // the frame expected next
};

std::mutex g_DownloadMutex;
DownloadPhase g_Download;
// Set when a download request goes out, taken by the unit's reply to it.
std::atomic<uint8_t> g_DownloadRequested{0};

// The download stops and its file is closed (g_DownloadMutex held); a file
// not put in place by FinishDownload is dropped. The chain ends; the notice
// that follows (the link's or the watchdog's) gives the wait cursor back.
void CloseDownload() {
  g_Download.running = false;
  g_LooperDataBuffer.clear();
  g_UserFileServices.wavCloseFiles();
  ChainEnded(ChainLooperDownload);
}

// Ends the download with a notice (g_DownloadMutex held).
void EndDownload(intptr_t notice) {
  CloseDownload();
  g_LinkHooks.setLooperDownload(0, 0);
  g_LinkHooks.postToMainWindow(LinkMsgLooperNotice, 0, notice);
}

// Every chunk has been written: the file takes the chosen file's place
// (g_DownloadMutex held). The watchdog stops first, so that a slow flush
// is not taken for a unit that stopped sending.
void FinishDownload() {
  g_Download.running = false;
  g_LinkHooks.setLooperDownload(0, 0);
  const bool saved = g_UserFileServices.wavFinishWrite();
  CloseDownload();
  g_LinkHooks.postToMainWindow(LinkMsgLooperNotice, 0,
                               saved ? kLooperExportDone : kLooperExportFailed);
}

}  // namespace

// ---- announcements -----------------------------------------------------------

// The announcement of the chain BeginLooperUpload started. Until the
// unit's answer it waits as a chain does; the data phase that follows an
// acceptance has bounds of its own.
void StartLooperUpload(int) {
  if (!TakePendingRequest(kLooperUploadFlag)) {
    // The answer and the time-out both take the announcement: only one of
    // them ends the chain.
    if (ChainOverdue(ChainLooperUpload) && g_UploadAnnounced.exchange(0) != 0) {
      EndChainFailed(ChainLooperUpload);
    }
    return;
  }
  if (!ChainWaiting(ChainLooperUpload)) return;
  // The program ends before the announcement went: no upload begins.
  if (EndChainAtProgramEnd(ChainLooperUpload)) return;
  const uint32_t n = g_LooperUploadSize.load();
  g_AnnouncedUploadSize.store(n);
  uint8_t* p = g_SendFrame + kFrameHeaderSize;
  PutU32(p + 1, n);
  PutU32(p + 5, ChunkCount(n));
  PutU16(p + 9, n % kLooperChunkBytes);
  const uint8_t sequence = g_LooperUploadSequence.load();
  p[11] = sequence;
  g_LooperUploadSequence.store(static_cast<uint8_t>(sequence + 1));
  SetSendPayloadLength(kUploadAnnounceLength);
  g_UploadAnnounced.store(1);  // before the frame leaves: the reply may be quick
  ChainChunkSent(ChainLooperUpload);
}

void OnLooperUploadReply(const uint8_t* frame, int) {
  if (FramePayloadLength(frame) != 2) return;
  const uint8_t status = frame[kFrameHeaderSize + 1];
  if (status != StatusAck && status != kStatusRecording && status != kStatusDataExists &&
      status != kStatusNoData) {
    return;
  }
  // A repeated reply, one while the data phase runs, or one after the
  // chain ended is not an answer.
  if (!ChainWaiting(ChainLooperUpload) || g_UploadRunning.load() != 0 ||
      g_UploadAnnounced.exchange(0) == 0) {
    return;
  }
  switch (status) {
    case StatusAck:
      g_LooperUploadSequence.store(1);
      EndReplyWait();
      if (!g_UserFileServices.wavSeekData(0)) {  // the read file is gone
        ChainEnded(ChainLooperUpload);
        g_LinkHooks.postToMainWindow(LinkMsgLooperNotice, 1, kLooperImportFailed);
        break;
      }
      g_Upload = UploadPhase{};
      g_Upload.size = g_AnnouncedUploadSize.load();
      g_Upload.chunks = ChunkCount(g_Upload.size);
      g_Upload.chunk = 1;
      g_UploadAckedChunk.store(0);
      g_UploadAbortRequested.store(0);
      g_TransferPercent.store(0);
      g_UploadRunning.store(1, std::memory_order_release);
      g_SendPaused.store(1);
      g_LinkHooks.setWaitCursor(1);
      SignalWork();  // the data phase starts now, not after the sender's idle wait
      break;
    // The unit declines: the chain ends here, the cursor back to the
    // arrow before the notice.
    case kStatusRecording:
      g_LooperUploadSequence.store(1);
      EndChainDone(ChainLooperUpload);
      g_LinkHooks.postToMainWindow(LinkMsgLooperNotice, 1, kStatusRecording);
      EndReplyWait();
      break;
    case kStatusDataExists:
      EndChainDone(ChainLooperUpload);
      g_LinkHooks.postToMainWindow(LinkMsgLooperNotice, 1, kStatusDataExists);
      EndReplyWait();
      break;
    case kStatusNoData:
      EndChainDone(ChainLooperUpload);
      EndReplyWait();
      break;
    default:
      break;
  }
}

// The request of the chain BeginLooperDownload started; it waits for the
// unit's answer as the upload's announcement does.
void StartLooperDownload(int) {
  if (!TakePendingRequest(kLooperDownloadFlag)) {
    if (ChainOverdue(ChainLooperDownload) && g_DownloadRequested.exchange(0) != 0) {
      EndChainFailed(ChainLooperDownload);
    }
    return;
  }
  if (!ChainWaiting(ChainLooperDownload)) return;
  SetSendPayloadLength(1);
  g_DownloadRequested.store(1);  // before the frame leaves: the reply may be quick
  ChainChunkSent(ChainLooperDownload);
}

void OnLooperDownloadReply(const uint8_t* frame, int) {
  const uint8_t* p = frame + kFrameHeaderSize;
  const int n = FramePayloadLength(frame);
  const uint8_t status = p[1];
  if ((status == StatusAck && n != kDownloadReplyLength) ||  // length 2: nothing
      (status != StatusAck && status != kStatusRecording && status != kStatusDataExists &&
       status != kStatusNoData)) {
    return;
  }
  // A repeated reply (the download would start again over the data
  // written), or one after the chain ended, is not an answer.
  if (!ChainWaiting(ChainLooperDownload) || g_DownloadRequested.exchange(0) == 0) return;
  switch (status) {
    case StatusAck: {
      std::unique_lock<std::mutex> lock(g_DownloadMutex);
      if (g_Download.running) return;
      const uint32_t size = GetU32(p + 2);
      g_LooperUploadSize.store(size);
      g_Download = DownloadPhase{};
      g_Download.size = size;
      g_Download.chunks = ChunkCount(size);
      g_Download.announcedChunks = GetU32(p + 6);
      g_Download.remainder = GetU16(p + 10);
      g_LooperDataBuffer.clear();
      if (g_UserFileServices.wavWriteHeader(16, 2, 44100, 24, size)) {
        g_TransferPercent.store(0);
        g_LinkHooks.setLooperDownload(1, TickCountMs());
        g_LinkHooks.setWaitCursor(1);
        g_Download.running = true;
        if (g_Download.chunks == 0) FinishDownload();
      } else {
        EndDownload(kLooperExportFailed);  // the file cannot be written
      }
      lock.unlock();
      EndReplyWait();
      break;
    }
    case kStatusRecording:
      EndChainDone(ChainLooperDownload);
      g_LinkHooks.postToMainWindow(LinkMsgLooperNotice, 0, kStatusRecording);
      EndReplyWait();
      break;
    case kStatusDataExists:
      EndChainDone(ChainLooperDownload);
      EndReplyWait();
      break;
    case kStatusNoData:
      EndChainDone(ChainLooperDownload);
      g_LinkHooks.postToMainWindow(LinkMsgLooperNotice, 0, kStatusNoData);
      EndReplyWait();
      break;
    default:
      break;
  }
}

void PrepareLooperDownload(int) {
  if (TakePendingRequest(kPrepareDownloadFlag)) SetSendPayloadLength(1);
}

void OnPrepareLooperDownloadReply(const uint8_t* frame, int) {
  if (FramePayloadLength(frame) != 2 || frame[kFrameHeaderSize + 1] != StatusAck) return;
  RaisePendingRequest(kLooperDownloadFlag, 1);
  EndReplyWait();
}

// ---- data phase -------------------------------------------------------------

bool LooperDataTurn() {
  if (g_UploadRunning.load(std::memory_order_acquire) == 0) return false;
  if (g_UploadAbortRequested.exchange(0) != 0) {  // the unit aborted the import
    EndUpload(kLooperImportFailed);
    return true;
  }
  if (g_Upload.chunk > g_Upload.chunks) {  // nothing (left) to send
    g_TransferPercent.store(100);
    EndUpload(kLooperImportDone);
    return true;
  }
  if (g_Upload.sends == 0) {
    if (!ReadUploadChunk()) {
      EndUpload(kLooperImportFailed);
      return true;
    }
    SendUploadChunk();
    return true;
  }
  if (g_UploadAckedChunk.load() == g_Upload.chunk) {
    g_TransferPercent.store(static_cast<uint8_t>(g_Upload.chunk * 100 / g_Upload.chunks));
    ++g_Upload.chunk;
    g_Upload.sends = 0;
    return true;
  }
  if (g_Upload.unwritten || static_cast<uint32_t>(TickCountMs() - g_Upload.sentTick) > g_LooperChunkAckMs.load()) {
    if (g_Upload.sends >= kLooperSendsPerChunk) {
      EndUpload(kLooperImportFailed);
    } else {
      SendUploadChunk();
    }
    return true;
  }
  WaitForUploadAck(5);
  return true;
}

void OnLooperChunkAck(const uint8_t* frame, int) {
  const uint8_t* p = frame + kFrameHeaderSize;
  if (FramePayloadLength(frame) != kLooperChunkAckLength || p[1] != StatusAck ||
      g_UploadRunning.load() == 0) {
    return;
  }
  {
    std::lock_guard<std::mutex> lock(g_UploadWakeMutex);
    g_UploadAckedChunk.store(GetU16(p + 2));
  }
  g_UploadWake.notify_all();
}

void OnLooperDataFrame(const uint8_t* frame, int) {
  const uint8_t* p = frame + kFrameHeaderSize;
  const int length = FramePayloadLength(frame);
  if (length < kLooperFrameHeader) return;
  const uint32_t chunk = GetU16(p + 1);
  const int index = p[3];
  const int frames = p[4];
  const uint32_t n = GetU16(p + 5);
  // The chunk's acknowledgement goes out with the lock let go: the
  // window's watchdog takes it, and the answer may wait for the port as
  // long as a unit that takes no report keeps a frame (device_link.h).
  std::unique_lock<std::mutex> lock(g_DownloadMutex);
  if (!g_Download.running) return;
  g_LinkHooks.touchLooperDownload(TickCountMs());
  if (n != static_cast<uint32_t>(length - kLooperFrameHeader)) {  // a damaged frame
    g_LooperDataBuffer.clear();
    g_Download.frame = 0;
    return;
  }
  if (chunk < g_Download.chunk && chunk >= 1 && index + 1 == frames) {
    lock.unlock();
    SendChunkAck(kLooperDownloadDataCode, chunk);  // its acknowledgement was lost
    return;
  }
  const uint32_t chunkLength = ChunkLength(g_Download.size, g_Download.chunk);
  if (chunk == g_Download.chunk && index == 0) {
    g_LooperDataBuffer.clear();
    g_Download.frame = 0;
  }
  if (chunk != g_Download.chunk || index != g_Download.frame || frames != FramesOf(chunkLength) ||
      g_LooperDataBuffer.size() + n > chunkLength) {
    g_LooperDataBuffer.clear();  // a frame was lost: wait for the chunk again
    g_Download.frame = 0;
    return;
  }
  g_LooperDataBuffer.insert(g_LooperDataBuffer.end(), p + kLooperFrameHeader,
                            p + kLooperFrameHeader + n);
  ++g_Download.frame;
  if (g_Download.frame < frames) return;
  if (g_LooperDataBuffer.size() != chunkLength) {
    g_LooperDataBuffer.clear();
    g_Download.frame = 0;
    return;
  }
  if (!g_UserFileServices.wavAppendData(g_LooperDataBuffer.data(),
                                        static_cast<int32_t>(g_LooperDataBuffer.size()))) {
    EndDownload(kLooperExportFailed);
    return;
  }
  g_LooperDataBuffer.clear();
  const uint32_t stored = g_Download.chunk;
  g_TransferPercent.store(static_cast<uint8_t>(stored * 100 / g_Download.chunks));
  ++g_Download.chunk;
  g_Download.frame = 0;
  if (g_Download.chunk > g_Download.chunks) FinishDownload();
  lock.unlock();
  SendChunkAck(kLooperDownloadDataCode, stored);
}

void CancelLooperUpload() {
  g_LooperUploadSequence.store(1);
  g_UserFileServices.wavCloseFiles();
}

void LooperImportAborted() {
  if (g_UploadRunning.load() == 0) return;  // nothing of ours to abort
  {
    std::lock_guard<std::mutex> lock(g_UploadWakeMutex);
    g_UploadAbortRequested.store(1);
  }
  g_UploadWake.notify_all();
}

bool AbandonLooperDownload() {
  std::lock_guard<std::mutex> lock(g_DownloadMutex);
  if (!g_Download.running) return false;
  CloseDownload();
  return true;
}

void StopLooperDownload() {
  std::lock_guard<std::mutex> lock(g_DownloadMutex);
  if (g_Download.running) EndDownload(kLooperExportFailed);
}

bool LooperUploadRunning() { return g_UploadRunning.load() != 0; }

bool LooperDownloadRunning() {
  std::lock_guard<std::mutex> lock(g_DownloadMutex);
  return g_Download.running;
}

void ResetLooperTransfer() {
  g_UploadRunning.store(0);
  g_Upload = UploadPhase{};
  g_UploadAckedChunk.store(0);
  g_UploadAbortRequested.store(0);
  g_AnnouncedUploadSize.store(0);
  g_UploadAnnounced.store(0);
  g_DownloadRequested.store(0);
  std::lock_guard<std::mutex> lock(g_DownloadMutex);
  g_Download = DownloadPhase{};
  g_LooperDataBuffer.clear();
}
