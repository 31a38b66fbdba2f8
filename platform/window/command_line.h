#pragma once
// What a program takes on its command line, answered before anything else
// (no display, no unit, no picture needed): its help text, and one line
// for what it does not take.

namespace platform {

struct CommandLineForm {
  // The one argument the program takes, as the usage line names it
  // ("DEVICE-PATH"); null for a program that takes none.
  const char* operand = nullptr;
  // What the program is and what it takes, printed under the usage line.
  const char* about = "";
};

// Reads the arguments (argv[1] on) against form. Returns -1 when the
// program runs with them, else the exit status it ends with at once:
// - "--help" or "-h" anywhere: "Usage: <program> [operand]", the form's
//   about text and the options, on standard output; 0 (1 when standard
//   output cannot be written, as on a full disk or into a pipe whose
//   reader has gone, with a line on standard error that says so);
// - an option it does not take (any other argument beginning '-'), or
//   more arguments than the form takes: one line "<program>: ..." on
//   standard error naming it; 2.
// <program> is the program file's name (ProgramName), in double quotes
// when it holds a blank.
int AnswerCommandLine(int argc, char** argv, const CommandLineForm& form);

}  // namespace platform
