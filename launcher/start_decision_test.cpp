#include "launcher/start_decision.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <thread>

#include "catalogue/text_codec.h"
#include "launcher/launcher_test_support.h"
#include "launcher/update_window.h"
#include "platform/hid/unit_lock.h"
#include "platform/hid/unit_notices.h"
#include "platform/window/app.h"
#include "platform/window/end_signals.h"
#include "platform/window/message_box.h"
#include "platform/window/main_window.h"
#include "platform/window/shell.h"

namespace {

struct StartedProcess {
  std::u16string program;
  std::vector<std::u16string> args;
  std::u16string workingDir;
};
std::vector<StartedProcess> g_started;

bool FakeStart(const std::u16string& program, const std::vector<std::u16string>& args,
               const std::u16string& workingDir) {
  g_started.push_back({program, args, workingDir});
  return true;
}

bool FailingStart(const std::u16string&, const std::vector<std::u16string>&, const std::u16string&) {
  return false;
}

// One unit on the bus: the bytes of its reply fields, and its interface.
struct UnitSetup {
  std::string path;
  uint8_t name[32];
  uint8_t versionB[7];
  uint8_t mode[2];
  uint16_t productId = kUnitProductId;
  uint16_t release = kUnitVersionNumber;
  bool silent = false;
  bool refused = false;  // its node refuses this user (no udev rule)
};

UnitSetup Unit(const std::string& path, const std::string& name, const std::string& versionB,
               std::initializer_list<uint8_t> mode) {
  UnitSetup u{};
  u.path = path;
  std::memcpy(u.name, name.data(), std::min<size_t>(32, name.size()));
  std::memcpy(u.versionB, versionB.data(), std::min<size_t>(7, versionB.size()));
  size_t i = 0;
  for (uint8_t b : mode) u.mode[i++] = b;
  return u;
}

UnitSetup WithIds(UnitSetup u, uint16_t productId, uint16_t release) {
  u.productId = productId;
  u.release = release;
  return u;
}

UnitSetup Silent(UnitSetup u) {
  u.silent = true;
  return u;
}

UnitSetup Refused(UnitSetup u) {
  u.refused = true;
  return u;
}

struct StartCase {
  const char* name;
  std::vector<UnitSetup> units;
  LauncherRoad road;
  const char16_t* message;  // null: no message box
  const char* startedPath;  // null: the editor is not started
  std::vector<int> identityQueries;  // per unit, how often it was asked
};

const char kGood[] = "TAVEL_KV710LITE";

class StartDecisionTest : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartDecisionTest, TakesTheRoadOfTheUnitsIdentity) {
  const StartCase& c = GetParam();
  std::vector<std::unique_ptr<SimBootloader>> sims;
  FakeHidBus bus;
  for (const UnitSetup& u : c.units) {
    sims.push_back(std::make_unique<SimBootloader>());
    sims.back()->SetIdentityFields(u.name, u.versionB, u.mode);
    sims.back()->SetIdentitySilent(u.silent);
    bus.interfaces.push_back(UnitInterface(u.path, u.productId, u.release));
    bus.units[u.path] = sims.back().get();
    if (u.refused) bus.refused.push_back(u.path);
  }
  FakeHidScope scope(&bus);
  g_started.clear();
  g_StartProcess = FakeStart;
  g_DevicePaths.clear();
  platform::ScriptMessageAnswers({});

  LauncherRoad road = DecideStart();

