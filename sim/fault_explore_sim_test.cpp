// A randomised exploration of faults between the link and the simulated
// unit, run by hand (tools/explore-faults.sh, one seed per process): it is
// disabled in the test run, because its runs depend on thread timing and
// take minutes.
//
// Each run starts the editor's link against a fresh unit, with the link's
// own reply waits and chain limits, and walks the start-up and a few chains
// chosen by its seed. The unit plays its own edit buffer beside its slots,
// as the device does: its reads of the current preset answer from that
// buffer, a knob turned on it changes that buffer alone. Its presets hold
// VOL words beyond the four its VOL report carries, each preset its own,
// MERGE data of their own also with no pedal in MERGE mode (which the
// start-up does not read), and often a TONE CAP kind word unlike the kind
// of their capture slot's capture; half the runs start on a preset with a
// pedal in MERGE mode. The test's
// thread is the editor's UI thread: the link's messages go to the main
// window's own procedure, whose handlers
// show their notices (scripted message boxes, read back), write the
// exported files and give the busy lock back; the wait cursor is that busy
// lock, as the link's wait-cursor hook sets it in the editor. A preset
// that enters the editor's copies has TONE CAP switched off while its
// capture is not active, as the editor derives it there. The chains
// start as the user starts them, through the window's press handlers and
// the scripted dialogs:
//   - an export of the current preset (Export, its "Save as" chooser) or of
//     several presets selected in the preset list with Ctrl into a folder
//     ("Select Dir"), each with the capture fetch of its capture slot;
//   - a save (Save, the save dialog: a slot picked, a name typed), also
//     pressed while the unit's edit buffer is a preset the editor does not
//     show (the unit loaded it without a report the editor took; the user
//     is quicker than the window's timer that begins the read), and pressed
//     while the sender waits for the answer to a switch the user turned,
//     sometimes with another switch not yet sent, the unit loading or
//     storing a preset before the save's part 1 can go out;
//   - an import of one or of several preset files written to disk (Import,
//     the chooser, the files read; the TONE CAP overlay or the Replace
//     prompt answered when the import asks about a capture, the unit
//     sometimes storing its edit buffer while that question is open), often
//     with a switch turned or a MERGE cell edited in the editor at one of its
//     chunks (for several presets often the unit's current slot among them,
//     and the edit at its chunks or beside them), the unit then often
//     stopping to answer before the import took the edit's part;
//   - an upload of one or several impulse responses (the load icon of a CAB
//     user slot and its chooser); of DS and NR files, which no window road
//     starts: several through the files part's chooser, one as the user
//     slot list leaves it;
//   - a clear of a CAB user slot (its clear icon), and of a DS/OD or AMP
//     user slot, which no window road starts (the link's starter);
//   - the factory reset (the SYSTEM page's reset button, its confirmation
//     answered Yes, sometimes No);
//   - a looper upload or download (the link's starters);
//   - a read of the unit's edit buffer, which the link asks for and the
//     window begins (the link's own read), sometimes of a preset the unit
//     loaded without a report the editor took, sometimes after a MERGE cell
//     the user edited on a preset with a pedal in MERGE mode;
//   - the preset list's road: a switch turned, another preset pressed,
//     "save it?" answered Yes (sometimes pressed while the sender waits for
//     the answer to another switch's write, a third switch not yet sent);
//     the save, then the selection and the read of the unit's edit buffer
//     that may follow it, which are the chain's frames too;
//   - another preset pressed in the list ("save it?" answered No where it
//     asks): its selection and the read that may follow it; sometimes
//     pressed while the sender waits for the answer to a switch's write,
//     with another switch not yet sent, or with a read of the link's own
//     begun right after the press, whose first part is answered before the
//     selection goes out; or the selection's answers to its first two sends
//     lost and the third's taken as the sender gives the request up, a
//     switch turned right then;
//   - a press or a save while the unit's preset is in doubt: the unit
//     silent through a pick in the list and the read its give-up asks for
//     (its frames lost, or its answers), then, while it is still silent or
//     once it answers again having sent nothing, the FX LOOP switch
//     pressed, a save through the Save button's dialog on the slot it
//     proposes, or another row pressed and "save it?" answered Yes (the
//     saves after a knob the unit turned while silent; sometimes the preset
//     picked holds what the unit played, the unit having stored it there);
//   - the user's edit in the editor on a free link, a module's switch or a
//     MERGE cell, whose write is the chain's frame: the unit's act there
//     comes while that write is on its way; or that write's answer is lost
//     or late (past one resend, past every resend), the user edits the same
//     field again meanwhile, and the unit edits the same record or cell
//     itself before it acts on that second write (whose own answer is
//     lost), its report coming while the second write is unanswered; or
//     the unit loses, repeats, delays or corrupts the answer to a switch's
//     write, and the user turns that switch again 0 to 5 times meanwhile.
// Each kind of chain has its rules in one place (kChains): its
// frames, its road, what the unit's own acts mean for it and what its end
// must show.
// At a frame of each chain, named by what it carries ("save part 3",
// "import of slot 25 chunk 6"), the unit does one thing before it acts on
// it: it stores a preset its edits made (in the chain's slot or another)
// or its edit buffer as it is (in another slot), or, while an import of
// several presets writes a slot, the imported file's own record with its
// edit buffer's MERGE data into that slot, changes its current
// preset by a footswitch (also of the preset already current, which loads
// its slot again), turns a knob (alone, or 1 to 20 ms after a footswitch,
// its reports then paced as on the wire, or 1 to 20 ms before a footswitch
// of the preset already current, both within one read when a read runs),
// moves its VOL pedal (its VOL report: the switch and words 0 .. 3), edits
// its preset tempo, a pedal's assignment, a CTRL switch or a MERGE cell
// (during saves and the user's edit), changes its page, drops, repeats, delays or corrupts its
// answer or sends a late answer to another request in its place, holds its
// answer until the chain has ended, stops answering, vanishes, aborts a
// looper import (0x72), answers a request late past the sender's resend
// and changes its preset before it answers the repeat. Or the port fails
// the write of a report of the frame (often a chunk's, an upload's part, a
// looper frame, past its first report) at once, or holds it 150 to 1200 ms
// and then lets it reach the unit or never. Or it makes one of
// its own acts (a knob, the VOL pedal, a footswitch, an edit during saves)
// after it acted on the frame and before its answer to it goes out, so
// that its report comes ahead of an answer it made before the act (a knob
// turned on the preset the selection loaded, before the selection's
// answer). Or the user clicks, through the window's own press handlers,
// the toolbar's Import, Export or Save button or the upload or clear icon
// of a CAB user slot; or the user, during reads, exports and saves (a drag
// going on under the busy lock), turns a switch or edits a MERGE cell in
// the editor, as the MERGE panel does, or turns a switch and the unit
// reports a store of its edit buffer, or a footswitch, while that switch is
// not yet sent;
// or turns a switch while the sender
// waits for the answer to a read's part 4, held in its write of the
// request until the link has taken that answer, so that the read takes its
// record with the switch not yet sent. Or the unit stores its edit buffer
// into another slot while the window runs a nested loop (a dialog of the
// user's open) from then until the chain has ended: the link wants that
// slot's MERGE data read back then. After every chain the run checks what
// the user and the unit see:
//   - once the link rests, the unit's framing is at a frame boundary: it
//     holds no bytes of a frame not yet whole;
//   - the chain ended once: one end message, the notices its outcome shows
//     with their words (a failed save's by what ended it: the unit stopped
//     answering the save, a preset changed on the unit during it, or
//     neither and the unit's edit buffer was not what the window showed),
//     the busy lock back, no chain left claimed;
//   - a success only where the unit holds it: a save's slot holds the
//     preset the unit held when the user saved, under the typed name; each
//     exported file, read back, holds the unit's preset of its slot, its
//     MERGE data and the capture the unit holds (also of a slot a chain
//     left unfinished, which the export reads), and no preset was loaded
//     on the unit while the export read its current preset; the imported
//     presets, their MERGE data and capture are in the unit (a one-preset
//     import in its edit buffer, on whatever chunk the unit acted, with a
//     knob turned on the unit that the import did not write over); the
//     uploaded files in its user slots; a cleared slot cleared by the unit;
//     the reset received by the unit; the looper audio whole;
//   - a failure only where a fault that touched the chain's own frames
//     explains it: the unit stopped answering or vanished; the port held a
//     report of its frame past its limit and never let it land (the job
//     then says that the editor could not send to the unit); it lost the reply
//     to the chain's last request (nothing of the chain was sent after it);
//     it still held the reply when the chain ended; it loaded a preset
//     while an export read its current preset; a save's slot does not hold
//     the user's preset after the unit acted on what it holds (a store of
//     its edit buffer into another slot never explains it), the unit loaded
//     or stored a preset while the save waited to send its part 1, or the
//     edit copy the user saved was not the unit's edit buffer; it aborted a
//     looper import; or an upload file cannot be read. A chain that fails
//     otherwise is a problem, whatever the fault's kind;
//   - once the link has ended every chain and every read of its own (of
//     the unit's edit buffer, of a slot's MERGE data), the edit copy is the
//     unit's edit buffer, whole, knob included, the current MERGE rows are
//     its MERGE data, and the editor's current preset index the unit's; a
//     knob turned on the unit is still in its edit buffer unless the
//     chain's own transfer, or a write of the user's of the same record the
//     unit acted on after the knob, wrote over it there, and a switch the
//     user turned or a MERGE cell the user edited reached it (also one made
//     on an imported preset once the import had taken its part); an edit
//     made on a preset the editor then left never reaches the unit: one
//     unsent when the unit reported a load, one unsent at a pick answered
//     No, one made while an import wrote the unit's edit buffer before the
//     import took its part (the record at chunk 4, the MERGE data at chunk
//     8), whether or not the import ended; where that edit
//     buffer's record or MERGE data (where a pedal is in MERGE mode) differ
//     from the unit's slot of its current preset and no slot holds them,
//     the preset is marked modified
//     (a press on another preset would drop them without asking); the bank
//     slots each one whole preset, each bank slot the chain did not leave
//     unfinished equals the unit's (a kind word the editor fixed up by a
//     kind the unit held in the preset's capture slot), each capture slot
//     is marked with the kind of the capture the unit holds there (or the
//     kind before a failed import the unit took part of), and the MERGE
//     rows of every slot a chain or the unit changed are the unit's where a
//     pedal of its preset is in MERGE mode (the same after the start-up and
//     the last factory reset); the unit received no write of the TONE CAP
//     record, which nobody edits (its bytes are derived); what a chain
//     the unit stopped answering left unfinished (the edit buffer, a slot,
//     a capture slot's kind) excuses the edit copy, the bank slot or the
//     kind mark only until the unit has
//     answered a job of the link's to its end, with every request of that
//     step: then the link has read it again, and it is the unit's;
//   - every settings block the editor counts as known (the output
//     equaliser, the CTRL switches' global part, the system block, the
//     MIDI tables, the global tempo with the VOL position and the pedal
//     settings) is what the unit holds;
//   - a save succeeds only where the slot holds the record and the MERGE
//     data the user saved (as the save left the slot: a store of the unit's
//     into it after the save's last part is no part of the save), and the
//     record the window showed when the user saved; no part of a save goes
//     out after the unit loaded or stored a preset while the save waited to
//     send its part 1; the list's selection goes out after its save
//     happened, and never after one that did not;
//   - no read of the link's own begins while the window runs a nested
//     loop or shows the import's capture question, and one the link wanted
//     as the loop ended begins after it;
//   - while a chain runs, the wait cursor, the busy lock that drops every
//     press, is up at every turn of the window; a press made then does
//     nothing: one that starts a chain, opens a chooser or dialog, shows a
//     box or changes what the chains use is a problem whether or not the
//     wait cursor shows;
//   - no doubt of which preset the unit has current outlives the unit's
//     last silence (it stopped answering a chain: silent, gone, the answer
//     to the chain's last request lost or held past its end) by more than
//     one read: once the unit has answered again since and the link rests
//     (one read of its edit buffer, 0x87 part 1, is what that takes), the
//     preset the window names and the record it shows are the unit's, and
//     a save pressed then is not refused for the doubt (the window takes
//     the press, and the save does not end before its part 1 goes out
//     where no act of the unit's explains it); a save pressed while the
//     doubt's read is wanted and has not begun is refused (no dialog, no
//     question, no notice, no save frame nor selection, the slot as it was);
//   - one doubt costs one read of the unit's edit buffer (0x87 part 1 as the
//     unit received it), two where once the first read had begun another
//     write of its code went out or an answer of it came: in an edit whose
//     one fault was the unit's in answering its write;
//   - a press or a save while the unit's preset is in doubt: the press is
//     refused (the window shows no change, the unit gets no write of it and
//     its edit buffer stays as it was); a save stores only where the unit
//     plays the preset the window named and holds what it showed, else it
//     sends no part, leaves the slot as it was and says so (the unit did
//     not answer, or held other data than the editor showed), and the
//     list's Yes goes on to the row pressed only after a save that stored;
//     once the unit answers again the window names and shows the preset it
//     plays, after one read of its edit buffer at most;
//   - a later chain still works (the run ends with a factory reset that must
//     succeed).
// The user presses (a chain's road, the probe's reset) once the link rests:
// no chain runs, no read of the link's own is wanted, the wait cursor is
// down, the sender waits for nothing, and the unit has nothing on its way
// (it has answered every frame, and the link has taken every frame it
// sent); no turn of the window, which alone begins a read of the link's
// own, comes between that look and the press.
// A unit that vanishes must give the disconnect notice once and let the
// link threads end: a wait of the window's ends within 1.5 s of the link's
// stop, the link's threads within 5 s.
//
// Every problem is printed as "seed N: <what> [<steps so far>]" when it is
// found, each step as "seed N at: <steps so far>" when it starts, and the
// run as "seed N: ran <steps>" at its end.
//
// Environment: KV_EXPLORE_SEEDS (runs, default 20), KV_EXPLORE_FIRST_SEED
// (default 1), KV_EXPLORE_CHAINS (chains per run, default 4),
// KV_EXPLORE_VERBOSE (1: print each run's steps), KV_EXPLORE_SETTLE_MS (how
// long the edit copy may take to become the unit's edit buffer after a
// chain, default 30000); KV_EXPLORE_ONLY_CHAIN and KV_EXPLORE_ONLY_FAULT
// (the index of a chain of enum Chain, of a fault of enum Fault: every
// step runs that one, to try a check against one kind of step).
//
// This file holds the run itself (the link set up, the start-up, the steps,
// the probe); its other parts, each named by what it drives or checks, are
// listed in fault_explore_run.h.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "catalogue/merge_store.h"
#include "catalogue/preset_record.h"
#include "catalogue/state_mutex.h"
#include "catalogue/text_codec.h"
#include "editor/editor_hooks.h"
#include "editor/editor_wiring.h"
#include "entry/save_preset.h"
#include "files/capture_import.h"
#include "files/file_choosers.h"
#include "files/files_entry.h"
#include "files/mo_file.h"
#include "files/preset_export.h"
#include "input/input_hooks.h"
#include "input/input_state.h"
#include "input/pointer_input.h"
#include "link/chain_flags.h"
#include "link/chain_starters.h"
#include "link/device_link.h"
#include "link/link_hooks.h"
#include "link/link_reset.h"
#include "link/link_state.h"
#include "link/link_threads.h"
#include "link/link_ui_state.h"
#include "link/looper_transfer.h"
#include "link/receiver.h"
#include "link/record_writes.h"
#include "link/sender.h"
#include "link/sync_state.h"
#include "link/time_limits.h"
#include "link/transfer_chain.h"
#include "link/transfer_state.h"
#include "link/unit_picture.h"
#include "link/user_file_services.h"
#include "panel/paint_tone_cap.h"
#include "platform/hid/hid_port.h"
#include "platform/hid/memory_port.h"
#include "platform/window/file_dialogs.h"
#include "platform/window/main_window.h"
#include "platform/window/message_box.h"
#include "platform/window/nested_loop.h"
#include "platform/window/save_preset_dialog.h"
#include "sim/fault_explore_records.h"
#include "sim/fault_explore_run.h"
#include "sim/sim_device.h"
#include "sim/sim_unit.h"
#include "sim/sim_writes.h"
#include "sim/writes_fixture.h"
#include "ui/drop_down_list.h"

