#pragma once
// The image table: 300 slots of artwork loaded once from the img folder
// beside the program (relative to the working directory).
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

// Loads every image of the table from "./img/" (window creation); a file
// that is missing or unreadable leaves its slot empty.
void LoadImageTable();
// The same from another root, for tests and tools.
void LoadImageTableFrom(const std::string& root);
// Empties every slot.
void ClearImageTable();

// Premultiplies a loaded image's colours by its alpha, truncating.
void PremultiplyAlpha(platform::Image& image);

// Draws image id at its own size with its top-left corner at (x, y) into
// g_BackBufferDC: blended when it has alpha, copied otherwise. An empty
// slot, an id outside the table or a missing back buffer draws nothing.
void DrawImage(int id, int x, int y);
