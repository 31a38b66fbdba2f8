#include "platform/window/command_line.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/fs/program_folder.h"

namespace platform {
namespace {

constexpr int kUsageError = 2;

// The program's name as a user types it: quoted when it holds a blank.
std::string NameAsTyped() {
  const std::string name = ProgramName();
  return name.find(' ') == std::string::npos ? name : "\"" + name + "\"";
}

// An argument as one line shows it: in double quotes, control characters
// as '?'.
std::string Shown(const char* argument) {
  std::string shown = "\"";
  for (const char* c = argument; *c != '\0'; ++c) {
    const unsigned char u = static_cast<unsigned char>(*c);
    shown += u < 0x20 || u == 0x7F ? '?' : *c;
  }
  return shown + "\"";
}

// Writes all of text to fd; false (errno set) when a write failed.
bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// One line on standard error; nothing more can be done when it fails.
void SayOnStandardError(const std::string& line) {
  const bool written = WriteAll(STDERR_FILENO, ProgramName() + ": " + line + "\n");
  (void)written;
}

int PrintHelp(const CommandLineForm& form) {
  std::string text = "Usage: " + NameAsTyped();
  if (form.operand) text += std::string(" ") + form.operand;
  text += "\n";
  text += form.about;
  text += "\n\nOptions:\n  -h, --help  print this text and end\n";
  if (!WriteAll(STDOUT_FILENO, text)) {
    SayOnStandardError(std::string("the help text could not be written: ") + std::strerror(errno));
    return 1;
  }
  return 0;
}

bool IsHelp(const char* argument) {
  return std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0;
}

// The answer itself (AnswerCommandLine).
int Answer(int argc, char** argv, const CommandLineForm& form) {
  // Help first, wherever it stands.
  for (int i = 1; i < argc && argv[i]; ++i) {
    if (IsHelp(argv[i])) return PrintHelp(form);
  }
  const int most = form.operand ? 1 : 0;
  const std::string takes =
      form.operand ? std::string("it takes one, ") + form.operand : std::string("it takes none");
  int operands = 0;
  for (int i = 1; i < argc && argv[i]; ++i) {
    const char* argument = argv[i];
    if (argument[0] == '-' && argument[1] != '\0') {
      SayOnStandardError("unknown option " + Shown(argument) + " (--help says what it takes)");
      return kUsageError;
    }
    if (++operands > most) {
      SayOnStandardError(Shown(argument) + " is one argument too many: " + takes +
                         " (--help says what it takes)");
      return kUsageError;
    }
  }
  return -1;
}

}  // namespace

int AnswerCommandLine(int argc, char** argv, const CommandLineForm& form) {
  // While the answer is written a write into a pipe whose reader has gone
  // (the help piped into a program that has ended) fails as any failed
  // write does, instead of ending the program by SIGPIPE.
  struct sigaction ignore {};
  struct sigaction before {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  const bool ignoring = ::sigaction(SIGPIPE, &ignore, &before) == 0;
  const int answer = Answer(argc, argv, form);
  if (ignoring) ::sigaction(SIGPIPE, &before, nullptr);
  return answer;
}

}  // namespace platform
