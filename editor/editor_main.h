#pragma once
// The editor program's entry point.
#include <memory>
#include <string>

#include "platform/hid/hid_port.h"

// Runs the editor on the unit at the device path, its one argument as the
// launcher gives it. SIGTERM, SIGHUP and SIGINT are taken first
// (platform::EndOnSignals), so that they close a box shown as it starts
// as they close its window. Then "--help" is answered, and an option or an
// argument it does not take (platform::AnswerCommandLine: status 0 or 2),
// before anything is loaded or opened. A path that names nothing (no such
// file) is said next (NoSuchDeviceText), then its pictures are loaded:
// either failure is said by ReportStartFailure, status 1. A signal taken
// while the pictures load ends it there, before it makes the application
// or opens the unit, with status 0. A program without a display ends when
// it makes the application object. Otherwise returns 0 in every case the
// program itself ends. Creates the application object unless one exists.
int EditorMain(int argc, char** argv);

// The same with the device path already taken from the command line, or
// with an already open port (port not null: devicePath is not opened), as
// the simulated unit provides it. A non-empty devicePath is the unit this
// program holds while it runs (hid::UnitLock): when another of our programs
// holds it, the editor says so and ends without opening it. A path that
// cannot be opened as a unit gets the open-failure notice. A signal
// (platform::EndOnSignals) that came before a window is built ends it
// without building that window, as a close would.
int RunEditor(const std::string& devicePath, std::shared_ptr<hid::HidPort> port);

// What the editor says of a device path that names nothing (no such file).
std::u16string NoSuchDeviceText(const std::string& devicePath);
