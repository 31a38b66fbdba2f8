#pragma once
// Test fixture of the write and transfer tests: the start-up fixture with
// the unit's write side installed, the transfer state reset, fake user-file
// services over memory, and every message posted to the main window kept.

#include <mutex>
#include <vector>

#include "link/transfer_state.h"
#include "link/user_file_services.h"
#include "sim/sim_writes.h"
#include "sim/sync_fixture.h"

struct PostedMessage {
  uint32_t message;
  uintptr_t w;
  intptr_t l;
  bool operator==(const PostedMessage& o) const {
    return message == o.message && w == o.w && l == o.l;
  }
};

// The user files and the looper audio file, in memory.
struct FakeUserFiles {
  std::mutex mu;
  // Loaders: the file names that fail, the title each gives.
  std::vector<std::u16string> loadedPaths;
  std::u16string failingName;
  // The looper read file and the written file.
  SimBytes source;
  size_t readPos = 0;
  bool headerOk = true;
  uint32_t headerSize = 0xFFFFFFFF;
  int headers = 0;
  SimBytes written;
  // The written file put in place of the chosen one: how often, and
  // whether that succeeds.
  int finishes = 0;
  bool finishOk = true;
  int closes = 0;
};
extern FakeUserFiles g_FakeFiles;

// Points g_UserFileServices at g_FakeFiles (emptied).
void InstallFakeUserFiles();

class WritesFixture : public SyncFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::vector<PostedMessage> Posts() const;
  // Waits until a message equal to m has been posted.
  bool WaitForPost(const PostedMessage& m, int timeoutMs = 30000) const;
  // Lets the sender's cycle pass twice over every code: raises the factory
  // reset (0xAF, which the unit acknowledges) twice and waits for both.
  void LetCyclesPass();
  // Payloads the unit received with codes other than the factory reset.
  std::vector<SimBytes> WritePayloads() const;
  // The edit copy the editor makes of the unit's preset index: model and
  // page bytes lowered, the TONE CAP learning mode as the editor derived it.
  PresetRecord EditCopyOf(int index);

  SimWrites writes_{unit_};
};
