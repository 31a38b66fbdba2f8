// The two programs as they are built, started as a user starts them: from
// the filesystem root or from some other folder, with or without a display,
// with their pictures or without, on a unit another of them holds. What
// they say (standard error), their exit status and what their windows show
// are checked.
//
// The shipped programs of the build's ready-to-run tree are run where no
// unit and no message-box answer is needed. Where one is, the programs'
// test variants run (tests/e2e/variant/: the same entry, LauncherMain or
// EditorMain, with a simulated unit behind a device path and message boxes
// answered at once), placed in a tree laid out as the ready-to-run tree.

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "catalogue/preset_record.h"
#include "catalogue/text_codec.h"
#include "catalogue/merge_store.h"
#include "files/preset_import.h"
#include "launcher/start_decision.h"
#include "link/transfer_state.h"
#include "platform/hid/unit_notices.h"
#include "platform/window/file_dialogs.h"
#include "platform/window/image.h"
#include "platform/window/message_box.h"
#include "sim/sim_firmware.h"
#include "tests/e2e/program_run.h"
#include "tests/e2e/programs_support.h"
#include "tests/e2e/x_window_manager.h"

namespace fs = std::filesystem;

namespace {

using namespace e2e;

// A case that is one of the two programs.
struct ProgramCase {
  const char* name;
  const ShippedProgram* program;
};
void PrintTo(const ProgramCase& c, std::ostream* os) { *os << c.name; }

const ProgramCase kEachProgram[] = {{"TheLauncher", &kPrograms[0]}, {"TheEditor", &kPrograms[1]}};

// A case of a test run for each program: the program and the test's own
// case, named after both.
template <typename Case>
using ForEachProgram = std::tuple<ProgramCase, Case>;
template <typename Case>
std::string ProgramAndCaseName(const ::testing::TestParamInfo<ForEachProgram<Case>>& info) {
  return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
}

// Started without a display, from the root and from another folder, with
// no display variable at all and with one that names a display nothing
// listens on: one line naming the cause, status 1, no signal. The pictures
// are checked before the display: reaching the display's line, each
// program has found its pictures beside itself, from either folder.
struct NoDisplayCase {
  const char* name;
  bool fromRoot;      // started from the root, else from a folder of its own
  bool namedDisplay;  // DISPLAY names a display nothing listens on, else no DISPLAY
};
void PrintTo(const NoDisplayCase& c, std::ostream* os) { *os << c.name; }

const NoDisplayCase kNoDisplays[] = {{"FromTheRootWithoutDisplay", true, false},
                                     {"FromTheRootWithADisplayNobodyListensOn", true, true},
                                     {"FromAnotherFolderWithoutDisplay", false, false},
                                     {"FromAnotherFolderWithADisplayNobodyListensOn", false, true}};

class ProgramsWithoutADisplay : public ::testing::TestWithParam<ForEachProgram<NoDisplayCase>> {};

TEST_P(ProgramsWithoutADisplay, WithoutADisplaySayWhyInOneLineAndEndWithStatusOne) {
  const ShippedProgram& p = *std::get<0>(GetParam()).program;
  const NoDisplayCase& c = std::get<1>(GetParam());
  TempDir elsewhere("kv_started_here");
  const std::string folder = c.fromRoot ? std::string("/") : elsewhere.Str();
  const std::string unused = UnusedDisplay();
  std::map<std::string, std::string> env;
  std::string cause = "no X11 or Wayland display: set DISPLAY or WAYLAND_DISPLAY, or start it from a desktop";
  if (c.namedDisplay) {
    env["DISPLAY"] = unused;
    cause = "the X11 display \"" + unused +
            "\" could not be opened: set DISPLAY or WAYLAND_DISPLAY to a running display, or "
            "start it from a desktop";
  }
  const e2e::RunResult r = e2e::RunProgram(p.file, folder, e2e::BareEnvironment(env), kBoundMs);
  EXPECT_TRUE(r.exited) << Describe(r);
  EXPECT_FALSE(r.signaled) << Describe(r);
  EXPECT_EQ(r.exitCode, 1) << Describe(r);
  EXPECT_EQ(r.ErrLines(), std::vector<std::string>{std::string(p.name) + ": " + cause}) << Describe(r);
  EXPECT_TRUE(r.out.empty()) << Describe(r);
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramsWithoutADisplay,
                         ::testing::Combine(::testing::ValuesIn(kEachProgram), ::testing::ValuesIn(kNoDisplays)),
                         ProgramAndCaseName<NoDisplayCase>);

// What each program says it takes, as "--help" shows it: its usage line
// (the launcher: nothing; the editor: the device path the launcher gives
// it), a line of its text that says so, and the option itself.
struct HelpShape {
  const char* program;
  const char* usage;
  const char* says;
};
const HelpShape kHelp[] = {
    {kLauncherName, "Usage: \"Tavel Studio For KV710 Lite\"", "It takes no arguments."},
    {kEditorName, "Usage: TAVEL_KV710LITE DEVICE-PATH", "HID device path (as /dev/hidraw3)"},
};

// Started with "--help" (or "-h"), each program prints what it takes and
// ends with status 0; given an option it does not take, or one argument
// too many, it says so in one line on standard error and ends with status
// 2. Either way it opens no display and makes no window (with a display,
// none is made on it) and loads nothing first: the program alone, without
// its pictures, answers.
struct DisplayCase {
  const char* name;
  bool withDisplay;
};
void PrintTo(const DisplayCase& c, std::ostream* os) { *os << c.name; }

const DisplayCase kWithAndWithoutDisplay[] = {{"WithoutADisplay", false}, {"WithADisplay", true}};

class ProgramsAnsweringTheirArguments : public ::testing::TestWithParam<ForEachProgram<DisplayCase>> {};

TEST_P(ProgramsAnsweringTheirArguments, AnswerWhatTheyTakeAndRefuseWhatTheyDoNotWithoutAWindow) {
  if (!VirtualDisplay::Available()) GTEST_SKIP() << "Xvfb is not on PATH";
  const ShippedProgram& p = *std::get<0>(GetParam()).program;
  const bool withDisplay = std::get<1>(GetParam()).withDisplay;
  VirtualDisplay display;
  if (withDisplay) {
    ASSERT_TRUE(display.Start());
  }
  const bool editor = p.name == std::string(kEditorName);
  const HelpShape& help = kHelp[editor ? 1 : 0];
  const std::string takes = editor ? "it takes one, DEVICE-PATH" : "it takes none";
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string line;  // on standard error; empty: the help text on standard output
  };
  const Case cases[] = {
      {{"--help"}, 0, ""},
      {{"-h"}, 0, ""},
      {{"/dev/hidraw0", "--help"}, 0, ""},
      {{"--no-such-option"}, 2,
       "unknown option \"--no-such-option\" (--help says what it takes)"},
      {{"-x"}, 2, "unknown option \"-x\" (--help says what it takes)"},
      {editor ? std::vector<std::string>{"/dev/hidraw0", "extra"}
              : std::vector<std::string>{"extra"},
       2, "\"extra\" is one argument too many: " + takes + " (--help says what it takes)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(p.name) + " " + c.args.front() + (c.args.size() > 1 ? " " + c.args.back() : "") +
                 (withDisplay ? ", with a display" : ", without a display"));
    ProgramTree tree;
    MakeTree(tree, p, p.file, false);
    std::map<std::string, std::string> env;
    if (withDisplay) env["DISPLAY"] = display.Name();
    WindowManagerStandIn manager;
    if (withDisplay) {
      ASSERT_TRUE(manager.Connect(display.Name()));
      manager.WatchNewWindows();
    }
    const e2e::RunResult r = e2e::RunProgram(tree.program.string(), "/",
                                             e2e::BareEnvironment(env), kBoundMs, c.args);
    EXPECT_TRUE(r.exited) << Describe(r);
    EXPECT_EQ(r.exitCode, c.status) << Describe(r);
    if (c.line.empty()) {
      const std::vector<std::string> lines = e2e::RunResult::Lines(r.out);
      ASSERT_FALSE(lines.empty()) << Describe(r);
      EXPECT_EQ(lines.front(), help.usage) << Describe(r);
      EXPECT_NE(r.out.find(help.says), std::string::npos) << Describe(r);
      EXPECT_NE(r.out.find("--help"), std::string::npos) << Describe(r);
      EXPECT_TRUE(r.err.empty()) << Describe(r);
    } else {
      EXPECT_TRUE(r.out.empty()) << Describe(r);
      EXPECT_EQ(r.ErrLines(), std::vector<std::string>{std::string(p.name) + ": " + c.line})
          << Describe(r);
    }
    if (withDisplay) {
      EXPECT_EQ(manager.WindowsMade(), 0) << "a window was made";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramsAnsweringTheirArguments,
                         ::testing::Combine(::testing::ValuesIn(kEachProgram), ::testing::ValuesIn(kWithAndWithoutDisplay)),
                         ProgramAndCaseName<DisplayCase>);

// "--help" piped into a program that has ended before it reads (a pipe
// whose reader has gone): neither program is ended by SIGPIPE; each says
// in one line on standard error that its help could not be written, and
// ends with status 1.
TEST(Programs, HelpIntoAPipeWhoseReaderHasGoneSaysSoInOneLine) {
  for (const ShippedProgram& p : kPrograms) {
    SCOPED_TRACE(p.name);
    ProgramTree tree;
    MakeTree(tree, p, p.file, false);
    e2e::Program program;
    ASSERT_TRUE(program.Start(tree.program.string(), "/", e2e::BareEnvironment({}), {"--help"},
                              true));
    const e2e::RunResult r = program.Finish(kBoundMs);
    EXPECT_TRUE(r.exited) << Describe(r);
    EXPECT_FALSE(r.signaled) << Describe(r);
    EXPECT_EQ(r.exitCode, 1) << Describe(r);
    EXPECT_EQ(r.ErrLines(), std::vector<std::string>{std::string(p.name) +
                                                     ": the help text could not be written: "
                                                     "Broken pipe"})
        << Describe(r);
  }
}

// Asked for help, either program's test variant (its entry as shipped,
// with a simulated unit behind the device path) answers without asking
// the unit who it is or opening it.
TEST(Programs, AnswerHelpWithoutTouchingTheUnit) {
  struct Case {
    const ShippedProgram& program;
    const char* mode;
    const char* untouched;
  };
  const Case cases[] = {
      {kPrograms[0], "normal", "kv-variant: identity queries 0, opens 0\n"},
      {kPrograms[1], nullptr, "kv-variant: unit opened 0 times\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program.name);
    ProgramTree tree;
    MakeTree(tree, c.program, c.program.variant, true);
    const fs::path unit = MakeUnitFile(tree.dir);
    const bool editor = &c.program == &kPrograms[1];
    const e2e::RunResult r = e2e::RunProgram(
        tree.program.string(), "/", e2e::BareEnvironment(VariantEnv(unit, c.mode)), kBoundMs,
        editor ? std::vector<std::string>{unit.string(), "--help"}
               : std::vector<std::string>{"--help"});
    EXPECT_EQ(r.exitCode, 0) << Describe(r);
    EXPECT_EQ(e2e::RunResult::Lines(r.out).front(), kHelp[editor ? 1 : 0].usage) << Describe(r);
    EXPECT_NE(r.out.find(c.untouched), std::string::npos) << Describe(r);
    EXPECT_TRUE(UnitFree(unit));
  }
}

// The editor given a device path that names nothing says so, before it
// needs a display (one line, status 1) and in a box where there is one;
// a path that names something that is not the unit gets the notice that
// the unit could not be identified, status 0; neither opens a unit.
TEST(Programs, TheEditorSaysWhenItsDevicePathNamesNothing) {
  const std::string missing = "/nonexistent/hidraw99";
  const std::string noSuchDevice = NoSuchDeviceLine(missing);
  const std::string notIdentified =
      std::string(kEditorName) +
      ": Error: Device could not be identified! Please check the connection of the KV710 Lite "
      "to your computer!!";
  struct Case {
    const char* what;
    bool variant;  // the variant, on the offscreen display; else the shipped editor, no display
    std::string path;
    int status;
    std::string line;
  };
  const Case cases[] = {
      {"no such file, no display", false, missing, 1, noSuchDevice},
      {"no such folder on the way, no display", false, "/etc/passwd/hidraw0", 1,
       NoSuchDeviceLine("/etc/passwd/hidraw0")},
      {"no such file, a display", true, missing, 1, noSuchDevice},
      {"a device that is not the unit", true, "/dev/null", 0, notIdentified},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramTree tree;
    MakeTree(tree, kPrograms[1], c.variant ? KV_EDITOR_VARIANT : KV_EDITOR_PROGRAM, true);
    const fs::path unit = MakeUnitFile(tree.dir);
    const std::map<std::string, std::string> env =
        c.variant ? VariantEnv(unit) : std::map<std::string, std::string>{};
    const e2e::RunResult r = e2e::RunProgram(tree.program.string(), "/", e2e::BareEnvironment(env),
                                             kBoundMs, {c.path});
    EXPECT_TRUE(r.exited) << Describe(r);
    EXPECT_EQ(r.exitCode, c.status) << Describe(r);
    if (c.variant) {
      EXPECT_EQ(Boxes(r), std::vector<std::string>{c.line}) << Describe(r);
      EXPECT_NE(r.out.find("kv-variant: unit opened 0 times\n"), std::string::npos) << Describe(r);
    } else {
      EXPECT_EQ(r.ErrLines(), std::vector<std::string>{c.line}) << Describe(r);
    }
  }
}

// A picture folder that is missing, or a picture that cannot be read (no
// picture at all, a JPEG or a PNG cut short, a folder in its place): the
// program names the folder it looked in and the file, and ends with status
// 1, before it would need a display (the shipped program, no display: its
// one line is all it says) and in a box where there is one (the variant, on
// the offscreen display).
enum class Spoil { NoFolder, NoPicture, CutShort, Folder };
struct SpoilCase {
  const char* name;
  Spoil spoil;
  bool png;      // the picture spoilt is a PNG, else the first picture (a JPEG)
  bool variant;  // the variant, on the offscreen display; else the program, no display
};
void PrintTo(const SpoilCase& c, std::ostream* os) { *os << c.name; }

const SpoilCase kSpoils[] = {
    {"NoPictureFolder", Spoil::NoFolder, false, false},
    {"APictureThatIsNoPicture", Spoil::NoPicture, true, false},
    {"AJpegCutShort", Spoil::CutShort, false, false},
    {"APngCutShort", Spoil::CutShort, true, false},
    {"AFolderWhereAPictureShouldBe", Spoil::Folder, true, false},
    {"NoPictureFolderWithADisplay", Spoil::NoFolder, false, true},
};

class ProgramsWithoutTheirPictures : public ::testing::TestWithParam<ForEachProgram<SpoilCase>> {};

TEST_P(ProgramsWithoutTheirPictures, WithoutTheirPicturesNameTheFolderAndEndWithStatusOne) {
  const ShippedProgram& p = *std::get<0>(GetParam()).program;
  const SpoilCase& c = std::get<1>(GetParam());
  const char* png = p.name == std::string(kEditorName) ? "ChainEffect/Comp/69.png" : "2.png";
  const char* spoiltName = c.png ? png : p.firstImage;  // relative to img/
  ProgramTree tree;
  MakeTree(tree, p, c.variant ? p.variant : p.file, c.spoil != Spoil::NoFolder);
  const fs::path spoilt = tree.img / spoiltName;
  switch (c.spoil) {
    case Spoil::NoFolder: break;
    case Spoil::NoPicture: std::ofstream(spoilt, std::ios::trunc) << "not a picture"; break;
    case Spoil::CutShort: fs::resize_file(spoilt, fs::file_size(spoilt) / 2); break;
    case Spoil::Folder:
      fs::remove(spoilt);
      fs::create_directory(spoilt);
      break;
  }
  std::map<std::string, std::string> env;
  if (c.variant) env["QT_QPA_PLATFORM"] = "offscreen";
  const e2e::RunResult r =
      e2e::RunProgram(tree.program.string(), "/", e2e::BareEnvironment(env), kBoundMs);
  EXPECT_TRUE(r.exited) << Describe(r);
  EXPECT_EQ(r.exitCode, 1) << Describe(r);
  const std::string line = MissingPicturesLine(p.name, p.caption, tree.img.string() + "/", spoiltName);
  if (c.variant) {
    EXPECT_EQ(Boxes(r), std::vector<std::string>{line}) << Describe(r);
  } else {
    EXPECT_EQ(r.ErrLines(), std::vector<std::string>{line}) << Describe(r);
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramsWithoutTheirPictures,
                         ::testing::Combine(::testing::ValuesIn(kEachProgram), ::testing::ValuesIn(kSpoils)),
                         ProgramAndCaseName<SpoilCase>);

// Started from another folder with a unit of the right firmware, the
// launcher starts the editor beside itself, in the editor's own folder,
// with the unit's path, and has let the unit go by then.
TEST(Programs, TheLauncherStartsTheEditorBesideItselfFromAnyFolder) {
  TempDir elsewhere("kv_started_here");
  for (const std::string& folder : {std::string("/"), elsewhere.Str()}) {
    SCOPED_TRACE("started from " + folder);
    LauncherTree t;
    const e2e::RunResult r = RunLauncherFrom(t, folder, "normal");
    EXPECT_EQ(r.exitCode, 0) << Describe(r);
    EXPECT_TRUE(NoBoxes(r)) << Describe(r);
    EXPECT_EQ(WaitForLine(t.record, 30000),
              (t.tree.dir.Path() / "TAVEL_KV710LITE").string() + "|1|" + t.unit.string() + "|free");
  }
}

// The share of the window's pixels in [x0, x1) x [y0, y1) that are the
// picture's own, each colour channel within 2.
double ShareOfPicture(const platform::Image& window, const platform::Image& picture, int x0,
                      int y0, int x1, int y1) {
  int same = 0, all = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const uint32_t a = window.Pixel(x, y), b = picture.Pixel(x, y);
      bool close = true;
      for (int shift : {0, 8, 16}) {
        const int ca = static_cast<int>((a >> shift) & 0xFF), cb = static_cast<int>((b >> shift) & 0xFF);
        if (std::abs(ca - cb) > 2) close = false;
      }
      same += close ? 1 : 0;
      ++all;
    }
  }
  return all ? static_cast<double>(same) / all : 0.0;
}

bool Dark(const platform::Image& image, int x0, int y0, int x1, int y1) {
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      if ((image.Pixel(x, y) & 0xF0F0F0u) != 0) return false;
    }
  }
  return true;
}

