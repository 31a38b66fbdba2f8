/*
 * Checks that WireEditor fills the hook tables and UnwireEditor restores them, then sends calls
 * through the tempo and key hooks and the main window's message handler. The table test copies
 * each table into a row of raw pointers, so slots are compared by index and a hook added to a
 * listed table is covered without a change here. The tables are globals shared by the tests, which
 * is why the fixture unwires after each one.
 */
#include "editor/editor_wiring.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <set>
#include <vector>

#include "catalogue/preset_record.h"
#include "catalogue/settings_records.h"
#include "editor/editor_hooks.h"
#include "editor/main_window_proc.h"
#include "editor/main_window_state.h"
#include "entry/entry_hooks.h"
#include "entry/value_edit_state.h"
#include "input/input_hooks.h"
#include "input/input_state.h"
#include "link/link_hooks.h"
#include "link/user_file_services.h"
#include "platform/window/main_window.h"
#include "ui/drop_down_list.h"
#include "ui/page_hooks.h"
#include "ui/page_looper_midi.h"
#include "ui/scale.h"

namespace {

using Slots = std::vector<void*>;

// The hook tables hold nothing but pointers: each is read as a row of them.
template <typename T>
Slots SlotsOf(const T& table) {
  static_assert(sizeof(T) % sizeof(void*) == 0);
  Slots slots(sizeof(T) / sizeof(void*));
  // Copies the bytes, since function pointers of different types cannot be assigned to void*
  // without a cast each.
  std::memcpy(slots.data(), &table, sizeof(T));
  return slots;
}

// With 8-byte pointers, a hook at offset 24 is slot 3.
constexpr size_t SlotAt(size_t offset) { return offset / sizeof(void*); }

// Each table has its own type, so it is reached through callables; read returns a fresh copy,
// which lets one table be compared before and after wiring.
struct Table {
  const char* name;
  std::function<void()> reset;
  std::function<Slots()> read;
  // Slots whose start value is already the part that does the work.
  std::set<size_t> keptAtStart;
};

std::vector<Table> Tables() {
  return {
      {"link", ResetLinkHooks, [] { return SlotsOf(g_LinkHooks); }, {}},
      {"editor", ResetEditorHooks, [] { return SlotsOf(g_EditorHooks); }, {}},
      {"input", ResetInputHooks, [] { return SlotsOf(g_InputHooks); },
       {SlotAt(offsetof(InputHooks, toneCaptureState)), SlotAt(offsetof(InputHooks, panelPress)),
        SlotAt(offsetof(InputHooks, panelDrag)), SlotAt(offsetof(InputHooks, syncToneCapState))}},
      {"entry", ResetEntryHooks, [] { return SlotsOf(g_EntryHooks); }, {}},
      {"lists", ResetListHooks, [] { return SlotsOf(g_ListHooks); }, {}},
      {"pages", ResetPageHooks, [] { return SlotsOf(g_PageHooks); },
       {SlotAt(offsetof(PageHooks, drawSystemPage)), SlotAt(offsetof(PageHooks, drawCtrlPage)),
        SlotAt(offsetof(PageHooks, drawGlobalEqPage)), SlotAt(offsetof(PageHooks, drawMidiPage)),
        SlotAt(offsetof(PageHooks, drawLooperPage)), SlotAt(offsetof(PageHooks, drawList)),
        SlotAt(offsetof(PageHooks, colourListState))}},
      {"looper page", ResetLooperPageHooks, [] { return SlotsOf(g_LooperPageHooks); }, {}},
      {"user files", ResetUserFileServices, [] { return SlotsOf(g_UserFileServices); }, {}},
  };
}

class EditorWiringTest : public ::testing::Test {
 protected:
  void TearDown() override { UnwireEditor(); }
};

// A hook added to a table and left at its do-nothing start fails here.
TEST_F(EditorWiringTest, EveryHookIsSetAndUnwiringRestoresTheStart) {
  for (const Table& t : Tables()) {
    SCOPED_TRACE(t.name);
    // Resets first, so the start row does not depend on what ran before.
    t.reset();
    const Slots start = t.read();
    WireEditor();
    const Slots wired = t.read();
    for (size_t i = 0; i < wired.size(); ++i) {
      EXPECT_NE(wired[i], nullptr) << "slot " << i;
      // A slot listed in keptAtStart must stay equal to its start; the others must change.
      if (t.keptAtStart.count(i)) {
        EXPECT_EQ(wired[i], start[i]) << "slot " << i;
      } else {
        EXPECT_NE(wired[i], start[i]) << "slot " << i << " left unwired";
      }
    }
    UnwireEditor();
    EXPECT_EQ(t.read(), start);
  }
  // The loop ends unwired, and this reference is in none of the tables, so it is wired again and
  // checked apart.
  WireEditor();
  EXPECT_EQ(g_MidiListEditFlagsRef, g_MidiListEditFlags);
}

TEST_F(EditorWiringTest, TappedTempoIsClampedIntoTheEditCopyOnly) {
  WireEditor();
  struct Case {
    int value;
    int mode;
    uint16_t preset;
    uint16_t global;
  } cases[] = {
      {1200, 0, 1200, 777},  {600000, 0, 2600, 777}, {100, 0, 400, 777},
      {-5, 0, 400, 777},     {1500, 1, 999, 1500},   {70000, 1, 999, 2600},
      {1500, 2, 999, 777},  // another tempo mode stores nothing
  };
  for (const Case& k : cases) {
    // Four different marks, so a write to the wrong record shows. For example, 70000 in mode 1
    // must give 2600 in globalTempo; narrowed to 16 bits without the clamp it would be 4464.
    g_EditPreset.tempo = 999;
    g_DevicePreset.tempo = 555;
    g_CtrlSettings.globalTempo = 777;
    g_DeviceCtrlSettings.globalTempo = 333;
    g_EditorHooks.setTempo(k.value, k.mode);
    EXPECT_EQ(g_EditPreset.tempo, k.mode == 0 ? k.preset : 999) << k.value << "/" << k.mode;
    EXPECT_EQ(g_CtrlSettings.globalTempo, k.global) << k.value << "/" << k.mode;
    EXPECT_EQ(g_DevicePreset.tempo, 555);
    EXPECT_EQ(g_DeviceCtrlSettings.globalTempo, 333);
  }
}

// Global because the hooks are plain function pointers, to which a capturing lambda does not
// convert.
std::vector<std::pair<int, int>> g_downs, g_ups;

// The edit box's click at the origin arrives as a press and a release,
// through the busy lock like any press.
TEST_F(EditorWiringTest, PostedPressAndReleaseReachThePointerInput) {
  ResetEditorHooks();
  g_downs.clear();
  g_ups.clear();
  g_EditorHooks.lButtonDown = [](int x, int y) { g_downs.push_back({x, y}); };
  g_EditorHooks.lButtonUp = [](int x, int y) { g_ups.push_back({x, y}); };
  // At scale 1, client and design coordinates are the same numbers.
  g_ScaleX = g_ScaleY = 1.0f;
  platform::SetBusy(false);
  OnMainMessage(WmLButtonDown, 0, 0);
  OnMainMessage(WmLButtonUp, 0, 0);
  // The last argument packs y in the high 16 bits and x in the low ones, so this press arrives as
  // (10, 20).
  OnMainMessage(WmLButtonDown, 0, (20 << 16) | 10);
  platform::SetBusy(true);
  OnMainMessage(WmLButtonDown, 0, 0);  // dropped while busy
  // A release still gets through while busy, hence two entries in g_ups.
  OnMainMessage(WmLButtonUp, 0, 0);
  platform::SetBusy(false);
  EXPECT_EQ(g_downs, (std::vector<std::pair<int, int>>{{0, 0}, {10, 20}}));
  EXPECT_EQ(g_ups, (std::vector<std::pair<int, int>>{{0, 0}, {0, 0}}));
  ResetEditorHooks();
}

TEST_F(EditorWiringTest, KeyHeldAnswersOnlyShiftAndControl) {
  WireEditor();
  // Windows virtual-key codes: 0x12 is Alt, 0x20 Space and 0x41 the letter A.
  for (int vk : {0x00, 0x12, 0x20, 0x41}) EXPECT_FALSE(g_InputHooks.keyHeld(vk)) << vk;
}

}  // namespace
