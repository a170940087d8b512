// Intel HEX text for the tests: hexadecimal digits, and record lines with their checksums.
#include "hex_text.h"

std::string hex(unsigned value, int digits) {
  static const char DIGITS[] = "0123456789ABCDEF";
  std::string text;
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
    text += DIGITS[(value >> shift) & 0xF];
  return text;
}

std::string record(unsigned address, unsigned type, const std::string &data) {
  unsigned sum = static_cast<unsigned>(data.size()) + (address >> 8) + (address & 0xFF) + type;
  std::string line =
      ":" + hex(static_cast<unsigned>(data.size()), 2) + hex(address, 4) + hex(type, 2);
  for (unsigned char byte : data) {
    line += hex(byte, 2);
    sum += byte;
  }
  return line + hex(-sum & 0xFF, 2) + "\n";
}
