#pragma once
// The image table: 300 slots of artwork loaded once from the img folder
// beside the program, whatever folder it was started from.
#include <string>

#include "platform/window/image.h"

constexpr int kImageSlotCount = 300;

extern platform::Image g_Images[kImageSlotCount];

// A run of image ids that live in one folder under img/ (case-exact:
// "EXP/" and "Exp/" are different folders).
struct ImageFolderRange {
  int first;
  int last;
  const char* folder;  // "" for img/ itself, else "Name/" or "Name/Sub/"
};
extern const ImageFolderRange g_ImageFolders[];
extern const int g_ImageFolderCount;

// The folder of an image id under img/; null for ids that are never loaded
// (186 to 199, 274 to 299, and anything outside 0 to 299).
const char* ImageFolder(int id);
// The file of an image id below root (root ends with '/'): "<root>0.jpg"
// for the background, "<root><folder><id>.png" otherwise; "" for ids that
// are never loaded.
std::string ImagePath(const std::string& root, int id);

// img/ beside the program: where either program's pictures lie (the
// table's, the launcher's window's).
std::string PictureFolder();
// What a load of the table stopped by its caller returns.
constexpr int kImageLoadStopped = -2;
// Loads every image of the table from PictureFolder(), unless the table
// holds that folder's images already (the editor loads them at its start,
// before the window, to know they are all there). A file that is missing or
// unreadable leaves its slot empty. Returns the id of the first image that
// could not be read, -1 when every one was. Before each image stop, when
// given, is asked whether the program still wants them (a signal ends the
// editor as it starts): once it says no more, the load ends there with
// kImageLoadStopped, and the table counts as not loaded.
int LoadImageTable(bool (*stop)() = nullptr);
// Loads every image from another root, for tests and tools; same result.
int LoadImageTableFrom(const std::string& root, bool (*stop)() = nullptr);
// Empties every slot.
void ClearImageTable();

// What a program tells the user when its pictures are missing: the folder
// it looked in and the first file it could not read (relative to it).
std::u16string MissingPicturesText(const std::string& folder, const std::string& file);

// Premultiplies a loaded image's colours by its alpha, truncating.
void PremultiplyAlpha(platform::Image& image);

// Draws image id at its own size with its top-left corner at (x, y) into
// g_BackBufferDC: blended when it has alpha, copied otherwise. An empty
// slot, an id outside the table or a missing back buffer draws nothing.
void DrawImage(int id, int x, int y);
