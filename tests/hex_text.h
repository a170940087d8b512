// Intel HEX text for the tests: hexadecimal digits, and record lines with their checksums.
#pragma once

#include <string>

// value in `digits` upper-case hexadecimal digits, most significant first.
std::string hex(unsigned value, int digits);

// One record line with a correct checksum, ending in LF.
std::string record(unsigned address, unsigned type, const std::string &data);