// Started from another folder with a unit in update mode, the launcher's
// window shows its own picture, and the update it runs takes the firmware
// from Firmware/ beside the launcher.
TEST(Programs, TheLaunchersUpdateWindowShowsItsPictureAndUpdatesFromItsFirmwareFolder) {
  TempDir elsewhere("kv_started_here");
  for (const std::string& folder : {std::string("/"), elsewhere.Str()}) {
    SCOPED_TRACE("started from " + folder);
    LauncherTree t;
    const fs::path shot = t.tree.dir.Path() / "window.png";
    const e2e::RunResult r =
        RunLauncherFrom(t, folder, "update", {{"KV_VARIANT_SHOT", shot.string()}});
    EXPECT_EQ(r.exitCode, 0) << Describe(r);
    EXPECT_NE(r.out.find("kv-variant: status Update Successful\n"), std::string::npos)
        << Describe(r);
    EXPECT_TRUE(NoBoxes(r)) << Describe(r);
    const platform::Image window = platform::LoadImage(shot.string());
    const platform::Image picture = platform::LoadImage((t.tree.img / "0.jpg").string());
    ASSERT_EQ(window.Width(), 401) << Describe(r);
    ASSERT_EQ(picture.Width(), 401);
    // Above the progress bar only the background is drawn.
    ASSERT_FALSE(Dark(picture, 0, 16, 380, 60));
    EXPECT_GT(ShareOfPicture(window, picture, 0, 16, 380, 60), 0.99);
  }
}

