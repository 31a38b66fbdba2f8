// The TONE CAP panel: four sliders, the learning mode, the chosen slot and
// the steps of the capture procedure.
#include "panel/paint_tone_cap.h"

#include <string>

#include "catalogue/model_catalogue.h"
#include "catalogue/module_ids.h"
#include "catalogue/option_lists.h"
#include "catalogue/preset_record.h"
#include "catalogue/tone_capture.h"
#include "panel/paint_frame.h"
#include "panel/paint_panels.h"
#include "ui/back_buffer.h"
#include "ui/draw.h"
#include "ui/image_table.h"
#include "ui/number_format.h"

namespace {

constexpr int kKindWord = 5;    // ToneCaptureKind, the learning mode 0 .. 2
constexpr int kActiveWord = 6;  // 1 while a capture is active
constexpr int kLastKind = 2;

// Text styles of the step boxes.
constexpr int kStyleLetter = 9;
constexpr int kStyleLineOff = 8;        // first line, not done or off
constexpr int kStyleLineOn = 23;        // first line, running, done or on
constexpr int kStyleSecondOff = 10;     // second line, not done or off
constexpr int kStyleCaptureOn = 25;     // "Capture" line, running or done
constexpr int kStyleMonitorOn = 26;     // "Monitor" line, on
constexpr int kStylePercent = 13;

constexpr uint32_t kProgressColour = 0x45AEF6;
constexpr int kBoxHeight = 68;
constexpr int kBlinkPeriod = 30;
constexpr int kBlinkShown = 15;  // f mod 30 up to this shows the lines

struct StepBox {
  int left;
  int top;
  int right;
  int bottom;
};
constexpr StepBox kBoxes[4] = {
    {160, 450, 329, 518}, {342, 450, 511, 518}, {524, 450, 693, 518}, {706, 450, 875, 518},
};
const char16_t* const kBoxLetters[4] = {u"A", u"B", u"C", u"D"};

enum StepKind : uint8_t { TimedStep, MonitorSwitch, ActiveSwitch };

struct StepEntry {
  int8_t box;
  StepKind kind;
  const char16_t* first;
  const char16_t* second;  // null: one line
  int8_t firstDx, firstDy;
  int8_t secondDx, secondDy;
};

// By entry of g_ToneCaptureStates; entry 3 is never shown.
constexpr StepEntry kSteps[kToneCaptureStateCount] = {
    {0, TimedStep, u"Target", u"Capture", 85, 20, 83, 47},
    {1, TimedStep, u"Source", u"Capture", 85, 20, 83, 47},
    {2, ActiveSwitch, u"Active", nullptr, 83, 25, 0, 0},
    {-1, TimedStep, nullptr, nullptr, 0, 0, 0, 0},
    {0, MonitorSwitch, u"Target", u"Monitor", 85, 20, 83, 47},
    {1, MonitorSwitch, u"Source", u"Monitor", 85, 20, 83, 47},
    {2, TimedStep, u"Capture", nullptr, 85, 20, 0, 0},
    {3, ActiveSwitch, u"Active", nullptr, 85, 25, 0, 0},
    {0, TimedStep, u"Captrue", nullptr, 85, 23, 0, 0},
    {1, ActiveSwitch, u"Active", nullptr, 85, 23, 0, 0},
};

void DrawLetter(int box) {
  const StepBox& b = kBoxes[box];
  DrawStyledText(kStyleLetter, b.left + 83, b.top + 8, kBoxLetters[box]);
}

void DrawLines(int entry, int firstStyle, int secondStyle) {
  const StepEntry& step = kSteps[entry];
  const StepBox& b = kBoxes[step.box];
  DrawStyledText(firstStyle, b.left + step.firstDx, b.top + step.firstDy, step.first);
  if (!step.second) return;
  int dx = step.secondDx;
  // The done look of the source capture stands one pixel further left.
  if (entry == 1 && ToneCaptureStateAt(entry) == ToneStepDone) dx = 82;
  DrawStyledText(secondStyle, b.left + dx, b.top + step.secondDy, step.second);
}

// A timed step shown running: the bar and percentage, the blinking lines.
// The frames are counted by AdvanceToneCaptureSteps, whatever is shown.
void DrawRunningStep(int entry) {
  const StepBox& b = kBoxes[kSteps[entry].box];
  const int f = g_ToneCaptureFrames[entry];
  if (f < kToneCaptureRunFrames) {
    const int n = f / 3;
    // The top is truncated as a whole, bottom - n x 0.68.
    const int top = static_cast<int>(b.bottom - n * (kBoxHeight / 100.0));
    FillSolidRect(g_BackBufferDC, b.left, top, b.right, b.bottom, kProgressColour);
    DrawStyledText(kStylePercent, b.left + 150, b.top + 8, FormatInt(n) + u"%");
  }
  DrawLetter(kSteps[entry].box);
  if (f >= kToneCaptureRunFrames || f % kBlinkPeriod <= kBlinkShown) {
    DrawLines(entry, kStyleLineOn, kStyleCaptureOn);
  }
}

void DrawStep(int entry) {
  const StepEntry& step = kSteps[entry];
  const int state = ToneCaptureStateAt(entry);
  switch (step.kind) {
    case TimedStep:
      if (state == ToneStepRunning) {
        DrawRunningStep(entry);
      } else if (state == ToneStepNotDone || state == ToneStepDone) {
        DrawLetter(step.box);
        if (state == ToneStepNotDone) {
          DrawLines(entry, kStyleLineOff, kStyleSecondOff);
        } else {
          DrawLines(entry, kStyleLineOn, kStyleCaptureOn);
        }
      }
      break;
    case MonitorSwitch:
      if (state == ToneStepNotDone || state == ToneStepDone) {
        DrawLetter(step.box);
        DrawLines(entry, kStyleLineOff,
                  state == ToneStepDone ? kStyleMonitorOn : kStyleSecondOff);
      }
      break;
    case ActiveSwitch:
      if (state == ToneStepNotDone || state == ToneStepDone) {
        DrawLetter(step.box);
        DrawLines(entry, state == ToneStepDone ? kStyleLineOn : kStyleLineOff, 0);
      }
      break;
  }
}

ModuleRecord& ToneCapRecord() { return g_EditPreset.modules[ModuleToneCap - 1]; }

// 1 when the chosen slot holds a capture of the chosen learning mode. A
// mode or slot outside the table holds none.
int SlotFlag(int kind, int slot) {
  if (kind < 0 || kind >= kToneCaptureKinds || slot < 0 || slot >= kToneCaptureSlots) return 0;
  return g_ToneCapSlotKinds[kind * kToneCaptureSlots + slot] == 1 ? 1 : 0;
}

}  // namespace

