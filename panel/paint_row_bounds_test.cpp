// Every module's panel, every model and page, with a few values of the
// record's words (and of TONE CAP's step states): each draw of a row stays
// inside that row, and nothing the panel draws reaches the panel's frame.
//
// A row is one of the five bands of the panel grid (the slider tracks' rows,
// from ten pixels above a track to 26 below its top, room for a two-line
// caption); TONE CAP's step boxes are rows of their own. Texts are measured
// as the window system lays them out. The frame is the module view's, which
// the background draws around the panel area at x 83 and 952 and y 527 (the
// header bar closes it at the top); the panel images carry none of their
// own. The first test reads the recording canvas; the others draw on a real
// back buffer over the generated artwork and compare its pixels.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "panel/paint_test_support.h"
#include "platform/window/canvas.h"
#include "platform/window/text_style.h"
#include "ui/back_buffer.h"
#include "ui/image_table.h"

// panel/panel_delay.h; its own kDelayModelCount stands beside the
// catalogue's.
int DelayTempoSyncWord(uint8_t model);

namespace {

struct Box {
  int left, top, right, bottom;  // right and bottom exclusive
  bool Inside(const Box& o) const {
    return left >= o.left && top >= o.top && right <= o.right && bottom <= o.bottom;
  }
};

std::ostream& operator<<(std::ostream& os, const Box& b) {
  return os << "[" << b.left << ", " << b.top << ") - (" << b.right << ", " << b.bottom << ")";
}

// The five rows of the panel grid, by the tracks' tops: from ten pixels
// above the highest track of the row (slider 10 of the middle column stands
// two pixels above slider 0) to 26 below the lowest's top. As wide as the
// panel area; kPanelInside bounds them.
constexpr int kRowTops[5] = {339, 375, 411, 447, 483};
constexpr int kRowLowestTops[5] = {341, 375, 411, 447, 483};
Box RowBand(int row) { return {0, kRowTops[row] - 10, 100000, kRowLowestTops[row] + 26}; }

// TONE CAP's step boxes.
constexpr Box kStepBoxes[4] = {
    {160, 450, 329, 518}, {342, 450, 511, 518}, {524, 450, 693, 518}, {706, 450, 875, 518}};

// Inside the panel's frame: the module view's panel area below the header
// bar (its lower edge at y 313), within the frame the background draws at
// x 83 and 952 and y 527.
constexpr Box kPanelInside{84, 314, 952, 527};

Box OpBox(const DrawOp& op) {
  if (op.kind != DrawOpKind::Text) return {op.left, op.top, op.right, op.bottom};
  const double width = platform::TextWidth(op.style, op.text);
  const platform::FontMapping m = platform::MapTextStyle(op.style);
  const int height = static_cast<int>(m.ascent + m.descent + 0.5);
  double left = op.left;
  switch (op.style.alignment & 6u) {
    case platform::TextAlignRight: left = op.left - width; break;
    case platform::TextAlignCenter: left = op.left - width / 2.0; break;
    default: break;
  }
  int top = op.top;
  if (op.style.alignment & platform::TextAlignBottom) top = op.top - height;
  return {static_cast<int>(left), top, static_cast<int>(left + width + 0.999), top + height};
}

std::string Describe(const DrawOp& op) {
  std::ostringstream os;
  switch (op.kind) {
    case DrawOpKind::Text: os << "text \"" << std::string(op.text.begin(), op.text.end()) << "\""; break;
    case DrawOpKind::Fill: os << "fill"; break;
    case DrawOpKind::Rectangle: os << "box"; break;
    case DrawOpKind::Image: os << "image " << op.imageId; break;
    default: os << "op"; break;
  }
  os << " at " << op.left << "," << op.top;
  return os.str();
}

// What a panel is shown with.
struct PanelCase {
  int module;
  int model;
  int page;        // -1: the model has one page
  uint16_t words;  // every word of the record
  int steps = 0;   // TONE CAP: every step's state (0 not done, 1 running, 2 done)
};

std::string Name(const PanelCase& c) {
  std::ostringstream os;
  os << std::string(ModuleNameOfId(c.module).begin(), ModuleNameOfId(c.module).end()) << " model "
     << c.model << " page " << c.page << " words " << c.words;
  if (c.module == ModuleToneCap) os << " steps " << c.steps;
  return os.str();
}

// Model bytes shown: every model of the list and the first byte beyond it.
int ModelsOf(int module) {
  switch (module) {
    case ModuleComp: return kCompModelCount + 1;
    case ModuleWah: return kWahModelCount + 1;
    case ModuleFxA: return kFxModelCount + 1;
    case ModuleDsOd: return kDriveModelCount + 1;
    case ModuleCab: return kCabModelCount + 1;
    case ModuleNs: return kNsModelCount + 1;
    case ModuleToneCap: return kToneCapSlotCount + 1;
    case ModuleEq: return kEqModelCount + 1;
    case ModuleFxB: return kFxBModelCount + 1;
    case ModuleDelay: return kDelayModelCount + 1;
    case ModuleReverb: return kReverbModelCount + 1;
    default: return 1;  // SYNTH, AMP, VOL, FX LOOP: one layout for every model byte
  }
}

std::vector<PanelCase> AllCases() {
  std::vector<PanelCase> cases;
  // Words at 0, at 1 and 2 (list words: the second and third name; switches
  // on; Tempo Sync on) and at the top (clamped by the sync, or above every
  // range).
  const uint16_t values[] = {0, 1, 2, 0xFFFF};
  for (int module = 1; module <= kModuleCount; ++module) {
    for (int model = 0; model < ModelsOf(module); ++model) {
      const int entry = PanelPageEntry(module, static_cast<uint8_t>(model));
      const int pages = module == ModuleSynth ? 4 : entry >= 0 ? 2 : 1;
      for (int page = 0; page < pages; ++page) {
        for (uint16_t v : values) {
          for (int steps = 0; steps <= (module == ModuleToneCap ? 2 : 0); ++steps)
            cases.push_back({module, model, entry >= 0 ? page : -1, v, steps});
        }
      }
    }
  }
  return cases;
}

class PaintRowBoundsTest : public PanelPaintTest {
 protected:
  // The artwork as the editor loads it, once for the suite.
  static void SetUpTestSuite() {
    LoadImageTableFrom(KV_PANEL_ART_DIR);
    ASSERT_FALSE(g_Images[0].Empty()) << "no artwork in " << KV_PANEL_ART_DIR;
  }
  static void TearDownTestSuite() { ClearImageTable(); }

