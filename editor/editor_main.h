#pragma once
// The editor program's entry point.
#include <memory>
#include <string>

namespace hid {
class HidPort;
}

// Runs the editor on the unit at devicePath (the whole command line the
// launcher gives). Returns the exit code, 0 in every case the program
// itself ends. Creates the application object unless one exists.
int EditorMain(int argc, char** argv);

// The same with the device path already taken from the command line, or
// with an already open port (port not null: devicePath is not used), as
// the simulated unit provides it.
int RunEditor(const std::string& devicePath, std::shared_ptr<hid::HidPort> port);
