// Linked into the end-to-end tests that look at the editor's pictures: the
// editor they run stands for the one in the ready-to-run tree, so it finds
// its artwork there, beside "itself", as the program does.
#include "platform/fs/program_folder.h"

namespace {

const bool kEditorInDist = [] {
  platform::SetProgramFolder(KV_EDITOR_DIR);
  return true;
}();

}  // namespace
