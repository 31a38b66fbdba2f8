#pragma once
// Message boxes with English texts, and a scripted stand-in for tests.
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Kind flags, as the Windows message-box flags: one button set, one icon.
enum MessageKind : uint32_t {
  MessageOk = 0x00, MessageOkCancel = 0x01, MessageYesNoCancel = 0x03, MessageYesNo = 0x04,
  MessageIconError = 0x10, MessageIconQuestion = 0x20, MessageIconWarning = 0x30,
  MessageIconInfo = 0x40,
};

// Answers, as the Windows dialog result ids.
enum MessageAnswer : int { AnswerOk = 1, AnswerCancel = 2, AnswerYes = 6, AnswerNo = 7 };

enum class MessageOwner { None, MainWindow, LoadingDialog };

// Every box is also written to standard error as one line (NoticeLine), for
// a user who started the program from a terminal. Once the user has closed
// the program (Closing), no box is shown or written: each gets its cancel
// answer at once.
// Shows a modal message box and returns the button pressed. From a thread
// other than the UI thread the box is shown on the UI thread and the caller
// waits; it gets the box's cancel answer when the UI is gone.
int ShowMessage(const std::u16string& text, const std::u16string& caption, uint32_t kind,
                MessageOwner owner = MessageOwner::None);

// The same with the Yes and No buttons relabelled (for example "Replace" and
// "Skip"); the answers stay AnswerYes and AnswerNo.
int ShowMessageLabelled(const std::u16string& text, const std::u16string& caption,
                        uint32_t kind, MessageOwner owner, const std::u16string& yesLabel,
                        const std::u16string& noLabel);

// A box as one line: "<program>: <caption>: <text>", the text's line breaks
// made blanks, UTF-8, without the final newline.
std::string NoticeLine(const std::u16string& text, const std::u16string& caption);

// The cancel answer of a kind: Ok for an OK box, No for Yes/No, else Cancel.
int CancelAnswerOf(uint32_t kind);

// The scripted stand-in: from ScriptMessageAnswers on, no box is shown;
// each ShowMessage is recorded and gets the next scripted answer (the
// box's cancel answer once the script is used up).
struct ShownMessage {
  std::u16string text;
  std::u16string caption;
  uint32_t kind = 0;
  MessageOwner owner = MessageOwner::None;
  std::u16string yesLabel;  // empty: the standard label
  std::u16string noLabel;
};
void ScriptMessageAnswers(const std::vector<int>& answers);
void StopMessageScript();
std::vector<ShownMessage> TakeShownMessages();

}  // namespace platform