  std::vector<platform::ShownMessage> shown = platform::TakeShownMessages();
  platform::StopMessageScript();
  g_StartProcess = platform::StartDetachedProcess;
  EXPECT_EQ(road, c.road);
  EXPECT_EQ(g_OwnDeviceName, "TAVEL_KV710LITE");
  if (c.message) {
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, std::u16string(c.message));
    EXPECT_EQ(shown[0].caption, u"Notice");
    EXPECT_EQ(shown[0].kind, platform::MessageOk | platform::MessageIconWarning);
    EXPECT_EQ(shown[0].owner, platform::MessageOwner::None);
  } else {
    EXPECT_TRUE(shown.empty());
  }
  if (c.startedPath) {
    ASSERT_EQ(g_started.size(), 1u);
    // Beside the launcher (here the test program), not in the working
    // directory.
    const std::u16string own = Utf8ToUtf16(
        std::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/");
    EXPECT_EQ(g_started[0].program, own + u"TAVEL_KV710LITE/TAVEL_KV710LITE");
    EXPECT_EQ(g_started[0].workingDir, own + u"TAVEL_KV710LITE");
    ASSERT_EQ(g_started[0].args.size(), 1u);
    std::string path(c.startedPath);
    EXPECT_EQ(g_started[0].args[0], std::u16string(path.begin(), path.end()));
  } else {
    EXPECT_TRUE(g_started.empty());
  }
  for (size_t i = 0; i < c.identityQueries.size(); ++i) {
    EXPECT_EQ(sims[i]->IdentityQueries(), c.identityQueries[i]) << "unit " << i;
  }
  if (road == RoadUpdateWindow || road == RoadEditorStarted) {
    EXPECT_EQ(g_DevicePaths.at(0), c.startedPath ? c.startedPath : c.units.back().path);
  }
}

// The access notice as the launcher gives it from the test program's
// folder, which holds no rule file.
const std::u16string kAccessDeniedHere = UnitAccessDeniedText(Utf8ToUtf16(UdevRuleFilePath()));

const std::u16string kNotFound =
    u"Device could not be identified!\r\nPlease check the connection of the KV710 Lite to your "
    u"computer!";

