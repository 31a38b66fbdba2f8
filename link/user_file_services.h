#pragma once
// What the link needs from the preset and user files: the loaders of the
// user files an upload batch sends, and the looper audio file. The files
// part sets these at start; each fails until it is set.

#include <cstdint>
#include <string>

struct UserFileServices {
  // Loads a DS file: its 1296 data bytes into dst, its 8-bit title (at most
  // 25 bytes) into nameOut. False when the file is not a valid DS file.
  bool (*loadDsFile)(uint8_t* dst, const std::u16string& path, char* nameOut);
  // Loads an NR file into g_NrUploadWords and its title (at most 25 bytes)
  // into nameOut. False on an invalid file.
  bool (*loadNrFile)(const std::u16string& path, char* nameOut);
  // Loads 2048 impulse-response samples (signed 24-bit in int32) into dst
  // and the title (25 bytes, zero after it, no NUL past them) into
  // titleOut. 1 on success, 0 when the file cannot be loaded or converted.
  uint8_t (*loadIrWavFile)(int32_t* dst, const std::u16string& path, char* titleOut);

  // The looper audio file (WavFile). Puts the read file at offset bytes
  // into its audio data.
  bool (*wavSeekData)(uint32_t offset);
  // Reads up to count audio bytes; returns the number read (-1 on error).
  int32_t (*wavReadData)(uint8_t* dst, int32_t count);
  // Starts the written file if needed (a temporary file beside the chosen
  // one) and writes a 44-byte WAV header for dataSize data bytes. False
  // when it cannot be created or written.
  bool (*wavWriteHeader)(int fmtSize, int channels, int rate, int bits, uint32_t dataSize);
  // Appends audio bytes after the header. False on a write error.
  bool (*wavAppendData)(const uint8_t* bytes, int32_t count);
  // The written file, flushed and closed, replaces the chosen file. False
  // when any of it fails; the chosen file is then as it was.
  bool (*wavFinishWrite)();
  // Closes the read and write streams and forgets the path; a written file
  // not finished is dropped and the chosen file stays as it was.
  void (*wavCloseFiles)();
};

extern UserFileServices g_UserFileServices;

// Puts every service back to failing.
void ResetUserFileServices();
