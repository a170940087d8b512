// File names, for every part of the program that opens or names a file: on POSIX
// systems they are the bytes the system gives; on Windows its UTF-16 names in WTF-8,
// which is UTF-8 that also carries the unpaired surrogates Windows allows in names, so
// that every name comes back as it was.
#pragma once

#include <string>

// UTF-16 to WTF-8; every unit sequence has its encoding, unpaired surrogates included.
std::string wtf8_from_utf16(const std::u16string &wide);

// WTF-8 to UTF-16; a byte that starts no valid sequence becomes U+FFFD.
std::u16string utf16_from_wtf8(const std::string &narrow);

// Opens a file by name, with the flags and mode of POSIX open, and always in binary mode,
// so that no system translates the bytes; -1 on failure.
int open_file(const char *name, int flags, int mode);