INSTANTIATE_TEST_SUITE_P(
    Roads, StartDecisionTest,
    ::testing::Values(
        StartCase{"NoUnit", {}, RoadNotFound, kNotFoundText, nullptr, {}},
        StartCase{"WrongName", {Unit("/dev/hidraw1", "TAVEL_KV710", "B2.1.0", {'A', 0})},
                  RoadNotFound, kNotFoundText, nullptr, {1}},
        StartCase{"Good", {Unit("/dev/hidraw1", kGood, "B2.1.0", {'A', 0})}, RoadEditorStarted,
                  nullptr, "/dev/hidraw1", {1}},
        StartCase{"NameInOtherCase", {Unit("/dev/hidraw2", "tavel_kv710Lite", "B2.1.0", {0, 0})},
                  RoadEditorStarted, nullptr, "/dev/hidraw2", {1}},
        StartCase{"VersionInLowerCase", {Unit("/dev/hidraw1", kGood, "b2.1.0", {'A', 0})},
                  RoadEditorStarted, nullptr, "/dev/hidraw1", {1}},
        StartCase{"UpdateMode", {Unit("/dev/hidraw1", kGood, "B2.0.0", {'B', 0})},
                  RoadUpdateWindow, nullptr, nullptr, {1}},
        StartCase{"UpdateModeEvenWithTheRightVersion",
                  {Unit("/dev/hidraw1", kGood, "B2.1.0", {'B', 0})}, RoadUpdateWindow, nullptr,
                  nullptr, {1}},
        StartCase{"UpdateModeLowerCase", {Unit("/dev/hidraw1", kGood, "B1.0.0", {'b', 0})},
                  RoadUpdateWindow, nullptr, nullptr, {1}},
        StartCase{"ModeBFollowedByMoreIsNotUpdateMode",
                  {Unit("/dev/hidraw1", kGood, "B2.1.0", {'B', 'X'})}, RoadEditorStarted, nullptr,
                  "/dev/hidraw1", {1}},
        StartCase{"OtherFirmware", {Unit("/dev/hidraw1", kGood, "B2.0.9", {'A', 0})},
                  RoadUpdateInstructions, kUpdateInstructionsText, nullptr, {1}},
        StartCase{"SevenCharacterVersion", {Unit("/dev/hidraw1", kGood, "B2.1.0X", {'A', 0})},
                  RoadUpdateInstructions, kUpdateInstructionsText, nullptr, {1}},
        StartCase{"OtherVersionNumberIsNotAsked",
                  {WithIds(Unit("/dev/hidraw1", kGood, "B2.1.0", {'A', 0}), kUnitProductId, 199)},
                  RoadNotFound, kNotFoundText, nullptr, {0}},
        StartCase{"OtherProductIsNotAsked",
                  {WithIds(Unit("/dev/hidraw1", kGood, "B2.1.0", {'A', 0}), 0x5704, 200)},
                  RoadNotFound, kNotFoundText, nullptr, {0}},
        StartCase{"SilentUnitIsSkipped",
                  {Silent(Unit("/dev/hidraw1", kGood, "B2.1.0", {'A', 0})),
                   Unit("/dev/hidraw2", kGood, "B2.1.0", {'A', 0})},
                  RoadEditorStarted, nullptr, "/dev/hidraw2", {1, 1}},
        StartCase{"FirstOfTwoUnits",
                  {Unit("/dev/hidraw3", kGood, "B2.1.0", {'A', 0}),
                   Unit("/dev/hidraw4", kGood, "B2.1.0", {'A', 0})},
                  RoadEditorStarted, nullptr, "/dev/hidraw3", {1, 0}},
        StartCase{"WrongNameThenUnit",
                  {Unit("/dev/hidraw3", "OTHER", "B2.1.0", {'A', 0}),
                   Unit("/dev/hidraw4", kGood, "B2.0.0", {'A', 0})},
                  RoadUpdateInstructions, kUpdateInstructionsText, nullptr, {1, 1}},
        // A unit whose node refuses the user: the notice says so, not that
        // no unit is connected.
        StartCase{"UnitThatRefusesTheUser",
                  {Refused(Unit("/dev/hidraw1", kGood, "B2.1.0", {'A', 0}))}, RoadAccessDenied,
                  kAccessDeniedHere.c_str(), nullptr, {0}},
        StartCase{"RefusingInterfaceThenUnit",
                  {Refused(Unit("/dev/hidraw1", kGood, "B2.1.0", {'A', 0})),
                   Unit("/dev/hidraw2", kGood, "B2.1.0", {'A', 0})},
                  RoadEditorStarted, nullptr, "/dev/hidraw2", {0, 1}},
        StartCase{"RefusingInterfaceOfAnotherVersionIsNoUnit",
                  {Refused(WithIds(Unit("/dev/hidraw1", kGood, "B2.1.0", {'A', 0}),
                                   kUnitProductId, 199))},
                  RoadNotFound, kNotFoundText, nullptr, {0}}),
    [](const ::testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

TEST(StartDecision, NotFoundTextIsTheNoticeText) {
  EXPECT_EQ(std::u16string(kNotFoundText), kNotFound);
}

// The launcher in a tree that holds the rule file beside it (a copied
// ready-to-run tree, its folder's name with a space): the access notice
// gives the rule file's path there.
TEST(StartDecision, TheAccessNoticeGivesTheRuleFileBesideTheLauncher) {
  ScratchDir dir("kv launcher tree");
  const std::string rule = (dir.Path() / "70-kv710-lite.rules").string();
  dir.Write("70-kv710-lite.rules", {'#', '\n'});
  OneUnitOnTheBus unit("/dev/hidraw9");
  unit.sim.SetIdentity(kGood, "B2.1.0", "A");
  unit.bus.refused.push_back("/dev/hidraw9");
  platform::ScriptMessageAnswers({});
  EXPECT_EQ(DecideStart(), RoadAccessDenied);
  const std::vector<platform::ShownMessage> shown = platform::TakeShownMessages();
  platform::StopMessageScript();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text,
            u"The KV710 Lite is connected, but this user may not open it.\r\nInstall the udev rule \"" +
                Utf8ToUtf16(rule) +
                u"\" as its first lines and the README's section \"Reaching the unit without root\" "
                u"say, then unplug the KV710 Lite and plug it in again.");
}

TEST(StartDecision, EditorThatCannotBeStartedIsSilent) {
  OneUnitOnTheBus unit("/dev/hidraw9");
  unit.sim.SetIdentity(kGood, "B2.1.0", "A");
  g_StartProcess = FailingStart;
  platform::ScriptMessageAnswers({});
  EXPECT_EQ(DecideStart(), RoadEditorStarted);
  EXPECT_TRUE(platform::TakeShownMessages().empty());
  platform::StopMessageScript();
  g_StartProcess = platform::StartDetachedProcess;
}

TEST(StartDecision, IdentityQueryGoesOutAsTheWakeUpReportAndOneFrame) {
  OneUnitOnTheBus unit("/dev/hidraw5");
  g_DevicePaths.assign(1, "/dev/hidraw5");
  g_OwnDeviceName = kOwnDeviceName;
  ASSERT_TRUE(g_HidDevice.QueryIdentity(0));
  ASSERT_TRUE(unit.sim.Unit()->WaitForFrames(0x00, 1));
  EXPECT_EQ(unit.sim.Unit()->ReportCounts(), (std::vector<int>{8, 8}));
  EXPECT_EQ(unit.sim.Unit()->Frames().at(0),
            (std::vector<uint8_t>{0xAA, 0x55, 0x02, 0x00, 0x00, 0x00, 0x12, 0x97}));
  EXPECT_TRUE(FieldEqualsIgnoreCase(g_IdentityVersions.versionB, 7, "B2.1.0"));
}

// The real process start: a program that isn't there is refused.
TEST(StartDecision, DetachedStartOfAMissingProgramFails) {
  EXPECT_FALSE(platform::StartDetachedProcess(u"./no_such_dir/no_such_program", {u"x"}, u"."));
}

}  // namespace

