// The programs as they are built (their test variants), ended while they
// work. The user closes the editor's window, or the session or its
// terminal ends it (SIGTERM at a logout, SIGHUP when its terminal closes,
// SIGINT at a Ctrl-C in it), while it exports presets: its window goes at once, it begins no further file and
// it ends, saying nothing; the unit is free for the next program; what it wrote is
// whole and no temporary file is left; or while it imports several presets
// into the unit: its window goes at once, it finishes the slot it writes,
// begins no further one and then ends the same way, every slot of the unit
// whole. The editor runs under an X server
// of the test's own, which stands in for the desktop and its window
// manager. The session ends the launcher's update window: at once when no
// update runs, after the update when one does. A box either program shows
// as it starts, before any window, the session closes as its OK button
// does: the program ends with that box's status.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "catalogue/preset_record.h"
#include "catalogue/text_codec.h"
#include "files/mo_file.h"
#include "files/preset_export.h"
#include "files/preset_import.h"
#include "launcher/start_decision.h"
#include "sim/sim_device.h"
#include "sim/sim_unit.h"
#include "tests/e2e/ending_import_files.h"
#include "tests/e2e/program_run.h"
#include "tests/e2e/programs_support.h"
#include "tests/e2e/x_window_manager.h"
#include "tests/support/poll_wait.h"

namespace fs = std::filesystem;

namespace {

using namespace e2e;

// Files written before the close.
constexpr int kFilesBeforeClose = 3;

// The preset files in folder and the names of everything else there.
struct FolderContent {
  std::vector<fs::path> presets;
  std::vector<std::string> others;
};

FolderContent Content(const fs::path& folder) {
  FolderContent content;
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
    if (entry.path().extension() == ".mo" && entry.path().filename().string()[0] != '.') {
      content.presets.push_back(entry.path());
    } else {
      content.others.push_back(entry.path().filename().string());
    }
  }
  return content;
}

// Waits until folder holds count preset files; false when it did not
// within the bound.
bool WaitForPresetFiles(const fs::path& folder, size_t count) {
  return WaitUntil([&] { return Content(folder).presets.size() >= count; }, std::chrono::milliseconds(kBoundMs),
                   std::chrono::milliseconds(5));
}

// What is wrong with the preset file at path; empty when it is whole (the
// container reads, its checksum holds) and holds the preset it is named
// after.
std::string FileFault(const fs::path& path) {
  const std::u16string name = Utf8ToUtf16(path.filename().string());
  int slot = -1;
  std::string presetName;
  if (!ParsePresetFileName(name, &slot, &presetName)) return "a name the import refuses";
  MoFile file;
  if (!file.Load(path.string())) return "not a whole preset container";
  PresetRecord record;
  if (file.EntryCount() < 1 || file.EntryName(0) != "KV710_BASEDATA" ||
      !file.CopyPayload(0, reinterpret_cast<uint8_t*>(&record), kPresetRecordSize)) {
    return "no whole preset record";
  }
  if (PresetFileName(slot, record) != name) return "the record of another preset";
  return "";
}

// The sanitizer's options for a program whose end is bounded: the
// sanitizer's own work as the program ends (its leak check, the poisoning
// of every block freed as the program's objects go) is not the program's;
// the runs of the same program that are not bounded check its memory. On a
// real display the leak check would also find the desktop libraries' own
// (D-Bus's).
std::string SanitizerAtEndOptions() {
  const char* given = std::getenv("ASAN_OPTIONS");
  return std::string(given ? given : "") + (given && *given ? ":" : "") +
         "detect_leaks=0:poison_heap=0";
}

enum class Ending { CloseBox, Term, Hangup, Interrupt };

// The editor variant started on a virtual display of its own, which a
// stand-in window manager watches, on a unit file of its tree, with the
// variant's settings (KV_VARIANT_...) of the test.
struct EditorOnADisplay {
  ProgramTree tree;
  fs::path unit;
  TempDir runtime{"kv_runtime"};  // the session's own folder, as a desktop gives one
  VirtualDisplay display;
  WindowManagerStandIn manager;
  Program editor;

  // Starts it, then waits for the variant's line ready on its output;
  // empty when it came, else what went wrong.
  std::string Start(const std::map<std::string, std::string>& settings, const std::string& ready) {
    MakeTree(tree, kPrograms[1], KV_EDITOR_VARIANT, true);
    unit = MakeUnitFile(tree.dir);
    if (!display.Start()) return "the virtual display did not start";
    if (!manager.Connect(display.Name())) return "the window manager stand-in did not connect";
    auto env = VariantEnv(unit);
    env.erase("QT_QPA_PLATFORM");
    env["DISPLAY"] = display.Name();
    env["XDG_RUNTIME_DIR"] = runtime.Str();
    env["ASAN_OPTIONS"] = SanitizerAtEndOptions();
    for (const auto& [name, value] : settings) env[name] = value;
    if (!editor.Start(tree.program.string(), "/", BareEnvironment(env), {unit.string()})) {
      return "the editor did not start";
    }
    if (!editor.WaitForOut(ready, kBoundMs)) return "no \"" + ready + "\"\n" + Describe(editor.Finish(kBoundMs));
    return "";
  }

  // Its main window, watched; 0 when it is not shown.
  xcb_window_t Window() {
    const xcb_window_t window = manager.Find("KV710 LITE");
    if (window != 0) manager.Watch(window);
    return window;
  }

