#pragma once
// The fixture of the tests in which the unit acts on its own, or the user
// edits, while a chain or a read of the link's runs, against the simulated
// unit with its own edit buffer: the unit's picture (its edit buffer, its
// current preset, its slots and their MERGE data), the acts a case arms on
// the frame it names, and what the editor must show at the end (the edit
// copy is the unit's edit buffer; one switch turned then changes only that
// switch on the unit).

#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue/merge_store.h"
#include "catalogue/tone_capture.h"
#include "link/chain_flags.h"
#include "link/link_state.h"
#include "link/preset_selection.h"
#include "link/transfer_chain.h"
#include "link/transfer_state.h"
#include "sim/writes_fixture.h"

// Presets of the simulated unit with MERGE data and TONE CAP held active
// (word 6 set: no page change switches it off in the editor alone).
constexpr int kStartPreset = 45;  // the unit's current preset at start-up
constexpr int kChanged = 101;     // the preset the unit changes to
constexpr int kSelected = 59;     // the preset the user selects
constexpr int kImportedFrom = 73; // the bank preset an import sends, renamed
constexpr int kElsewhere = 130;   // the slot the unit stores its edit buffer in
// The knob turned on the unit: a word of COMP (its record lies in the
// preset's first part) and the value it turns it to.
constexpr int kKnobModule = ModuleComp - 1;
constexpr int kKnobWord = 2;
constexpr uint16_t kKnobValue = 777;

