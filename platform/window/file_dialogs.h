#pragma once
// File and folder choosers. Paths are UTF-16; an empty result is a cancel.
#include <string>
#include <vector>

namespace platform {

// filter: a label with its patterns in brackets, "IR Flie(*.wav)".
std::vector<std::u16string> ChooseOpenFile(const std::u16string& title,
                                           const std::u16string& filter, bool multiple);
std::u16string ChooseSaveFile(const std::u16string& title, const std::u16string& filter,
                              const std::u16string& suggestedName);
std::u16string ChooseFolder(const std::u16string& title);

// Closes one of this program's own open choosers and dialogs as if
// cancelled: the first found of the titles "Open", "Save", "Save as" and
// "Select Dir", looked for in that order; at most one per call (any thread;
// queued). Windows of other programs are never touched.
void CloseOpenDialogs();
// Closes only this program's save-preset dialog titled "Save" when it is
// open, as if cancelled (any thread; queued).
void CloseSaveDialog();
// How many of those are open now (UI thread).
int OpenDialogCount();

// Scripted stand-in for tests: each chooser call takes the next answer
// (an empty list is a cancel) and records its title; nothing is shown.
void ScriptChooserAnswers(const std::vector<std::vector<std::u16string>>& answers);
void StopChooserScript();
std::vector<std::u16string> TakeChooserTitles();

}  // namespace platform