  void Show(const PanelCase& c) {
    g_EditPreset = PresetRecord();
    for (int& p : g_CabPanelPages) p = 0;
    for (auto& p : g_PanelPages) p = 0;
    ResetToneCaptureStates();
    for (int k = 0; k < kToneCaptureStateCount; ++k) {
      SetToneCaptureState(k, c.steps);
      g_ToneCaptureFrames[k] = 150;  // a running step half way
    }
    if (c.module == ModuleFxLoop) {
      FxLoopRecord& loop = g_EditPreset.fxLoop;
      loop.sendLevel = loop.returnLevel = loop.dryWet = loop.loopMode = loop.outputMode = c.words;
    } else {
      SetModel(c.module, c.model);
      for (uint16_t& w : Record(c.module).words) w = c.words;
    }
    if (c.page >= 0) {
      if (c.module == ModuleCab) {
        SetCabPanelPage(c.page);
      } else {
        g_PanelPages[PanelPageEntry(c.module, static_cast<uint8_t>(c.model))] =
            static_cast<uint8_t>(c.page);
      }
    }
    // Twice: the first frame clamps the list words the second shows.
    Compose(c.module);
    Compose(c.module);
  }

  // Each draw of the panel that falls outside its row or reaches the
  // panel's frame, one line each.
  std::vector<std::string> Faults(const PanelCase& c) {
    std::vector<std::string> faults;
    for (const DrawOp& op : rec_.Ops()) {
      if (op.kind == DrawOpKind::SelectStock || op.kind == DrawOpKind::Image) continue;
      const Box b = OpBox(op);
      if (b.right <= b.left) continue;  // an empty text or fill
      // The header's own texts stand wholly above the panel; a draw that
      // starts in the header and reaches down into the panel is a row's.
      if (b.bottom <= kPanelInside.top) continue;
      // Its row: a step box of TONE CAP that holds its anchor, else the
      // band whose middle lies nearest to its own.
      Box row{};
      bool inStep = false;
      if (c.module == ModuleToneCap) {
        for (const Box& s : kStepBoxes) {
          if (op.left >= s.left && op.left < s.right && op.top >= s.top && op.top < s.bottom) {
            row = s;
            inStep = true;
          }
        }
      }
      if (!inStep) {
        const int middle = (b.top + b.bottom) / 2;
        int best = 0;
        for (int k = 1; k < 5; ++k) {
          if (std::abs(middle - (kRowTops[k] + 6)) < std::abs(middle - (kRowTops[best] + 6))) best = k;
        }
        row = RowBand(best);
      }
      std::ostringstream os;
      if (!b.Inside(row)) {
        os << Describe(op) << " covers " << b << ", outside its row " << row;
      } else if (!b.Inside(kPanelInside)) {
        os << Describe(op) << " covers " << b << ", over the panel's frame around " << kPanelInside;
      }
      if (!os.str().empty()) faults.push_back(Name(c) + ": " + os.str());
    }
    return faults;
  }
};

TEST_F(PaintRowBoundsTest, EveryDrawStaysInsideItsRowAndThePanelFrame) {
  size_t shown = 0, texts = 0;
  std::vector<std::string> all;
  for (const PanelCase& c : AllCases()) {
    Show(c);
    std::vector<std::string> f = Faults(c);
    all.insert(all.end(), f.begin(), f.end());
    ++shown;
    texts += rec_.Texts().size();
  }
  for (const std::string& f : all) std::printf("%s\n", f.c_str());
  EXPECT_TRUE(all.empty()) << all.size() << " draws out of place in " << shown << " panels";
  EXPECT_GT(shown, 1800u);
  EXPECT_GT(texts, 10 * shown);  // the panels were drawn
}

}  // namespace