  // Ends it as asked: its window's close box (asked of the window
  // manager), or the signal; false when the close could not be asked.
  bool End(Ending ending, xcb_window_t window) {
    switch (ending) {
      case Ending::CloseBox: return manager.AskToClose(window);
      case Ending::Term: editor.Signal(SIGTERM); break;
      case Ending::Hangup: editor.Signal(SIGHUP); break;
      case Ending::Interrupt: editor.Signal(SIGINT); break;
    }
    return true;
  }

  // It ends (after its input closed, unless keepInput), with status 0, by
  // no signal, without a notice, and the unit is free. How soon is the
  // machine's: the bound only tells an editor that hangs.
  void ExpectEndsCleanly(const char* after, bool keepInput = false) {
    const RunResult r = editor.Finish(kBoundMs, keepInput);
    EXPECT_FALSE(r.timedOut) << "never ended after " << after << "\n" << Describe(r);
    EXPECT_TRUE(r.exited) << Describe(r);
    EXPECT_FALSE(r.signaled) << Describe(r);
    EXPECT_EQ(r.exitCode, 0) << Describe(r);
    EXPECT_TRUE(NoBoxes(r)) << Describe(r);
    EXPECT_TRUE(UnitFree(unit));
  }
};

// An editor closed while it exports every preset into a folder, a few files
// into the export: by its window's close box, by SIGTERM, SIGHUP and
// SIGINT;
// wherever the export is then, and while the unit holds its answer to a
// capture the export fetches (the export can begin no file then). Its
// window goes, and then the editor ends with status 0, by no signal, without a notice or an error line; the unit is
// free; the folder holds the files written until the window went, each
// whole and the preset it is named after, no file begun after that, and
// nothing else.
struct ExportEndCase {
  const char* name;
  Ending ending;
  bool held;  // the close comes while the unit holds a capture
};
void PrintTo(const ExportEndCase& c, std::ostream* os) { *os << c.name; }

const ExportEndCase kExportEnds[] = {{"CloseBox", Ending::CloseBox, false},
                                     {"Sigterm", Ending::Term, false},
                                     {"Sighup", Ending::Hangup, false},
                                     {"Sigint", Ending::Interrupt, false},
                                     {"CloseBoxACaptureHeld", Ending::CloseBox, true},
                                     {"SigtermACaptureHeld", Ending::Term, true},
                                     {"SighupACaptureHeld", Ending::Hangup, true}};

class ProgramEndDuringAnExport : public ::testing::TestWithParam<ExportEndCase> {};

TEST_P(ProgramEndDuringAnExport, AnEditorEndedDuringAnExportEndsAtOnceAndLeavesWholeFiles) {
  if (!VirtualDisplay::Available()) GTEST_SKIP() << "Xvfb is not on PATH";
  const ExportEndCase& c = GetParam();
  TempDir exported("kv_exported");
  std::map<std::string, std::string> settings = {{"KV_VARIANT_EXPORT_DIR", exported.Str()}};
  if (c.held) settings["KV_VARIANT_HOLD_CAPTURE"] = std::to_string(kFilesBeforeClose);
  EditorOnADisplay e;
  ASSERT_EQ(e.Start(settings, "kv-variant: export started\n"), "");
  Program& editor = e.editor;
  if (c.held) {
    ASSERT_TRUE(editor.WaitForOut("kv-variant: capture held\n", kBoundMs))
        << Describe(editor.Finish(kBoundMs));
  } else {
    ASSERT_TRUE(WaitForPresetFiles(exported.Path(), kFilesBeforeClose))
        << Describe(editor.Finish(kBoundMs));
  }
  const xcb_window_t window = e.Window();
  ASSERT_NE(window, 0u) << "the editor's window is not shown";
  EXPECT_FALSE(UnitFree(e.unit)) << "the editor does not hold the unit";

  ASSERT_TRUE(e.End(c.ending, window));
  // The bound runs from the moment the editor took the close in: its
  // window goes then. The export takes a close only between two files or
  // while it waits for the unit, never while it writes a file: what the
  // folder holds once the window has gone is all it may hold at the end.
  ASSERT_TRUE(e.manager.WaitUntilGone(window, kBoundMs)) << "the window stayed";
  const std::vector<fs::path> atClose = Content(exported.Path()).presets;
  // The unit answers the capture it held: too late for an editor that
  // has been closed.
  if (c.held) editor.SendLine("go");
  e.ExpectEndsCleanly("its window went", true);

  const FolderContent content = Content(exported.Path());
  EXPECT_GE(content.presets.size(), static_cast<size_t>(kFilesBeforeClose));
  EXPECT_LT(content.presets.size(), static_cast<size_t>(kPresetSlotCount))
      << "the export ended before the close";
  EXPECT_TRUE(content.others.empty()) << "left in the folder: " << content.others.front();
  for (const fs::path& file : content.presets) {
    EXPECT_EQ(FileFault(file), "") << file.filename();
    EXPECT_NE(std::find(atClose.begin(), atClose.end(), file), atClose.end())
        << file.filename() << " was begun after the close";
  }
}

INSTANTIATE_TEST_SUITE_P(Endings, ProgramEndDuringAnExport, ::testing::ValuesIn(kExportEnds),
                         CaseName<ExportEndCase>);

