// An edit the user makes while a one-preset import writes the unit's edit
// buffer, against the simulated unit with its own edit buffer. The user's
// writes wait while the import writes the edit buffer. An edit made before
// the import took the part it belongs to (the record once the unit
// acknowledged chunk 4, the MERGE data at chunk 8) was made on the preset
// the import replaces: it never reaches the unit, also where the import
// ends unfinished before it took that part. One made after the import took
// its part is an edit of the imported preset: it goes out, also where the
// import ends unfinished later.

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "catalogue/merge_store.h"
#include "catalogue/preset_record.h"
#include "catalogue/state_mutex.h"
#include "catalogue/text_codec.h"
#include "link/chain_starters.h"
#include "link/transfer_chain.h"
#include "sim/own_reads_fixture.h"
#include "sim/writes_fixture.h"

namespace {

class ImportHeldEditsSimTest : public OwnReadsSimTest {
 protected:
  // The writes of module's record (its switch) or of a MERGE cell the unit
  // received from frame from on.
  int WritesSince(size_t from, int code) {
    const std::vector<SimBytes> frames = unit_.Payloads();
    int n = 0;
    for (size_t i = from; i < frames.size(); ++i) n += frames[i][0] == code ? 1 : 0;
    return n;
  }
};

TEST_F(ImportHeldEditsSimTest, AnEditMadeBeforeTheImportTookItsPartNeverReachesTheUnit) {
  struct Case {
    const char* what;
    bool cell;      // a MERGE cell, else a module's switch
    int editChunk;  // the import's chunk the unit had received (not yet acted on) as the user edited
    int cutChunk;   // the chunk whose answer is lost: the import ends unfinished there
    bool goesOut;   // the edit was made on the part the import had taken
  };
  const Case cases[] = {
      {"a switch at chunk 1, the import cut at chunk 3", false, 1, 3, false},
      {"a switch at chunk 2, the import cut at chunk 4", false, 2, 4, false},
      {"a switch at chunk 4, the import cut there", false, 4, 4, false},
      {"a MERGE cell at chunk 3, the import cut at chunk 6", true, 3, 6, false},
      {"a MERGE cell at chunk 7, the import cut at chunk 8", true, 7, 8, false},
      {"a switch at chunk 6 (the record taken), the import cut at chunk 7", false, 6, 7, true},
  };
  RunStartup();
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ++round;
    StartFromTheStartPreset();
    LetTheLinkSettle();
    const int module = SwitchModule();
    ASSERT_NE(module, 0);
    const SimBytes merge = Pattern(kMergeFlatSize, 60 + round);
    {
      std::lock_guard<StateMutex> lock(g_StateMutex);
      StageImportOfBankPreset(kImportedFrom, merge);
    }
    // The user's edit, as the unit has received the chunk and not yet
    // acted on it; the chunk whose answer is lost (one act per frame: the
    // same chunk's makes both).
    std::atomic<size_t> editedAt{0};
    auto edit = [&] {
      editedAt = unit_.Payloads().size();
      if (c.cell) {
        std::lock_guard<StateMutex> lock(g_StateMutex);
        g_MergeStore.current.cells[kMergeCell].value[0] =
            static_cast<uint16_t>(g_MergeStore.current.cells[kMergeCell].value[0] + 11);
      } else {
        TurnSwitchInTheEditor(module);
      }
    };
    auto cutHere = [](SimUnit& u) {
      u.DropReplies(1);
      ShortenWaits();
    };
    if (c.editChunk == c.cutChunk) {
      unit_.BeforeReply(0xB0, ByteIs(3, c.cutChunk), [&](SimUnit& u) {
        edit();
        cutHere(u);
      });
    } else {
      unit_.BeforeReply(0xB0, ByteIs(3, c.editChunk), [&](SimUnit&) { edit(); });
      unit_.BeforeReply(0xB0, ByteIs(3, c.cutChunk), cutHere);
    }
    const PostedMessage cut{LinkMsgBulkDone, 0, kChainTimedOut};
    const int cutsBefore = Posted(cut);
    ASSERT_TRUE(BeginBulkTransfer());
    ASSERT_TRUE(WaitFor([&] { return Posted(cut) == cutsBefore + 1; })) << "the import ends unfinished";
    GenerousWaits();
    // The link reads back the edit buffer the import left unknown.
    LetTheLinkSettle();
    unit_.ClearBeforeReply();
    ASSERT_NE(editedAt.load(), 0u) << "the edit was made";
    const int code = c.cell ? 0xA9 : 0x90 + module - 1;
    if (c.goesOut) {
      EXPECT_GE(WritesSince(editedAt, code), 1) << "the edit of the imported record went out";
    } else {
      EXPECT_EQ(WritesSince(editedAt, code), 0)
          << "the edit made on the preset the import replaced went out after the import ended";
    }
    ExpectEditCopyIsTheUnitsPreset();
  }
}

}  // namespace