// Started from another folder, the editor shows its own pictures.
struct FolderCase {
  const char* name;
  bool root;  // started from the root, else from a folder of its own
};
void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.name; }

const FolderCase kFolders[] = {{"FromTheRoot", true}, {"FromAnotherFolder", false}};

class ProgramsFromAFolder : public ::testing::TestWithParam<FolderCase> {};

TEST_P(ProgramsFromAFolder, TheEditorShowsItsPicturesFromAnyFolder) {
  TempDir elsewhere("kv_started_here");
  const std::string folder = GetParam().root ? std::string("/") : elsewhere.Str();
  ProgramTree tree;
  MakeTree(tree, kPrograms[1], KV_EDITOR_VARIANT, true);
  const fs::path unit = MakeUnitFile(tree.dir);
  const fs::path shot = tree.dir.Path() / "window.png";
  auto env = VariantEnv(unit);
  env["KV_VARIANT_SHOT"] = shot.string();
  const e2e::RunResult r = e2e::RunProgram(tree.program.string(), folder,
                                           e2e::BareEnvironment(env), kBoundMs, {unit.string()});
  EXPECT_EQ(r.exitCode, 0) << Describe(r);
  EXPECT_NE(r.out.find("kv-variant: shot written\n"), std::string::npos) << Describe(r);
  const platform::Image window = platform::LoadImage(shot.string());
  const platform::Image picture = platform::LoadImage((tree.img / "0.jpg").string());
  ASSERT_EQ(window.Width(), 1232) << Describe(r);
  ASSERT_EQ(picture.Width(), 1232);
  const double share = ShareOfPicture(window, picture, 0, 0, 1232, 778);
  std::printf("%s: %.0f %% of the editor's window is its background picture\n",
              folder.c_str(), share * 100);
  EXPECT_GT(share, 0.6);
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramsFromAFolder, ::testing::ValuesIn(kFolders), CaseName<FolderCase>);