namespace {

// The editor started for real: a stand-in program in TAVEL_KV710LITE/
// beside the launcher writes its working directory and its arguments into
// a file. The launcher was started from another folder (/).
TEST(StartDecision, LaunchEditorStartsTheProgramInItsFolderWithThePath) {
  ScratchDir dir("kv_launch_editor");
  std::filesystem::current_path("/");
  const std::filesystem::path editor = dir.Path() / "TAVEL_KV710LITE";
  std::filesystem::create_directories(editor);
  {
    std::ofstream script(editor / "TAVEL_KV710LITE");
    script << "#!/bin/sh\necho \"$(pwd)|$#|$1\" > started.tmp && mv started.tmp started.txt\n";
  }
  std::filesystem::permissions(editor / "TAVEL_KV710LITE", std::filesystem::perms::owner_all);
  g_OwnDeviceName = kOwnDeviceName;
  g_DevicePaths.assign(1, "/dev/hidraw7 x");
  g_StartProcess = platform::StartDetachedProcess;
  LaunchEditor();
  // Until the started program has written its line (a minute at most,
  // which no start of a small script takes).
  std::string line;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (line.empty() && std::chrono::steady_clock::now() < end) {
    std::ifstream in(editor / "started.txt");
    std::getline(in, line);
    if (line.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::string expectedDir = std::filesystem::canonical(dir.Path() / "TAVEL_KV710LITE").string();
  EXPECT_EQ(line, expectedDir + "|1|/dev/hidraw7 x");
}

}  // namespace

namespace {

SimBootloader* g_onlyOnce = nullptr;
int g_opens = 0;
// The unit answers its identification, then can't be opened again.
std::unique_ptr<hid::HidPort> OpenOnce(const std::string&, hid::OpenFailure*) {
  return ++g_opens == 1 ? g_onlyOnce->Open() : nullptr;
}

TEST(UpdaterWinMain, UnitThatCannotBeOpenedForTheUpdateIsReported) {
  SimBootloader sim;
  sim.SetIdentity(kGood, "B1.0.0", "B");
  FakeHidBus bus;
  bus.interfaces.push_back(UnitInterface("/dev/hidraw8"));
  FakeHidScope scope(&bus);
  g_onlyOnce = &sim;
  g_opens = 0;
  g_HidOpen = OpenOnce;
  platform::ScriptMessageAnswers({});
  EXPECT_EQ(UpdaterWinMain(), 0);
  std::vector<platform::ShownMessage> shown = platform::TakeShownMessages();
  platform::StopMessageScript();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, u"Open device fail");
  EXPECT_EQ(shown[0].caption, u"Notice");
  EXPECT_EQ(g_HidDevice.connected.load(), 0);
  EXPECT_EQ(g_opens, 2);
  EXPECT_FALSE(platform::MainWindowExists());
}

// A logout (SIGTERM), a closed terminal (SIGHUP) or Ctrl-C in it (SIGINT)
// that comes while the launcher asks the unit who it is, before any loop runs to take it: the
// launcher starts no editor for the ending session and ends. Each runs in a
// process of its own, whose signal handling it changes for good; the
// process's status says what happened, once the unit has been put away.
int StatusAfterASignal(int sig) {
  LauncherRoad road;
  {
    OneUnitOnTheBus unit("/dev/hidraw6");
    g_started.clear();
    g_StartProcess = FakeStart;
    platform::EndOnSignals();
    ::kill(::getpid(), sig);
    road = DecideStart();
  }
  std::fprintf(stderr, "road %d, %zu started\n", static_cast<int>(road), g_started.size());
  return road == RoadEnded && g_started.empty() ? 0 : 1;
}

TEST(StartDecisionDeathTest, ASignalBeforeTheEditorStartsStartsNone) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(strsignal(sig));
    EXPECT_EXIT(std::exit(StatusAfterASignal(sig)), ::testing::ExitedWithCode(0), "road 6, 0 started");
  }
}