// The slots of the unit as the editor variant wrote them (record, then
// MERGE data, slot after slot): slot s's record and MERGE data; empty when
// the file does not hold it.
std::vector<uint8_t> SlotRecord(const std::vector<uint8_t>& dump, int s) {
  const size_t at = static_cast<size_t>(s) * (kPresetRecordSize + kMergeFlatSize);
  if (dump.size() < at + kPresetRecordSize) return {};
  return {dump.begin() + static_cast<std::ptrdiff_t>(at),
          dump.begin() + static_cast<std::ptrdiff_t>(at + kPresetRecordSize)};
}
std::vector<uint8_t> SlotMerge(const std::vector<uint8_t>& dump, int s) {
  const size_t at = static_cast<size_t>(s) * (kPresetRecordSize + kMergeFlatSize) + kPresetRecordSize;
  if (dump.size() < at + kMergeFlatSize) return {};
  return {dump.begin() + static_cast<std::ptrdiff_t>(at),
          dump.begin() + static_cast<std::ptrdiff_t>(at + kMergeFlatSize)};
}
std::vector<uint8_t> FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The import the endings below cut: four presets into slots 04B .. 05B,
// the end coming as the unit has taken the second chunk of the third.
constexpr int kImportFirstSlot = 10;
constexpr int kImportSlots = 4;
constexpr int kImportCutEntry = 2;
// The variant's KV_VARIANT_HOLD_CHUNK for that chunk.
const std::string kImportHeldChunk = std::to_string(kImportFirstSlot + kImportCutEntry) + " 2";

// Writes the import's files into folder, made[l] what the l-th holds; their
// presets are the simulated unit's own, as it starts in the variant,
// renamed. False when a file could not be written.
bool WriteImportFiles(const std::string& folder, EndingImportFile (&made)[kImportSlots]) {
  auto port = std::make_shared<hid::MemoryPort>();
  SimUnit sourceUnit(port);
  SimDevice source(sourceUnit);
  for (int l = 0; l < kImportSlots; ++l) {
    const int s = kImportFirstSlot + l;
    made[l] = WriteEndingImportFile(folder, s, l, source.Data().presets[(s + 100) % kPresetSlotCount]);
    if (made[l].path.empty()) return false;
  }
  return true;
}

struct EndingCase {
  const char* name;
  Ending ending;
};
void PrintTo(const EndingCase& c, std::ostream* os) { *os << c.name; }

const EndingCase kEndings[] = {{"CloseBox", Ending::CloseBox},
                               {"Sigterm", Ending::Term},
                               {"Sighup", Ending::Hangup},
                               {"Sigint", Ending::Interrupt}};

// An editor ended while it imports those presets, by its window's close
// box, by SIGTERM, SIGHUP and SIGINT, as the unit holds its answer to the
// chunk. Its window goes at once; once the unit answers, the editor
// finishes that slot, begins no further one and ends with status 0, by no
// signal, without a notice, the unit free. The unit's slots are then each
// wholly the file's preset or wholly what they held: the first three the
// files', the fourth its own.
class ProgramEndDuringAnImport : public ::testing::TestWithParam<EndingCase> {};

TEST_P(ProgramEndDuringAnImport, AnEditorEndedDuringAnImportFinishesTheSlotItWritesAndBeginsNoOther) {
  if (!VirtualDisplay::Available()) GTEST_SKIP() << "Xvfb is not on PATH";
  TempDir files("kv_import");
  TempDir dumps("kv_slots");
  EndingImportFile made[kImportSlots];
  ASSERT_TRUE(WriteImportFiles(files.Str(), made));
  const fs::path slots = dumps.Path() / "unit";
  EditorOnADisplay e;
  ASSERT_EQ(e.Start({{"KV_VARIANT_IMPORT_DIR", files.Str()},
                     {"KV_VARIANT_HOLD_CHUNK", kImportHeldChunk},
                     {"KV_VARIANT_UNIT_SLOTS", slots.string()}},
                    "kv-variant: import started\n"),
            "");
  Program& editor = e.editor;
  ASSERT_TRUE(editor.WaitForOut("kv-variant: chunk held\n", kBoundMs)) << Describe(editor.Finish(kBoundMs));
  const xcb_window_t window = e.Window();
  ASSERT_NE(window, 0u) << "the editor's window is not shown";
  ASSERT_TRUE(e.End(GetParam().ending, window));
  // The window goes while the unit still holds its answer.
  ASSERT_TRUE(e.manager.WaitUntilGone(window, kBoundMs)) << "the window stayed";
  editor.SendLine("go");
  e.ExpectEndsCleanly("its window went", true);

  const std::vector<uint8_t> before = FileBytes(fs::path(slots.string() + ".before"));
  const std::vector<uint8_t> after = FileBytes(fs::path(slots.string() + ".after"));
  ASSERT_FALSE(after.empty()) << "the variant wrote no slots at its end";
  for (int l = 0; l < kImportSlots; ++l) {
    const int s = kImportFirstSlot + l;
    ASSERT_TRUE(DiffersInEveryChunk(SlotRecord(before, s), made[l].record)) << s;
    ASSERT_TRUE(DiffersInEveryChunk(SlotMerge(before, s), made[l].merge)) << s;
    const char* expected = l <= kImportCutEntry ? "new" : "old";
    EXPECT_EQ(EndingVerdict(SlotRecord(after, s), SlotRecord(before, s), made[l].record), expected)
        << "the preset of slot " << s;
    EXPECT_EQ(EndingVerdict(SlotMerge(after, s), SlotMerge(before, s), made[l].merge), expected)
        << "the MERGE data of slot " << s;
  }
}