// What the editor's import of the one preset file at path says of it,
// chosen in its file chooser: its result (1: the preset is taken, to be
// sent to the unit) and the notices it showed.
struct ImportAnswer {
  int result = 0;
  std::vector<std::u16string> notices;
};

ImportAnswer ImportOneFile(const fs::path& path) {
  platform::ScriptChooserAnswers({{Utf8ToUtf16(path.string())}});
  platform::ScriptMessageAnswers({});
  ImportAnswer answer;
  answer.result = ImportPresetFiles(&g_StagingPreset, g_PresetBank, &g_MergeStore,
                                    g_TransferSlotList, g_ImportedPresets);
  if (const char16_t* notice = ImportResultMessage(answer.result)) answer.notices.push_back(notice);
  for (const platform::ShownMessage& m : platform::TakeShownMessages()) {
    answer.notices.push_back(m.text);
  }
  platform::StopChooserScript();
  platform::StopMessageScript();
  return answer;
}

// One preset exported through the editor's window as a user does it (a
// row of the preset list pressed, Export, a file named in the save
// chooser). A name the import would refuse (it takes the slot and the
// name from the file's name, "<bank><letter>-<name>.mo") gets the export's
// wrong file name notice and no file is written; a name of that form,
// whatever slot and name it gives, is written, and the import takes it.
struct ExportNameCase {
  const char* name;
  const char* file;  // the name given in the save chooser
  bool written;
};
void PrintTo(const ExportNameCase& c, std::ostream* os) { *os << c.name; }

