/*
 * Plays the bootloader end of a firmware update over in-memory ports and records what the host
 * sends. Open makes a port and a unit whose 256 reply codes all lead to Dispatch, which sorts a
 * frame by its first payload byte, updates the records and picks an answer from the fault
 * settings. Settings, records and connections share one mutex, mu_. FollowFirmware must run before
 * apply and block frames are recognised, and Open does not reset the records.
 */
#include "sim/sim_bootloader.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "link/frame.h"

namespace {

// The host end of a connection: forwards to the shared in-memory port. The
// unit answers at once, as the real one does within a millisecond: a read
// with a time limit begins only once the unit has handled every report the
// host wrote before it, so an answer the unit gives is there however busy
// the machine, and a unit that gives none still lets the host's wait run
// its length.
class SimPortHandle final : public hid::HidPort {
 public:
  SimPortHandle(std::shared_ptr<hid::MemoryPort> port, const SimUnit* unit)
      : port_(std::move(port)), unit_(unit) {}
  int Read(uint8_t* dest, int size, int timeoutMs) override {
    // A negative time limit skips this wait and goes straight to the port.
    if (timeoutMs >= 0) unit_->WaitUntilHandled(written_.load());
    return port_->Read(dest, size, timeoutMs);
  }
  int Write(const uint8_t* report) override {
    const int r = port_->Write(report);
    // Only a write that returns 1 is counted, because Read waits until the unit has handled this
    // many reports.
    if (r == 1) written_.fetch_add(1);
    return r;
  }
  void Close() override { port_->Close(); }
  bool IsOpen() const override { return port_->IsOpen(); }

 private:
  std::shared_ptr<hid::MemoryPort> port_;
  // Borrowed from SimBootloader, which must outlive this handle; the port is shared instead.
  const SimUnit* unit_;
  std::atomic<uint64_t> written_{0};
};

// Text longer than the field is cut, and text that fills it leaves no NUL; "B2.1.0" in 7 bytes
// leaves one.
void CopyPadded(uint8_t* field, size_t size, const std::string& text) {
  std::memset(field, 0, size);
  std::memcpy(field, text.data(), std::min(size, text.size()));
}

constexpr uint8_t kIdentityQueryCode = 0x00;
constexpr uint8_t kIdentityReplyCode = 0x01;
constexpr uint8_t kHandshakeCode = 0xAA;
constexpr uint8_t kEndCode = 0xFF;

}  // namespace

SimBootloader::SimBootloader() { SetIdentity("TAVEL_KV710LITE", "B2.1.0", "A"); }

// The units' reply handlers hold this object's address, so they are stopped before any member
// goes. mu_ is not held here, since a Dispatch still in progress needs it to finish.
SimBootloader::~SimBootloader() {
  for (auto& port : ports_) port->Close();
  for (auto& unit : units_) unit->Stop();
}

void SimBootloader::SetIdentity(const std::string& name, const std::string& versionB,
                                const std::string& mode) {
  std::lock_guard<std::mutex> lock(mu_);
  CopyPadded(name_, sizeof(name_), name);
  CopyPadded(versionB_, sizeof(versionB_), versionB);
  CopyPadded(mode_, sizeof(mode_), mode);
}

void SimBootloader::SetIdentityFields(const uint8_t name[32], const uint8_t versionB[7],
                                      const uint8_t mode[2]) {
  std::lock_guard<std::mutex> lock(mu_);
  // The sizes come from the members: an array parameter is a pointer, so its own sizeof would be
  // wrong.
  std::memcpy(name_, name, sizeof(name_));
  std::memcpy(versionB_, versionB, sizeof(versionB_));
  std::memcpy(mode_, mode, sizeof(mode_));
}

void SimBootloader::FollowFirmware(const SimFirmwareImage& image) {
  std::lock_guard<std::mutex> lock(mu_);
  applyCommand_ = image.applyCommand;
  applyReplyCode_ = image.applyReplyCode;
  // Replaces the codes of an earlier image instead of adding to them.
  blockCodes_.clear();
  for (const SimFirmwareSection& s : image.sections) {
    blockCodes_.emplace_back(s.blockCommand, s.blockAckCode);
  }
}

void SimBootloader::SetIdentitySilent(bool silent) {
  std::lock_guard<std::mutex> lock(mu_);
  identitySilent_ = silent;
}

void SimBootloader::SetApplyReply(bool send, uint8_t status) {
  std::lock_guard<std::mutex> lock(mu_);
  sendApplyReply_ = send;
  applyStatus_ = status;
}

void SimBootloader::SetApplyFollowUp(bool send, uint8_t status) {
  std::lock_guard<std::mutex> lock(mu_);
  sendFollowUp_ = send;
  followUpStatus_ = status;
}

void SimBootloader::StopAckingAfterBlocks(int blocks) {
  std::lock_guard<std::mutex> lock(mu_);
  // Compared with the size of blocks_, which counts blocks over all connections, not from this
  // call.
  stopAckAfter_ = blocks;
}

void SimBootloader::NackBlocksAfter(int blocks) {
  std::lock_guard<std::mutex> lock(mu_);
  nackAfter_ = blocks;
}

void SimBootloader::DisappearAfterBlocks(int blocks) {
  std::lock_guard<std::mutex> lock(mu_);
  disappearAfter_ = blocks;
}

void SimBootloader::DisappearAtApply(bool vanish) {
  std::lock_guard<std::mutex> lock(mu_);
  disappearAtApply_ = vanish;
}