INSTANTIATE_TEST_SUITE_P(Endings, ProgramEndDuringAnImport, ::testing::ValuesIn(kEndings), CaseName<EndingCase>);

// A slow unit: it answers each chunk of that import late but within its
// reply limit (the variant lengthens the limit, so that the test may hold
// the answer to the chunk as long as it likes and release it never). The user ends the editor (Ctrl-C, SIGTERM, SIGHUP, the close
// box): its window goes and it waits for the slot it writes. A second
// signal, once the window has gone, ends it at once, with the unit's
// answer still held: by that signal, as a shell expects of a program
// ended so (it reports status 130 for Ctrl-C, 143 for SIGTERM, 129 for
// SIGHUP), without its own end (nothing more said), without a notice, and
// the unit free for the next program.
struct EndedTwiceCase {
  const char* name;
  Ending first;
  int second;
};
void PrintTo(const EndedTwiceCase& c, std::ostream* os) { *os << c.name; }

const EndedTwiceCase kEndedTwice[] = {
    {"CtrlCTwice", Ending::Interrupt, SIGINT},
    {"SigtermTwice", Ending::Term, SIGTERM},
    {"SighupTwice", Ending::Hangup, SIGHUP},
    {"CloseBoxThenCtrlC", Ending::CloseBox, SIGINT},
    {"CtrlCThenSigterm", Ending::Interrupt, SIGTERM},
};

class ProgramEndAskedTwice : public ::testing::TestWithParam<EndedTwiceCase> {};

// Once the variant says the unit's side is held (held): the first end
// request of c, the window gone and the editor still there (stays: why
// it should).
void EndOnceWhileHeld(EditorOnADisplay& e, const EndedTwiceCase& c, const std::string& held, const char* stays) {
  Program& editor = e.editor;
  ASSERT_TRUE(editor.WaitForOut(held, kBoundMs)) << Describe(editor.Finish(kBoundMs));
  const xcb_window_t window = e.Window();
  ASSERT_NE(window, 0u) << "the editor's window is not shown";
  ASSERT_TRUE(e.End(c.first, window));
  ASSERT_TRUE(e.manager.WaitUntilGone(window, kBoundMs)) << "the window stayed";
  EXPECT_FALSE(editor.Ended()) << "the first end request alone ended it, " << stays;
}

// The editor ended by c's second signal: in time, by that signal, without
// its own end, without a notice, and the unit free.
void ExpectEndedBySecondSignal(EditorOnADisplay& e, const EndedTwiceCase& c, const char* after) {
  const RunResult r = e.editor.Finish(kBoundMs, true);
  EXPECT_FALSE(r.timedOut) << "still there " << kBoundMs / 1000 << " s after " << after << "\n" << Describe(r);
  EXPECT_TRUE(r.signaled) << Describe(r);
  EXPECT_EQ(r.signal, c.second) << "not ended by " << strsignal(c.second) << "\n" << Describe(r);
  EXPECT_EQ(r.out.find("kv-variant: unit opened"), std::string::npos)
      << "it went through its whole end, as after the unit's answer\n" << Describe(r);
  EXPECT_TRUE(NoBoxes(r)) << Describe(r);
  EXPECT_TRUE(UnitFree(e.unit)) << "the unit is still held";
}

TEST_P(ProgramEndAskedTwice, ASecondEndRequestWhileTheEditorWaitsForASlotEndsItAtOnce) {
  if (!VirtualDisplay::Available()) GTEST_SKIP() << "Xvfb is not on PATH";
  const EndedTwiceCase& c = GetParam();
  TempDir files("kv_import");
  EndingImportFile made[kImportSlots];
  ASSERT_TRUE(WriteImportFiles(files.Str(), made));
  EditorOnADisplay e;
  // Ten minutes: no bound of the test's comes near it.
  ASSERT_EQ(e.Start({{"KV_VARIANT_IMPORT_DIR", files.Str()},
                     {"KV_VARIANT_HOLD_CHUNK", kImportHeldChunk},
                     {"KV_VARIANT_CHAIN_REPLY_LIMIT", "600000"}},
                    "kv-variant: import started\n"),
            "");
  ASSERT_NO_FATAL_FAILURE(EndOnceWhileHeld(e, c, "kv-variant: chunk held\n", "the unit's answer held"));
  e.editor.Signal(c.second);
  // The held answer is never released: the editor's input stays open.
  ExpectEndedBySecondSignal(e, c,
                            "the second end request, waiting for the unit's held answer: the request was not taken");
}

