/*
 * Checks a typed preset name, writes it into the edit and device copies and asks the link to save
 * to the chosen slot. ShowSavePresetDialog copies the current name under the lock, releases it,
 * then runs the dialog, which reports back through SlotChanged and Save. SlotChanged keeps the
 * slot in g_SaveTargetSlot, where SavePresetName reads it for BeginPresetSave. A refusal returns
 * false, so the user can try again.
 */
#include "entry/save_preset.h"

#include <cstring>
#include <mutex>
#include <regex>
#include <string>
#include <vector>

#include "catalogue/notice_texts.h"
#include "catalogue/preset_record.h"
#include "catalogue/state_mutex.h"
#include "catalogue/text_codec.h"
#include "link/link_state.h"
#include "link/link_ui_state.h"
#include "link/transfer_state.h"
#include "link/save_preset.h"
#include "platform/window/message_box.h"
#include "platform/window/save_preset_dialog.h"

namespace {

constexpr size_t kFieldCharacters = 16;  // the field is read with a count of 17
constexpr size_t kNarrowBufferSize = 30;
constexpr size_t kMaxNameCharacters = 15;

bool IsWhiteSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

void SlotChanged(int position) {
  // A negative position leaves the last chosen slot in place.
  if (position >= 0) g_SaveTargetSlot.store(position);
}

bool Save(const std::u16string& text) { return SavePresetName(text); }

void Warn(const char16_t* text) {
  platform::ShowMessage(text, kCaptionWarning, platform::MessageOk, platform::MessageOwner::None);
}

}  // namespace

bool SavePresetName(const std::u16string& fieldText) {
  // The cut comes before the trim: a space and 16 letters lose the last letter here, then the
  // space, and the remaining 15 pass.
  std::u16string text = fieldText.substr(0, kFieldCharacters);
  // The 8-bit form, bounded to its buffer (less its terminator).
  std::string narrow = WideToAnsi(text);
  if (narrow.size() > kNarrowBufferSize - 1) narrow.resize(kNarrowBufferSize - 1);
  std::u16string wide = AnsiToWide(narrow);
  size_t first = 0, last = wide.size();
  while (first < last && IsWhiteSpace(wide[first])) ++first;
  while (last > first && IsWhiteSpace(wide[last - 1])) --last;
  const std::u16string trimmed = wide.substr(first, last - first);
  if (trimmed.size() > kMaxNameCharacters) {
    Warn(kMsgNameTooLong);
    return false;
  }
  static const std::regex kNamePattern("^[a-zA-Z0-9 ]+$", std::regex::ECMAScript);
  // The untrimmed text is tested, so a tab at either end is refused, while spaces alone pass and
  // store an empty name. An empty field fails the plus sign.
  if (!std::regex_match(narrow, kNamePattern)) {
    Warn(kMsgNameInvalidCharacter);
    return false;
  }
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    std::memset(g_EditPreset.name, 0, kPresetNameSize);
    std::string stored = WideToAnsi(trimmed);
    // At most 15 ASCII bytes arrive here, and the zero fill clears what a longer old name left
    // behind.
    std::memcpy(g_EditPreset.name, stored.data(), stored.size());
    std::memset(g_DevicePreset.name, 0, kPresetNameSize);
    std::memcpy(g_DevicePreset.name, g_EditPreset.name, kPresetNameSize);
  }
  if (!BeginPresetSave(g_SaveTargetSlot.load())) {
    // The link is taken (a chain runs): said, and the dialog stays open.
    Warn(kMsgSaveLinkTaken);
    return false;
  }
  return true;
}

int ShowSavePresetDialog() {
  std::u16string name;
  {
    std::lock_guard<StateMutex> lock(g_StateMutex);
    name = PresetName(g_EditPreset);
  }
  std::vector<std::u16string> slots;
  slots.reserve(kPresetSlotCount);
  for (int slot = 0; slot < kPresetSlotCount; ++slot) slots.emplace_back(g_PresetSlotLabels[slot]);
  const int current = g_CurrentPresetIndex;
  g_SaveTargetSlot.store(current);
  platform::SavePresetDialogCalls calls;
  calls.slotChanged = SlotChanged;
  calls.save = Save;
  return platform::RunSavePresetDialog(name, slots, current, calls);
}