TEST(UpdaterWinMain, StartsTheEditorAndEndsWithoutAWindow) {
  OneUnitOnTheBus unit("/dev/hidraw6");
  g_started.clear();
  g_StartProcess = FakeStart;
  EXPECT_EQ(UpdaterWinMain(), 0);
  g_StartProcess = platform::StartDetachedProcess;
  ASSERT_EQ(g_started.size(), 1u);
  EXPECT_EQ(g_started[0].args, std::vector<std::u16string>{u"/dev/hidraw6"});
  EXPECT_FALSE(platform::MainWindowExists());
  EXPECT_EQ(unit.sim.OpenCount(), 1);  // identified once, never opened for an update
}

}  // namespace

namespace {

// A unit's device path that the unit lock can take: a file of the test.
class UnitPath {
 public:
  explicit UnitPath(const char* name)
      : path_("/tmp/" + std::string(name) + "_" + std::to_string(::getpid())) {
    std::ofstream(path_) << "unit";
  }
  ~UnitPath() { std::remove(path_.c_str()); }
  const std::string& Str() const { return path_; }
  std::u16string Wide() const { return std::u16string(path_.begin(), path_.end()); }

 private:
  std::string path_;
};

hid::UnitLockResult Probe(const std::string& path) {
  hid::UnitLock probe;
  return probe.Take(path);
}

std::string g_heldPath;
hid::UnitLockResult g_lockWhenStarted = hid::UnitLockResult::Unlockable;
bool StartAndProbe(const std::u16string& program, const std::vector<std::u16string>& args,
                   const std::u16string& workingDir) {
  g_lockWhenStarted = Probe(g_heldPath);
  return FakeStart(program, args, workingDir);
}

// A unit another of our programs holds is not asked who it is: the
// launcher says it is in use and starts nothing; a free unit beside it is
// used; once let go, it is the launcher's again.
TEST(StartDecision, AUnitInUseIsNotAskedAndTheNoticeSaysSo) {
  UnitPath held("kv_held_unit"), free("kv_free_unit");
  SimBootloader heldSim, freeSim;
  FakeHidBus bus;
  bus.interfaces.push_back(UnitInterface(held.Str()));
  bus.units[held.Str()] = &heldSim;
  FakeHidScope scope(&bus);
  g_StartProcess = FakeStart;
  g_started.clear();
  hid::UnitLock other;
  ASSERT_EQ(other.Take(held.Str()), hid::UnitLockResult::Held);

  platform::ScriptMessageAnswers({});
  EXPECT_EQ(DecideStart(), RoadUnitInUse);
  std::vector<platform::ShownMessage> shown = platform::TakeShownMessages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, kUnitInUseText);
  EXPECT_EQ(shown[0].caption, u"Notice");
  EXPECT_EQ(shown[0].kind, platform::MessageOk | platform::MessageIconWarning);
  EXPECT_TRUE(g_started.empty());
  EXPECT_EQ(heldSim.OpenCount(), 0);
  EXPECT_EQ(heldSim.IdentityQueries(), 0);

