// A program's command line answered before anything else: what it prints
// on standard output and standard error, and the status it ends with.
#include "platform/window/command_line.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/fs/program_folder.h"

namespace {

// What AnswerCommandLine answers: its status and what it wrote on standard
// output and standard error, which go to files meanwhile (standard output
// to outPath, when given, and then not read back).
struct Answer {
  int status = -1;
  std::string out;
  std::string err;
};

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A file of its own for this answer (tests may run side by side).
int MadeFile(std::string* path, const char* name) {
  *path = testing::TempDir() + name + "_XXXXXX";
  return ::mkstemp(path->data());
}

// outFd, when given, is standard output meanwhile instead.
Answer AnswerOf(std::vector<std::string> args, const platform::CommandLineForm& form,
                const char* outPath = nullptr, int outFd = -1) {
  std::string outFile, errFile;
  std::fflush(stdout);
  std::fflush(stderr);
  const int savedOut = ::dup(STDOUT_FILENO), savedErr = ::dup(STDERR_FILENO);
  const int out = outFd >= 0 ? ::dup(outFd)
                  : outPath  ? ::open(outPath, O_WRONLY)
                             : MadeFile(&outFile, "kv_command_line_out");
  const int err = MadeFile(&errFile, "kv_command_line_err");
  Answer answer;
  if (savedOut < 0 || savedErr < 0 || out < 0 || err < 0) {
    ADD_FAILURE() << "the standard streams could not be redirected";
    return answer;
  }
  ::dup2(out, STDOUT_FILENO);
  ::dup2(err, STDERR_FILENO);
  std::vector<char*> argv;
  std::string name = "program";
  argv.push_back(name.data());
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  answer.status = platform::AnswerCommandLine(static_cast<int>(argv.size() - 1), argv.data(), form);
  ::dup2(savedOut, STDOUT_FILENO);
  ::dup2(savedErr, STDERR_FILENO);
  for (int fd : {savedOut, savedErr, out, err}) ::close(fd);
  answer.out = outPath || outFd >= 0 ? std::string() : ReadAll(outFile);
  answer.err = ReadAll(errFile);
  for (const std::string& made : {outFile, errFile}) {
    if (!made.empty()) std::filesystem::remove(made);
  }
  return answer;
}

const platform::CommandLineForm kTakesOne = {"DEVICE-PATH", "Takes a device."};
const platform::CommandLineForm kTakesNone = {nullptr, "Takes nothing."};

// Every way a command line is answered, for a program that takes one
// argument and for one that takes none: the help wherever it stands, an
// option it does not take, one argument too many (the argument shown on
// one line, a control character as '?'), and a command line it runs with.
TEST(CommandLine, AnswersHelpAndRefusesWhatTheProgramDoesNotTake) {
  const std::string name = platform::ProgramName();
  const std::string helpOne = "Usage: " + name +
                              " DEVICE-PATH\nTakes a device.\n\nOptions:\n"
                              "  -h, --help  print this text and end\n";
  const std::string helpNone =
      "Usage: " + name + "\nTakes nothing.\n\nOptions:\n  -h, --help  print this text and end\n";
  struct Case {
    const char* what;
    const platform::CommandLineForm& form;
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string err;
  };
  const Case cases[] = {
      {"help", kTakesOne, {"--help"}, 0, helpOne, ""},
      {"short help", kTakesNone, {"-h"}, 0, helpNone, ""},
      {"help after an argument", kTakesOne, {"/dev/hidraw3", "--help"}, 0, helpOne, ""},
      {"help after an unknown option", kTakesNone, {"--bad", "--help"}, 0, helpNone, ""},
      {"an unknown option", kTakesOne, {"--no-such-option"}, 2, "",
       name + ": unknown option \"--no-such-option\" (--help says what it takes)\n"},
      {"an unknown option after the argument", kTakesOne, {"/dev/hidraw3", "-v"}, 2, "",
       name + ": unknown option \"-v\" (--help says what it takes)\n"},
      {"an argument where none is taken", kTakesNone, {"extra"}, 2, "",
       name + ": \"extra\" is one argument too many: it takes none (--help says what it takes)\n"},
      {"a second argument", kTakesOne, {"/dev/hidraw3", "two\nlines"}, 2, "",
       name + ": \"two?lines\" is one argument too many: it takes one, DEVICE-PATH (--help says "
              "what it takes)\n"},
      {"the device path", kTakesOne, {"/dev/hidraw3"}, -1, "", ""},
      {"a lone dash as the device path", kTakesOne, {"-"}, -1, "", ""},
      {"nothing", kTakesOne, {}, -1, "", ""},
      {"nothing, none taken", kTakesNone, {}, -1, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Answer a = AnswerOf(c.args, c.form);
    EXPECT_EQ(a.status, c.status);
    EXPECT_EQ(a.out, c.out);
    EXPECT_EQ(a.err, c.err);
  }
}

// Help that cannot be written (standard output on a full disk) is no
// success: one line says so, status 1.
TEST(CommandLine, HelpThatCannotBeWrittenSaysSo) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  const Answer a = AnswerOf({"--help"}, kTakesOne, "/dev/full");
  EXPECT_EQ(a.status, 1);
  EXPECT_EQ(a.err, platform::ProgramName() +
                       ": the help text could not be written: No space left on device\n");
}

// Help written into a pipe whose reader has gone (piped into a program
// that has ended) is no success either, and no end by SIGPIPE, whatever
// the program's SIGPIPE handling was: one line says so, status 1. In a
// process of its own, where SIGPIPE ends the process, as in a program
// that has just started.
TEST(CommandLineDeathTest, HelpIntoAPipeWhoseReaderHasGoneSaysSo) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ::signal(SIGPIPE, SIG_DFL);
        int ends[2];
        if (::pipe(ends) != 0) std::_Exit(3);
        ::close(ends[0]);
        const Answer a = AnswerOf({"--help"}, kTakesOne, nullptr, ends[1]);
        std::fprintf(stderr, "status %d: %s", a.status, a.err.c_str());
        std::_Exit(a.status == 1 ? 0 : 4);
      },
      ::testing::ExitedWithCode(0),
      "status 1: " + platform::ProgramName() + ": the help text could not be written: Broken pipe\n");
}

}  // namespace
