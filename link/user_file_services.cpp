/*
 * Backs each file service with a stub that does nothing and reports failure where it returns a
 * value, so callers need no null check.
 */
#include "link/user_file_services.h"

namespace {
bool NoDs(uint8_t*, const std::u16string&, char*) { return false; }
bool NoNr(const std::u16string&, char*) { return false; }
uint8_t NoIr(int32_t*, const std::u16string&, char*) { return 0; }
bool NoSeek(uint32_t) { return false; }
// -1 means error; 0 would read as no bytes.
int32_t NoRead(uint8_t*, int32_t) { return -1; }
bool NoHeader(int, int, int, int, uint32_t) { return false; }
bool NoAppend(const uint8_t*, int32_t) { return false; }
bool NoFinish() { return false; }
void NoClose() {}

// Matched by position to the struct's fields; a field added there without a stub here would be
// null.
constexpr UserFileServices kNoServices = {NoDs,   NoNr,     NoIr,     NoSeek,   NoRead,
                                          NoHeader, NoAppend, NoFinish, NoClose};
}  // namespace

UserFileServices g_UserFileServices = kNoServices;

void ResetUserFileServices() { g_UserFileServices = kNoServices; }
