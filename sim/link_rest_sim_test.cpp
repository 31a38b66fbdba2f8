// The sim tests' rest of the link includes every edit of the user's: while
// the sender holds an edit the user made in the editor (a switch, a MERGE
// cell, a setting, a page shown), the link is not at rest; once it rests,
// the unit has got the edit's frame.

#include <functional>

#include "catalogue/merge_store.h"
#include "catalogue/settings_records.h"
#include "catalogue/state_mutex.h"
#include "link/link_state.h"
#include "link/sender.h"
#include "sim/unit_edit_buffer_fixture.h"

namespace {

class LinkRestSimTest : public PresetChangeChainSimTest {
 protected:
  void TearDown() override {
    g_SendPaused = 0;
    PresetChangeChainSimTest::TearDown();
  }

  // The sender takes no turn but paused ones from now on: the turn under
  // way when it was paused has ended.
  static void HoldTheSender() {
    g_SendPaused = 1;
    const uint32_t turns = g_SenderTurns.load();
    ASSERT_TRUE(WaitFor([turns] { return g_SenderTurns.load() - turns >= 2; }));
  }
};

TEST_F(LinkRestSimTest, TheLinkIsNotAtRestWhileAnEditWaitsToGoOut) {
  struct Case {
    const char* what;
    int code;  // the write that carries the edit
    std::function<void()> edit;
  };
  const Case cases[] = {
      {"a switch turned", 0x90 + ModuleComp - 1, [] { TurnSwitchInTheEditor(ModuleComp); }},
      {"a MERGE cell edited", 0xA9,
       [] {
         std::lock_guard<StateMutex> lock(g_StateMutex);
         g_MergeStore.current.cells[0].value[0] = static_cast<uint16_t>(g_MergeStore.current.cells[0].value[0] + 7);
       }},
      {"the global tempo set", 0xA0,
       [] {
         std::lock_guard<StateMutex> lock(g_StateMutex);
         g_CtrlSettings.globalTempo = static_cast<uint16_t>(g_CtrlSettings.globalTempo + 10);
       }},
      {"a SYSTEM setting changed", 0xA4,
       [] {
         std::lock_guard<StateMutex> lock(g_StateMutex);
         g_SystemSettings.general[3] ^= 1;
       }},
      {"the COMP page shown", 0x8F, [] { SetPageRegister(ModuleComp + 1, 0); }},
  };
  RunStartup();
  StartFromTheStartPreset();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(WaitForLinkAtRest());
    HoldTheSender();
    const int before = unit_.CountFrames(c.code);
    c.edit();
    EXPECT_FALSE(LinkAtRest()) << "at rest while the edit waits to go out";
    g_SendPaused = 0;
    ASSERT_TRUE(WaitForLinkAtRest());
    EXPECT_EQ(unit_.CountFrames(c.code), before + 1) << "the unit has not got the edit";
  }
  // The switch the user turned is the unit's.
  ExpectEditCopyIsTheUnitsPreset();
}

}  // namespace
