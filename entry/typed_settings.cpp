/*
 * Stores typed values for the system, global EQ, FX loop and MIDI table labels. Each function
 * turns its label id into an array index or field, checks the text and writes under g_StateMutex,
 * returning false without storing a value when the id, text or index does not fit. Where the
 * target depends on a selected output or group, that selection is read under the same lock as the
 * write.
 */
#include "entry/typed_settings.h"

#include <mutex>

#include "catalogue/preset_record.h"
#include "catalogue/settings_records.h"
#include "catalogue/state_mutex.h"
#include "entry/typed_rules.h"
#include "entry/value_edit_state.h"
#include "ui/page_looper_midi.h"

namespace {

// Must stay in rising order, as SystemLevelIndex searches for the interval that holds the value.
// The spacing is uneven, so a plain step formula would not do.
constexpr double kSystemLevels[21] = {-60, -45, -35, -30, -25, -20, -10, -5, 0,   0.5, 1,
                                      1.5, 2,   2.5, 3,   3.5, 4,   4.5, 5,  5.5, 6};
constexpr int kMidiTableRows = 12;
constexpr int kProgramTableFirstRow = 855;
constexpr int kProgramMapFirstRow = 867;

}  // namespace

// Gives 1 .. 21, rounding up to the next table level: -50 lies between -60 and -45 and gives 2,
// while 0 gives 9. The result 0 means outside the table.
int SystemLevelIndex(double db) {
  // The loop excludes the lower end of each interval, so the lowest level needs its own test.
  if (db == kSystemLevels[0]) return 1;
  for (int p = 0; p < 20; ++p) {
    if (kSystemLevels[p] < db && db <= kSystemLevels[p + 1]) return 2 + p;
  }
  return 0;
}

bool CommitSystemLabel(int id, const TypedText& t) {
  std::lock_guard<StateMutex> lock(g_StateMutex);
  uint8_t* general = g_SystemSettings.general;
  const int output = g_SystemSettings.systemOutput;
  switch (id) {
    case 300: {
      if (!t.valid || !(-60.0 <= t.number && t.number <= 6.0)) return false;
      int index = SystemLevelIndex(t.number);
      if (index == 0) return false;
      general[0] = static_cast<uint8_t>(ValueToStep(0, 21, 21, index));
      return true;
    }
    case 301:
      // The output number picks a group of three bytes, so any other value would index the wrong
      // bytes: percent goes to general[1] or [4], pan to [3] or [6].
      if (output != 0 && output != 1) return false;
      return ApplyTypedRuleByte(kPercent, t, &general[1 + 3 * output]);
    case 302:
      if (output != 0 && output != 1) return false;
      return ApplyTypedRuleByte(kPan, t, &general[3 + 3 * output]);
    case 303:
    case 304:
    case 305: return ApplyTypedRuleByte(kPercent, t, &general[10 + (id - 303)]);
    default: return false;
  }
}

bool CommitGlobalEqLabel(int id, const TypedText& t) {
  if (id < 306 || id > 313) return false;
  // Labels 306 .. 313 become words 1 .. 8; word 0 of a group has no label here.
  const int w = id - 305;
  TypedRule rule;
  switch (w) {
    case 1:
    case 3:
    case 5: rule = Plain(40, 16000, 15960); break;
    case 2:
    case 4:
    case 6: rule = Plain(-10, 10, 40); break;
    case 7: rule = kLowCut; break;
    default: rule = kHighCutRule; break;
  }
  std::lock_guard<StateMutex> lock(g_StateMutex);
  const int group = g_OutputSettings.eqOutput;
  if (group < 0 || group >= kEqGroupCount) return false;  // no such group
  return ApplyTypedRule(rule, t, &g_OutputSettings.eqGroups[group][w]);
}

bool CommitFxLoopLabel(int id, const TypedText& t) {
  std::lock_guard<StateMutex> lock(g_StateMutex);
  FxLoopRecord& loop = g_EditPreset.fxLoop;
  switch (id) {
    case 318: return ApplyTypedRule(kOutputDb6, t, &loop.sendLevel);
    case 319: return ApplyTypedRule(kOutputDb6, t, &loop.returnLevel);
    case 320: return ApplyTypedRule(kPercent, t, &loop.dryWet);
    // Writes the same word as label 320 from the other side: 30 typed here stores 70.
    case 879: return ApplyTypedRule(kComplementRule, t, &loop.dryWet);
    default: return false;
  }
}

bool CommitMidiTableRow(int id, const TypedText& t) {
  if (id >= kProgramTableFirstRow && id < kProgramTableFirstRow + kMidiTableRows) {
    g_MidiListEditFlagsRef[0] = 0;
    // A row shows the entry at the list's scroll position plus its own offset: with the top at 20,
    // label 857 edits entry 22. The sum can pass the table's end, hence the entry check below.
    const int entry = g_PresetProgramTop + (id - kProgramTableFirstRow);
    const int program = TextToInt(t.text);
    if (program < 0 || program > 127 || entry < 0 || entry >= kMidiTableSize) return false;
    std::lock_guard<StateMutex> lock(g_StateMutex);
    g_SystemSettings.midiProgramTable[entry] = static_cast<uint8_t>(program);
    return true;
  }
  if (id >= kProgramMapFirstRow && id < kProgramMapFirstRow + kMidiTableRows) {
    // Cleared before the text is checked, so the edit flag drops even when the typed slot is
    // refused.
    g_MidiListEditFlagsRef[1] = 0;
    const int entry = g_ProgramMapTop + (id - kProgramMapFirstRow);
    const int slot = ParsePresetSlotText(t.length, t.text);
    if (slot < 0 || slot >= kPresetSlotCount || entry < 0 || entry >= kMidiTableSize) return false;
    std::lock_guard<StateMutex> lock(g_StateMutex);
    g_SystemSettings.midiProgramMap[entry] = static_cast<uint8_t>(slot);
    return true;
  }
  return false;
}
