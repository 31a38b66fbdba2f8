#pragma once
// The launcher's entry: it finds and identifies the unit, then starts the
// editor, tells the user to update the firmware or that no unit was found,
// or opens the update window for a unit in update mode.
#include <string>
#include <vector>

constexpr char16_t kNotFoundText[] =
    u"Device could not be identified!\r\nPlease check the connection of the KV710 Lite to "
    u"your computer!";
constexpr char16_t kUpdateInstructionsText[] =
    u"Device versions do not match.Please update the firmware of KV710 Lite\r\n\r\n1.Power off "
    u"KV710 Lite\r\n2.Connect KV710 Lite to your computer via USB\r\n3.Press and hold "
    u"Footswitches B & D and power on the device\r\n4.Open the TAVEL STUDIO software\r\n5.Press "
    u"Start to begin the update";
constexpr char16_t kNoticeCaption[] = u"Notice";
constexpr char16_t kWindowFailText[] = u"This program requires Windows NT!";
constexpr char16_t kWindowFailCaption[] = u"SDK_TEST";
constexpr char16_t kOpenDeviceFailText[] = u"Open device fail";

enum LauncherRoad : int {
  RoadNotFound = 0,            // message shown, program ends
  RoadUpdateInstructions = 1,  // message shown, program ends
  RoadEditorStarted = 2,       // editor started (or not), program ends
  RoadUpdateWindow = 3,        // unit in update mode: the update window
  RoadUnitInUse = 4,           // another of our programs holds the unit: message, end
  RoadAccessDenied = 5,        // the unit refuses this user: message, end
  RoadEnded = 6,               // the session ended the program first: nothing started
};

// Starts a program detached, in a working directory; replaceable by tests.
using StartProcessFn = bool (*)(const std::u16string& program,
                                const std::vector<std::u16string>& args,
                                const std::u16string& workingDir);
extern StartProcessFn g_StartProcess;  // platform::StartDetachedProcess

// The start decision: sets g_OwnDeviceName, searches for the unit and takes
// its road; message boxes are shown here, the editor is started here (once
// the launcher has let the unit go).
LauncherRoad DecideStart();
// Starts the editor NAME/NAME beside the launcher, in its own folder NAME/,
// with the device path as its one argument, without waiting for it.
// Nothing is shown when it fails.
void LaunchEditor();
// The program's entry: the decision, and on the update-window road the
// device opened and the window run until it is closed. Returns 0.
int UpdaterWinMain();
// The launcher program: SIGTERM, SIGHUP and SIGINT taken
// (platform::EndOnSignals) first; "--help" answered, and any argument refused
// (platform::AnswerCommandLine: status 0 or 2), before anything else; its
// pictures checked, the application made (a program without a display
// ends there), then UpdaterWinMain. Returns the exit status: 1 when the
// pictures are missing, else 0. Makes the application object unless one
// exists.
int LauncherMain(int argc, char** argv);
