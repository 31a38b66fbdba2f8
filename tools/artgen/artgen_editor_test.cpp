// The editor's own image table against the generated artwork: every id the
// editor loads is found at the path the editor builds, decodes, and has the
// size and the alpha channel the manifest gives.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/artgen/art_manifest.h"
#include "ui/image_table.h"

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

}  // namespace
