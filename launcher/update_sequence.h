#pragma once
// The update sequence: one firmware update of a unit in update mode, from
// the choice of the *.mr file to the end frame, reported to the window with
// MsgUpdateStatus.
#include <atomic>
#include <cstdint>
#include <vector>

// The update's waits (identity, apply, each block) are given in counts, as
// the firmware files give them: the unit's tools counted 1-ms waits on a
// system tick of about 16 ms, so the counts in real files are sized for
// 16-ms steps. Each wait lasts counts x 16 ms of real time, and no wait
// longer than ten minutes, whatever a file says.
constexpr uint32_t kUpdateWaitCountMs = 16;
constexpr uint32_t kLongestUpdateWaitMs = 10 * 60 * 1000;
constexpr uint32_t kIdentityWaitCounts = 499;
constexpr uint16_t kBlockPayloadLength = 515;  // code, block number, 512 bytes

// Blocks in the file, from its size; the progress's whole.
extern int g_TotalBlocks;
// Blocks handed to the sender so far.
extern int g_BlocksSent;
// The data of the section being sent.
extern std::vector<uint8_t> g_SectionData;

// The update thread: 1 after a complete update, 0 after a failure.
int UpdateThread();
// Sends a section's blocks, each acknowledged through ackFlag; 1 when all
// were sent and acknowledged, 0 at the first that was not.
int SendFirmwareSection(const uint8_t* data, uint16_t firstBlock, int dataLength,
                        uint32_t blockWait, uint8_t blockCommand, std::atomic<int>& ackFlag);