// ---- the frame's pixels ------------------------------------------------------

// The background and the module view's header bar, as every frame starts,
// then the panel of case c (its sync, then its painter, twice) on a real
// back buffer.
class PanelPixelsTest : public PaintRowBoundsTest {
 protected:
  void SetUp() override {
    PaintRowBoundsTest::SetUp();
    bare_ = std::make_unique<platform::ImageCanvas>(kDesignWidth, kDesignHeight);
    shown_ = std::make_unique<platform::ImageCanvas>(kDesignWidth, kDesignHeight);
    g_BackBufferDC = bare_.get();
    DrawImage(0, 0, 0);
    DrawImage(12, 83, 265);
    g_BackBufferDC = &rec_;
  }

  const platform::ImageCanvas& Render(const PanelCase& c) {
    CopyPixels(*bare_, *shown_);
    Show(c);  // sets the words up and clamps as two frames would
    g_BackBufferDC = shown_.get();
    CallPanelSyncHandler(c.module, static_cast<uint8_t>(c.module == ModuleFxLoop ? 0 : c.model));
    g_PanelPaintHandlers[c.module - 1](static_cast<uint8_t>(c.module == ModuleFxLoop ? 0 : c.model));
    g_BackBufferDC = &rec_;
    return *shown_;
  }

  // Pixels of the frame (x 83 and 952 from y 314 to 527, y 527 from x 83 to
  // 952) and of a strip 20 pixels wide outside it that differ from the
  // background's.
  std::vector<std::string> Changed(const PanelCase& c, const platform::ImageCanvas& shown) const {
    std::vector<std::string> out;
    auto check = [&](int x, int y, const char* where) {
      if (shown.Pixel(x, y) == bare_->Pixel(x, y)) return;
      std::ostringstream os;
      os << Name(c) << ": " << where << " pixel " << x << "," << y << " changed";
      out.push_back(os.str());
    };
    for (int y = 314; y <= 527 + 20; ++y) {
      for (int x = 83 - 20; x <= 83; ++x) check(x, y, x == 83 && y <= 527 ? "frame" : "outside");
      for (int x = 952; x <= 952 + 20; ++x) check(x, y, x == 952 && y <= 527 ? "frame" : "outside");
    }
    for (int x = 84; x < 952; ++x)
      for (int y = 527; y <= 527 + 2; ++y) check(x, y, y == 527 ? "frame" : "outside");
    return out;
  }

  std::unique_ptr<platform::ImageCanvas> bare_, shown_;
};

