// File names on Windows, which are UTF-16, carried through the program in WTF-8: UTF-8
// that also carries the unpaired surrogates Windows allows in names, so that every name
// comes back as it was.
#pragma once

#include <string>

// UTF-16 to WTF-8; every unit sequence has its encoding, unpaired surrogates included.
std::string wtf8_from_utf16(const std::u16string &wide);

// WTF-8 to UTF-16; a byte that starts no valid sequence becomes U+FFFD.
std::u16string utf16_from_wtf8(const std::string &narrow);