void PaintToneCaptureSteps() {
  switch (ToneCapRecord().words[kKindWord]) {
    case 0:
      DrawStep(1);
      DrawStep(0);
      DrawStep(2);
      DrawLetter(3);
      break;
    case 1:
      for (int entry : {4, 5, 6, 7}) DrawStep(entry);
      break;
    case 2:
      DrawStep(8);
      DrawStep(9);
      DrawLetter(2);
      DrawLetter(3);
      break;
    default:
      break;
  }
}

void PaintToneCapPanel(uint8_t model) {
  uint16_t* words = ToneCapRecord().words;
  CoverPageArrows();
  if (SlotFlag(words[kKindWord], model) == 0) {
    DrawImage(204, 156, 336);
    DrawUnit(5, UnitDb, kStyleGrey);
  } else {
    DrawImage(88, 154, 335);
    DrawUnit(5, UnitDb, kStyleValue);
  }
  DrawImage(185, 343, 265);
  for (int slider : {0, 1, 2, 5}) DrawPanelSlider(slider);
  ClampListWord(&words[kKindWord], kLastKind);
  DrawOptionName(g_LearningModeNames, kLearningModeNameCount, words[kKindWord], 222, 270,
                 kStyleThin);
  if (model < kToneCapSlotCount) {
    DrawStyledText(kStyleThin, kModelNameX, kModelNameY, g_ToneCapSlotNames[model]);
  }
  PaintToneCaptureSteps();
}

void SyncToneCapState(uint8_t alsoDeviceCopy) {
  ModuleRecord& record = ToneCapRecord();
  if (alsoDeviceCopy) {
    // Derived, not the user's: the device copy takes it too, so no write
    // sends it.
    const int kind = ToneCapSlotKind(record.model);
    if (kind >= 0) {
      record.words[kKindWord] = static_cast<uint16_t>(kind);
      g_DevicePreset.modules[ModuleToneCap - 1].words[kKindWord] = static_cast<uint16_t>(kind);
    }
  }
  if (record.words[kActiveWord] == 1) return;
  for (int position = 0; position < kChainPositions; ++position) {
    if (g_EditPreset.chain.moduleAt[position] != ModuleToneCap) continue;
    g_EditPreset.chain.positionState[position] = 0;
    record.enabled = 0;
    if (alsoDeviceCopy) {
      g_DevicePreset.chain.positionState[position] = 0;
      g_DevicePreset.modules[ModuleToneCap - 1].enabled = 0;
    }
    return;
  }
}
