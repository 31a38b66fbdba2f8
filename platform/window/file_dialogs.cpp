/*
 * Runs Qt's file and folder dialogs modally and returns the chosen paths as UTF-16. Each chooser
 * first asks Scripted() for a prepared answer, then requires the application and the UI thread,
 * and ends in RunDialog, which registers the dialog in g_closable. The close functions post a
 * search of that list to the UI thread, where the dialog's own loop picks it up, and rejecting the
 * dialog makes the waiting chooser return empty. The script state is guarded by g_scriptMutex;
 * g_closable has no lock and belongs to the UI thread.
 */
#include "platform/window/file_dialogs.h"

#include <QFileDialog>
#include <QPointer>

#include <deque>
#include <mutex>
#include <optional>

#include "platform/window/app.h"
#include "platform/window/nested_loop.h"
#include "platform/window/qt_internal.h"

namespace platform {
namespace {

// Not owned: an entry turns null when its dialog is destroyed, and Prune drops it later.
std::vector<QPointer<QWidget>> g_closable;

std::mutex g_scriptMutex;
bool g_scripted = false;
std::deque<std::vector<std::u16string>> g_answers;
std::vector<std::u16string> g_titles;

bool IsClosableTitle(const QString& t) {
  return t == QLatin1String("Open") || t == QLatin1String("Save") ||
         t == QLatin1String("Save as") || t == QLatin1String("Select Dir");
}

void Prune() {
  std::erase_if(g_closable, [](const QPointer<QWidget>& p) { return p.isNull(); });
}

// No value means no script runs and a real dialog is due; an empty list is a cancel. With one
// answer queued and two calls made, the second call gets a cancel, and both titles are recorded.
std::optional<std::vector<std::u16string>> Scripted(const std::u16string& title) {
  std::lock_guard<std::mutex> lock(g_scriptMutex);
  if (!g_scripted) return std::nullopt;
  g_titles.push_back(title);
  if (g_answers.empty()) return std::vector<std::u16string>{};
  auto answer = g_answers.front();
  g_answers.pop_front();
  return answer;
}

QWidget* Owner() {
  // A hidden main window is not used as parent; the dialog then opens without one.
  if (QWidget* w = MainWindowWidget(); w && w->isVisible()) return w;
  return nullptr;
}

std::vector<std::u16string> RunDialog(QFileDialog& dialog) {
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  RegisterClosableDialog(&dialog);
  std::vector<std::u16string> out;
  // Spans exec(), which runs an event loop of its own until the dialog is accepted or rejected.
  NestedLoopScope loop;
  if (dialog.exec() == QDialog::Accepted) {
    for (const QString& f : dialog.selectedFiles()) out.push_back(f.toStdU16String());
  }
  return out;
}

}  // namespace

void RegisterClosableDialog(QWidget* dialog) {
  Prune();
  g_closable.emplace_back(dialog);
}

std::vector<std::u16string> ChooseOpenFile(const std::u16string& title,
                                           const std::u16string& filter, bool multiple) {
  // Asked before the application and thread checks, so scripted answers work without an
  // application and from any thread.
  if (auto s = Scripted(title)) return *s;
  if (!ApplicationExists() || !IsUiThread()) return {};
  QFileDialog dialog(Owner(), QString::fromStdU16String(title));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  if (!filter.empty()) dialog.setNameFilter(QString::fromStdU16String(filter));
  return RunDialog(dialog);
}

std::u16string ChooseSaveFile(const std::u16string& title, const std::u16string& filter,
                              const std::u16string& suggestedName) {
  if (auto s = Scripted(title)) return s->empty() ? std::u16string() : s->front();
  if (!ApplicationExists() || !IsUiThread()) return {};
  QFileDialog dialog(Owner(), QString::fromStdU16String(title));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  if (!filter.empty()) dialog.setNameFilter(QString::fromStdU16String(filter));
  if (!suggestedName.empty()) dialog.selectFile(QString::fromStdU16String(suggestedName));
  auto files = RunDialog(dialog);
  return files.empty() ? std::u16string() : files.front();
}

std::u16string ChooseFolder(const std::u16string& title) {
  if (auto s = Scripted(title)) return s->empty() ? std::u16string() : s->front();
  if (!ApplicationExists() || !IsUiThread()) return {};
  QFileDialog dialog(Owner(), QString::fromStdU16String(title));
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly, true);
  auto files = RunDialog(dialog);
  return files.empty() ? std::u16string() : files.front();
}

void CloseOpenDialogs() {
  PostToUi([] {
    Prune();
    // The titles in the order they are looked for; only the first found is
    // closed.
    static const char* const kTitles[] = {"Open", "Save", "Save as", "Select Dir"};
    // Titles form the outer loop, so their order wins over the order of registration: with "Select
    // Dir" registered before "Save", "Save" is closed.
    for (const char* title : kTitles) {
      for (auto& p : g_closable) {
        if (!p || !p->isVisible() || p->windowTitle() != QLatin1String(title)) continue;
        QPointer<QWidget> found = p;
        if (auto* d = qobject_cast<QDialog*>(found.data())) {
          d->reject();
        } else {
          found->close();
        }
        // Leaving at once keeps it to one dialog, and g_closable is not walked further after
        // reject() or close() may have run code that changes it.
        return;
      }
    }
  });
}

void CloseSaveDialog() {
  PostToUi([] {
    Prune();
    // Walks a copy, because closing a dialog can run code that registers another and so moves the
    // entries of g_closable. Unlike CloseOpenDialogs, this goes on to each visible dialog titled
    // "Save".
    auto open = g_closable;
    for (auto& p : open) {
      if (!p || !p->isVisible() || p->windowTitle() != QStringLiteral("Save")) continue;
      if (auto* d = qobject_cast<QDialog*>(p.data())) {
        d->reject();
      } else {
        p->close();
      }
    }
  });
}

int OpenDialogCount() {
  Prune();
  int n = 0;
  for (auto& p : g_closable) {
    if (p && p->isVisible() && IsClosableTitle(p->windowTitle())) ++n;
  }
  return n;
}

// Replaces answers left from an earlier script and forgets its titles. An empty list still
// switches scripting on, so choosers then cancel.
void ScriptChooserAnswers(const std::vector<std::vector<std::u16string>>& answers) {
  std::lock_guard<std::mutex> lock(g_scriptMutex);
  g_scripted = true;
  g_answers.assign(answers.begin(), answers.end());
  g_titles.clear();
}

void StopChooserScript() {
  std::lock_guard<std::mutex> lock(g_scriptMutex);
  g_scripted = false;
  g_answers.clear();
  // Recorded titles go too, so call TakeChooserTitles before stopping the script.
  g_titles.clear();
}

std::vector<std::u16string> TakeChooserTitles() {
  std::lock_guard<std::mutex> lock(g_scriptMutex);
  std::vector<std::u16string> out;
  out.swap(g_titles);
  return out;
}

}  // namespace platform