  bus.interfaces.push_back(UnitInterface(free.Str()));
  bus.units[free.Str()] = &freeSim;
  EXPECT_EQ(DecideStart(), RoadEditorStarted);
  EXPECT_TRUE(platform::TakeShownMessages().empty());
  ASSERT_EQ(g_started.size(), 1u);
  EXPECT_EQ(g_started[0].args, std::vector<std::u16string>{free.Wide()});
  EXPECT_EQ(heldSim.OpenCount(), 0);

  other.Release();
  g_started.clear();
  EXPECT_EQ(DecideStart(), RoadEditorStarted);
  ASSERT_EQ(g_started.size(), 1u);
  EXPECT_EQ(g_started[0].args, std::vector<std::u16string>{held.Wide()});
  platform::StopMessageScript();
  g_StartProcess = platform::StartDetachedProcess;
}

// The launcher holds the unit it found: on the editor's road it lets it go
// before it starts the editor; on the update road it keeps it while its
// window is open and lets it go when it ends.
TEST(StartDecision, TheLauncherHoldsTheUnitUntilTheEditorStartsOrTheWindowEnds) {
  UnitPath unit("kv_own_unit");
  SimBootloader sim;
  FakeHidBus bus;
  bus.interfaces.push_back(UnitInterface(unit.Str()));
  bus.units[unit.Str()] = &sim;
  FakeHidScope scope(&bus);
  g_heldPath = unit.Str();
  g_lockWhenStarted = hid::UnitLockResult::Unlockable;
  g_StartProcess = StartAndProbe;
  g_started.clear();
  EXPECT_EQ(DecideStart(), RoadEditorStarted);
  EXPECT_EQ(g_lockWhenStarted, hid::UnitLockResult::Held) << "the unit was still held";
  g_StartProcess = platform::StartDetachedProcess;

  sim.SetIdentity(kGood, "B2.0.0", "B");
  EXPECT_EQ(DecideStart(), RoadUpdateWindow);
  EXPECT_EQ(Probe(unit.Str()), hid::UnitLockResult::InUse);
  g_HidDevice.ReleaseUnit();

  // The whole program on the update road: held while the window shows.
  static std::string s_path;
  static hid::UnitLockResult s_whileShown = hid::UnitLockResult::Unlockable;
  s_path = unit.Str();
  platform::PostToUi([] {
    s_whileShown = Probe(s_path);
    g_EndUpdaterProgram();
  });
  EXPECT_EQ(UpdaterWinMain(), 0);
  EXPECT_EQ(s_whileShown, hid::UnitLockResult::InUse);
  EXPECT_EQ(Probe(unit.Str()), hid::UnitLockResult::Held);
}

}  // namespace
