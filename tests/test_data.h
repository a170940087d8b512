// What the tests feed the program and what they expect back: hexadecimal digits, record
// lines with their checksums, and the load images they must give.
#pragma once

#include <cstddef>
#include <string>

// The end record, ending in LF. Inline, so that each test file's constants built from
// it find it made: another file's constant may be made before or after theirs.
inline const std::string END_RECORD = ":00000001FF\n";
// The first line and the reason of the refusal of an input that ends before its end
// record, as a file cut short does.
inline const std::string ENDS_BEFORE_ITS_END_RECORD = "The input ends before its end record.\n";
inline const std::string NO_END_RECORD =
    "the input ends after this line without an end record (a record of count 0, such as "
    ":00000001FF); the file may have been cut short; --no-check takes the file as it is";

// The texts and records that many tests share.
extern const std::string NOT_INTEL_HEX; // the first line of a refused line's message
extern const std::string USAGE;         // the usage text, for fewer than two names

// value in `digits` upper-case hexadecimal digits, most significant first.
std::string hex(unsigned value, int digits);

// The reasons a line is no record line, as the second line of a message gives them
// after NAME:LINE: and before the closing ".\n".
extern const std::string EMPTY_LINE;
extern const std::string NO_MARK;
extern const std::string TWO_RECORDS_IN_ONE_LINE;
extern const std::string REST_OF_A_LONG_LINE;
extern const std::string INPUT_ENDS_BEFORE_A_RECORD;
extern const std::string ADDRESS_RECORDS_ONLY;
std::string too_few_for_the_fields(std::size_t length);
std::string cut_short(unsigned count, std::size_t needs, std::size_t length);
// A character that is no hexadecimal digit, as the message shows it ("'G'", or
// "byte 00" for one that is not printable), at its column from 1 in the named field.
std::string no_digit(const std::string &shown, std::size_t column, const std::string &field);

// One record line with a correct checksum, ending in LF.
std::string record(unsigned address, unsigned type, const std::string &data);

// A data record line of `length` characters before line_end: the record, then filler
// after its checksum.
std::string record_of_length(unsigned address, const std::string &data, std::size_t length,
                             const char *line_end = "\n");

// count bytes: first, first + step, first + 2 step, ... each modulo 256.
std::string bytes_from(unsigned first, unsigned count, unsigned step = 1);

// The load image of data loaded at start, with the end address filled in, run from
// start or from exec.
std::string image(unsigned start, const std::string &data);
std::string image(unsigned start, const std::string &data, unsigned exec);

// A failure's message: its fixed first line and the line after it, which says where and
// why, each with its newline; `rest` holds whatever follows them (nothing, for a message
// of two lines).
struct message_lines {
  std::string first;
  std::string second;
  std::string rest;
};
message_lines split_message(const std::string &message);

// What the second line opens with: "NAME:LINE: ", or "NAME: " for line 0.
std::string where(const std::string &name, unsigned line = 0);

// A record's bytes as a reason names them: with the base added when `based`, they run
// from first to last, or its one byte is at first (each of 4 digits, or 5 above FFFF).
std::string record_span(unsigned first, unsigned last, bool based);

// Why bytes beyond FFFF are refused: the record's span, above FFFF.
std::string beyond_ffff_reason(unsigned first, unsigned last, bool based);

// Why a default-mode record after bytes that already reach FFFF is refused: it starts at
// first, with the base added when `based`; where its bytes lie at or below FFFF
// (`placed_fits`), --place would take it.
std::string after_ffff_reason(unsigned first, bool based, bool placed_fits);