// The same import, the second end request coming while the editor writes
// a chunk of the slot to the unit: the port holds the fifth of the chunk's
// nine reports until the editor has taken the request, so that it lands
// between two reports of the chunk. The editor finishes the chunk, then
// ends by that signal as above. The unit keeps its framing from one run of
// the editor to the next, as the device does (the variant's wire), and is
// left no cut frame: the next editor started on it identifies it and reads
// it (its window shows; no "Failed to retrieve preset data!"), its link
// works, and it ends cleanly.
TEST_P(ProgramEndAskedTwice, ASecondEndRequestWhileAChunkIsWrittenEndsTheEditorOnceTheChunkIsWhole) {
  if (!VirtualDisplay::Available()) GTEST_SKIP() << "Xvfb is not on PATH";
  const EndedTwiceCase& c = GetParam();
  TempDir files("kv_import");
  TempDir wires("kv_wire");
  const std::string wire = (wires.Path() / "unit").string();
  EndingImportFile made[kImportSlots];
  ASSERT_TRUE(WriteImportFiles(files.Str(), made));
  {
    EditorOnADisplay e;
    ASSERT_EQ(e.Start({{"KV_VARIANT_IMPORT_DIR", files.Str()},
                       {"KV_VARIANT_HOLD_WRITE", kImportHeldChunk + " 5"},
                       {"KV_VARIANT_CHAIN_REPLY_LIMIT", "600000"},
                       {"KV_VARIANT_WIRE", wire}},
                      "kv-variant: import started\n"),
              "");
    ASSERT_NO_FATAL_FAILURE(EndOnceWhileHeld(e, c, "kv-variant: write held\n", "a chunk half written"));
    Program& editor = e.editor;
    editor.Signal(c.second);
    ASSERT_TRUE(editor.WaitUntilSignalTaken(c.second, kBoundMs)) << "the signal was never taken";
    editor.SendLine("go");  // the rest of the chunk, where the editor still writes it
    ExpectEndedBySecondSignal(e, c, "the second end request and the chunk's end");
  }

  EditorOnADisplay next;
  ASSERT_EQ(next.Start({{"KV_VARIANT_WIRE", wire}, {"KV_VARIANT_HOLD", "1"}}, "kv-variant: ready\n"), "")
      << "the next editor's start-up did not read the unit";
  EXPECT_NE(next.editor.Out().find("kv-variant: wire fed\n"), std::string::npos) << next.editor.Out();
  EXPECT_NE(next.Window(), 0u) << "the next editor's window is not shown";
  next.editor.SendLine("go");
  EXPECT_TRUE(next.editor.WaitForOut("kv-variant: link kept\n", kBoundMs)) << next.editor.Out();
  next.ExpectEndsCleanly("its link was tried");
}

INSTANTIATE_TEST_SUITE_P(Endings, ProgramEndAskedTwice, ::testing::ValuesIn(kEndedTwice),
                         CaseName<EndedTwiceCase>);

// The editor while a dialog of its window waits for the user (the
// save-preset dialog, the import's file chooser). The desktop's close of
// the main window is ignored then, as for any window a dialog blocks: once
// the dialog is closed the window is still there, and a close of it then
// ends the editor. SIGTERM, SIGHUP and SIGINT end it at once, dialog and
// all.
// Either way it ends with status 0, by no signal, without a notice, and
// the unit is free.
struct DialogEndCase {
  const char* name;
  const char* press;  // the toolbar button whose dialog is open
  const char* title;  // the dialog's
  Ending ending;
};
void PrintTo(const DialogEndCase& c, std::ostream* os) { *os << c.name; }

const DialogEndCase kDialogEnds[] = {
    {"SaveCloseBox", "save", "Save", Ending::CloseBox},   {"SaveSigterm", "save", "Save", Ending::Term},
    {"SaveSighup", "save", "Save", Ending::Hangup},       {"SaveSigint", "save", "Save", Ending::Interrupt},
    {"ImportCloseBox", "import", "Open", Ending::CloseBox}, {"ImportSigterm", "import", "Open", Ending::Term},
    {"ImportSighup", "import", "Open", Ending::Hangup},   {"ImportSigint", "import", "Open", Ending::Interrupt},
};

class ProgramEndWithADialogOpen : public ::testing::TestWithParam<DialogEndCase> {};

TEST_P(ProgramEndWithADialogOpen, AnEditorWithADialogOpenIgnoresACloseOfItsWindowAndEndsOnASignal) {
  if (!VirtualDisplay::Available()) GTEST_SKIP() << "Xvfb is not on PATH";
  const DialogEndCase& c = GetParam();
  EditorOnADisplay e;
  ASSERT_EQ(e.Start({{"KV_VARIANT_PRESS", c.press}}, "kv-variant: pressed\n"), "");
  WindowManagerStandIn& manager = e.manager;
  // A shown window is announced to a window manager only: looked for.
  xcb_window_t dialog = 0;
  ASSERT_TRUE(WaitUntil([&] { return (dialog = manager.Find(c.title)) != 0; },
                        std::chrono::milliseconds(kBoundMs), std::chrono::milliseconds(10)))
      << "no dialog titled " << c.title << "\n" << Describe(e.editor.Finish(kBoundMs));
  const xcb_window_t window = e.Window();
  ASSERT_NE(window, 0u) << "the editor's window is not shown";
  manager.Watch(dialog);

  if (c.ending == Ending::CloseBox) {
    ASSERT_TRUE(manager.AskToClose(window));
    ASSERT_TRUE(manager.AskToClose(dialog));
    // The editor takes the two closes in turn: had it taken the first,
    // its window would have gone before the dialog.
    ASSERT_TRUE(manager.WaitUntilGone(dialog, kBoundMs)) << "the dialog stayed";
    EXPECT_EQ(manager.Find("KV710 LITE"), window) << "the window went with the dialog open";
  }
  ASSERT_TRUE(e.End(c.ending, window));
  ASSERT_TRUE(manager.WaitUntilGone(window, kBoundMs)) << "the window stayed";
  e.ExpectEndsCleanly("its window went");
}

INSTANTIATE_TEST_SUITE_P(Endings, ProgramEndWithADialogOpen, ::testing::ValuesIn(kDialogEnds),
                         CaseName<DialogEndCase>);

