#pragma once
// Loaders of one user file each for an upload into a DS/OD, NR or IR user
// slot: they check the file through its class and hand back the data to send
// and the slot name: the upload title buffer's 25 bytes (UserFileTitle),
// zero after the name, no terminator past them. On failure the name is not
// touched.
// Called on the UI thread (a list click validates one chosen file) and on
// the sender thread (every file of an upload). 1 on success, 0 on failure.

#include <cstdint>
#include <string>

// 2048 samples of 24 bits at 44.1 kHz into dst; the title into name.
uint8_t LoadIrWavFile(int32_t* dst, const std::u16string& path, char* name);
// The packed NR words into g_NrPackedWords and the link's g_NrUploadWords.
bool LoadNrFile(const std::u16string& path, char* name);
// Data bytes 1 .. 1296 into dst.
bool LoadDsFile(uint8_t* dst, const std::u16string& path, char* name);

// Hands the loaders and g_WavFile's looper operations to the device link
// (g_UserFileServices).
void InstallUserFileServices();
