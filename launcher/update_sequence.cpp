#include "launcher/update_sequence.h"

#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

#include "launcher/firmware_file.h"
#include "launcher/hid_device.h"
#include "launcher/launcher_state.h"
#include "launcher/update_link.h"
#include "launcher/update_status.h"
#include "platform/window/main_window.h"
#include "platform/window/tick.h"

int g_TotalBlocks = 0;
int g_BlocksSent = 0;
std::vector<uint8_t> g_SectionData;

namespace {

void PostToUpdateWindow(int code, intptr_t value) {
  platform::PostToMainWindow(MsgUpdateStatus, static_cast<uintptr_t>(code), value);
}

void SetPayload(std::initializer_list<uint8_t> payload) {
  size_t n = payload.size();
  g_UpdateFrame[2] = static_cast<uint8_t>(n & 0xFF);
  g_UpdateFrame[3] = static_cast<uint8_t>(n >> 8);
  std::memcpy(g_UpdateFrame + 4, payload.begin(), n);
}

// The real time a wait of `counts` lasts: counts x 16 ms, at most ten
// minutes.
uint32_t WaitLimitMs(uint32_t counts) {
  const uint64_t ms = static_cast<uint64_t>(counts) * kUpdateWaitCountMs;
  return ms < kLongestUpdateWaitMs ? static_cast<uint32_t>(ms) : kLongestUpdateWaitMs;
}

// Every wait of the update: tests the flag until it is found set (true),
// the wait's time has passed on the steady tick, however often the loop
// got to run, or a read has found the device gone (both false). A wait of
// no counts never succeeds.
bool WaitForFlag(const std::atomic<int>& flag, uint32_t counts) {
  const uint32_t limitMs = WaitLimitMs(counts);
  const uint32_t start = platform::TickCount();
  while (static_cast<uint32_t>(platform::TickCount() - start) < limitMs) {
    if (flag.load() == 1) return true;
    if (g_HidDevice.gone.load() == 1) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// Ends the update: the device closed, the receive thread let go, the
// section data released, the status posted.
int Fail(int status, intptr_t value) {
  g_HidDevice.connected.store(0);
  g_HidDevice.Close();
  g_SectionsReached.store(0);
  g_SectionData.clear();
  g_SectionData.shrink_to_fit();
  PostUpdateStatus(status, value);
  return 0;
}

}  // namespace

PostUpdateStatusFn g_PostUpdateStatus = PostToUpdateWindow;

void PostUpdateStatus(int code, intptr_t value) {
  if (g_PostUpdateStatus) g_PostUpdateStatus(code, value);
}

int SendFirmwareSection(const uint8_t* data, uint16_t firstBlock, int dataLength,
                        uint32_t blockWait, uint8_t blockCommand, std::atomic<int>& ackFlag) {
  g_UpdateFrame[2] = kBlockPayloadLength & 0xFF;
  g_UpdateFrame[3] = kBlockPayloadLength >> 8;
  g_UpdateFrame[4] = blockCommand;
  int blocks = dataLength / kFirmwareBlockSize;
  for (int i = 0; i < blocks; ++i) {
    uint16_t number = static_cast<uint16_t>(firstBlock + i);
    g_UpdateFrame[5] = static_cast<uint8_t>(number >> 8);
    g_UpdateFrame[6] = static_cast<uint8_t>(number & 0xFF);
    std::memcpy(g_UpdateFrame + 7, data + static_cast<size_t>(i) * kFirmwareBlockSize,
                kFirmwareBlockSize);
    ++g_BlocksSent;
    uint32_t whole = g_TotalBlocks > 0 ? static_cast<uint32_t>(g_TotalBlocks) : 1;
    uint8_t progress = static_cast<uint8_t>(static_cast<uint32_t>(g_BlocksSent) * 100u / whole);
    if (progress < 2) progress = 2;
    PostUpdateStatus(StatusProgress, progress);
    ackFlag.store(0);
    if (!SendUpdateFrame(g_UpdateFrame)) return 0;
    if (!WaitForFlag(ackFlag, blockWait)) return 0;
  }
  return 1;
}

int UpdateThread() {
  g_IdentityReceived.store(0);
  g_ApplyAccepted.store(0);
  g_ApplyStatus.store(0);
  g_SectionsReached.store(0);
  g_ApplyReplyCode.store(-1);
  g_BlocksSent = 0;
  PostUpdateStatus(StatusProgress, kStageUpdateStarted);

  std::u16string name;
  if (!FindFirmwareFile(g_IdentityName, &name)) return Fail(StatusOpenFirmwareFail, 0);
  auto file = std::make_unique<FirmwareFile>();
  int fileSize = file->Load(FirmwareFolder() + name);
  if (fileSize == 0) return Fail(StatusOpenFirmwareFail, 0);

  PostUpdateStatus(StatusProgress, kStageFileLoaded);
  file->GetFileHeader(reinterpret_cast<uint8_t*>(&g_FirmwareHeader));
  uint32_t applyWait = g_FirmwareHeader.ApplyWait;
  if (!FieldEqualsIgnoreCase(reinterpret_cast<const uint8_t*>(g_FirmwareHeader.DeviceNameTag),
                             sizeof(g_FirmwareHeader.DeviceNameTag), g_OwnDeviceName.c_str())) {
    return Fail(StatusOpenFirmwareFail, 0);
  }

  int sections = g_FirmwareHeader.SectionCount;
  g_SectionHeaders.assign(static_cast<size_t>(sections), SectionHeader{});
  g_SectionAcks = std::make_unique<std::atomic<int>[]>(static_cast<size_t>(sections) + 1);
  g_TotalBlocks = (fileSize - kFirmwareHeaderSize - kSectionHeaderSize * sections) /
                  kFirmwareBlockSize;
  // A file whose parts do not lie end to end may give fewer blocks than
  // its sections hold; the progress then counts the sections' blocks.
  int sectionBlocks = 0;
  for (int n = 1; n <= sections; ++n) {
    SectionHeader h;
    if (file->GetSectionHeader(n, reinterpret_cast<uint8_t*>(&h))) {
      sectionBlocks += static_cast<int>(h.DataLength / kFirmwareBlockSize);
    }
  }
  if (g_TotalBlocks < sectionBlocks) g_TotalBlocks = sectionBlocks;
  g_ApplyReplyCode.store(g_FirmwareHeader.ApplyReplyCode);

  // Every frame of the greeting, the apply and the end must have gone out:
  // a unit gone at any of them ends the update as not sent.
  SetPayload({0xAA, 0x00});
  if (!SendUpdateFrame(g_UpdateFrame)) return Fail(StatusSendFail, 0);
  g_IdentityReceived.store(0);
  SetPayload({0x00, 0x00});
  if (!SendUpdateFrame(g_UpdateFrame)) return Fail(StatusSendFail, 0);
  if (!WaitForFlag(g_IdentityReceived, kIdentityWaitCounts)) return Fail(StatusMcuTimeout, 0);
  PostUpdateStatus(StatusProgress, kProgressIdentified);

  const uint8_t* p = g_FirmwareHeader.ApplyParameter;
  g_ApplyAccepted.store(0);
  SetPayload({g_FirmwareHeader.ApplyCommand, p[0], p[1], p[2], p[3]});
  if (!SendUpdateFrame(g_UpdateFrame)) return Fail(StatusSendFail, 0);
  // The apply reply counts only within the first ApplyWait - 1 counts.
  uint32_t applyCounts = applyWait > 0 ? applyWait - 1 : 0;
  if (!WaitForFlag(g_ApplyAccepted, applyCounts)) return Fail(StatusMcuTimeout, 0);
  if (g_ApplyStatus.load() == 0) return Fail(StatusApplyError, 0);
  PostUpdateStatus(StatusProgress, kStageApplyAccepted);

  for (int n = 1; n <= sections; ++n) {
    SectionHeader& h = g_SectionHeaders[static_cast<size_t>(n - 1)];
    file->GetSectionHeader(n, reinterpret_cast<uint8_t*>(&h));
    g_SectionsReached.store(n, std::memory_order_release);
    g_SectionData.assign(h.DataLength, 0);
    file->GetSectionData(n, g_SectionData.data());
    if (!SendFirmwareSection(g_SectionData.data(), h.FirstBlock, static_cast<int>(h.DataLength),
                             h.BlockWait, h.BlockCommand, g_SectionAcks[static_cast<size_t>(n - 1)])) {
      return Fail(StatusSectionError, n - 1);
    }
  }
  PostUpdateStatus(StatusProgress, kStageSectionsSent);

  // Successful only once the end frame has been written.
  SetPayload({0xFF, 0x00});
  if (!SendUpdateFrame(g_UpdateFrame)) return Fail(StatusSendFail, 0);
  PostUpdateStatus(StatusUpdateSuccessful, 0);
  DelayMs(100);
  g_HidDevice.connected.store(0);
  DelayMs(10);
  g_HidDevice.Close();
  g_SectionsReached.store(0);
  g_SectionData.clear();
  g_SectionData.shrink_to_fit();
  return 1;
}
