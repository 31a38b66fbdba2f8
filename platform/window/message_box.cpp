/*
 * Shows a modal message box and returns the answer the user picked, after first writing the same
 * message as one line to stderr. While a script is active no box appears: answers come from a
 * queue and each message is recorded for later collection. Otherwise the box is built and run
 * through CallOnUi. Wherever no choice can be had, the answer falls back to the one that stands
 * for backing out.
 */
#include "platform/window/message_box.h"

#include <QMessageBox>
#include <QPushButton>
#include <QString>

#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>

#include "platform/fs/program_folder.h"
#include "platform/window/app.h"
#include "platform/window/nested_loop.h"
#include "platform/window/qt_internal.h"
#include "platform/window/ui_call.h"

namespace platform {
// Returns the buttons in the order they were added, never an empty list. ShowReal relies on both:
// it makes the first entry the default button and matches the clicked pointer against the list.
std::vector<std::pair<QPushButton*, int>> AddMessageButtons(QMessageBox& box, uint32_t kind,
                                                           const std::u16string& yesLabel,
                                                           const std::u16string& noLabel) {
  struct Button {
    QString label;
    QMessageBox::ButtonRole role;
    int answer;
  };
  std::vector<Button> buttons;
  switch (kind & 0x0Fu) {
    case MessageOkCancel:
      buttons = {{"OK", QMessageBox::AcceptRole, AnswerOk},
                 {"Cancel", QMessageBox::RejectRole, AnswerCancel}};
      break;
    case MessageYesNoCancel:
      buttons = {{"Yes", QMessageBox::YesRole, AnswerYes},
                 {"No", QMessageBox::NoRole, AnswerNo},
                 {"Cancel", QMessageBox::RejectRole, AnswerCancel}};
      break;
    case MessageYesNo:
      buttons = {{"Yes", QMessageBox::YesRole, AnswerYes}, {"No", QMessageBox::NoRole, AnswerNo}};
      break;
    // MessageOk has no case of its own and lands here, as does any unlisted value, so a box always
    // has a button.
    default:
      buttons = {{"OK", QMessageBox::AcceptRole, AnswerOk}};
      break;
  }
  // Custom labels change only the wording; role and answer stay, so a relabelled Yes still returns
  // AnswerYes. An empty label keeps the built-in text.
  for (Button& b : buttons) {
    if (b.answer == AnswerYes && !yesLabel.empty()) b.label = QString::fromStdU16String(yesLabel);
    if (b.answer == AnswerNo && !noLabel.empty()) b.label = QString::fromStdU16String(noLabel);
  }
  std::vector<std::pair<QPushButton*, int>> made;
  for (const Button& b : buttons) made.emplace_back(box.addButton(b.label, b.role), b.answer);
  return made;
}

namespace {

// Guards the three script variables below, which callers on different threads may touch.
std::mutex g_scriptMutex;
bool g_scripted = false;
std::deque<int> g_answers;
std::vector<ShownMessage> g_shown;

int ShowReal(const std::u16string& text, const std::u16string& caption, uint32_t kind,
             MessageOwner owner, const std::u16string& yesLabel, const std::u16string& noLabel) {
  QWidget* parent = nullptr;
  if (owner == MessageOwner::MainWindow) parent = MainWindowWidget();
  if (owner == MessageOwner::LoadingDialog) parent = LoadingDialogWidget();
  QMessageBox box(parent);
  box.setWindowTitle(QString::fromStdU16String(caption));
  QString body = QString::fromStdU16String(text);
  body.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  // Without this Qt guesses the format, and text that looks like markup would be rendered instead
  // of shown literally.
  box.setTextFormat(Qt::PlainText);
  box.setText(body);
  switch (kind & 0xF0u) {
    case MessageIconError: box.setIcon(QMessageBox::Critical); break;
    case MessageIconQuestion: box.setIcon(QMessageBox::Question); break;
    case MessageIconWarning: box.setIcon(QMessageBox::Warning); break;
    case MessageIconInfo: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
  }
  std::vector<std::pair<QPushButton*, int>> made = AddMessageButtons(box, kind, yesLabel, noLabel);
  box.setDefaultButton(made.front().first);
  {
    NestedLoopScope loop;
    box.exec();
  }
  QAbstractButton* clicked = box.clickedButton();
  // Buttons are matched by pointer, not by label. A null or unknown clicked button matches nothing
  // and falls through to the cancel answer.
  for (auto& [button, answer] : made) {
    if (button == clicked) return answer;
  }
  return CancelAnswerOf(kind);
}

}  // namespace

int CancelAnswerOf(uint32_t kind) {
  switch (kind & 0x0Fu) {
    case MessageOk: return AnswerOk;
    case MessageYesNo: return AnswerNo;
    default: return AnswerCancel;
  }
}

std::string NoticeLine(const std::u16string& text, const std::u16string& caption) {
  QString body = QString::fromStdU16String(text);
  // The pair must go first: "a\r\nb" becomes "a b", whereas replacing the single characters first
  // would leave two spaces.
  body.replace(QLatin1String("\r\n"), QLatin1String(" "));
  body.replace(QLatin1Char('\n'), QLatin1Char(' '));
  body.replace(QLatin1Char('\r'), QLatin1Char(' '));
  const QByteArray bytes = body.toUtf8();
  return ProgramName() + ": " + QString::fromStdU16String(caption).toStdString() + ": " +
         std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

int ShowMessage(const std::u16string& text, const std::u16string& caption, uint32_t kind,
                MessageOwner owner) {
  return ShowMessageLabelled(text, caption, kind, owner, u"", u"");
}

int ShowMessageLabelled(const std::u16string& text, const std::u16string& caption,
                        uint32_t kind, MessageOwner owner, const std::u16string& yesLabel,
                        const std::u16string& noLabel) {
  // The user closed the program: what it ended says nothing more.
  if (Closing()) return CancelAnswerOf(kind);
  std::fprintf(stderr, "%s\n", NoticeLine(text, caption).c_str());
  std::fflush(stderr);
  {
    // The lock ends with this block, before the box is shown. A message raised while the box is
    // open would otherwise block on the same mutex.
    std::lock_guard<std::mutex> lock(g_scriptMutex);
    if (g_scripted) {
      g_shown.push_back({text, caption, kind, owner, yesLabel, noLabel});
      // The message is already recorded here, so running out of answers loses nothing. With one
      // scripted answer and two messages, the second gets the cancel answer and both are recorded.
      if (g_answers.empty()) return CancelAnswerOf(kind);
      int answer = g_answers.front();
      g_answers.pop_front();
      return answer;
    }
  }
  if (!ApplicationExists()) return CancelAnswerOf(kind);
  // The answer outlives a caller that stopped waiting because the UI went.
  auto answer = std::make_shared<int>(CancelAnswerOf(kind));
  // The strings are captured by copy because the caller's references may be gone by the time the
  // box runs.
  CallOnUi([answer, text, caption, kind, owner, yesLabel, noLabel] {
    *answer = ShowReal(text, caption, kind, owner, yesLabel, noLabel);
  });
  return *answer;
}

// Replaces leftover answers and records from an earlier script. An empty list still turns
// scripting on, and every message then gets its cancel answer.
void ScriptMessageAnswers(const std::vector<int>& answers) {
  std::lock_guard<std::mutex> lock(g_scriptMutex);
  g_scripted = true;
  g_answers.assign(answers.begin(), answers.end());
  g_shown.clear();
}

// Uncollected records are discarded too, so call TakeShownMessages first if they matter.
void StopMessageScript() {
  std::lock_guard<std::mutex> lock(g_scriptMutex);
  g_scripted = false;
  g_answers.clear();
  g_shown.clear();
}

// Swapping empties the record, so a second call returns only messages shown since. Script mode and
// the remaining answers are untouched.
std::vector<ShownMessage> TakeShownMessages() {
  std::lock_guard<std::mutex> lock(g_scriptMutex);
  std::vector<ShownMessage> out;
  out.swap(g_shown);
  return out;
}

}  // namespace platform
