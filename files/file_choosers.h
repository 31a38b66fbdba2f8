#pragma once
// The editor's file and folder choosers, owned by the main window and run on
// the UI thread. Their titles are "Open", "Save as" and "Select Dir": the
// link closes windows with these titles after every notification.
//
// Paths are UTF-16 of at most kMaxPathChars characters; a chosen path that
// is longer counts as a dialog error. The "Ansi" variants hand the path out
// in the file system's 8-bit encoding (UTF-8).

#include <cstddef>
#include <string>

constexpr size_t kMaxPathChars = 259;
constexpr int kMaxPresetFiles = 255;
constexpr int kUserFileTexts = 21;  // [0] folder or path, [1 .. 20] names
constexpr int kMaxUserFiles = 20;

extern const char16_t* const kTitleOpen;
extern const char16_t* const kTitleSaveAs;
extern const char16_t* const kTitleSelectDir;

// Single-file choosers: 1 chosen (path in *path), 0 cancelled, -1 error.
// ChoosePresetSaveFile starts with *path as the suggested name and leaves it
// unchanged unless a file was chosen.
int ChoosePresetSaveFile(std::u16string* path);
int ChooseLooperSaveFile(std::u16string* path);
int ChooseAudioFile(std::u16string* path);

// Several preset files: 0 cancelled; 1 one file, *folder its full path;
// n >= 2: *folder the folder, names[0 .. n-1] the file names (at most 255).
int ChoosePresetFilesToOpen(std::u16string (&names)[kMaxPresetFiles], std::u16string* folder);

// User files: 0 cancelled; 1 one file, texts[0] its full path; n from 2 to
// 20: texts[0] the folder, texts[1 .. n] the names. Appends to the texts:
// the caller empties them first.
int ChooseNrFile(std::u16string (&texts)[kUserFileTexts]);
int ChooseDsFile(std::u16string (&texts)[kUserFileTexts]);
int ChooseIrFile(std::u16string (&texts)[kUserFileTexts]);

// True when a folder was chosen (its path in *folder).
bool ChooseDirectory(std::u16string* folder);

// 0 chosen (UTF-8 path in *path), 1 cancelled, -1 error.
int ChooseAudioFileAnsi(std::string* path);
int ChooseLooperSaveFileAnsi(std::string* path);

// The folder part of a path (without its last separator) and the last
// component; a path without a separator has an empty folder.
std::u16string PathFolder(const std::u16string& path);
std::u16string PathLeaf(const std::u16string& path);
