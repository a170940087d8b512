// Tests of the conversions that carry Windows' UTF-16 file names through the program.
#include "wtf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One row of the table below: the same file name in both encodings. Each row is checked in both
// directions, so the two strings must correspond exactly.
struct name_case {
  // Becomes the last part of the test's name, so it must be unique among the rows and hold only
  // letters, digits and underscores.
  const char *name;
  std::u16string wide;
  // A literal is split where a hex digit follows an escape: "\xBCb" would be read as one escape.
  std::string narrow;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// name_case.
void PrintTo(const name_case &test, std::ostream *out) {
  *out << test.name;
}

class NameEncoding : public ::testing::TestWithParam<name_case> {};

// Each direction is compared with the table rather than with the other's output, so matching
// mistakes in both cannot cancel out.
TEST_P(NameEncoding, GoesBothWaysUnchanged) {
  EXPECT_EQ(wtf8_from_utf16(GetParam().wide), GetParam().narrow);
  EXPECT_EQ(utf16_from_wtf8(GetParam().narrow), GetParam().wide);
}

// In surrogate_pair, U+1F3AE is D83C DFAE in UTF-16 and becomes the four bytes F0 9F 8E AE. Alone,
// D83C takes the three-byte form ED A0 BC.
INSTANTIATE_TEST_SUITE_P(
    Names, NameEncoding,
    ::testing::Values(
        name_case{"ascii", u"in.hex", "in.hex"}, name_case{"empty", u"", ""},
        name_case{"two_byte", u"caf\u00e9", "caf\xC3\xA9"},
        name_case{"three_byte", u"\u30d7\u30ed\u30b0\u30e9\u30e0.hex",
                  "\xE3\x83\x97\xE3\x83\xAD\xE3\x82\xB0\xE3\x83\xA9\xE3\x83\xA0.hex"},
        name_case{"surrogate_pair", u"\U0001F3AE", "\xF0\x9F\x8E\xAE"},
        name_case{"edges_of_each_length", u"\u007f\u0080\u07ff\u0800\uffff\U00010000\U0010FFFF",
                  "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"},
        // Windows allows unpaired surrogates in names; they must survive the trip.
        name_case{"lone_high_surrogate", std::u16string{u'a', char16_t(0xD83C), u'b'},
                  "a\xED\xA0\xBC"
                  "b"},
        name_case{"lone_low_surrogate_at_the_end", std::u16string{u'a', char16_t(0xDFAE)},
                  "a\xED\xBE\xAE"},
        name_case{"low_before_high_is_no_pair", std::u16string{char16_t(0xDC00), char16_t(0xD800)},
                  "\xED\xB0\x80\xED\xA0\x80"},
        // The bounds of a pair: a high surrogate is D800 to DBFF, a low one DC00 to DFFF.
        name_case{"below_the_high_surrogates_is_no_pair",
                  std::u16string{char16_t(0xD7FF), char16_t(0xDC00)}, "\xED\x9F\xBF\xED\xB0\x80"},
        name_case{"two_low_surrogates_are_no_pair",
                  std::u16string{char16_t(0xDC00), char16_t(0xDC00)}, "\xED\xB0\x80\xED\xB0\x80"},
        name_case{"two_high_surrogates_are_no_pair",
                  std::u16string{char16_t(0xD800), char16_t(0xDBFF)}, "\xED\xA0\x80\xED\xAF\xBF"},
        name_case{"high_surrogate_before_e000_is_no_pair",
                  std::u16string{char16_t(0xD800), char16_t(0xE000)}, "\xED\xA0\x80\xEE\x80\x80"},
        name_case{"pair_then_e000",
                  std::u16string{char16_t(0xD83C), char16_t(0xDFAE), char16_t(0xE000)},
                  "\xF0\x9F\x8E\xAE\xEE\x80\x80"}),
    [](const auto &info) { return std::string(info.param.name); });

// Covers decoding only, since replacement loses the original bytes. C0 AF, for example, would be
// an overlong slash.
TEST(NameEncoding, BytesThatStartNoSequenceBecomeReplacementCharacters) {
  const std::u16string bad(1, char16_t(0xFFFD));
  EXPECT_EQ(utf16_from_wtf8("\x80"), bad) << "a lone continuation byte";
  EXPECT_EQ(utf16_from_wtf8("\xC3"), bad) << "cut off at the end";
  // These bytes would decode to 110000. Decoding resumes one byte after the rejected F4, so the
  // three continuation bytes fail separately.
  EXPECT_EQ(utf16_from_wtf8("\xF4\x90\x80\x80"), bad + bad + bad + bad) << "past U+10FFFF";
  // Each byte of these starts no valid sequence, so each gives one U+FFFD.
  for (const std::string bytes : {"\xBF\x80", "\xC0\xAF", "\xC1\xBF", "\xE0\x80\xAF",
                                  "\xE0\x9F\xBF", "\xF0\x80\x80\xAF", "\xF0\x8F\xBF\xBF"})
    EXPECT_EQ(utf16_from_wtf8(bytes), std::u16string(bytes.size(), char16_t(0xFFFD)))
        << "continuation bytes or an overlong form, " << bytes.size() << " bytes";
  EXPECT_EQ(utf16_from_wtf8("\xFF"
                            "a"),
            bad + u"a");
  // The unfinished E3 83 gives two replacements, one per byte, and the "a" that broke it is kept.
  EXPECT_EQ(utf16_from_wtf8("\xE3\x83"
                            "a"),
            bad + bad + u"a")
      << "a sequence broken by an ASCII byte";
}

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

} // namespace