const ExportNameCase kExportNames[] = {{"NoSlotInTheName", "first.mo", false},
                                       {"NoSuchSlot", "03D-Lead.mo", false},
                                       {"ASlotAndAName", "12C-My Tone.mo", true}};

class ProgramsExportingOnePreset : public ::testing::TestWithParam<ExportNameCase> {};

TEST_P(ProgramsExportingOnePreset, APresetExportedAloneLeavesNoFileTheImportRefuses) {
  const std::string refusedLine =
      std::string(kEditorName) +
      ": Error: Wrong file name format! Please check compatibility of file name.";
  const ExportNameCase& c = GetParam();
  ProgramTree tree;
  MakeTree(tree, kPrograms[1], KV_EDITOR_VARIANT, true);
  const fs::path unit = MakeUnitFile(tree.dir);
  TempDir exported("kv_exported");
  auto env = VariantEnv(unit);
  env["KV_VARIANT_EXPORT_FILE"] = (exported.Path() / c.file).string();
  const e2e::RunResult r = e2e::RunProgram(tree.program.string(), "/",
                                           e2e::BareEnvironment(env), kBoundMs, {unit.string()});
  EXPECT_EQ(r.exitCode, 0) << Describe(r);
  ASSERT_NE(r.out.find("kv-variant: export ended\n"), std::string::npos) << Describe(r);
  std::vector<std::string> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(exported.Path())) {
    files.push_back(entry.path().filename().string());
  }
  if (c.written) {
    EXPECT_TRUE(NoBoxes(r)) << Describe(r);
    ASSERT_EQ(files, std::vector<std::string>{c.file});
    const ImportAnswer imported = ImportOneFile(exported.Path() / c.file);
    EXPECT_EQ(imported.result, 1);
    EXPECT_EQ(imported.notices, std::vector<std::u16string>{});
  } else {
    EXPECT_EQ(Boxes(r), std::vector<std::string>{refusedLine}) << Describe(r);
    EXPECT_EQ(files, std::vector<std::string>{}) << "a file the import refuses";
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramsExportingOnePreset, ::testing::ValuesIn(kExportNames),
                         CaseName<ExportNameCase>);