void SimBootloader::FailHostWrite(int n) {
  std::lock_guard<std::mutex> lock(mu_);
  // Acts on the latest connection only and does nothing before the first Open.
  if (!ports_.empty()) ports_.back()->FailWrite(n);
}

void SimBootloader::DisappearAtHostWrite(int n) {
  std::lock_guard<std::mutex> lock(mu_);
  if (!ports_.empty()) ports_.back()->DisappearAtWrite(n);
}

void SimBootloader::DisappearAtFrame(int k) {
  std::lock_guard<std::mutex> lock(mu_);
  // Dispatch counts down frames of any code: 1 means the very next frame, while 0 or less never
  // triggers.
  framesUntilGone_ = k;
}

std::unique_ptr<hid::HidPort> SimBootloader::Open() {
  auto port = std::make_shared<hid::MemoryPort>();
  auto unit = std::make_unique<SimUnit>(port);
  // Every code is routed, so codes set by FollowFirmware after this call work on an open
  // connection too.
  for (int code = 0; code < 256; ++code) {
    unit->SetReply(code, [this](SimUnit& u, const uint8_t* frame) { Dispatch(u, frame); });
  }
  unit->Start();
  // Taken before the move below; the unit stays at this address when units_ grows, as only its
  // owning pointer moves.
  const SimUnit* started = unit.get();
  std::lock_guard<std::mutex> lock(mu_);
  ports_.push_back(port);
  units_.push_back(std::move(unit));
  return std::make_unique<SimPortHandle>(port, started);
}

int SimBootloader::OpenCount() const {
  std::lock_guard<std::mutex> lock(mu_);
  return static_cast<int>(units_.size());
}

SimUnit* SimBootloader::Unit() {
  std::lock_guard<std::mutex> lock(mu_);
  return units_.empty() ? nullptr : units_.back().get();
}

std::vector<SimReceivedBlock> SimBootloader::Blocks() const {
  std::lock_guard<std::mutex> lock(mu_);
  return blocks_;
}

int SimBootloader::HandshakeFrames() const {
  std::lock_guard<std::mutex> lock(mu_);
  return handshakes_;
}

int SimBootloader::IdentityQueries() const {
  std::lock_guard<std::mutex> lock(mu_);
  return identityQueries_;
}

int SimBootloader::EndFrames() const {
  std::lock_guard<std::mutex> lock(mu_);
  return endFrames_;
}

std::vector<uint8_t> SimBootloader::ApplyPayload() const {
  std::lock_guard<std::mutex> lock(mu_);
  return applyPayload_;
}

// Choices are made under mu_ and carried out after it is released. The three fixed codes are
// tested first, so a firmware image that reuses one of them would not reach the apply or block
// branch.
void SimBootloader::Dispatch(SimUnit& unit, const uint8_t* frame) {
  const int n = FramePayloadLength(frame);
  const uint8_t* payload = frame + kFrameHeaderSize;
  const uint8_t code = payload[0];
  SimBytes reply;
  SimBytes followUp;
  bool vanish = false;
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (code == kIdentityQueryCode) {
      // Silent queries are counted too.
      ++identityQueries_;
      if (!identitySilent_) {
        reply.push_back(kIdentityReplyCode);
        reply.insert(reply.end(), name_, name_ + sizeof(name_));
        reply.insert(reply.end(), versionA_, versionA_ + sizeof(versionA_));
        reply.insert(reply.end(), versionB_, versionB_ + sizeof(versionB_));
        reply.insert(reply.end(), versionC_, versionC_ + sizeof(versionC_));
        reply.insert(reply.end(), mode_, mode_ + sizeof(mode_));
      }
    } else if (code == kHandshakeCode) {
      ++handshakes_;
    } else if (code == kEndCode) {
      ++endFrames_;
    } else if (static_cast<int>(code) == applyCommand_) {
      applyPayload_.assign(payload, payload + n);
      vanish = disappearAtApply_;
      if (sendApplyReply_ && !vanish) reply = {applyReplyCode_, applyStatus_};
      // Independent of the first reply, so with that one switched off this is the only answer.
      if (sendFollowUp_) followUp = {applyReplyCode_, followUpStatus_};
    } else {
      for (const auto& [command, ack] : blockCodes_) {
        // A block needs its command and two number bytes; a payload of exactly 3 gives a block
        // with no data.
        if (command != code || n < 3) continue;
        SimReceivedBlock block;
        block.command = code;
        // High byte first: 0x01, 0x05 is block 261.
        block.number = static_cast<uint16_t>(payload[1] << 8 | payload[2]);
        block.data.assign(payload + 3, payload + n);
        blocks_.push_back(std::move(block));
        int received = static_cast<int>(blocks_.size());
        // The block is already recorded here. With a limit of 3, disappearing takes the third
        // block unanswered, whereas stopping or refusing acknowledgements starts at the fourth.
        if (disappearAfter_ >= 0 && received >= disappearAfter_) {
          vanish = true;
        } else if (stopAckAfter_ < 0 || received <= stopAckAfter_) {
          uint8_t status = nackAfter_ >= 0 && received > nackAfter_ ? 0 : 1;
          reply = {ack, status};
        }
        break;
      }
    }
  }
  {
    std::lock_guard<std::mutex> lock(mu_);
    // Runs for every frame, known or not, after it was recorded.
    if (framesUntilGone_ > 0 && --framesUntilGone_ == 0) vanish = true;
  }
  // Vanishing drops both prepared replies.
  if (vanish) {
    unit.Disappear();
    return;
  }
  if (!reply.empty()) unit.Reply(reply);
  if (!followUp.empty()) unit.Reply(followUp);
}
