#include "entry/value_edit_state.h"

std::u16string g_ValueEditText;
char16_t g_ValueEditBuffer[kValueEditBufferSize] = {};
uint8_t g_MidiListEditFlags[kMidiListEditFlagCount] = {};

void ResetValueEditState() {
  g_ValueEditText.clear();
  for (char16_t& c : g_ValueEditBuffer) c = 0;
  for (uint8_t& f : g_MidiListEditFlags) f = 0;
}