// One program per unit. While one program holds the unit (the editor for
// as long as it runs, the launcher while its update window is open), a
// second launcher and a second editor on the same unit each show the one
// notice that it is in use and end without opening it or asking it who it
// is, and no editor is started; the first keeps its link: the editor
// still follows the unit, the update still succeeds.
struct HolderCase {
  const char* name;
  bool editor;
  const char* goes;  // what the holder says once it has been told to go on
};
void PrintTo(const HolderCase& c, std::ostream* os) { *os << c.name; }

const HolderCase kHolders[] = {{"HeldByTheEditor", true, "kv-variant: link kept\n"},
                               {"HeldByTheLaunchersUpdate", false, "kv-variant: status Update Successful\n"}};

class ProgramsOnAUnitInUse : public ::testing::TestWithParam<HolderCase> {};

TEST_P(ProgramsOnAUnitInUse, ASecondProgramOnAUnitInUseSaysSoAndTheFirstKeepsItsLink) {
  const HolderCase& h = GetParam();
  LauncherTree launcher;
  MakeLauncherTree(launcher);
  ProgramTree editor;
  MakeTree(editor, kPrograms[1], KV_EDITOR_VARIANT, true);
  const fs::path& unit = launcher.unit;

  auto env = VariantEnv(unit, "update");
  env["KV_VARIANT_HOLD"] = "1";
  e2e::RunResult early;
  const std::unique_ptr<e2e::Program> held =
      StartUntilReady(h.editor ? editor.program : launcher.tree.program, env,
                      h.editor ? std::vector<std::string>{unit.string()}
                               : std::vector<std::string>{},
                      &early);
  ASSERT_TRUE(held) << Describe(early);
  e2e::Program& first = *held;

  const std::string inUseEditor = BoxLine(kEditorName, "Notice", kUnitInUseText);
  const e2e::RunResult secondEditor =
      e2e::RunProgram(editor.program.string(), "/", e2e::BareEnvironment(VariantEnv(unit)),
                      kBoundMs, {unit.string()});
  EXPECT_EQ(secondEditor.exitCode, 0) << Describe(secondEditor);
  EXPECT_EQ(Boxes(secondEditor), std::vector<std::string>{inUseEditor})
      << Describe(secondEditor);
  EXPECT_NE(secondEditor.out.find("kv-variant: unit opened 0 times\n"), std::string::npos)
      << Describe(secondEditor);

  const std::string inUseLauncher = BoxLine(kLauncherName, "Notice", kUnitInUseText);
  const e2e::RunResult secondLauncher =
      e2e::RunProgram(launcher.tree.program.string(), "/",
                      e2e::BareEnvironment(VariantEnv(unit, "normal")), kBoundMs);
  EXPECT_EQ(secondLauncher.exitCode, 0) << Describe(secondLauncher);
  EXPECT_EQ(Boxes(secondLauncher), std::vector<std::string>{inUseLauncher})
      << Describe(secondLauncher);
  EXPECT_NE(secondLauncher.out.find("kv-variant: identity queries 0, opens 0\n"),
            std::string::npos)
      << Describe(secondLauncher);
  EXPECT_FALSE(fs::exists(launcher.record)) << "an editor was started on a unit in use";

  first.SendLine("go");
  EXPECT_TRUE(first.WaitForOut(h.goes, kBoundMs));
  const e2e::RunResult firstEnd = first.Finish(kBoundMs);
  EXPECT_EQ(firstEnd.exitCode, 0) << Describe(firstEnd);
  EXPECT_NE(firstEnd.out.find(h.goes), std::string::npos) << Describe(firstEnd);
  EXPECT_TRUE(NoBoxes(firstEnd)) << Describe(firstEnd);
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramsOnAUnitInUse, ::testing::ValuesIn(kHolders), CaseName<HolderCase>);

