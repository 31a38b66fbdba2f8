/*
 * Turns key presses in the edit box into commits. The platform control hands each character to
 * CharHandler; OnValueEditBoxChar filters it and, on a carriage return, runs OnValueEditBoxEnter,
 * which copies the box's text through g_ValueEditBuffer into g_ValueEditText before
 * CommitTypedValue runs. Apart from Create, the logic reaches the window through the
 * g_ValueEditBoxOps table, so the functions there can be swapped without changing it.
 */
#include "entry/value_edit_box.h"

#include <mutex>

#include "catalogue/state_mutex.h"
#include "entry/entry_hooks.h"
#include "entry/typed_commit.h"
#include "entry/value_edit_state.h"
#include "link/link_state.h"
#include "link/link_ui_state.h"
#include "platform/window/edit_box.h"
#include "platform/window/edit_box_chars.h"
#include "ui/edit_placement.h"
#include "ui/ui_state.h"

namespace {

constexpr int kToneCapRenameRequest = 19;
constexpr int kExpPage = 8;
constexpr int kMidiPage = 349;

void PlatformShow(int x, int y, int width, int height) {
  SetWindowPosScaled(x, y, width, height, SwpShowWindow);
  platform::FocusEditBox();  // a shown box takes the keyboard focus
}
void PlatformHide() { platform::ShowEditBox(false); }
void PlatformSetText(const std::u16string& text) { platform::SetEditBoxText(text); }
std::u16string PlatformText() { return platform::EditBoxText(); }

bool CharHandler(char16_t ch) { return OnValueEditBoxChar(ch); }

}  // namespace

ValueEditBoxOps g_ValueEditBoxOps = {PlatformShow, PlatformHide, PlatformSetText, PlatformText};

void ResetValueEditBoxOps() {
  g_ValueEditBoxOps = {PlatformShow, PlatformHide, PlatformSetText, PlatformText};
}

ValueEditBox g_ValueEditBox;

int ValueEditBox::Create() {
  bool created = platform::CreateEditBox();
  platform::ShowEditBox(false);
  if (!created) return 0;
  window = 1;
  platform::SetEditBoxCharHandler(CharHandler);
  return 1;
}

bool IsValueEditBoxChar(char16_t ch) {
  return (ch >= u'0' && ch <= u'9') || (ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z') ||
         ch == u'+' || ch == u'-' || ch == u'.' || ch == u'/' || ch == u' ' || ch == u'\r' ||
         ch == u'\b';
}

// The tap comes before the filter, and a space passes the filter, so it both taps and is typed.
bool OnValueEditBoxChar(char16_t ch) {
  if (ch == u' ') g_EntryHooks.tapTempo();
  if (!IsValueEditBoxChar(ch)) return true;
  if (ch == u'\r') OnValueEditBoxEnter();
  return false;
}

void OnValueEditBoxEnter() {
  // Clearing all 16 units supplies the terminator: copy writes none, and with at most 15
  // characters copied the last unit stays 0.
  for (char16_t& c : g_ValueEditBuffer) c = 0;
  std::u16string text = g_ValueEditBoxOps.text();
  if (text.size() > kValueEditBufferSize - 1) text.resize(kValueEditBufferSize - 1);
  text.copy(g_ValueEditBuffer, text.size());
  const bool committed = !text.empty();
  if (committed) {
    // Set before the commit, since parsers such as ParseTempoSubdivisionText read this global and
    // not an argument.
    g_ValueEditText = g_ValueEditBuffer;
    CommitTypedValue(g_OpenView);
    g_ValueEditBoxOps.setText(u"");
    g_ValueEditBoxOps.hide();
    g_EntryHooks.postMainWindowFocus();
  } else {
    g_ValueEditBoxOps.hide();
  }
  const int clicked = g_ClickedControlId;
  // Applies to an empty Enter as well, which commits nothing but still closes the box.
  if (!(clicked >= 300 && clicked <= 313) && g_OpenView != kExpPage && g_OpenView != kMidiPage) {
    g_EntryHooks.postClickAtOrigin();
  }
  if (committed && clicked >= kFirstToneCapRow && clicked <= kLastToneCapRow) {
    bool holds = false;
    {
      // The lock covers the slot lookup only and is released before the request is raised.
      std::lock_guard<StateMutex> lock(g_StateMutex);
      holds = ToneCapSlotHoldsCurrentKind(ToneCapSlotOfRow(clicked));
    }
    if (holds) RaisePendingRequest(kToneCapRenameRequest, 1);
  }
}

void EmptyValueEditBox() {
  g_ValueEditBoxOps.setText(u"");
  g_ValueEditText.clear();
  g_ValueEditBoxOps.hide();
}

void HideValueEditBoxWindow() { g_ValueEditBoxOps.hide(); }