// The frame is there to be kept: a line darker than the panel area inside it.
TEST_F(PanelPixelsTest, TheBackgroundFramesThePanelArea) {
  auto luma = [&](int x, int y) {
    const uint32_t p = bare_->Pixel(x, y);
    return 0.3 * ((p >> 16) & 255) + 0.59 * ((p >> 8) & 255) + 0.11 * (p & 255);
  };
  for (int y = 320; y <= 520; y += 20) {
    EXPECT_LT(luma(83, y), luma(84, y) - 40) << y;
    EXPECT_LT(luma(952, y), luma(951, y) - 40) << y;
  }
  for (int x = 90; x <= 950; x += 40) EXPECT_LT(luma(x, 527), luma(x, 526) - 40) << x;
  EXPECT_LT(luma(83, 527), luma(84, 526) - 40);  // the corner
}

TEST_F(PanelPixelsTest, EveryPanelLeavesItsFrameAndWhatLiesOutsideIt) {
  std::vector<std::string> all;
  for (const PanelCase& c : AllCases()) {
    if (c.words == 2) continue;  // the same look as 1 here
    std::vector<std::string> f = Changed(c, Render(c));
    all.insert(all.end(), f.begin(), f.begin() + std::min<size_t>(f.size(), 3));
  }
  for (const std::string& f : all) std::printf("%s\n", f.c_str());
  EXPECT_TRUE(all.empty()) << all.size() << " changed pixels shown";
}

// DELAY's time captions: the sync draws them before the panel image, left of
// the time slider. The frame's left edge and its corner stay whole, and the
// caption shows inside its row: ink between the frame and the track, none
// outside the row.
TEST_F(PanelPixelsTest, DelayTimeCaptionsLeaveTheFrameWhole) {
  struct CaptionCase {
    int model;
    int page;
    uint16_t tempoSync;
    int slot;  // the time slider left of which the caption stands
  };
  const CaptionCase cases[] = {
      {8, 0, 0, 4}, {8, 0, 1, 4}, {7, 0, 0, 4}, {7, 0, 1, 4}, {0, -1, 1, 2},
      {2, -1, 1, 3}, {8, 1, 1, 0}, {8, 1, 1, 3}, {13, -1, 1, 2},
  };
  for (const CaptionCase& k : cases) {
    PanelCase c{ModuleDelay, k.model, k.page, 0};
    SCOPED_TRACE(Name(c) + " tempo sync " + std::to_string(k.tempoSync));
    CopyPixels(*bare_, *shown_);
    Show(c);
    Words(ModuleDelay)[DelayTempoSyncWord(k.model)] = k.tempoSync;
    g_BackBufferDC = shown_.get();
    CallPanelSyncHandler(ModuleDelay, static_cast<uint8_t>(k.model));
    g_PanelPaintHandlers[ModuleDelay - 1](static_cast<uint8_t>(k.model));
    g_BackBufferDC = &rec_;
    // The frame's left edge, the corner and the bottom edge near it.
    for (int y = 314; y <= 527; ++y) ASSERT_EQ(shown_->Pixel(83, y), bare_->Pixel(83, y)) << "left edge at y " << y;
    for (int x = 83; x <= 140; ++x) ASSERT_EQ(shown_->Pixel(x, 527), bare_->Pixel(x, 527)) << "bottom edge at x " << x;
    // Ink of the caption in its row between the frame and the track; and
    // nothing changed left of the frame.
    const LayoutRect& track = SliderTrackRect(k.slot);
    int ink = 0, stray = 0;
    for (int y = track.top - 14; y < track.top + 30; ++y) {
      for (int x = 60; x < track.left - 4; ++x) {
        const uint32_t p = shown_->Pixel(x, y);
        if (x <= 83) {
          stray += p != bare_->Pixel(x, y);
          continue;
        }
        const bool dark = ((p >> 16) & 255) < 90 && ((p >> 8) & 255) < 90 && (p & 255) < 90;
        if (dark) {
          EXPECT_TRUE(y >= track.top - 10 && y < track.top + 26) << "ink at " << x << "," << y;
        }
        ink += dark;
      }
    }
    EXPECT_GT(ink, 60);
    EXPECT_EQ(stray, 0);
  }
}
