#pragma once
// The editor program's entry point.
#include <memory>
#include <string>

#include "platform/hid/hid_port.h"

// Runs the editor on the unit at devicePath (the whole command line the
// launcher gives). Its pictures are loaded first: when one is missing the
// program says so and returns 1 (ReportStartFailure); a program without a
// display ends when it makes the application object. Otherwise returns 0
// in every case the program itself ends. Creates the application object
// unless one exists.
int EditorMain(int argc, char** argv);

// The same with the device path already taken from the command line, or
// with an already open port (port not null: devicePath is not opened), as
// the simulated unit provides it. A non-empty devicePath is the unit this
// program holds while it runs (hid::UnitLock): when another of our programs
// holds it, the editor says so and ends without opening it.
int RunEditor(const std::string& devicePath, std::shared_ptr<hid::HidPort> port);
