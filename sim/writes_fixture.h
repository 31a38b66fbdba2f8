#pragma once
// Test fixture of the write and transfer tests: the start-up fixture with
// the unit's write side installed, the transfer state reset, fake user-file
// services over memory, and every message posted to the main window kept.

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "catalogue/merge_store.h"
#include "catalogue/module_ids.h"
#include "catalogue/preset_record.h"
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

// A chain's wait for its reply in these tests, and a looper chunk's for its
// acknowledgement: far longer than any answer takes on a loaded machine, so
// a chain the unit answers never ends as unanswered and no chunk goes
// twice unless a test cuts the wait short.
constexpr uint32_t kTestChainLimitMs = 60000;

// What a one-file import leaves for the transfer of one preset into the
// unit's edit buffer: preset (model and page from 1) as the staging record,
// merge (flat form) in the MERGE store's flat buffer, slot count 1. Caller
// holds g_StateMutex.
inline void StageOnePresetImport(const PresetRecord& preset, const SimBytes& merge) {
  g_StagingPreset = preset;
  std::memcpy(g_MergeStore.flat, merge.data(), kMergeFlatSize);
  g_TransferSlotList[0] = 0;
  g_TransferSlotCount.store(1);
}

// The same for bank preset from's record as a file's preset: named
// "Imported", TONE CAP on no capture slot, pedal 1 in MERGE mode where
// asked. Returns the record staged. Caller holds g_StateMutex.
inline PresetRecord StageImportOfBankPreset(int from, const SimBytes& merge, bool pedalInMergeMode = false) {
  PresetRecord imported = g_PresetBank[from];
  SetPresetName(&imported, u"Imported");
  imported.modules[ModuleToneCap - 1].model = 0;
  if (pedalInMergeMode) imported.expAssign.mode[0] = 1;
  StageOnePresetImport(imported, merge);
  return imported;
}

// While it lasts, the test's thread stands in for the main window's thread
// (a press, the window's handling of a message): the fixture's window takes
// no message and makes no timer look meanwhile, as the program's one window
// thread does nothing else while it handles an event. Made once the window
// has ended what it had in hand.
class WindowHeld {
 public:
  WindowHeld();
  ~WindowHeld();
  WindowHeld(const WindowHeld&) = delete;
  WindowHeld& operator=(const WindowHeld&) = delete;
};

// What the editor derives on its own as a preset enters its copies, and
// keeps in the device copy too without telling the unit: TONE CAP, while
// its capture is not active (word 6 not 1), is switched off, and its block
// in the chain (the first position that holds it) with it. Applied to a
// preset the unit holds, in the edit copy's form.
inline void SwitchOffInactiveToneCap(PresetRecord* preset) {
  ModuleRecord& toneCap = preset->modules[ModuleToneCap - 1];
  if (toneCap.words[6] == 1) return;
  for (int i = 0; i < kChainPositions; ++i) {
    if (preset->chain.moduleAt[i] != ModuleToneCap) continue;
    preset->chain.positionState[i] = 0;
    toneCap.enabled = 0;
    return;
  }
}

class WritesFixture : public SyncFixture {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The unit's write side and read side are one unit: it plays its edit
  // buffer (loaded from its current preset's slot), which its writes,
  // saves and reads use.
  void JoinUnit() override { writes_.Join(device_); }

  // The unit has just decided to answer nothing more of the chain that
  // runs (called on its thread, as it withholds the answer): from now on
  // the sender's wait for a reply and the chain's limit are short, so the
  // chain ends soon after. Until that moment every wait is generous.
  static void ShortenWaits();
  // The generous waits again (the start of every case; the looper chunk
  // wait among them).
  static void GenerousWaits();

  std::vector<PostedMessage> Posts() const;
  // Waits until a message equal to m has been posted.
  bool WaitForPost(const PostedMessage& m, int timeoutMs = 30000) const;
  // Whether the link is at rest: no chain runs, the link's own reads
  // (own_reads.h) included, none of them is wanted, the sender awaits no
  // reply, has no request raised and no edit to send (no write of the
  // current preset or of the settings finds the edit copy unlike the device
  // copy, nor the MERGE data unlike their shadow, and the unit has been
  // told the page), the unit has answered every report and the editor has
  // handled every report the unit sent (a report's later parts included),
  // and the window has no message of the link's in hand. Every party is
  // looked at twice, and the answer is rest only where nothing moved
  // between the looks: all of it held at one moment.
  bool LinkAtRest();
  // Waits until the link is at rest; false when it is not within
  // timeoutMs.
  bool WaitForLinkAtRest(int timeoutMs = 30000);
  // Lets the sender's cycle pass twice over every code: raises the factory
  // reset (0xAF, which the unit acknowledges) twice and waits for both.
  void LetCyclesPass();
  // The busy lock as the link last set it (g_SyncHookCounts.waitCursor) at
  // the moment the unit has received the next frame of code and not yet
  // answered it: -1 until then. A chain cannot end before that answer, so
  // a chain's lock is looked at while it surely runs.
  std::shared_ptr<std::atomic<int>> BusyLockWhenTheUnitGets(int code);
  // Payloads the unit received with codes other than the factory reset.
  std::vector<SimBytes> WritePayloads() const;
  // The edit copy the editor makes of the unit's preset index: model and
  // page bytes lowered, the TONE CAP learning mode as the editor derived it,
  // TONE CAP switched off while its capture is not active.
  PresetRecord EditCopyOf(int index);

  SimWrites writes_{unit_};
};
