/*
 * Wraps the platform's open, save and folder dialogs and turns their answers into result codes and
 * paths. The wide choosers return 0 when nothing was chosen and a positive number on success;
 * those that check the path length return -1 when it exceeds kMaxPathChars. The two Ansi variants
 * call a wide one, convert the path to UTF-8 and number the results differently.
 */
#include "files/file_choosers.h"

#include <vector>

#include "catalogue/text_codec.h"
#include "platform/window/file_dialogs.h"

const char16_t* const kTitleOpen = u"Open";
const char16_t* const kTitleSaveAs = u"Save as";
const char16_t* const kTitleSelectDir = u"Select Dir";

namespace {

// The chosen path with the default extension added when its name has none.
std::u16string WithDefaultExtension(std::u16string path, const char16_t* extension) {
  // Only the leaf is searched, as a folder may hold a dot: "/a.b/song" becomes "/a.b/song.mo",
  // while "song.txt" stays as it is.
  std::u16string leaf = PathLeaf(path);
  if (!leaf.empty() && leaf.find(u'.') == std::u16string::npos) {
    path += u'.';
    path += extension;
  }
  return path;
}

// suggested may be the same string as *path (ChoosePresetSaveFile passes it twice), so *path is
// written only at the end; on 0 or -1 it keeps its old text.
int SaveChooser(const char16_t* filter, const std::u16string& suggested, const char16_t* extension,
                std::u16string* path) {
  std::u16string chosen = platform::ChooseSaveFile(kTitleSaveAs, filter, suggested);
  if (chosen.empty()) return 0;
  chosen = WithDefaultExtension(chosen, extension);
  // Measured after the extension is added, since that is the path the caller gets.
  if (chosen.size() > kMaxPathChars) return -1;
  *path = chosen;
  return 1;
}

// One file puts its full path in texts[0]. Several put their folder there and their names in
// texts[1] onwards, so a result of 1 or more than 1 tells the caller which form to read. Text is
// appended: whatever the strings held stays in front.
int UserFileChooser(const char16_t* filter, std::u16string (&texts)[kUserFileTexts]) {
  std::vector<std::u16string> chosen = platform::ChooseOpenFile(kTitleOpen, filter, true);
  if (chosen.empty()) return 0;
  if (chosen.size() == 1) {
    texts[0] += chosen[0];
    return 1;
  }
  texts[0] += PathFolder(chosen[0]);
  int n = 0;
  for (const std::u16string& p : chosen) {
    // Files beyond kMaxUserFiles are dropped without an error.
    if (n == kMaxUserFiles) break;
    texts[++n] += PathLeaf(p);
  }
  return n;
}

}  // namespace

std::u16string PathFolder(const std::u16string& path) {
  size_t cut = path.find_last_of(u'/');
  // The slash itself is left out: "/a/b.mo" gives "/a", and a path without a slash gives an empty
  // folder.
  return cut == std::u16string::npos ? std::u16string() : path.substr(0, cut);
}

std::u16string PathLeaf(const std::u16string& path) {
  size_t cut = path.find_last_of(u'/');
  return cut == std::u16string::npos ? path : path.substr(cut + 1);
}

int ChoosePresetSaveFile(std::u16string* path) {
  return SaveChooser(u"Preset Flie(*.mo)", *path, u"mo", path);
}

int ChooseLooperSaveFile(std::u16string* path) {
  return SaveChooser(u"Looper File(*.wav)", u"Looper.wav", u"wav", path);
}

int ChooseAudioFile(std::u16string* path) {
  std::vector<std::u16string> chosen = platform::ChooseOpenFile(kTitleOpen, u"audio Flie(*.wav)", false);
  if (chosen.empty()) return 0;
  if (chosen.front().size() > kMaxPathChars) return -1;
  *path = chosen.front();
  return 1;
}

int ChoosePresetFilesToOpen(std::u16string (&names)[kMaxPresetFiles], std::u16string* folder) {
  std::vector<std::u16string> chosen = platform::ChooseOpenFile(kTitleOpen, u"Preset File(*.mo)", true);
  if (chosen.empty()) return 0;
  // A single file leaves names untouched, and *folder then holds the whole path, not a folder.
  if (chosen.size() == 1) {
    *folder = chosen[0];
    return 1;
  }
  *folder = PathFolder(chosen[0]);
  int n = 0;
  for (const std::u16string& p : chosen) {
    if (n == kMaxPresetFiles) break;
    // Names start at index 0 here, as the folder has its own string, unlike in UserFileChooser.
    names[n++] += PathLeaf(p);
  }
  return n;
}

int ChooseNrFile(std::u16string (&texts)[kUserFileTexts]) {
  return UserFileChooser(u"NR Flie(*.amp)", texts);
}
int ChooseDsFile(std::u16string (&texts)[kUserFileTexts]) {
  return UserFileChooser(u"DS Flie(*.ds)", texts);
}
int ChooseIrFile(std::u16string (&texts)[kUserFileTexts]) {
  return UserFileChooser(u"IR Flie(*.wav)", texts);
}

bool ChooseDirectory(std::u16string* folder) {
  std::u16string chosen = platform::ChooseFolder(kTitleSelectDir);
  if (chosen.empty()) return false;
  *folder = chosen;
  return true;
}

int ChooseAudioFileAnsi(std::string* path) {
  std::u16string wide;
  int r = ChooseAudioFile(&wide);
  if (r == 1) {
    *path = Utf16ToUtf8(wide);
    return 0;
  }
  // 0 already means success here, so the wide chooser's 0 (nothing chosen) becomes 1; a path that
  // is too long stays -1.
  return r == 0 ? 1 : -1;
}

int ChooseLooperSaveFileAnsi(std::string* path) {
  std::u16string wide;
  int r = ChooseLooperSaveFile(&wide);
  if (r == 1) {
    *path = Utf16ToUtf8(wide);
    return 0;
  }
  return r == 0 ? 1 : -1;
}
