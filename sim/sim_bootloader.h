#pragma once
// The simulated unit as the launcher meets it: the identification reply
// (name, versions, mode) and, in update mode, the bootloader side of the
// firmware update (handshake, apply, acknowledged blocks, end frame), with
// faults on request. Every Open gives a fresh connection (a new in-memory
// port with a unit thread on it), as opening a real device path does.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/hid/memory_port.h"
#include "sim/sim_firmware.h"
#include "sim/sim_unit.h"

struct SimReceivedBlock {
  uint8_t command = 0;
  uint16_t number = 0;
  std::vector<uint8_t> data;
};

class SimBootloader {
 public:
  SimBootloader();
  ~SimBootloader();
  SimBootloader(const SimBootloader&) = delete;
  SimBootloader& operator=(const SimBootloader&) = delete;

  // Identity: fields are written NUL-padded; mode takes up to 2 bytes ("B"
  // is update mode). A new bootloader names the unit, runs firmware
  // B2.1.0 and is in mode "A" (not updating).
  void SetIdentity(const std::string& name, const std::string& versionB, const std::string& mode);
  // Raw identity fields (exact bytes, for case and length edge cases).
  void SetIdentityFields(const uint8_t name[32], const uint8_t versionB[7], const uint8_t mode[2]);
  // The apply and block codes the bootloader follows, from a firmware image.
  void FollowFirmware(const SimFirmwareImage& image);

  // Faults.
  void SetIdentitySilent(bool silent);       // the identification gets no reply
  void SetApplyReply(bool send, uint8_t status);  // status 1 accepts
  void SetApplyFollowUp(bool send, uint8_t status);  // a second apply reply
  void StopAckingAfterBlocks(int blocks);    // -1: acknowledge every block
  void NackBlocksAfter(int blocks);          // acknowledge with status 0 from then on; -1 never
  void DisappearAfterBlocks(int blocks);     // -1: never
  void DisappearAtApply(bool vanish);        // the apply frame gets no reply: the unit is gone
  void FailHostWrite(int n);                 // the n-th host write from now fails
  void DisappearAtHostWrite(int n);          // gone from the n-th host write from now on
  // Gone on the k-th frame received from now (recorded, not answered);
  // -1: never.
  void DisappearAtFrame(int k);

  // A fresh connection: the host end as a HidPort; the previous one stays
  // until the bootloader is destroyed.
  std::unique_ptr<hid::HidPort> Open();
  int OpenCount() const;

  // What the host sent on the latest connection.
  SimUnit* Unit();
  std::vector<SimReceivedBlock> Blocks() const;
  int HandshakeFrames() const;
  int IdentityQueries() const;
  int EndFrames() const;
  std::vector<uint8_t> ApplyPayload() const;  // the last apply frame's payload

 private:
  void Dispatch(SimUnit& unit, const uint8_t* frame);

  mutable std::mutex mu_;
  uint8_t name_[32] = {};
  uint8_t versionA_[7] = {'A', '1', '.', '0', '.', '0', 0};
  uint8_t versionB_[7] = {};
  uint8_t versionC_[7] = {'C', '1', '.', '0', '.', '0', 0};
  uint8_t mode_[2] = {};
  int applyCommand_ = -1;
  uint8_t applyReplyCode_ = 0;
  std::vector<std::pair<uint8_t, uint8_t>> blockCodes_;  // command, ack code
  bool identitySilent_ = false;
  bool sendApplyReply_ = true;
  uint8_t applyStatus_ = 1;
  bool sendFollowUp_ = false;
  uint8_t followUpStatus_ = 0;
  int stopAckAfter_ = -1;
  int nackAfter_ = -1;
  int disappearAfter_ = -1;
  bool disappearAtApply_ = false;
  int framesUntilGone_ = -1;
  std::vector<SimReceivedBlock> blocks_;
  int handshakes_ = 0;
  int identityQueries_ = 0;
  int endFrames_ = 0;
  std::vector<uint8_t> applyPayload_;
  std::vector<std::shared_ptr<hid::MemoryPort>> ports_;
  std::vector<std::unique_ptr<SimUnit>> units_;
};
