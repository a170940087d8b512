// Rules through their own functions, at edges the rest of the suite passed by: the
// lead bytes above F4 in a file name's WTF-8, and an input that is no plain file, which
// cannot be read again from its start.
#include "line_reader.h"
#include "wtf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// F5 to FF lead no sequence, even where three continuation bytes follow that would make
// a code point below U+10FFFF of the lead's low bits (F8 90 80 80 would be U+10000):
// each of the four bytes is one U+FFFD.
TEST(FileNameEncoding, LeadBytesAboveF4StartNoSequence) {
  const std::u16string four_replacements(4, char16_t(0xFFFD));
  for (unsigned lead = 0xF5; lead <= 0xFF; ++lead) {
    const std::string bytes = std::string(1, static_cast<char>(lead)) + "\x90\x80\x80";
    EXPECT_EQ(utf16_from_wtf8(bytes), four_replacements) << std::hex << lead;
  }
  EXPECT_EQ(utf16_from_wtf8("\xF4\x8F\xBF\xBF"),
            std::u16string({char16_t(0xDBFF), char16_t(0xDFFF)}))
      << "F4 still leads U+10FFFF";
}

// A device takes the seek to its start and would then give other bytes, or none: only
// a plain file is read again.
TEST(ReadAgain, OnlyAPlainFileIsReadAgain) {
  static input_file input;
  for (const char *device : {"/dev/null", "/dev/zero"}) {
    ASSERT_TRUE(open_input(input, device)) << device;
    EXPECT_FALSE(rewind_input(input)) << device;
    close_input(input);
  }
}

} // namespace