// The X server goes away (a logout, a restart of the X server) while a
// program shows its window on the unit: the editor synced with the unit,
// the launcher's update window open. Each ends as a program that cannot go
// on: status 1, no signal, one line of its own on standard error that says
// the connection to the display was lost, and nothing else; the unit is
// free for the next program.
struct XServerEndCase {
  const char* name;
  const ShippedProgram* program;
  const char* mode;  // of the unit
};
void PrintTo(const XServerEndCase& c, std::ostream* os) { *os << c.name; }

const XServerEndCase kXServerEnds[] = {{"TheEditorSynced", &kPrograms[1], nullptr},
                                       {"TheLaunchersUpdateWindow", &kPrograms[0], "update"}};

class ProgramsLosingTheirXServer : public ::testing::TestWithParam<XServerEndCase> {};

TEST_P(ProgramsLosingTheirXServer, WhenTheirXServerEndsSayItInOneLineAndEndWithStatusOne) {
  if (!VirtualDisplay::Available()) GTEST_SKIP() << "Xvfb is not on PATH";
  const XServerEndCase& c = GetParam();
  LauncherTree launcher;
  ProgramTree editor;
  const bool isEditor = c.program == &kPrograms[1];
  if (isEditor) {
    MakeTree(editor, *c.program, c.program->variant, true);
  } else {
    MakeLauncherTree(launcher);
  }
  ProgramTree& tree = isEditor ? editor : launcher.tree;
  const fs::path unit = isEditor ? MakeUnitFile(tree.dir) : launcher.unit;
  TempDir runtime("kv_runtime");  // the session's own folder, as a desktop gives one

  VirtualDisplay display;
  ASSERT_TRUE(display.Start());
  auto env = VariantEnv(unit, c.mode);
  env.erase("QT_QPA_PLATFORM");
  env["DISPLAY"] = display.Name();
  env["XDG_RUNTIME_DIR"] = runtime.Str();
  env["KV_VARIANT_HOLD"] = "1";
  // Synced and shown (the editor), shown (the launcher): it waits for a
  // line on its standard input, which it never gets.
  e2e::RunResult early;
  const std::unique_ptr<e2e::Program> program = StartUntilReady(
      tree.program, env,
      isEditor ? std::vector<std::string>{unit.string()} : std::vector<std::string>{}, &early);
  ASSERT_TRUE(program) << Describe(early);
  EXPECT_FALSE(UnitFree(unit)) << "the program does not hold the unit";

  display.End();
  const e2e::RunResult r = program->Finish(kBoundMs, true);
  EXPECT_TRUE(r.exited) << Describe(r);
  EXPECT_FALSE(r.signaled) << Describe(r);
  EXPECT_EQ(r.exitCode, 1) << Describe(r);
  EXPECT_EQ(r.ErrLines(),
            std::vector<std::string>{std::string(c.program->name) +
                                     ": the connection to the X11 display \"" + display.Name() +
                                     "\" was lost: start it again from a desktop"})
      << Describe(r);
  EXPECT_TRUE(UnitFree(unit));
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramsLosingTheirXServer, ::testing::ValuesIn(kXServerEnds),
                         CaseName<XServerEndCase>);

}  // namespace
