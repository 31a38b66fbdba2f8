// The lock rule of the pointer input (input/press_steps.h): the hooks that
// read or change the shared records are called with g_StateMutex held, and
// the ones that show a window, a dialog or a file chooser without it (the
// window's nested loop runs handlers that take the lock, so a press that
// held it there would hang the editor). A sweep over every scene and point
// of the window, with hooks that ask another thread whether the lock is
// taken at the moment they are called.
#include <atomic>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "catalogue/state_mutex.h"
#include "input/input_test_fixture.h"
#include "input/sweep_test_support.h"

namespace {

// A thread that answers whether g_StateMutex is taken (by the test's
// thread, the only other one) when asked.
class LockProbe {
 public:
  LockProbe() : thread_([this] { Run(); }) {}
  ~LockProbe() {
    stop_ = true;
    asked_.fetch_add(1);
    asked_.notify_one();
    thread_.join();
  }
  bool Held() {
    const int n = asked_.fetch_add(1) + 1;
    asked_.notify_one();
    for (int seen = answered_.load(); seen != n; seen = answered_.load()) answered_.wait(seen);
    return held_.load();
  }

 private:
  void Run() {
    for (int answered = 0;; answered_.notify_one()) {
      asked_.wait(answered);
      if (stop_) return;
      const bool held = !g_StateMutex.try_lock();
      if (!held) g_StateMutex.unlock();
      held_ = held;
      answered_.store(++answered);
    }
  }

  std::atomic<int> asked_{0};
  std::atomic<int> answered_{0};
  std::atomic<bool> held_{false};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

LockProbe* g_Probe = nullptr;

// Per hook: how often it was called, and how often against its rule. The
// hooks a move calls (the tone-capture states, the panels' drag handlers)
// read the records the receiver writes, so the sim tests under
// ThreadSanitizer check their lock while the unit reports changes; here
// the hooks a press and a release call.
enum Hook {
  PanelPress, SyncToneCap, MergePress, AssignPicker, PlaceBox, ClearBox, HideBox, SaveDialog,
  ImportFiles, MergeLabels, FirmwarePage, IrChooser, ListWarning, kHookCount
};
struct HookRule {
  const char* name;
  bool underLock;
};
constexpr HookRule kRules[kHookCount] = {
    {"panelPress", true},         {"syncToneCapState", true},     {"mergePanelPress", true},
    {"assignParamPicker", true},  {"placeValueEditBox", false},   {"clearValueEditBox", false},
    {"hideValueEditBox", false},  {"showSavePresetDialog", false}, {"importPresetFiles", false},
    {"hitTestMergeValueLabels", false}, {"openFirmwarePage", false}, {"chooseIrFile", false},
    {"showWarning", false},
};
int g_Calls[kHookCount];
int g_Broken[kHookCount];

void Called(Hook h) {
  ++g_Calls[h];
  if (g_Probe->Held() != kRules[h].underLock) ++g_Broken[h];
}

TEST_F(InputTest, HooksAreCalledWithTheStateLockAsTheirRuleSays) {
  LockProbe probe;
  g_Probe = &probe;
  for (int h = 0; h < kHookCount; ++h) g_Calls[h] = g_Broken[h] = 0;
  g_InputHooks.panelPress = [](int, uint16_t, uint16_t, uint8_t) { Called(PanelPress); };
  g_InputHooks.syncToneCapState = [](uint8_t) { Called(SyncToneCap); };
  g_InputHooks.mergePanelPress = [](int, uint16_t, uint16_t, uint8_t) { Called(MergePress); };
  g_InputHooks.assignParamPicker = [](int, uint8_t, int) { Called(AssignPicker); return false; };
  g_InputHooks.placeValueEditBox = [](int) { Called(PlaceBox); };
  g_InputHooks.clearValueEditBox = [] { Called(ClearBox); };
  g_InputHooks.hideValueEditBox = [] { Called(HideBox); };
  g_InputHooks.showSavePresetDialog = [] { Called(SaveDialog); };
  g_InputHooks.importPresetFiles = [] { Called(ImportFiles); return 0; };
  g_InputHooks.hitTestMergeValueLabels = [](uint16_t, uint16_t) { Called(MergeLabels); };
  g_InputHooks.openFirmwarePage = [] { Called(FirmwarePage); };
  g_ListHooks.chooseIrFile = [](std::u16string*) { Called(IrChooser); return 0; };
  g_ListHooks.showWarning = [](const std::u16string&, const std::u16string&) {
    Called(ListWarning);
  };

  // Every other point in each scene, the other half in the next: each
  // point in half of the scenes (each probe is a round trip to the probe's
  // thread).
  const std::vector<SweepScene> scenes = SweepScenes();
  const std::vector<std::pair<int, int>> points = SweepPoints(true, false);
  int step = 0;
  for (size_t k = 0; k < scenes.size(); ++k) {
    for (size_t i = k % 2; i < points.size(); i += 2) {
      // A fresh preset each time, so that no press's change leaves the next
      // in another state; the preset counts as modified, so that a preset
      // row asks first.
      g_EditPreset = PresetRecord();
      g_PresetModified = 1;
      SweepPoint(scenes[k], points[i].first, points[i].second, step++);
    }
  }
  g_Probe = nullptr;

  for (int h = 0; h < kHookCount; ++h) {
    EXPECT_EQ(g_Broken[h], 0) << kRules[h].name << " called "
                              << (kRules[h].underLock ? "without" : "with") << " the lock "
                              << g_Broken[h] << " of " << g_Calls[h] << " times";
  }
  // The sweep reaches the hooks it checks.
  for (Hook h : {PanelPress, SyncToneCap, MergePress, AssignPicker, PlaceBox, ClearBox, HideBox,
                 SaveDialog, ImportFiles, MergeLabels, FirmwarePage}) {
    EXPECT_GT(g_Calls[h], 0) << kRules[h].name;
  }
}

}  // namespace
