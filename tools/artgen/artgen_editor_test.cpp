// The editor's own image table against the generated artwork: every id the
// editor loads is found at the path the editor builds, decodes, and has the
// size and the alpha channel the manifest gives. The panels' captions are
// checked against the slider rows the panel handlers use.

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "tools/artgen/art_manifest.h"
#include "ui/image_table.h"

#ifdef KV_ART_PANEL_CHECKS
#include "catalogue/module_ids.h"
#include "catalogue/param_tables.h"
#include "link/link_ui_state.h"
#include "panel/panel_fx.h"
#include "panel/panel_ns_tonecap_eq.h"
#include "panel/panel_reverb_vol_fxloop.h"
#include "panel/panel_small.h"
#endif

namespace {

class EditorImageTable : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(LoadArtManifest(KV_ART_MANIFEST, entries_, error)) << error;
    LoadImageTableFrom(std::string(KV_ART_EDITOR_IMG) + "/");
  }
  void TearDown() override { ClearImageTable(); }

  std::vector<ArtEntry> entries_;
};

TEST_F(EditorImageTable, EveryLoadedIdHasItsFileAtTheEditorsPath) {
  ASSERT_EQ(entries_.size(), 260u);
  for (const ArtEntry& e : entries_) {
    std::string expected = std::string(KV_ART_EDITOR_IMG) + "/" + ArtRelativePath(e);
    EXPECT_EQ(ImagePath(std::string(KV_ART_EDITOR_IMG) + "/", e.id), expected) << e.id;
    const platform::Image& img = g_Images[e.id];
    ASSERT_FALSE(img.Empty()) << e.id << " " << expected;
    EXPECT_EQ(img.Width(), e.width) << e.id;
    EXPECT_EQ(img.Height(), e.height) << e.id;
    EXPECT_EQ(img.HasAlpha(), e.id != 0) << e.id;
  }
}

TEST_F(EditorImageTable, IdsTheEditorNeverLoadsHaveNoFile) {
  for (int id : {186, 199, 274, 299}) EXPECT_TRUE(ImagePath("img/", id).empty()) << id;
  for (int id : {186, 199, 274, 299}) EXPECT_TRUE(g_Images[id].Empty()) << id;
}

// ---- panel captions against the panel layouts ------------------------------
#ifdef KV_ART_PANEL_CHECKS

int ContentInt(const ArtEntry& e, const char* key) {
  return std::atoi(ArtContent(e, key, "-1").c_str());
}

// The slider rows of a module row's model on a page, for the modules whose
// layouts have a lookup; empty for the others.
PanelLayout LayoutOf(int row, int model, int page) {
  const uint8_t m = static_cast<uint8_t>(model);
  switch (row + 1) {
    case ModuleComp: return page == 0 ? CompLayout(m) : PanelLayout{nullptr, 0};
    case ModuleWah: return page == 0 ? WahLayout(m) : PanelLayout{nullptr, 0};
    case ModuleFxA: return FxLayout(m, page, kFxAModelCount);
    case ModuleDsOd: return page == 0 ? DsOdLayout() : PanelLayout{nullptr, 0};
    case ModuleAmp: return page == 0 ? AmpLayout() : PanelLayout{nullptr, 0};
    case ModuleCab: {
      if (model < kCabPanelPageCount) g_CabPanelPages[model] = page;
      PanelLayout layout = CabLayout(m);
      if (model < kCabPanelPageCount) g_CabPanelPages[model] = 0;
      if (model >= kCabPanelPageCount && page != 0) return PanelLayout{nullptr, 0};
      return layout;
    }
    case ModuleNs: return page == 0 ? NsLayout(m) : PanelLayout{nullptr, 0};
    case ModuleToneCap: return page == 0 ? ToneCapLayout() : PanelLayout{nullptr, 0};
    case ModuleEq: return EqLayout(m, page);
    case ModuleReverb: return ReverbLayout(m, page);
    default: return PanelLayout{nullptr, 0};
  }
}

bool ShowsAll(const PanelLayout& layout, const std::vector<ArtItem>& sliders) {
  if (layout.count == 0) return false;
  for (const ArtItem& s : sliders) {
    bool found = false;
    for (int k = 0; k < layout.count; ++k)
      found = found || (layout.rows[k].slot == s.place && layout.rows[k].word == s.word);
    if (!found) return false;
  }
  return true;
}

TEST(PanelArt, EveryCaptionNamesACatalogueParameter) {
  std::vector<ArtEntry> entries;
  std::string error;
  ASSERT_TRUE(LoadArtManifest(KV_ART_MANIFEST, entries, error)) << error;
  int checked = 0;
  for (const ArtEntry& e : entries) {
    const int row = ContentInt(e, "row");
    if ((e.role != "panel" && e.role != "points") || row < 0) continue;
    int model = ContentInt(e, "model");
    if (ParamCount(row, model) == 0) model = 0;  // one set of names at model 0
    for (const char* key : {"s", "b"})
      for (const ArtItem& item : ArtItems(e, key)) {
        if (item.word < 0) continue;
        EXPECT_FALSE(ParamName(row, model, item.word).empty())
            << e.id << " " << key << " word " << item.word;
        ++checked;
      }
  }
  EXPECT_GT(checked, 300);
}

// Every slider row a panel handler offers the pointer to carries a caption
// in the panel's image (or is one of the rows the program captions itself,
// listed under nc, or a list button's word).
TEST(PanelArt, EverySliderRowOfTheLayoutHasItsCaption) {
  std::vector<ArtEntry> entries;
  std::string error;
  ASSERT_TRUE(LoadArtManifest(KV_ART_MANIFEST, entries, error)) << error;
  int checked = 0;
  for (const ArtEntry& e : entries) {
    const int row = ContentInt(e, "row");
    const int model = ContentInt(e, "model");
    if (e.role != "panel" || row < 0 || model < 0) continue;
    if (LayoutOf(row, model, 0).count == 0 && LayoutOf(row, model, 1).count == 0) continue;
    const std::vector<ArtItem> sliders = ArtItems(e, "s");
    std::set<int> captionedSlots, buttonWords, bareSlots;
    for (const ArtItem& s : sliders) captionedSlots.insert(s.place);
    for (const ArtItem& b : ArtItems(e, "b")) buttonWords.insert(b.word);
    for (const ArtItem& n : ArtItems(e, "nc")) bareSlots.insert(n.place);
    int page = -1;
    for (int p = 0; p < 2 && page < 0; ++p)
      if (ShowsAll(LayoutOf(row, model, p), sliders)) page = p;
    if (sliders.empty()) continue;
    ASSERT_GE(page, 0) << e.id << ": no page of row " << row << " model " << model
                       << " shows its sliders";
    const PanelLayout layout = LayoutOf(row, model, page);
    for (int k = 0; k < layout.count; ++k) {
      const PanelSliderRow& r = layout.rows[k];
      EXPECT_TRUE(captionedSlots.count(r.slot) || bareSlots.count(r.slot) || buttonWords.count(r.word))
          << e.id << " (" << e.label << "): slider " << int(r.slot) << " word " << int(r.word)
          << " has no caption";
      ++checked;
    }
  }
  EXPECT_GT(checked, 150);
}

#endif  // KV_ART_PANEL_CHECKS

}  // namespace
