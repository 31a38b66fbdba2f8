/*
 * Holds the typed text, its buffer and the edit flags, which are reached through a pointer that
 * starts at local storage and can be redirected.
 */
#include "entry/value_edit_state.h"

std::u16string g_ValueEditText;
char16_t g_ValueEditBuffer[kValueEditBufferSize] = {};
namespace {
uint8_t g_OwnMidiListEditFlags[kMidiListEditFlagCount] = {};
}  // namespace
uint8_t* g_MidiListEditFlagsRef = g_OwnMidiListEditFlags;

void ResetValueEditState() {
  g_ValueEditText.clear();
  for (char16_t& c : g_ValueEditBuffer) c = 0;
  for (int i = 0; i < kMidiListEditFlagCount; ++i) g_MidiListEditFlagsRef[i] = 0;
}
