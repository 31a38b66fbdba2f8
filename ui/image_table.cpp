/*
 * Turns image ids into file paths, loads the files into g_Images and draws from there to the back
 * buffer. ImagePath asks ImageFolder for the folder, and LoadImageTableFrom walks the slots with
 * the result. LoadImageTable puts a cache in front of that walk, keyed by g_LoadedFolder, which is
 * set only once a walk has reached its end.
 */
#include "ui/image_table.h"

#include <string>

#include "catalogue/text_codec.h"
#include "platform/fs/program_folder.h"
#include "ui/back_buffer.h"

platform::Image g_Images[kImageSlotCount];

// Both ends are inclusive and the ranges don't overlap, so at most one row matches an id. Id 0 has
// no row; ImageFolder answers it first.
const ImageFolderRange g_ImageFolders[] = {
    {1, 68, ""},
    {69, 76, "ChainEffect/Comp/"},
    {77, 83, "ChainEffect/Wah/"},
    {84, 84, "ChainEffect/Dist/"},
    {85, 87, "ChainEffect/NS/"},
    {88, 88, "ChainEffect/Tone/"},
    {89, 98, "ChainEffect/EQ/"},
    {99, 122, "ChainEffect/FxA/"},
    {123, 124, "ChainEffect/Cab/"},
    {125, 136, "ChainEffect/Delay/"},
    {137, 149, "ChainEffect/Reverb/"},
    {150, 150, "ChainEffect/Vol/"},
    {151, 152, "ChainEffect/Amp/"},
    {153, 153, ""},
    {154, 169, "EXP/"},
    {170, 174, "CTRL/"},
    {175, 175, "ChainEffect/Synth/"},
    {176, 176, ""},
    {177, 179, "ChainEffect/Synth/"},
    {180, 185, ""},
    {200, 202, "SYSTEM/"},
    {203, 203, "GLBEQ/"},
    {204, 207, "ChainEffect/Tone/"},
    {208, 208, "ChainEffect/Fxloop/"},
    {209, 209, "ChainEffect/Tone/"},
    {210, 214, ""},
    {215, 223, "EXP/"},
    {224, 225, ""},
    {226, 228, "LOOPER/"},
    {229, 239, "MIDI/"},
    {240, 241, ""},
    {242, 242, "ChainEffect/Cab/"},
    {243, 243, "Exp/"},
    {244, 248, "SYSTEM/"},
    {249, 250, "CTRL/"},
    {251, 253, "ChainEffect/Synth/"},
    {254, 255, "CTRL/"},
    {256, 256, "ChainEffect/Amp/"},
    {257, 257, "ChainEffect/Fxloop/"},
    {258, 263, ""},
    {264, 265, "ChainEffect/Reverb/"},
    {266, 273, "ChainEffect/Tone/"},
};
const int g_ImageFolderCount = static_cast<int>(sizeof(g_ImageFolders) / sizeof(g_ImageFolders[0]));

const char* ImageFolder(int id) {
  if (id == 0) return "";
  for (int i = 0; i < g_ImageFolderCount; ++i) {
    if (id >= g_ImageFolders[i].first && id <= g_ImageFolders[i].last) return g_ImageFolders[i].folder;
  }
  return nullptr;
}

std::string ImagePath(const std::string& root, int id) {
  const char* folder = ImageFolder(id);
  // Null and "" differ here: id 190 has no row and gives an empty path, while id 180 gives root +
  // "180.png".
  if (!folder) return std::string();
  if (id == 0) return root + "0.jpg";
  return root + folder + std::to_string(id) + ".png";
}

void PremultiplyAlpha(platform::Image& image) { platform::PremultiplyAlpha(image); }

namespace {
// The folder the table was last loaded from by LoadImageTable.
std::string g_LoadedFolder;
}  // namespace

void ClearImageTable() {
  for (auto& slot : g_Images) slot = platform::Image();
  g_LoadedFolder.clear();
}

int LoadImageTableFrom(const std::string& root, bool (*stop)()) {
  int firstMissing = -1;
  // Cleared before any slot changes, so a stopped walk or one from another root can't pass for a
  // cached table.
  g_LoadedFolder.clear();
  for (int id = 0; id < kImageSlotCount; ++id) {
    std::string path = ImagePath(root, id);
    if (path.empty()) continue;
    if (stop && stop()) return kImageLoadStopped;
    g_Images[id] = platform::LoadImage(path);
    // Keeps the lowest failing id while the loop goes on to load the rest.
    if (g_Images[id].Empty() && firstMissing < 0) firstMissing = id;
    // Id 0 is a JPEG, a format without alpha. The :: keeps argument-dependent lookup from also
    // considering the platform function of the same name.
    if (id != 0) ::PremultiplyAlpha(g_Images[id]);
  }
  return firstMissing;
}

std::string PictureFolder() { return platform::BesideProgram("img/"); }

int LoadImageTable(bool (*stop)()) {
  static int s_firstMissing = -1;
  const std::string folder = PictureFolder();
  // A finished load with missing files is cached too, so repeating the call returns the same id
  // without retrying until ClearImageTable or LoadImageTableFrom resets the folder.
  if (folder == g_LoadedFolder) return s_firstMissing;
  const int loaded = LoadImageTableFrom(folder, stop);
  if (loaded == kImageLoadStopped) return loaded;
  s_firstMissing = loaded;
  g_LoadedFolder = folder;
  return s_firstMissing;
}

std::u16string MissingPicturesText(const std::string& folder, const std::string& file) {
  return u"The pictures of this program are missing or cannot be read: it looked for them in \"" +
         Utf8ToUtf16(folder) + u"\" (the first it could not read: " + Utf8ToUtf16(file) +
         u").\r\nCopy the program's whole folder again, or build it again.";
}

void DrawImage(int id, int x, int y) {
  // The range test has to come before g_Images is indexed.
  if (!g_BackBufferDC || id < 0 || id >= kImageSlotCount) return;
  g_BackBufferDC->DrawImage(g_Images[id], x, y, id);
}
