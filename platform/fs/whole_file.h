#pragma once
// Whole-file reads and saves. A read opens the file for reading only and
// checks its size against the caller's bound before it allocates anything;
// a save writes a temporary file beside the target, flushes it to the disk
// and only then renames it over the target, so that a save that fails
// part-way leaves the old file as it was. Paths are UTF-8.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace platform {

enum WholeFileResult : int {
  WholeFileOk = 0,
  WholeFileCannotOpen = 1,  // missing, not readable, or not a regular file
  WholeFileTooLarge = 2,    // larger than the bound: nothing was read
  WholeFileReadFailed = 3,  // the file could not be read to its end
};

// Reads the whole regular file at path into *bytes (emptied first).
int ReadWholeFile(const std::string& path, uint64_t maxBytes, std::vector<uint8_t>* bytes);

// Opens the regular file at path for reading only, for a reader that
// takes it piece by piece, and gives its size in *fileSize (0 when it
// cannot be opened). Null for anything else: missing, not readable, a
// folder, a device, a named pipe (refused, never waited on). The caller
// closes it with fclose.
std::FILE* OpenRegularFileForRead(const std::string& path, uint64_t* fileSize);

enum FileSaveResult : int {
  FileSaved = 0,
  // Nothing was written: the temporary file could not be created, or the
  // target is not a regular file or may not be written.
  FileNotCreated = 1,
  // A write, the flush or the rename failed: the temporary file is removed
  // and the target is as it was.
  FileSaveFailed = 2,
};

// Replaces the file at path with count bytes. A target that exists keeps
// its permissions; a link stays a link: the file it names is replaced, or
// created when the link names no file yet.
int SaveWholeFile(const std::string& path, const uint8_t* bytes, size_t count);

// Whether a save to path (SaveWholeFile, a streamed file) can be made at all:
// its target may be replaced or created, and the folder it lies in takes
// the temporary file. False for a folder, a device or a named pipe, a file
// or folder the user may not write, a missing folder. A disk that fills
// meanwhile still fails the save itself.
bool CanReplaceFile(const std::string& path);

}  // namespace platform
