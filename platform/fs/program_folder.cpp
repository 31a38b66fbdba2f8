#include "platform/fs/program_folder.h"

#include <unistd.h>

#include <climits>
#include <mutex>

namespace platform {
namespace {

// Function-local statics: SetProgramFolder may run before main(), from a
// static initializer of another file.
std::mutex& FolderMutex() {
  static std::mutex mu;
  return mu;
}
std::string& FolderOverride() {
  static std::string folder;
  return folder;
}

std::string ProgramFile() {
  char buffer[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return std::string();
  return std::string(buffer, static_cast<size_t>(n));
}

}  // namespace

std::string ProgramFolder() {
  {
    std::lock_guard<std::mutex> lock(FolderMutex());
    if (!FolderOverride().empty()) return FolderOverride();
  }
  const std::string file = ProgramFile();
  const size_t cut = file.find_last_of('/');
  // Without /proc the program's folder cannot be known; the working
  // directory is the last resort.
  if (cut == std::string::npos) return "./";
  return file.substr(0, cut + 1);
}

std::string BesideProgram(const std::string& relative) { return ProgramFolder() + relative; }

std::string ProgramName() {
  const std::string file = ProgramFile();
  const size_t cut = file.find_last_of('/');
  return cut == std::string::npos ? file : file.substr(cut + 1);
}

void SetProgramFolder(const std::string& folder) {
  std::lock_guard<std::mutex> lock(FolderMutex());
  FolderOverride() = folder;
  if (!folder.empty() && folder.back() != '/') FolderOverride() += '/';
}

}  // namespace platform