inline bool SameRecord(const PresetRecord& a, const PresetRecord& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Where two presets differ: the 512-byte parts and the first byte.
inline std::string Differences(const PresetRecord& a, const PresetRecord& b) {
  const uint8_t* x = reinterpret_cast<const uint8_t*>(&a);
  const uint8_t* y = reinterpret_cast<const uint8_t*>(&b);
  std::ostringstream out;
  int first = -1;
  for (int i = 0; i < static_cast<int>(sizeof a); ++i) {
    if (x[i] != y[i]) {
      first = i;
      break;
    }
  }
  if (first < 0) return "same";
  out << "parts";
  for (int p = 0; p < kPresetPartCount; ++p) {
    if (std::memcmp(x + p * kPresetPartSize, y + p * kPresetPartSize, kPresetPartSize) != 0) out << " " << p + 1;
  }
  out << " differ, first at byte " << first;
  return out.str();
}

inline std::string NameOf(const PresetRecord& p) {
  return std::string(reinterpret_cast<const char*>(p.name), strnlen(reinterpret_cast<const char*>(p.name), 16));
}

inline SimBytes Pattern(size_t n, int seed) {
  SimBytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>((i * 7 + static_cast<size_t>(seed) * 29) % 251);
  return b;
}

// The frame of code whose payload byte index holds value.
inline std::function<bool(const SimBytes&)> ByteIs(size_t index, int value) {
  return [index, value](const SimBytes& p) { return p.size() > index && p[index] == value; };
}

// What the unit does around the frame a case names.
enum class Fault {
  None,
  ChangeBefore,         // changes its preset just before it acts on the frame
  LateThenChange,       // holds its answer to the frame until the editor
                        // repeats it; then sends that answer, changes its
                        // preset and acts on the repeat
  ChangeThenLate,       // the same, changing its preset before it sends the
                        // held answer
  Late,                 // holds its answer until the repeat; no change
  ChangeAfterActing,    // acts on the frame, changes its preset, then
                        // sends its answer
  // The unit's acts of its own just before it acts on the frame:
  KnobBefore,           // a knob turned
  ChangeThenKnob,       // a footswitch, then a knob turned
  ChangeThenKnobLater,  // a footswitch, and a knob turned knobDelayMs later
                        // while the unit goes on answering
  ReloadBefore,         // a footswitch of the preset already current
  StoreElsewhereBefore, // its edit buffer stored into slot kElsewhere
  StoreElsewhereAfterActing,  // the same after it acted on the frame
};

// The unit's current preset afterwards is kChanged.
inline bool Changes(Fault f) {
  return f == Fault::ChangeBefore || f == Fault::ChangeAfterActing || f == Fault::LateThenChange ||
         f == Fault::ChangeThenLate || f == Fault::ChangeThenKnob || f == Fault::ChangeThenKnobLater;
}

struct UnitPicture {
  PresetRecord edit;
  SimBytes editMerge;
  int current;
  std::vector<PresetRecord> slots;
  std::vector<SimBytes> merges;
};

class PresetChangeChainSimTest : public WritesFixture {
 protected:
  void SetUp() override {
    WritesFixture::SetUp();
    device_.Data().currentPreset = kStartPreset;
    // Each case ends by its own events; no chain waits out a limit.
    g_ChainReplyLimitMs.store(60000);
  }

  // Arms fault on the frame of code whose payload satisfies which.
  void Arm(Fault fault, int code, const std::function<bool(const SimBytes&)>& which) {
    auto change = [this](SimUnit& u) { writes_.ChangePreset(u, kChanged); };
    auto knob = [this](SimUnit& u) { writes_.TurnKnob(u, kKnobModule, kKnobWord, kKnobValue); };
    switch (fault) {
      case Fault::None: break;
      case Fault::KnobBefore: unit_.BeforeReply(code, which, knob); break;
      case Fault::ChangeThenKnob:
        unit_.BeforeReply(code, which, [change, knob](SimUnit& u) {
          change(u);
          knob(u);
        });
        break;
      case Fault::ChangeThenKnobLater:
        unit_.BeforeReply(code, which, [this, change, knob](SimUnit& u) {
          change(u);
          u.Later(knobDelayMs_, knob);
        });
        break;
      case Fault::ReloadBefore:
        unit_.BeforeReply(code, which, [this](SimUnit& u) { writes_.ChangePreset(u, Unit().current); });
        break;
      case Fault::StoreElsewhereBefore:
        unit_.BeforeReply(code, which, [this](SimUnit& u) { writes_.StoreEditBuffer(u, kElsewhere); });
        break;
      case Fault::StoreElsewhereAfterActing:
        unit_.AfterActing(code, which, [this](SimUnit& u) { writes_.StoreEditBuffer(u, kElsewhere); });
        break;
      case Fault::ChangeBefore: unit_.BeforeReply(code, which, change); break;
      case Fault::ChangeAfterActing: unit_.AfterActing(code, which, change); break;
      case Fault::LateThenChange:
      case Fault::ChangeThenLate:
      case Fault::Late:
        // The first such frame: acted on, its answer kept. The second (the
        // editor's repeat): the kept answer goes out around the change.
        // The editor repeats the frame soon after the held answer; its
        // waits are generous again from the repeat on.
        unit_.BeforeReply(code, which, [](SimUnit& u) {
          u.HoldReply();
          g_ReplyWaitMs.store(100);
        });
        unit_.BeforeReply(code, which, [fault, change](SimUnit& u) {
          g_ReplyWaitMs.store(kTestReplyWaitMs);
          if (fault == Fault::ChangeThenLate) change(u);
          u.SendHeldReplies();
          if (fault == Fault::LateThenChange) change(u);
        });
        break;
    }
  }

  UnitPicture Unit() {
    std::unique_lock<std::mutex> lock = writes_.Lock();
    const SimWriteMemory& m = writes_.Memory();
    UnitPicture u;
    u.edit = m.edit;
    u.editMerge.assign(m.editMerge, m.editMerge + kSimMergeBytes);
    u.current = m.current;
    u.slots.assign(m.presets, m.presets + kSimBulkSlots);
    for (const auto& merge : m.merge) u.merges.emplace_back(merge, merge + kSimMergeBytes);
    return u;
  }

  // The user picks preset index in the list (as the preset list's press
  // does when the current preset is not modified).
  void Select(int index) {
    {
      std::lock_guard<StateMutex> lock(g_StateMutex);
      g_CurrentPresetIndex = index;
      g_PresetSelectionAnchor = index;
      g_LoadedPresetIndex = index;
    }
    RaisePendingRequest(kSelectPresetFlag, 1);
  }

  // Every chain starts with the unit and the editor on kStartPreset, whole.
  // (Where an earlier case left the selection's answers in doubt, the
  // editor reads the unit's edit buffer before it shows the preset: the
  // link then rests.)
  void StartFromTheStartPreset() {
    const int before = unit_.CountFrames(0x8E);
    Select(kStartPreset);
    ASSERT_TRUE(unit_.WaitForFrames(0x8E, before + 1));
    LetCyclesPass();
    ASSERT_TRUE(WaitForLinkAtRest());
    ASSERT_EQ(Unit().current, kStartPreset);
    ExpectEditCopyIsTheUnitsPreset();
  }

  // The editor shows the unit's current preset: its index, the edit copy
  // (model and page bytes from 0; the TONE CAP learning mode is the
  // editor's own, and so is TONE CAP switched off while its capture is not
  // active), the device copy, the MERGE data.
  void ExpectEditCopyIsTheUnitsPreset() {
    const UnitPicture u = Unit();
    std::lock_guard<StateMutex> lock(g_StateMutex);
    EXPECT_EQ(g_CurrentPresetIndex.load(), u.current);
    EXPECT_EQ(g_LoadedPresetIndex.load(), u.current);
    PresetRecord expected = u.edit;
    LowerModelPageBytes(&expected);
    expected.modules[ModuleToneCap - 1].words[5] = g_EditPreset.modules[ModuleToneCap - 1].words[5];
    SwitchOffInactiveToneCap(&expected);
    EXPECT_TRUE(SameRecord(g_EditPreset, expected))
        << "edit copy \"" << NameOf(g_EditPreset) << "\", unit's preset " << u.current << " \""
        << NameOf(u.edit) << "\": " << Differences(g_EditPreset, expected);
    EXPECT_TRUE(SameRecord(g_DevicePreset, g_EditPreset));
    EXPECT_EQ(std::memcmp(g_MergeStore.current.Bytes(), u.editMerge.data(), kMergeDataSize), 0)
        << "current MERGE data";
  }

  // The user turns module's on/off switch in the editor, as its button
  // does: the edit copy changes and the link writes it.
  static void TurnSwitchInTheEditor(int module) {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    ModuleRecord& r = g_EditPreset.modules[module - 1];
    r.enabled = r.enabled != 0 ? 0 : 1;
  }

  // Turns one module's on/off switch in the editor (a module whose page
  // byte the unit holds from 1, as the editor writes it) and waits until
  // the unit has acted on its write: only that byte of the unit's edit
  // buffer changes, and no slot.
  void ExpectOneSwitchChangesOnlyThatSwitch() {
    const UnitPicture before = Unit();
    int module = 0;
    for (int m : {ModuleComp, ModuleWah, ModuleFxA, ModuleDsOd, ModuleAmp, ModuleCab, ModuleNs, ModuleEq,
                  ModuleFxB, ModuleDelay, ModuleReverb}) {
      if (before.edit.modules[m - 1].page != 0) {
        module = m;
        break;
      }
    }
    ASSERT_NE(module, 0);
    const int code = 0x90 + module - 1;
    const int writes = unit_.CountFrames(code);
    TurnSwitchInTheEditor(module);
    ASSERT_TRUE(unit_.WaitForFrames(code, writes + 1));
    LetCyclesPass();  // the unit has acted on the write
    const UnitPicture after = Unit();
    PresetRecord expected = before.edit;
    expected.modules[module - 1].enabled = before.edit.modules[module - 1].enabled != 0 ? 0 : 1;
    EXPECT_TRUE(SameRecord(after.edit, expected)) << "module " << module << ": " << Differences(after.edit, expected);
    EXPECT_EQ(after.editMerge, before.editMerge);
    EXPECT_EQ(after.current, before.current);
    for (int s = 0; s < kSimBulkSlots; ++s) {
      ASSERT_TRUE(SameRecord(after.slots[s], before.slots[s])) << "slot " << s;
      ASSERT_EQ(after.merges[s], before.merges[s]) << "slot " << s;
    }
  }

  int Posted(const PostedMessage& m) const {
    int n = 0;
    for (const PostedMessage& p : Posts()) n += p == m ? 1 : 0;
    return n;
  }

  // Every act the unit was given to make later has been made, and the
  // editor has handled every report the unit sent by then.
  void LetTheUnitsActsArrive() {
    ASSERT_TRUE(unit_.WaitForLaterActs());
    LetReceiverCatchUp();
  }

  // The knob turned on the unit is in its edit buffer.
  void ExpectTheKnobOnTheUnit() {
    EXPECT_EQ(Unit().edit.modules[kKnobModule].words[kKnobWord], kKnobValue) << "the knob on the unit";
  }

  int knobDelayMs_ = 0;
};