// The unit stops taking writes while the editor runs (a unit that hangs:
// the kernel lets each write wait about 5 s, then fails it), and the
// editor is closed while a write waits: by its close box, by SIGTERM. The
// write waiting is the first after a footswitch on the unit (the answer to
// its report, or the read it asks for), or the second report of the knob
// the user turned (the unit took the first: that frame is cut short). Its
// window goes at once, and the editor waits for its write: it is still
// there once its link has begun to stop, however long the write waits.
// Once the write has returned it ends, with status 0, by no signal,
// without a notice, and the unit is free; and it has begun no other write,
// so no second wait of the kernel's: no frame begins once the link stops,
// the frame is not written again, and no closing bytes go to a unit that
// took nothing for that long.
struct WriteWaitCase {
  const char* name;
  Ending ending;
  bool midFrame;  // the knob's write, cut short; else the footswitch's
};
void PrintTo(const WriteWaitCase& c, std::ostream* os) { *os << c.name; }

const WriteWaitCase kWriteWaitEnds[] = {
    {"FootswitchCloseBox", Ending::CloseBox, false},
    {"FootswitchSigterm", Ending::Term, false},
    {"KnobMidFrameCloseBox", Ending::CloseBox, true},
    {"KnobMidFrameSigterm", Ending::Term, true},
};

class ProgramEndWhileAWriteWaits : public ::testing::TestWithParam<WriteWaitCase> {};

TEST_P(ProgramEndWhileAWriteWaits, AnEditorClosedWhileAWriteWaitsEndsOnceTheWriteReturns) {
  if (!VirtualDisplay::Available()) GTEST_SKIP() << "Xvfb is not on PATH";
  const WriteWaitCase& c = GetParam();
  std::map<std::string, std::string> settings = {{"KV_VARIANT_STOP_TAKING_WRITES", "go"}};
  if (c.midFrame) settings["KV_VARIANT_STOP_TAKING_WRITES_AT"] = "knob";
  EditorOnADisplay e;
  ASSERT_EQ(e.Start(settings, "kv-variant: write waits\n"), "");
  const xcb_window_t window = e.Window();
  ASSERT_NE(window, 0u) << "the editor's window is not shown";
  ASSERT_TRUE(e.End(c.ending, window));
  ASSERT_TRUE(e.manager.WaitUntilGone(window, kBoundMs)) << "the window stayed";
  ASSERT_TRUE(e.editor.WaitForOut("kv-variant: link stopping\n", kBoundMs)) << Describe(e.editor.Finish(kBoundMs));
  // The port has given the write up at its limit (as the kernel's wait,
  // about 5 s, always outlasts it), and the write still waits.
  ASSERT_TRUE(e.editor.WaitForOut("kv-variant: write given up\n", kBoundMs)) << Describe(e.editor.Finish(kBoundMs));
  EXPECT_FALSE(e.editor.Ended()) << "ended with its write still waiting";
  // The write returns, failed, as the kernel ends its wait. A further
  // write would wait for a line of its own, which never comes.
  e.editor.SendLine("go");
  e.ExpectEndsCleanly("its write returned", true);
  const std::string& out = e.editor.Out();
  size_t waits = 0;
  for (size_t at = out.find("kv-variant: write waits\n"); at != std::string::npos;
       at = out.find("kv-variant: write waits\n", at + 1)) {
    ++waits;
  }
  EXPECT_EQ(waits, 1u) << "writes the unit did not take\n" << out;
}

INSTANTIATE_TEST_SUITE_P(Endings, ProgramEndWhileAWriteWaits, ::testing::ValuesIn(kWriteWaitEnds),
                         CaseName<WriteWaitCase>);