namespace fault_explore {

void ExploreRun::SetUpLink() {
  rig_.port = std::make_shared<hid::MemoryPort>();
  rig_.tap = std::make_shared<TapPort>(rig_.port);
  rig_.unit = std::make_unique<SimUnit>(rig_.port);
  rig_.device = std::make_unique<SimDevice>(*rig_.unit);
  rig_.writes = std::make_unique<SimWrites>(*rig_.unit);
  ResetLinkState();
  ResetSyncState();
  ResetLinkUiRefs();
  ResetSharedRecords();
  ResetTransferState();
  ResetLooperTransfer();
  g_ReceiveQueue.clear();
  {
    std::lock_guard<std::mutex> lock(g_Window.mu);
    g_Window.queue.clear();
  }
  g_Window.gone = 0;
  g_Window.downloadActive = 0;
  g_CtrlHeld = false;

  // The editor's wiring of the link: the wait cursor is the window's busy
  // lock, the pointer input's values are the link's references. The calls
  // into windows this test has not made do nothing; the messages are queued
  // for the window's procedure.
  ResetLinkHooks();
  WireLinkHooks();
  ResetLinkUiState();
  ResetInputState();
  ResetDropDownLists();
  InitDropDownLists();
  platform::SetBusy(false);
  g_LinkHooks.postToMainWindow = Post;
  g_LinkHooks.deviceGone = [] { g_Window.gone.fetch_add(1); };
  g_LinkHooks.hideValueEditBox = [] {};
  g_LinkHooks.stepLoadingProgress = [] {};
  g_LinkHooks.loadingNotIdentified = [] {};
  g_LinkHooks.closeOwnFileDialogs = [] {};
  g_LinkHooks.setLooperDownload = [](int active, uint32_t start) {
    if (active != 0) g_Window.downloadStart = start;
    g_Window.downloadActive = active;
  };
  g_LinkHooks.touchLooperDownload = [](uint32_t tick) { g_Window.downloadStart = tick; };
  // The link's derivation of a preset that enters the edit copy, as the
  // editor wires it: TONE CAP switched off while its capture is not active.
  g_LinkHooks.syncToneCapState = SyncToneCapState;
  // The window's calls into the pointer input, the files and value entry.
  ResetEditorHooks();
  g_EditorHooks.lButtonDown = OnMainLButtonDown;
  g_EditorHooks.lButtonUp = OnMainLButtonUp;
  g_EditorHooks.exportPresets = ExportSelectedPresets;
  g_EditorHooks.resetLooperUpload = [] { CancelLooperUpload(); };
  g_EditorHooks.abandonLooperDownload = [] { return AbandonLooperDownload(); };
  ResetInputHooks();
  g_InputHooks.importPresetFiles = ImportPresetFilesIntoUnit;
  g_InputHooks.importCaptureSource = ImportCaptureSource;
  g_InputHooks.showSavePresetDialog = [] { ShowSavePresetDialog(); };
  g_InputHooks.keyHeld = [](int key) { return key == kVirtualKeyControl && g_CtrlHeld.load(); };
  ResetListHooks();
  g_ListHooks.chooseIrFile = [](std::u16string* names) {
    return ChooseIrFile(*reinterpret_cast<std::u16string(*)[kUserFileTexts]>(names));
  };
  // The impulse responses are read as the upload batch reads them.
  g_ListHooks.loadIrWavFile = [](int32_t* dst, const std::u16string& path, char* title) {
    return g_UserFileServices.loadIrWavFile(dst, path, title) != 0 ? 1 : 0;
  };
  g_ListHooks.showWarning = [](const std::u16string& text, const std::u16string& caption) {
    platform::ShowMessage(text, caption, platform::MessageOk | platform::MessageIconWarning);
  };
  platform::ScriptMessageAnswers({});
  platform::ScriptChooserAnswers({});
  platform::ScriptSavePresetDialogs({});
  platform::TakeShownMessages();
  platform::TakeChooserTitles();
  platform::TakeSavePresetDialogRuns();
  g_PumpingWindow = &window_;
  window_.onExportRead = [this] { ends_.NoteExportRead(); };
  g_CaptureFetchPump = PumpWindowFor;

  InstallFakeUserFiles();
  // The link's own reply waits and chain limits.
  g_ReplyWaitMs.store(kReplyWaitMs);
  g_ChainReplyLimitMs.store(kChainReplyLimitMs);
  g_LooperChunkAckMs.store(1000);
  g_DeviceLink.Attach(rig_.tap);
  // One unit with its own edit buffer, loaded from its current preset: its
  // read side answers the start-up and the reads of that buffer, its write
  // side every write, store and transfer. Its presets hold VOL words beyond
  // the four its report carries, each preset its own; half the runs start
  // on a preset with a pedal in MERGE mode, whose MERGE data count in the
  // modified mark.
  SimDeviceData& data = rig_.device->Data();
  for (int s = 0; s < kSimPresetCount; ++s) {
    for (int w = 4; w < kVolWordsHeld; ++w) {
      data.presets[s].modules[ModuleVol - 1].words[w] = static_cast<uint16_t>(1 + (s * 31 + w * 7) % 997);
    }
  }
  // A preset with no pedal in MERGE mode holds MERGE data too (the unit
  // keeps them when such a preset is stored), which the start-up does not
  // read: they are unknown to the editor, not its default rows.
  for (int s = 0; s < kSimPresetCount; ++s) {
    if (PedalInMergeMode(data.presets[s])) continue;
    for (int i = 0; i < kSimMergeFlatSize; ++i) data.merge[s][i] = static_cast<uint8_t>(s + i * 11);
  }
  // A preset holds the kind word it was stored with, which the editor
  // derives from the kind of its capture slot's capture: often another,
  // where the capture there was replaced since.
  for (int s = 0; s < kSimPresetCount; ++s) {
    ModuleRecord& tc = data.presets[s].modules[ModuleToneCap - 1];
    const int c = tc.model - 1;
    if (c < 0 || c >= kSimToneCapSlots || data.toneCapKinds[c] >= 3 || !rig_.Chance(30)) continue;
    tc.words[kToneCaptureKindWord] = static_cast<uint16_t>((data.toneCapKinds[c] + 1 + rig_.Pick(2)) % 3);
  }
  if (rig_.Chance(50)) {
    do {
      data.currentPreset = rig_.Pick(kSimPresetCount);
    } while (!PedalInMergeMode(data.presets[data.currentPreset]));
  }
  rig_.device->InstallStartupReplies();
  rig_.writes->Install();
  rig_.writes->Join(*rig_.device);
  notes_.known.assign(kSimPresetCount, {});
  notes_.all.clear();
  notes_.allNames.clear();
  for (int s = 0; s < kSimPresetCount; ++s) {
    notes_.known[s].push_back(rig_.device->Data().presets[s]);
    notes_.all.push_back(rig_.device->Data().presets[s]);
    notes_.allNames.push_back("the unit's preset " + std::to_string(s));
  }
}

void ExploreRun::TearDownLink() {
  StopLink();
  const auto stopped = Clock::now();
  auto joined = std::async(std::launch::async, [] { JoinLinkThreads(); });
  if (joined.wait_for(std::chrono::milliseconds(kLinkThreadsEndMs)) != std::future_status::ready) {
    rig_.Problem("the link threads did not end within " + std::to_string(kLinkThreadsEndMs) + " ms of the stop");
  }
  if (joined.wait_for(std::chrono::seconds(30) - (Clock::now() - stopped)) != std::future_status::ready) {
    rig_.Problem("the link threads did not end");
    std::abort();  // nothing to recover: the threads would outlive the run
  }
  rig_.unit->Stop();
  rig_.writes->Stop();
  g_DeviceLink.Attach(nullptr);
  g_PumpingWindow = nullptr;
  g_CaptureFetchPump = PumpMessagesFor;
  UnwireEditor();
  platform::SetBusy(false);
  platform::StopSavePresetDialogScript();
  platform::StopChooserScript();
  platform::StopMessageScript();
  ResetUserFileServices();
  ResetLooperTransfer();
  ResetTransferState();
  ResetLinkState();
  ResetSyncState();
  g_ReplyWaitMs.store(kReplyWaitMs);
  g_ChainReplyLimitMs.store(kChainReplyLimitMs);
  g_LooperChunkAckMs.store(1000);
}

bool ExploreRun::StartChain(int chain) {
  const int framesBefore = ChainFrames(rig_, chain);
  // A save pressed from here on: whether the unit had answered again since
  // its last silence, the link at rest since; the save frames and the slot
  // before it.
  in_.doubtShouldBeOver = checks_.UnitAnsweredSinceSilence();
  in_.savesBefore = rig_.unit->CountFrames(0xA5);
  in_.slotBefore = rig_.UnitSlot(in_.slot);
  window_.KeepShown();
  window_.shown.clear();
  window_.titles.clear();
  window_.dialogs.clear();
  const ChainRules& rules = kChains[chain];
  if (!(roads_.*rules.start)()) return false;
  // What the user's road showed before the chain ran; the chain's own
  // notices come after it (also those shown from a press the road made
  // while the sender waited on).
  window_.KeepShown();
  const size_t road = std::min(in_.roadShown, window_.shown.size());
  const std::vector<platform::ShownMessage> shown(window_.shown.begin(),
                                                  window_.shown.begin() + static_cast<std::ptrdiff_t>(road));
  window_.shown.erase(window_.shown.begin(), window_.shown.begin() + static_cast<std::ptrdiff_t>(road));
  if (chain == kReset) {
    if (shown.size() != 1 || Utf16ToUtf8(shown[0].text) != kResetQuestion.text ||
        Utf16ToUtf8(shown[0].caption) != kResetQuestion.caption) {
      std::string what = "reset: the reset button asked";
      for (const platform::ShownMessage& s : shown) what += " " + Quoted(s.text);
      rig_.Problem(what + ", not " + Quoted(kResetQuestion.text));
    }
  } else if (chain == kSaveFromList) {
    if (shown.size() != 1 || Utf16ToUtf8(shown[0].text) != kSaveItQuestion.text ||
        Utf16ToUtf8(shown[0].caption) != kSaveItQuestion.caption) {
      std::string what = "list save: the press of another preset asked";
      for (const platform::ShownMessage& s : shown) what += " " + Quoted(s.text);
      rig_.Problem(what + ", not " + Quoted(kSaveItQuestion.text));
    }
  } else if (chain == kSelect && shown.size() == 1 && Utf16ToUtf8(shown[0].text) == kSaveItQuestion.text &&
             Utf16ToUtf8(shown[0].caption) == kSaveItQuestion.caption) {
    // The preset left was modified: "save it?", answered No.
  } else if (chain == kInDoubt) {
    // The pick through the silence and the list's press ask "save it?"
    // where the preset is modified, and nothing else.
    for (const platform::ShownMessage& s : shown) {
      if (Utf16ToUtf8(s.text) != kSaveItQuestion.text) {
        rig_.Problem("in doubt: the user's road showed " + Quoted(s.text));
      }
    }
  } else if (!shown.empty() && !IsImport(chain)) {
    std::string what = std::string(kChains[chain].name) + ": the user's road showed";
    for (const platform::ShownMessage& s : shown) what += " " + Quoted(s.text);
    rig_.Problem(what);
  }
  // A write or a selection the sender sends on its own goes out at its turn.
  if (rules.ended != nullptr) return true;
  // The save pressed while the sender waits: the unit's load or store
  // before its part 1 ends it without a frame of it.
  if (in_.begunOnWindow) return true;
  // The chain runs, or has already ended: then its request reached the unit,
  // or it ended before it sent one (an upload whose first file cannot be
  // read) and its end message waits for the window.
  bool posted = false;
  {
    std::lock_guard<std::mutex> lock(g_Window.mu);
    posted = !g_Window.queue.empty();
  }
  return g_ActiveChain.load() != ChainNone || ChainFrames(rig_, chain) > framesBefore || posted;
}

void ExploreRun::CheckSaveRefused() {
  window_.Turn();
  window_.KeepShown();
  std::string did;
  auto add = [&did](const std::string& what) { did += (did.empty() ? "" : ", ") + what; };
  if (!window_.dialogs.empty()) add("opened " + std::to_string(window_.dialogs.size()) + " save dialogs");
  for (const platform::ShownMessage& s : window_.shown) add("showed " + Quoted(s.text));
  if (g_ActiveChain.load() == ChainSave) add("began the save");
  if (rig_.unit->CountFrames(0xA5) != in_.savesBefore) add("sent the unit a save frame");
  if (in_.chain == kSaveFromList && rig_.unit->CountFrames(0x8E) != in_.selectionsBefore) {
    add("sent the unit the selection");
  }
  const PresetRecord now = rig_.UnitSlot(in_.slot);
  if (std::memcmp(&now, &in_.slotBefore, sizeof now) != 0) add("changed slot " + std::to_string(in_.slot));
  if (!did.empty()) {
    rig_.Problem(std::string(kChains[in_.chain].name) + ": a press of " +
                 (in_.chain == kSave ? "Save" : "another preset") +
                 " while the unit's preset was in doubt, before the read of its edit buffer began, was taken: it " +
                 did);
  }
}

void ExploreRun::CheckSaveNotRefusedForTheDoubt(const Planned& p, bool refused) {
  if (!in_.doubtShouldBeOver) return;
  std::string what;
  if (refused) {
    what = "the window refused the press";
  } else {
    // The save ended before its part 1 went out: the unit's load or store
    // while the save waited explains that, and so does the unit stopping
    // to answer the user's writes the save waited for; else the doubt did.
    const bool unitActed = in_.saveRoad == kSaveWhileWaiting && in_.waitActDone->load();
    if (!window_.ChainFailedPosted(ChainSave) || rig_.unit->CountFrames(0xA5) != in_.savesBefore || unitActed ||
        faults_.StoppedAnswering(p)) {
      return;
    }
    what = "the save ended before its part 1 went out";
    for (const platform::ShownMessage& s : window_.shown) what += ", showing " + Quoted(s.text);
  }
  const int reads = checks_.EditBufferReadsSinceSilence();
  rig_.Problem(std::string(kChains[in_.chain].name) + ": " + what + ", refused for a doubt of the unit's preset, " +
               "though the unit had answered again since its silence (" + notes_.silence.fault +
               ") ended and the link had come to rest, " + std::to_string(reads) + (reads == 1 ? " read" : " reads") +
               " of its edit buffer since");
}

// ---- the steps ------------------------------------------------------------------------

void ExploreRun::BeginStep() {
  rig_.tapMark = rig_.tap->Count();
  window_.BeginStep();
  // The unit's edit buffer as the step begins, which the edit copy is: a
  // whole preset, also where knobs turned on the unit made it unlike its
  // slot.
  const PresetRecord edit = rig_.UnitEdit();
  std::lock_guard<std::mutex> lock(notes_.mu);
  notes_.knob = Knob{};
  notes_.userEdit = UserEdit{};
  notes_.userCell = UserCell{};
  notes_.savedSlotBefore = SlotBefore{};
  notes_.editSwitch = UserEdit{};
  notes_.editCell = UserCell{};
  notes_.onItsWay.clear();
  notes_.volumeMoved = false;
  notes_.storedDuring.clear();
  notes_.all.push_back(edit);
  notes_.allNames.push_back("the unit's edit buffer as the step began");
}

bool ExploreRun::Startup() {
  BeginStep();
  // A fault at a random frame of the start-up: not the ones that stop it
  // for good (its time-out is the main window's, two minutes).
  Planned p;
  const std::pair<int, int> codes[] = {{0x80, 1}, {0x81, 1}, {0x86, 1}, {0x87, 4}, {0x88, 1200}, {0x89, 5}};
  if (!rig_.Chance(30)) {
    const int faults[] = {kReportOwn, kReportOther, kPresetChange,   kPageChange, kDuplicate,      kDelay, kCorrupt,
                          kVanish,    kKnob,        kChangeThenKnob, kReload,     kStoreElsewhere, kVolume};
    p.fault = faults[rig_.Pick(static_cast<int>(std::size(faults)))];
    // The VOL pedal moved while the start-up reads the unit's current
    // preset, which the editor does not hold yet.
    const auto& c = p.fault == kVolume ? codes[3] : codes[rig_.Pick(6)];
    p.target.code = c.first;
    std::ostringstream label;
    label << "0x" << std::hex << c.first;
    p.target.label = label.str();
    p.send = 1 + rig_.Pick(c.second);
    p.delayMs = 40 + rig_.Pick(300);
    p.newPreset = rig_.Pick(kSimPresetCount);
    const int current = rig_.UnitCurrent();
    p.reportSlot = p.fault == kReportOwn ? (p.target.code == 0x88 ? p.send / 5 : current) : rig_.Pick(kSimPresetCount);
    while (p.fault == kStoreElsewhere && p.reportSlot == current) p.reportSlot = rig_.Pick(kSimPresetCount);
    PickKnob(rig_, &p);
    if (p.fault == kVanish && !rig_.Chance(30)) p.fault = kDelay;
    faults_.Arm(p, -1);
  }
  rig_.steps << "startup(" << Label(p) << ")";
  rig_.Progress();
  rig_.unit->Start();
  StartLinkThreads();
  // The start-up ends, or the window gives it up at its loading limit (the
  // window's own bound, which its start-up timer keeps: this run does not
  // tick that timer, so it waits as long).
  const auto deadline = Clock::now() + std::chrono::milliseconds(kLoadingLimitMs);
  while (Clock::now() < deadline) {
    if (g_SyncComplete.load() == 1 && rig_.unit->CountFrames(0x8B) >= 1 && g_AwaitingReply.load() == 0) break;
    if (rig_.vanished && g_Window.gone.load() > 0) break;
    window_.Turn();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  faults_.EndUnitActs();
  if (rig_.vanished) {
    if (!WaitFor([] { return g_Window.gone.load() > 0; }, 10000)) rig_.Problem("vanished unit: no disconnect notice");
    return false;
  }
  if (g_SyncComplete.load() != 1) {
    rig_.Problem("the start-up did not end within the window's loading limit (" + std::to_string(kLoadingLimitMs) +
                 " ms; the link read " + std::to_string(rig_.tap->Count()) + " frames of the unit's, the unit " +
                 std::to_string(rig_.unit->Payloads().size()) + " of the link's)");
    return false;
  }
  window_.Turn();
  window_.handled.clear();
  checks_.CheckEditCopy("start-up");
  checks_.CheckKnob("start-up", -1);
  checks_.CheckCopies("start-up");
  checks_.CheckSettings("start-up");
  checks_.CheckUneditedWrites("start-up");
  return true;
}

bool ExploreRun::WaitForChainEnd(const ChainRules& rules) {
  // The main window's part until the chain has ended: its messages, the
  // choosers of the export, the busy lock as the window has it.
  bool ended = false;
  const auto deadline = Clock::now() + std::chrono::milliseconds(kEndBoundMs);
  while (Clock::now() < deadline && !ended) {
    if (rig_.vanished && g_Window.gone.load() > 0) break;
    window_.Turn();
    if (window_.Closed()) return false;
    const bool linkIdle = g_ActiveChain.load() == ChainNone && !LooperUploadRunning() && !LooperDownloadRunning();
    const bool busy = platform::IsBusy();
    if (rules.ended != nullptr) {
      ended = linkIdle && !busy && (roads_.*rules.ended)() && !OwnReadWanted();
    } else {
      ended =
          linkIdle && !busy && (rules.endFlag != 0 ? GetPendingRequest(rules.endFlag) == 0 : !window_.handled.empty());
    }
    // The selection has gone out and had its answer, and the read after
    // it has begun and ended.
    if (rules.selects) {
      ended = ended && looks_.Settled() && !OwnReadWanted();
    }
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return ended;
}

void ExploreRun::WaitForTheWindowToBeFree(const char* before) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(kEndBoundMs);
  for (;;) {
    window_.Turn();
    // While which preset the unit plays is in doubt the window refuses
    // every press but the toolbar's and the list's, and the doubt's read
    // comes at its pace once the unit answers: the user presses once it
    // has ended (the road in doubt makes its own).
    if (LinkAtRest() && !UnitPresetInDoubt()) return;
    if (rig_.vanished) return;  // the unit has gone: no job of the user's follows
    if (Clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  std::ostringstream m;
  m << "before " << before << ": the window stayed busy (chain " << int(g_ActiveChain.load()) << ", busy "
    << platform::IsBusy() << ", a read wanted " << OwnReadWanted() << ", an answer awaited "
    << int(g_AwaitingReply.load()) << ", the unit caught up " << rig_.unit->CaughtUp() << ", its frames taken "
    << rig_.port->HostWaitsOnEmpty() << ", the unit's preset in doubt " << UnitPresetInDoubt() << ")";
  rig_.Problem(m.str());
}

bool ExploreRun::LinkAtRest() {
  auto unitQuiet = [this](size_t* read, int* written) {
    *read = rig_.tap->Count();
    *written = rig_.port->WriteAttempts();
    return rig_.unit->CaughtUp() && rig_.port->HostWaitsOnEmpty();
  };
  size_t readBefore = 0;
  int writtenBefore = 0;
  if (!unitQuiet(&readBefore, &writtenBefore)) return false;
  bool link = g_ActiveChain.load() == ChainNone && !OwnReadWanted() && !platform::IsBusy() &&
              g_AwaitingReply.load() == 0;
  for (const auto& flag : g_PendingRequests) link = link && flag.load() == 0;
  {
    // No edit of the user's waits to go out (the sender writes it at its
    // next turn): a write of the current preset or of the settings with
    // something to send, or a page the unit has not been told.
    std::lock_guard<StateMutex> lock(g_StateMutex);
    for (int code : kPresetWriteCodes) link = link && !PresetWritePending(code);
    link = link && !SettingsWritePending() && !PageRegisterChanged();
  }
  // No closing bytes owed to a frame the unit holds cut (the sender writes
  // them once it has nothing to send).
  link = link && LinkAtFrameBoundary();
  if (!link) return false;
  size_t readAfter = 0;
  int writtenAfter = 0;
  return unitQuiet(&readAfter, &writtenAfter) && readAfter == readBefore && writtenAfter == writtenBefore;
}

void ExploreRun::RunChain(int chain) {
  const ChainRules& rules = kChains[chain];
  // A read of the link's own that became wanted after the last step's
  // checks (a footswitch the unit sent late) runs first, and the step
  // begins at rest: what the unit's last silence left in doubt must have
  // ended by now.
  WaitForTheWindowToBeFree(rules.name);
  checks_.CheckDoubtEnded(rules.name);
  BeginStep();
  in_ = ChainInputs{};
  in_.chain = chain;
  in_.ownSlot = rig_.UnitCurrent();
  window_.chain = chain;
  acts_.saveSlot = -1;
  window_.chooser.clear();
  (roads_.*rules.prepare)();
  ends_.ForgetExportRead();
  // Sometimes a transfer or an upload the user ends the program during:
  // the step's last.
  Planned endsWith;
  const bool ending = !in_.quiet && ending_.Plan(&endsWith);
  in_.plan = in_.quiet ? Planned{} : ending ? endsWith : faults_.Plan(chain, in_.targets, in_.ownSlot, in_.stopHint);
  if (in_.plan.fault == kStoreFilesRecord) {
    const auto l = std::find(in_.importSlots.begin(), in_.importSlots.end(), in_.plan.reportSlot);
    in_.plan.storedRecord = std::make_shared<const PresetRecord>(
        in_.imported[static_cast<size_t>(l - in_.importSlots.begin())]);
  }
  const Planned p = in_.plan;
  rig_.steps << " " << rules.name << "(" << Label(p);
  if (in_.unreadableFile >= 0) rig_.steps << ", file " << in_.unreadableFile + 1 << " unreadable";
  if (in_.resetDeclined) rig_.steps << ", declined";
  rig_.steps << in_.stepNote << (ending ? ending_.Note() : "") << ")";
  rig_.Progress();
  // The user presses once the window takes presses: what the road's
  // preparation set off (a load the unit reported, the user's edit and its
  // answer, a late answer of the step before that makes a read of the
  // link's own wanted) has ended, and no turn of the window comes between
  // that look and the press. The messages handled until then are not the
  // chain's.
  WaitForTheWindowToBeFree(rules.name);
  window_.handled.clear();
  window_.exportFrames = -1;
  looks_.Forget();
  const size_t receivedAtStart = rig_.unit->Payloads().size();
  const size_t writtenAtStart = rig_.tap->Written();
  const size_t readAtStart = rig_.tap->Count();
  faults_.Arm(p, chain);
  if (ending) ending_.Arm();
  if (!StartChain(chain)) {
    rig_.unit->ClearBeforeReply();
    if (in_.resetDeclined) {
      if (rig_.unit->CountFrames(0xAF) != in_.resetsBefore) {
        rig_.Problem("reset: declined, but the unit received a reset");
      }
      rig_.steps << "not started";
      return;
    }
    if (in_.saveRefused) {
      CheckSaveRefused();
      CheckSaveNotRefusedForTheDoubt(p, true);
      rig_.steps << "refused";
      return;
    }
    rig_.Problem(std::string(rules.name) + " did not start on an idle link");
    return;
  }
  if (in_.resetDeclined) rig_.Problem("reset: declined, but it started");

  const bool ended = WaitForChainEnd(rules);
  faults_.EndUnitActs();
  if (rig_.vanished) return;
  // The window closed: the program's end is all that is left to look at.
  if (window_.Closed()) {
    ending_.Check(p);
    return;
  }
  const size_t readAtEnd = rig_.tap->Count();
  const size_t receivedAtEnd = rig_.unit->Payloads().size();
  faults_.framesAtEnd = window_.exportFrames >= 0 ? window_.exportFrames : ChainFrames(rig_, chain);
  // Where the unit stopped answering the chain, its silence ends here: it
  // answers every frame from now on.
  if (faults_.StoppedAnswering(p)) notes_.silence = {true, Label(p), readAtEnd, receivedAtEnd, false};
  window_.Turn();
  window_.KeepShown();
  if (!ended) {
    std::ostringstream m;
    m << rules.name << " did not end (chain " << int(g_ActiveChain.load()) << ", busy " << platform::IsBusy() << ", "
      << window_.handled.size() << " messages)";
    rig_.Problem(m.str());
    return;
  }
  // What the chain's end set off reaches the unit before its end is judged:
  // a write of the user's that a transfer of the edit buffer held back goes
  // out once the transfer has taken its part, and may still be on its way
  // as the chain's end message comes.
  WaitForTheWindowToBeFree((std::string("the checks of ") + rules.name).c_str());
  window_.KeepShown();
  checks_.CheckFraming(rules.name);
  Outcome outcome = (ends_.*rules.check)(p);
  // A job the editor could not send a part of says so, in place of a unit
  // that did not answer.
  for (const PostedMessage& m : window_.handled) {
    if (m.l != kChainNotSent) continue;
    for (Notice& n : outcome.notices) n = NotSentNotice(n);
    break;
  }
  rig_.steps << (outcome.success ? "ok" : "failed");
  if (chain == kSave || chain == kSaveFromList) CheckSaveNotRefusedForTheDoubt(p, false);
  if (!outcome.success && !outcome.explained && !FailureExplained(chain, p)) {
    rig_.Problem(std::string(rules.name) + ": failed " +
                 (faults_.Happened() ? std::string("under a fault that does not explain it (") + Label(p) +
                                           "; the unit had received " + std::to_string(faults_.FramesAtFault()) +
                                           " of the chain's frames at the fault, " +
                                           std::to_string(faults_.framesAtEnd) + " at its end)"
                                     : std::string("with no fault")));
  }
  ends_.CheckNotices(outcome);
  {
    std::lock_guard<std::mutex> lock(notes_.mu);
    for (int s : outcome.settled) {
      notes_.unsettled.erase(s);
      notes_.unsettledWhy.erase(s);
    }
  }
  notes_.NoteUnsettledSlots(outcome.unsettled, outcome.unsettledWhy);
  // A chain of the link's the unit answered to its end, with every request
  // of the step: the link has been free since to read what it did not know,
  // and has read it once it rests.
  checks_.strict = rules.ended == nullptr && outcome.success && !(faults_.Happened() && IsAnswerFault(p.fault));
  checks_.CheckEditCopy(rules.name);
  if (chain == kEdit) checks_.CheckDoubtReads(rules.name, p, receivedAtStart, writtenAtStart, readAtStart);
  checks_.CheckKnob(rules.name, chain);
  checks_.CheckUserEdit(rules.name);
  checks_.CheckDroppedEdits(rules.name);
  checks_.CheckCopies(rules.name);
  checks_.CheckSettings(rules.name);
  checks_.CheckUneditedWrites(rules.name);
  if (checks_.strict) notes_.ForgetUnsettled();
  checks_.strict = false;
}

bool ExploreRun::FailureExplained(int chain, const Planned& p) {
  // A report the port held past its limit and never let reach the unit:
  // the frame cut there is closed, and not written again.
  const bool reportLost = faults_.Happened() && p.fault == kWriteFault && p.writeHeldMs > 0 && !p.writeLands;
  return faults_.StoppedAnswering(p) || reportLost || (ends_.*kChains[chain].actExplains)(p);
}

void ExploreRun::Probe() {
  // A later chain works: a factory reset with no fault.
  BeginStep();
  rig_.steps << " probe";
  rig_.Progress();
  // As before every step: the link at rest, what the unit's last silence
  // left in doubt ended, and no turn of the window between that look and
  // the reset's start.
  WaitForTheWindowToBeFree("the probe");
  checks_.CheckDoubtEnded("probe");
  window_.handled.clear();
  platform::TakeShownMessages();
  const int before = rig_.unit->CountFrames(0xAF);
  const int holding = g_ActiveChain.load();
  if (!BeginFactoryReset()) {
    rig_.Problem("probe: the factory reset was refused at rest (" + std::string(LinkChainName(holding)) +
                 " held the link, link chain " + std::to_string(holding) + ")");
    return;
  }
  bool ended = false;
  const auto deadline = Clock::now() + std::chrono::milliseconds(kEndBoundMs);
  while (!ended && Clock::now() < deadline) {
    window_.Turn();
    ended = g_ActiveChain.load() == ChainNone && GetPendingRequest(kFactoryResetFlag) == 0 && !platform::IsBusy();
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (!ended || rig_.unit->CountFrames(0xAF) <= before) {
    rig_.Problem("probe: the factory reset did not end at the unit");
  }
  window_.Turn();
  for (const PostedMessage& m : window_.handled) {
    if (m.message == LinkMsgChainFailed) rig_.Problem("probe: the factory reset failed");
  }
  if (!platform::TakeShownMessages().empty()) rig_.Problem("probe: the factory reset showed a notice");
  checks_.CheckFraming("probe");
  // The unit has answered the reset to its end: nothing is unsettled any
  // more.
  checks_.strict = ended;
  checks_.CheckEditCopy("probe");
  checks_.CheckDroppedEdits("probe");
  checks_.CheckCopies("probe");
  checks_.CheckSettings("probe");
  checks_.CheckUneditedWrites("probe");
  checks_.strict = false;
}

int ExploreRun::PickChain() {
  // The chains whose roads most of the link's rules are about more often
  // than the others: the save, a pick in the list and the user's edit three
  // times as often, an import of one preset and a press or save while the
  // unit's preset is in doubt twice.
  static const std::vector<int> kDrawn = [] {
    std::vector<int> drawn;
    for (int c = 0; c < kChainCount; ++c) {
      const int times = c == kSave || c == kSelect || c == kEdit ? 3 : c == kImportOne || c == kInDoubt ? 2 : 1;
      drawn.insert(drawn.end(), static_cast<size_t>(times), c);
    }
    return drawn;
  }();
  return kDrawn[static_cast<size_t>(rig_.Pick(static_cast<int>(kDrawn.size())))];
}

void ExploreRun::Go(int chains) {
  SetUpLink();
  if (Startup()) {
    static const int onlyChain = EnvInt("KV_EXPLORE_ONLY_CHAIN", -1);
    for (int i = 0; i < chains && !rig_.vanished && !window_.Closed(); ++i) {
      // Often an export of several presets where a chain left slots
      // unfinished: it must read them from the unit.
      bool unsettled;
      {
        std::lock_guard<std::mutex> lock(notes_.mu);
        unsettled = !notes_.unsettled.empty();
      }
      int chain = PickChain();
      if (unsettled && rig_.Chance(60)) chain = kExportSeveral;
      RunChain(onlyChain >= 0 && onlyChain < kChainCount ? onlyChain : chain);
    }
    if (rig_.vanished) {
      if (!WaitFor([] { return g_Window.gone.load() > 0; }, 10000)) rig_.Problem("vanished unit: no disconnect notice");
    } else if (!window_.Closed()) {
      Probe();
    }
  }
  if (g_Window.gone.load() > 1) rig_.Problem("the disconnect notice came more than once");
  TearDownLink();
}

TEST(FaultExplore, DISABLED_RandomFaultsAtEveryStepOfEveryChain) {
  const int seeds = EnvInt("KV_EXPLORE_SEEDS", 20);
  const int first = EnvInt("KV_EXPLORE_FIRST_SEED", 1);
  const int chains = EnvInt("KV_EXPLORE_CHAINS", 4);
  const bool verbose = EnvInt("KV_EXPLORE_VERBOSE", 0) != 0;
  // The exported and imported files go into a folder of this run's own.
  char folder[] = "/tmp/kv-explore-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  int failedRuns = 0;
  int problems = 0;
  for (int seed = first; seed < first + seeds; ++seed) {
    ExploreRun run(static_cast<uint64_t>(seed), folder);
    run.Go(chains);
    if (verbose) std::printf("seed %d: ran %s\n", seed, run.Steps().c_str());
    problems += static_cast<int>(run.Problems().size());
    failedRuns += run.Problems().empty() ? 0 : 1;
    std::fflush(stdout);
  }
  std::filesystem::remove_all(folder);
  std::printf("explored seeds %d to %d: %d runs, %d with problems\n", first, first + seeds - 1, seeds, failedRuns);
  EXPECT_EQ(problems, 0) << "problems, each printed above as \"seed N: ...\"";
}

}  // namespace fault_explore
