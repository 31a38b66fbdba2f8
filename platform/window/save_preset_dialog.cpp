/*
 * Runs a modal dialog for choosing a slot and a name, or plays a prepared script in its place.
 * Both paths report through the same two callbacks and end in one of two results, so a caller
 * cannot tell them apart by the return value. Script state is shared under one mutex: a run takes
 * its script from the front of a queue and leaves a record that is collected later.
 */
#include "platform/window/save_preset_dialog.h"

#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <deque>
#include <mutex>

#include "platform/window/app.h"
#include "platform/window/nested_loop.h"
#include "platform/window/qt_internal.h"

namespace platform {
namespace {

// Guards the three variables below; it is not held while callbacks run.
std::mutex g_scriptMutex;
bool g_scripted = false;
std::deque<std::vector<SaveDialogStep>> g_scripts;
std::vector<SaveDialogRun> g_runs;

// Starts from a cancelled result, which only an accepted save changes. A refused save goes on to
// the next step, as the real dialog stays open. The run is recorded after its last step, so a
// callback does not find it among the runs yet.
int RunScripted(const std::u16string& name, const std::vector<std::u16string>& slotLabels,
                int selected, const SavePresetDialogCalls& calls,
                const std::vector<SaveDialogStep>& steps) {
  SaveDialogRun run{name, slotLabels, selected, kSaveDialogCancelled};
  for (const SaveDialogStep& step : steps) {
    if (step.kind == SaveDialogStep::PickSlot) {
      if (calls.slotChanged) calls.slotChanged(step.slot);
    } else if (step.kind == SaveDialogStep::PressSave) {
      if (calls.save && calls.save(step.text)) {
        run.result = kSaveDialogSaved;
        break;
      }
    } else {
      break;
    }
  }
  std::lock_guard<std::mutex> lock(g_scriptMutex);
  g_runs.push_back(run);
  return run.result;
}

// A hidden main window is not used as parent; the dialog then has none.
QWidget* Owner() {
  if (QWidget* w = MainWindowWidget(); w && w->isVisible()) return w;
  return nullptr;
}

}  // namespace

int RunSavePresetDialog(const std::u16string& name, const std::vector<std::u16string>& slotLabels,
                        int selected, const SavePresetDialogCalls& calls) {
  {
    std::unique_lock<std::mutex> lock(g_scriptMutex);
    if (g_scripted) {
      std::vector<SaveDialogStep> steps;
      if (!g_scripts.empty()) {
        steps = g_scripts.front();
        g_scripts.pop_front();
      }
      // Released before playing, since RunScripted locks this non-recursive mutex again to record
      // the run.
      lock.unlock();
      return RunScripted(name, slotLabels, selected, calls, steps);
    }
  }
  // Without an application, or off the UI thread, the answer is cancelled and no callback is
  // called.
  if (!ApplicationExists() || !IsUiThread()) return kSaveDialogCancelled;

  QDialog dialog(Owner());
  dialog.setWindowTitle(QStringLiteral("Save"));
  dialog.setModal(true);
  auto* group = new QGroupBox(QStringLiteral("Preset"), &dialog);
  // The labels end in a plain colon: the fonts the set-up installs have
  // no glyph for a full-width one.
  auto* number = new QLabel(QStringLiteral("Number:"), group);
  auto* list = new QComboBox(group);
  list->setMaxVisibleItems(10);
  for (const auto& s : slotLabels) list->addItem(QString::fromStdU16String(s));
  // An index outside the list, such as -1, is ignored, and the combo box keeps its own choice.
  if (selected >= 0 && selected < list->count()) list->setCurrentIndex(selected);
  auto* nameLabel = new QLabel(QStringLiteral("Name:"), group);
  auto* field = new QLineEdit(QString::fromStdU16String(name), group);
  auto* row = new QHBoxLayout(group);
  row->addWidget(number);
  row->addWidget(list);
  row->addSpacing(16);
  row->addWidget(nameLabel);
  row->addWidget(field, 1);

  auto* save = new QPushButton(QStringLiteral("Save"), &dialog);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), &dialog);
  save->setDefault(true);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  buttons->addWidget(save);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(group);
  layout->addLayout(buttons);
  // Tab order as the controls were laid out: Save, Cancel, name, slot list.
  QWidget::setTabOrder(save, cancel);
  QWidget::setTabOrder(cancel, field);
  QWidget::setTabOrder(field, list);

  // `activated` comes from the user's picks, not from setCurrentIndex, and also when the current
  // entry is picked again.
  QObject::connect(list, &QComboBox::activated, &dialog, [calls](int position) {
    if (calls.slotChanged && position >= 0) calls.slotChanged(position);
  });
  // Without a save callback, or when it returns false, the dialog stays open.
  QObject::connect(save, &QPushButton::clicked, &dialog, [&dialog, field, calls] {
    if (calls.save && calls.save(field->text().toStdU16String())) dialog.done(kSaveDialogSaved);
  });
  QObject::connect(cancel, &QPushButton::clicked, &dialog, [&dialog] { dialog.reject(); });

  RegisterClosableDialog(&dialog);
  save->setFocus();
  int result;
  {
    // Lives in its own block so that the depth drops as soon as exec returns.
    NestedLoopScope loop;
    result = dialog.exec();
  }
  // Qt's reject gives 0, not 2, so everything but kSaveDialogSaved is mapped to cancelled.
  return result == kSaveDialogSaved ? kSaveDialogSaved : kSaveDialogCancelled;
}

void ScriptSavePresetDialogs(const std::vector<std::vector<SaveDialogStep>>& scripts) {
  std::lock_guard<std::mutex> lock(g_scriptMutex);
  g_scripted = true;
  // Replaces scripts left over from before; runs already recorded are kept.
  g_scripts.assign(scripts.begin(), scripts.end());
}

void StopSavePresetDialogScript() {
  std::lock_guard<std::mutex> lock(g_scriptMutex);
  g_scripted = false;
  g_scripts.clear();
}

std::vector<SaveDialogRun> TakeSavePresetDialogRuns() {
  std::lock_guard<std::mutex> lock(g_scriptMutex);
  std::vector<SaveDialogRun> out;
  // The swap empties the record, so the next call returns only later runs.
  out.swap(g_runs);
  return out;
}

}  // namespace platform
