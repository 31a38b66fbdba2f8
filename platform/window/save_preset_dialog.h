#pragma once
// The modal save-preset dialog: a name field and a slot list, Save and
// Cancel; titled "Save", so that CloseOpenDialogs cancels it. The caller
// decides whether a name may be saved; a refused name keeps the dialog
// open with the text as typed. A scripted stand-in serves the tests.
#include <string>
#include <vector>

namespace platform {

constexpr int kSaveDialogSaved = 1006;     // ended by Save
constexpr int kSaveDialogCancelled = 2;    // ended by Cancel, the close box or a close request

struct SavePresetDialogCalls {
  // The user picked another entry of the slot list (its position).
  void (*slotChanged)(int position) = nullptr;
  // Save was pressed with the field's text; true ends the dialog.
  bool (*save)(const std::u16string& text) = nullptr;
};

// Runs the dialog over the main window (UI thread) with the name in the
// field and `slotLabels` in the list, `selected` chosen. Returns
// kSaveDialogSaved or kSaveDialogCancelled.
int RunSavePresetDialog(const std::u16string& name, const std::vector<std::u16string>& slotLabels,
                        int selected, const SavePresetDialogCalls& calls);

// The scripted stand-in: from ScriptSavePresetDialogs on, no dialog is
// shown; each run takes the next script and plays its steps in order (a
// slot pick calls slotChanged, a Save press calls save with the text and
// ends the run when it returns true, a cancel ends it). A run without a
// script, or whose steps run out, is cancelled.
struct SaveDialogStep {
  enum Kind { PickSlot, PressSave, Cancel } kind = Cancel;
  int slot = 0;
  std::u16string text;
};
struct SaveDialogRun {
  std::u16string name;                 // the field's text at the start
  std::vector<std::u16string> slotLabels;   // the list's entries
  int selected = -1;                   // the entry chosen at the start
  int result = 0;
};
void ScriptSavePresetDialogs(const std::vector<std::vector<SaveDialogStep>>& scripts);
void StopSavePresetDialogScript();
std::vector<SaveDialogRun> TakeSavePresetDialogRuns();

}  // namespace platform