// The files below folder, as paths relative to it.
std::vector<std::string> FilesBelow(const fs::path& folder) {
  std::vector<std::string> files;
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder, ec)) {
    files.push_back(fs::relative(entry.path(), folder).string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// The editor ended by the session or its terminal as it starts, on an X
// server of the test's own: by a signal as it begins (it loads its
// pictures first), by one as it opens the unit (before its windows), and
// by one while its start-up read waits for the unit's answer (its loading
// dialog up). The signal is taken at once, and then the editor ends as
// its close ends it: with status 0, by no signal, without a notice. One
// that came before the unit was opened keeps it from being opened, one
// that came before the windows keeps them from being shown, and one that
// came during the read ends the editor while the unit still holds its
// answer (the read never ends: no window but the loading dialog is ever
// shown); after each the unit is free and the editor's folder holds what
// it held. How soon it ends is the machine's: the bound only tells an
// editor that hangs.
enum class When { AsItBegins, AsItOpensTheUnit, DuringTheStartUpRead };
struct StartEndCase {
  const char* name;
  int signal;
  When when;
};
void PrintTo(const StartEndCase& c, std::ostream* os) { *os << c.name; }

const StartEndCase kStartEnds[] = {
    {"SigintAsItBegins", SIGINT, When::AsItBegins},
    {"SigtermAsItBegins", SIGTERM, When::AsItBegins},
    {"SigintAsItOpensTheUnit", SIGINT, When::AsItOpensTheUnit},
    {"SighupAsItOpensTheUnit", SIGHUP, When::AsItOpensTheUnit},
    {"SigintDuringTheStartUpRead", SIGINT, When::DuringTheStartUpRead},
    {"SigtermDuringTheStartUpRead", SIGTERM, When::DuringTheStartUpRead},
    {"SighupDuringTheStartUpRead", SIGHUP, When::DuringTheStartUpRead},
};

class ProgramEndAsItStarts : public ::testing::TestWithParam<StartEndCase> {};

TEST_P(ProgramEndAsItStarts, AnEditorEndedAsItStartsEndsWithoutGoingOnWithItsStart) {
  if (!VirtualDisplay::Available()) GTEST_SKIP() << "Xvfb is not on PATH";
  const StartEndCase& c = GetParam();
  VirtualDisplay display;
  ASSERT_TRUE(display.Start());
  TempDir runtime("kv_runtime");
  ProgramTree tree;
  MakeTree(tree, kPrograms[1], KV_EDITOR_VARIANT, true);
  const fs::path unit = MakeUnitFile(tree.dir);
  auto env = VariantEnv(unit);
  env.erase("QT_QPA_PLATFORM");
  env["DISPLAY"] = display.Name();
  env["XDG_RUNTIME_DIR"] = runtime.Str();
  env["ASAN_OPTIONS"] = SanitizerAtEndOptions();
  switch (c.when) {
    case When::AsItBegins: env["KV_VARIANT_END_AT_START"] = std::to_string(c.signal); break;
    case When::AsItOpensTheUnit: env["KV_VARIANT_END_AT_OPEN"] = std::to_string(c.signal); break;
    case When::DuringTheStartUpRead: env["KV_VARIANT_HOLD_STARTUP_READ"] = "40"; break;
  }
  const bool duringRead = c.when == When::DuringTheStartUpRead;
  const std::vector<std::string> before = FilesBelow(tree.dir.Path());
  WindowManagerStandIn manager;
  ASSERT_TRUE(manager.Connect(display.Name()));
  manager.WatchNewWindows();
  Program editor;
  ASSERT_TRUE(editor.Start(tree.program.string(), "/", BareEnvironment(env), {unit.string()}));
  const std::string said = duringRead ? "kv-variant: read held\n" : "kv-variant: signal raised\n";
  ASSERT_TRUE(editor.WaitForOut(said, kBoundMs)) << Describe(editor.Finish(kBoundMs));
  if (duringRead) {
    EXPECT_FALSE(UnitFree(unit)) << "the editor does not hold the unit";
    editor.Signal(c.signal);
  }
  // The held answer never comes: its input stays open, no "go".
  const RunResult r = editor.Finish(kBoundMs, true);
  EXPECT_FALSE(r.timedOut) << "never ended after the signal\n" << Describe(r);
  EXPECT_TRUE(r.exited) << Describe(r);
  EXPECT_FALSE(r.signaled) << Describe(r);
  EXPECT_EQ(r.exitCode, 0) << Describe(r);
  EXPECT_TRUE(NoBoxes(r)) << Describe(r);
  const char* opened = c.when == When::AsItBegins ? "kv-variant: unit opened 0 times\n"
                                                  : "kv-variant: unit opened 1 times\n";
  EXPECT_NE(r.out.find(opened), std::string::npos) << Describe(r);
  if (duringRead) {
    EXPECT_EQ(manager.WindowsShown(), 1) << "the loading dialog alone, and no window after it";
  } else {
    EXPECT_EQ(manager.WindowsShown(), 0) << "a window was shown after the signal";
  }
  EXPECT_TRUE(UnitFree(unit));
  EXPECT_EQ(FilesBelow(tree.dir.Path()), before) << "left behind";
}

INSTANTIATE_TEST_SUITE_P(Endings, ProgramEndAsItStarts, ::testing::ValuesIn(kStartEnds), CaseName<StartEndCase>);

// The launcher's update window ended by the session or its terminal, by
// SIGTERM, SIGHUP and SIGINT: ready to update, it ends as its close button
// ends it; while an update runs, the update goes on to its end (the unit
// gets the update whole) and then the program ends by itself, without the
// close button.
// Either way it ends with status 0, by no signal, without a notice, and
// the unit is free.
TEST(ProgramEnd, TheLaunchersUpdateWindowEndedByTheSessionEndsOnceNoUpdateRuns) {
  struct Case {
    const char* what;
    int signal;
    bool duringUpdate;
    const char* endFrames;  // that reached the unit
  };
  const Case cases[] = {
      {"SIGTERM, ready to update", SIGTERM, false, "kv-variant: end frames 0\n"},
      {"SIGHUP, ready to update", SIGHUP, false, "kv-variant: end frames 0\n"},
      {"SIGTERM during the update", SIGTERM, true, "kv-variant: end frames 1\n"},
      {"SIGHUP during the update", SIGHUP, true, "kv-variant: end frames 1\n"},
      {"SIGINT, ready to update", SIGINT, false, "kv-variant: end frames 0\n"},
      {"SIGINT during the update", SIGINT, true, "kv-variant: end frames 1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LauncherTree launcher;
    MakeLauncherTree(launcher);
    auto env = VariantEnv(launcher.unit, "update");
    Program program;
    RunResult r;
    if (c.duringUpdate) {
      env["KV_VARIANT_END_DURING_UPDATE"] = std::to_string(c.signal);
      r = RunProgram(launcher.tree.program.string(), "/", BareEnvironment(env), kBoundMs);
    } else {
      env["KV_VARIANT_HOLD"] = "1";
      RunResult early;
      const std::unique_ptr<Program> held =
          StartUntilReady(launcher.tree.program, env, {}, &early);
      ASSERT_TRUE(held) << Describe(early);
      EXPECT_FALSE(UnitFree(launcher.unit)) << "the update window does not hold the unit";
      held->Signal(c.signal);
      r = held->Finish(kBoundMs, true);
    }
    EXPECT_FALSE(r.timedOut) << Describe(r);
    EXPECT_TRUE(r.exited) << Describe(r);
    EXPECT_FALSE(r.signaled) << Describe(r);
    EXPECT_EQ(r.exitCode, 0) << Describe(r);
    EXPECT_TRUE(NoBoxes(r)) << Describe(r);
    EXPECT_NE(r.out.find(c.endFrames), std::string::npos) << Describe(r);
    EXPECT_TRUE(UnitFree(launcher.unit));
  }
}

// A box a program shows as it starts, before its window, ended by the
// session or its terminal, by SIGTERM, SIGHUP and SIGINT: the editor's "No
// such device" box (a device path that names nothing), the launcher's
// "Device could not be identified!" box (no unit on the bus), and either
// program's box about its missing pictures. Once the box is shown (on an
// X server of the test's own, where a window manager stand-in finds it by
// its title), the signal closes it as its OK button does: the program
// ends, by no signal, with the status the README gives for that box (1,
// and 0 for "Device could not be identified!"), having said the box's line
// and no other.
enum class Box { NoSuchDevice, NotIdentified, NoPictures };
struct StartUpBoxCase {
  const char* name;
  const ShippedProgram* program;
  Box box;
  int status;
};
void PrintTo(const StartUpBoxCase& c, std::ostream* os) { *os << c.name; }

const StartUpBoxCase kStartUpBoxes[] = {
    {"TheEditorsNoSuchDevice", &kPrograms[1], Box::NoSuchDevice, 1},
    {"TheLaunchersDeviceCouldNotBeIdentified", &kPrograms[0], Box::NotIdentified, 0},
    {"TheEditorsMissingPictures", &kPrograms[1], Box::NoPictures, 1},
    {"TheLaunchersMissingPictures", &kPrograms[0], Box::NoPictures, 1},
};

class ProgramEndOfAStartUpBox : public ::testing::TestWithParam<StartUpBoxCase> {};

TEST_P(ProgramEndOfAStartUpBox, AStartUpBoxEndedByTheSessionEndsTheProgramAsItsCloseDoes) {
  if (!VirtualDisplay::Available()) GTEST_SKIP() << "Xvfb is not on PATH";
  const std::string missingDevice = "/nonexistent/hidraw99";
  const StartUpBoxCase& c = GetParam();
  const ShippedProgram& shipped = *c.program;
  VirtualDisplay display;
  ASSERT_TRUE(display.Start());
  TempDir runtime("kv_runtime");
  for (const int sig : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(strsignal(sig));
    // The shipped programs, but for the launcher looking for the unit:
    // its variant, with no unit on its bus, whatever this machine has.
    const bool variant = c.box == Box::NotIdentified;
    ProgramTree tree;
    MakeTree(tree, shipped, variant ? shipped.variant : shipped.file,
             c.box != Box::NoPictures);
    std::map<std::string, std::string> env = {{"DISPLAY", display.Name()},
                                              {"XDG_RUNTIME_DIR", runtime.Str()},
                                              {"ASAN_OPTIONS", SanitizerAtEndOptions()}};
    if (variant) env["KV_VARIANT_BOXES"] = "shown";
    std::vector<std::string> args;
    std::string line;
    switch (c.box) {
      case Box::NoSuchDevice:
        args = {missingDevice};
        line = NoSuchDeviceLine(missingDevice);
        break;
      case Box::NotIdentified:
        line = BoxLine(shipped.name, shipped.caption, kNotFoundText);
        break;
      case Box::NoPictures:
        line = MissingPicturesLine(shipped.name, shipped.caption, tree.img.string() + "/",
                                   shipped.firstImage);
        break;
    }
    WindowManagerStandIn manager;
    ASSERT_TRUE(manager.Connect(display.Name()));
    Program program;
    ASSERT_TRUE(program.Start(tree.program.string(), "/", BareEnvironment(env), args));
    // A shown window is announced to a window manager only: looked for.
    xcb_window_t box = 0;
    ASSERT_TRUE(WaitUntil([&] { return (box = manager.Find(shipped.caption)) != 0; },
                          std::chrono::milliseconds(kBoundMs), std::chrono::milliseconds(10)))
        << "no box titled " << shipped.caption << "\n" << Describe(program.Finish(kBoundMs));
    program.Signal(sig);
    // A box the signal did not close waits for its OK button for ever:
    // the bound tells that, not how soon the program ends.
    const RunResult r = program.Finish(kBoundMs, true);
    EXPECT_FALSE(r.timedOut) << "the box stayed after the signal\n" << Describe(r);
    EXPECT_TRUE(r.exited) << Describe(r);
    EXPECT_FALSE(r.signaled) << Describe(r);
    EXPECT_EQ(r.exitCode, c.status) << Describe(r);
    EXPECT_EQ(Boxes(r), std::vector<std::string>{line}) << Describe(r);
  }
}

INSTANTIATE_TEST_SUITE_P(Endings, ProgramEndOfAStartUpBox, ::testing::ValuesIn(kStartUpBoxes),
                         CaseName<StartUpBoxCase>);

}  // namespace
