#pragma once
// Where the running program lives. What ships with a program (its pictures,
// the launcher's Firmware/ folder, the editor beside the launcher) is found
// beside the program file, whatever folder the program was started from: a
// desktop or a menu starts it in the user's home folder. Paths are UTF-8.

#include <string>

namespace platform {

// The folder of the running program file, absolute and ending in '/'
// (read from /proc/self/exe), or the folder SetProgramFolder gave.
std::string ProgramFolder();
// ProgramFolder() followed by relative ("img/", "Firmware/").
std::string BesideProgram(const std::string& relative);
// The running program's file name without its folder ("TAVEL_KV710LITE").
std::string ProgramName();

// For a tool or a test that stands in for a program living elsewhere (the
// screenshot tool for the editor of the ready-to-run tree): ProgramFolder()
// gives folder from now on ('/' appended when missing). An empty folder goes
// back to the program's own. Safe before main() runs.
void SetProgramFolder(const std::string& folder);

}  // namespace platform
