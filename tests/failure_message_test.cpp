// The messages of failures, end to end: each failure's fixed first line, then a second
// line that names the file and, for a failure of a line of the input, the line's number
// as editors read it (NAME:LINE: reason.), with the reason in words.
#include "run_program.h"
#include "test_data.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace std::string_literals;

namespace {

// The input is given to the program by name, or (through_a_pipe) as /dev/stdin fed by a
// pipe, which cannot be read a second time.
struct failure_case {
  // GoogleTest puts this in the full name of each test, so it must be unique within the table and
  // hold just letters, digits and underscores; a space or a hyphen would stop the test program
  // when it registers its tests.
  const char *name;
  // The file's bytes exactly as they are written, zero bytes included. A literal with a zero byte
  // in it needs the s suffix: as a plain C string, the input of wav_as_the_input would end after
  // its seventh byte, just before the first 00.
  std::string input;
  // These go before the two file names on the command line. The same input can fail in another way
  // under another option: a gap is refused without --place, which gives each record its own
  // address.
  std::vector<std::string> options;
  // Compared as a whole with what the program prints, so a text spelled out in the table carries
  // its own "\n" at the end, unlike the reason below.
  std::string first_line;
  unsigned line;      // of the input; 0: the failure is the file's as a whole
  // The numbers in it can be worked out from the input. In ":10C00200AABB" the count 10 means 16
  // bytes, so the record needs 9 characters for the fields and 32 data digits, 41 in all, and the
  // line holds 1 + 2 + 4 + 2 + 4 = 13.
  std::string reason; // the whole of it, after the opening and before the closing ".\n"
  // It stays the last member, with a default: the cases are initialised by position, and the many
  // that read the file by name simply leave it out. A member added after it would force those
  // cases to spell it out.
  bool through_a_pipe = false;
};

// GoogleTest finds this function by the type of its argument, so it has to stand in the same
// namespace as failure_case. Without it a failing test would show the struct as a dump of raw
// bytes, and the inputs hold control characters that are no help in a log either.
void PrintTo(const failure_case &test, std::ostream *out) {
  *out << test.name;
}

// Turns each "\n" into "\r\n", working on its own copy of the text. It doesn't look for a CR that
// is already there, so text that has been through it once would get a second CR on each line.
// Cases wrap the whole input in it, so that no line is left with a bare LF.
std::string crlf(std::string text) {
  // After the insertion the CR stands at the found place and the LF one after it, so the search
  // goes on two further. A step of one would find the same LF again and never end. With "A\nB\n"
  // the LFs are found at 1 and then at 4, and the last search starts at 6, the end of the text,
  // where find gives npos.
  for (std::size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at += 2)
    text.insert(at, "\r");
  // An empty text, or one without a line end, comes back unchanged, as the first search already
  // fails.
  return text;
}

// The fixture holds no state: what differs between the tests is all in the parameter, and the
// folder is made inside the test body, so no case can see the files of another.
class FailureMessage : public ::testing::TestWithParam<failure_case> {};

// Writes the case's input to a file, runs the real program on it, directly or behind a pipe, and
// then compares the exit status, the standard output and the whole of the standard error. A new
// kind of failure needs just a new entry in the table below, not a new test.
TEST_P(FailureMessage, IsTheFirstLineThenWhereAndWhy) {
  const auto &test = GetParam();
  // The program runs inside this folder and is given bare file names. The second line of the
  // message then opens with "in.hex" and not with a path that differs from run to run.
  temp_dir dir;
  // Written for the piped cases too, since there cat reads it and passes it on.
  write_file(dir.file("in.hex"), test.input);
  // A copy, because GetParam gives a const reference to the case and the file names still have to
  // be added.
  std::vector<std::string> args = test.options;
  // The order is options, input, output. The input's name chosen here is the one the program
  // repeats in its message, so the same choice is made again in the check of the second line, and
  // the two must change together.
  args.insert(args.end(), {test.through_a_pipe ? "/dev/stdin" : "in.hex", "out.bin"});
  program_result result;
  // Standard input has to be a real pipe here, not a file opened under that name: a file could be
  // read a second time. That is what the written_twice cases tell apart: by name the reason gives
  // the line that wrote first, through a pipe it can only speak of an earlier record.
  if (test.through_a_pipe) {
    // The word after the script becomes the shell's $0, and "$@" starts with the one that follows.
    // Without that last "sh" the first word of the program's command would be taken as $0 and
    // lost. The quotes around $@ keep each argument whole, and as the program is the last in the
    // pipeline, its exit status is the shell's, not that of cat.
    std::vector<std::string> words = {"sh", "-c", "cat in.hex | \"$@\"", "sh"};
    // The same arguments as for a direct run, but turned into plain words, since here it is the
    // shell that starts the program.
    const auto pelmo = wrapped_command(PELMO_PATH, args);
    words.insert(words.end(), pelmo.begin(), pelmo.end());
    // The shell is started in the test's folder, which is how cat finds in.hex by its bare name.
    result = run_command(words, dir.path);
  } else {
    result = run_program(PELMO_PATH, args, dir.path);
  }
  // The one status expected for every case in the table, whether the input, the placing of its
  // records or the lack of data is at fault. A run that crashes or that succeeds by mistake fails
  // here.
  EXPECT_EQ(result.status, 1);
  // Messages belong on standard error alone; a script that captures the standard output must get
  // nothing from a failed run.
  EXPECT_EQ(result.out, "");
  // Split up so that a mismatch shows which part is wrong: the fixed first line, the second with
  // place and reason, or something after them.
  const message_lines message = split_message(result.err);
  EXPECT_EQ(message.first, test.first_line);
  EXPECT_EQ(message.second,
            where(test.through_a_pipe ? "/dev/stdin" : "in.hex", test.line) + test.reason + ".\n");
  // A failure is told once, in two lines; a third line, such as a second report of the same
  // failure, is an error.
  EXPECT_EQ(message.rest, "");
}

const std::string AB = record(0xC000, 0, "AB");
const std::string LONG_RECORD = record_of_length(0xC002, "C", 1023);

// Addresses in the expected texts follow from the records before them. In gap, AB and C fill C000
// to C002, so C003 is expected where C100 comes. In beyond_ffff the type 04 record sets the base
// 20000, and 20000 + 8000 gives 28000. In the start address case the type 02 record holds 0100,
// which counts sixteenfold: 1000 + 0010 gives 1010. Lines are counted over all records, also those
// without data, so inserting one moves the expected number of the lines after it.
INSTANTIATE_TEST_SUITE_P(
    Reasons, FailureMessage,
    ::testing::Values(
        failure_case{"empty_line", AB + "\n" + END_RECORD, {}, NOT_INTEL_HEX, 2, EMPTY_LINE},
        failure_case{"empty_line_in_a_cr_lf_file",
                     crlf(AB + record(0xC002, 0, "C") + "\n" + END_RECORD),
                     {},
                     NOT_INTEL_HEX,
                     3,
                     EMPTY_LINE},
        failure_case{"line_without_its_mark",
                     AB + "; the end\n" + END_RECORD,
                     {},
                     NOT_INTEL_HEX,
                     2,
                     "the line does not begin with ':', as a record line must"},
        failure_case{"line_too_short_for_its_fields",
                     ":02C0\n",
                     {},
                     NOT_INTEL_HEX,
                     1,
                     "the line holds 5 characters, too few for a record's mark, byte count, "
                     "address and type (9)"},
        failure_case{"line_of_just_its_mark",
                     AB + ":\n" + END_RECORD,
                     {},
                     NOT_INTEL_HEX,
                     2,
                     "the line holds 1 character, too few for a record's mark, byte count, "
                     "address and type (9)"},
        failure_case{"record_too_short_for_its_count_in_a_cr_lf_file",
                     crlf(AB + ":10C00200AABB\n" + END_RECORD),
                     {},
                     NOT_INTEL_HEX,
                     2,
                     "the record is cut short: its byte count 10 (16 bytes) needs 41 characters "
                     "up to its last data digit, and the line holds 13"},
        // Nine characters hold the fields; what the line lacks then is its data.
        failure_case{"line_of_just_its_fields_with_a_count_of_1",
                     AB + ":01C00200\n" + END_RECORD,
                     {},
                     NOT_INTEL_HEX,
                     2,
                     "the record is cut short: its byte count 01 (1 byte) needs 11 characters up "
                     "to its last data digit, and the line holds 9"},
        failure_case{"mark_after_the_data_digits",
                     AB + ":0100020043BA:\n",
                     {},
                     NOT_INTEL_HEX,
                     2,
                     TWO_RECORDS_IN_ONE_LINE},
        failure_case{"lines_ending_in_cr_alone_are_line_1",
                     ":0200000041427B\r:0100020043BA\r:00000001FF\r",
                     {},
                     NOT_INTEL_HEX,
                     1,
                     TWO_RECORDS_IN_ONE_LINE},
        // The byte order mark that a file may begin with is no column of its first line.
        failure_case{"columns_after_a_byte_order_mark",
                     "\xEF\xBB\xBF:02C00000X142BB\n" + END_RECORD,
                     {},
                     NOT_INTEL_HEX,
                     1,
                     no_digit("'X'", 10, "data")},
        failure_case{"characters_after_a_byte_order_mark",
                     "\xEF\xBB\xBF:02C000004142B\n" + END_RECORD,
                     {"--place"},
                     NOT_INTEL_HEX,
                     1,
                     "the record holds 14 characters, and its two checksum digits would end at "
                     "column 15; --no-check takes the file as it is"},
        failure_case{"byte_order_mark_on_line_2_through_a_pipe",
                     AB + "\xEF\xBB\xBF" + record(0xC002, 0, "C") + END_RECORD,
                     {},
                     NOT_INTEL_HEX,
                     2,
                     NO_MARK,
                     true},
        // A load image given as the input: its first byte FE hints at swapped names.
        failure_case{"load_image_as_the_input",
                     image(0xC000, "AB"),
                     {},
                     NOT_INTEL_HEX,
                     1,
                     "the line does not begin with ':', as a record line must; the file begins "
                     "with FE, as a load image does, so the names may be the wrong way round"},
        // So does the start of a .cas, a WAV or a ROM; a WAV's size may hold a 0D, which
        // the reader drops. A file that only nearly begins so, or such bytes on a later
        // line, give no hint.
        failure_case{"cas_as_the_input",
                     "\x1F\xA6\xDE\xBA\xCC\x13\x7D\x74" + std::string(10, '\xD0') + "GAME  \n" +
                         END_RECORD,
                     {},
                     NOT_INTEL_HEX,
                     1,
                     "the line does not begin with ':', as a record line must; the file begins "
                     "with the block marker 1F A6 DE BA CC 13 7D 74, as a .cas file does, so the "
                     "names may be the wrong way round"},
        failure_case{"wav_as_the_input",
                     "RIFF\x2C\x31\x01\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x01\x00\n"s + END_RECORD,
                     {},
                     NOT_INTEL_HEX,
                     1,
                     "the line does not begin with ':', as a record line must; the file begins "
                     "with RIFF, then WAVE, as a WAV file does, so the names may be the wrong way "
                     "round"},
        failure_case{"wav_whose_size_holds_0d",
                     "RIFF\x0D\x0D\x01\x00WAVEfmt \n"s + END_RECORD,
                     {},
                     NOT_INTEL_HEX,
                     1,
                     "the line does not begin with ':', as a record line must; the file begins "
                     "with RIFF, then WAVE, as a WAV file does, so the names may be the wrong way "
                     "round"},
        failure_case{"rom_as_the_input",
                     "AB\x10\x40" + std::string(12, '\0') + "\n" + END_RECORD,
                     {},
                     NOT_INTEL_HEX,
                     1,
                     "the line does not begin with ':', as a record line must; the file begins "
                     "with AB, as a cartridge ROM does, so the names may be the wrong way round"},
        failure_case{"riff_of_another_kind_as_the_input",
                     "RIFF\x2C\x31\x01\x00AVI LIST\n"s + END_RECORD,
                     {},
                     NOT_INTEL_HEX,
                     1,
                     NO_MARK},
        failure_case{"block_marker_cut_short_as_the_input",
                     "\x1F\xA6\xDE\xBA\xCC\x13\x7D\n" + END_RECORD,
                     {},
                     NOT_INTEL_HEX,
                     1,
                     NO_MARK},
        failure_case{"a_alone_as_the_input", "A\n" + END_RECORD, {}, NOT_INTEL_HEX, 1, NO_MARK},
        failure_case{"rom_header_on_line_2",
                     AB + "AB\x10\x40\n" + END_RECORD,
                     {},
                     NOT_INTEL_HEX,
                     2,
                     NO_MARK},
        failure_case{"load_image_type_byte_on_line_2",
                     AB + "\xFE\x00\xC0\n"s + END_RECORD,
                     {},
                     NOT_INTEL_HEX,
                     2,
                     NO_MARK},
        // A disk given as the input: the jump its boot sector begins with, EB or E9, hints
        // at swapped names; on a later line it is no hint.
        failure_case{"disk_as_the_input",
                     "\xEB\xFE\x90PELMO   \x00\x02\x02\n"s + END_RECORD,
                     {},
                     NOT_INTEL_HEX,
                     1,
                     "the line does not begin with ':', as a record line must; the file begins "
                     "with EB, as a disk's boot sector does, so the names may be the wrong way "
                     "round"},
        failure_case{"disk_that_jumps_with_e9_as_the_input",
                     "\xE9\x00\x00PELMO   \n"s + END_RECORD,
                     {"--place"},
                     NOT_INTEL_HEX,
                     1,
                     "the line does not begin with ':', as a record line must; the file begins "
                     "with E9, as a disk's boot sector does, so the names may be the wrong way "
                     "round"},
        failure_case{"eb_on_the_second_line",
                     AB + "\xEB\xFE\x90\n" + END_RECORD,
                     {},
                     NOT_INTEL_HEX,
                     2,
                     NO_MARK},
        failure_case{"disk_through_a_pipe",
                     "\xEB\xFE\x90PELMO   \n" + END_RECORD,
                     {},
                     NOT_INTEL_HEX,
                     1,
                     "the line does not begin with ':', as a record line must; the file begins "
                     "with EB, as a disk's boot sector does, so the names may be the wrong way "
                     "round",
                     true},
        // The rest of the line is a line of its own for the reader, but not for the count.
        failure_case{"rest_of_a_line_longer_than_1023_characters",
                     AB + record_of_length(0xC002, "C", 1100) + END_RECORD,
                     {},
                     NOT_INTEL_HEX,
                     2,
                     "the line is longer than 1022 characters; it is read in pieces of 1023, and "
                     "a piece after the first is no record line"},
        failure_case{"line_after_a_long_line_whose_rest_is_a_record",
                     AB + LONG_RECORD.substr(0, 1023) + record(0xC003, 0, "D") + "\n" + END_RECORD,
                     {},
                     NOT_INTEL_HEX,
                     3,
                     EMPTY_LINE},
        failure_case{
            "empty_file", "", {}, NOT_INTEL_HEX, 0, "the input ends before its first record line"},
        // Under --no-check, which takes an input without its end record.
        failure_case{"address_records_only",
                     ":020000040000FA\n:04000003000000C039\n:020000020000FC\n",
                     {"--no-check"},
                     NOT_INTEL_HEX,
                     3,
                     "the input ends after this line, and its records are all address records, "
                     "without data"},
        failure_case{"gap",
                     crlf(AB + record(0xC002, 0, "C") + ":020000040000FA\n" +
                          record(0xC100, 0, "D") + END_RECORD),
                     {},
                     "Gap or overlap at record address C100 (expected C003); --place puts each "
                     "record at its own address.\n",
                     4,
                     "the record starts at C100, but the image has reached C003, where the next "
                     "record must start"},
        failure_case{"beyond_ffff",
                     AB + ":020000040002F8\n" + record(0x8000, 0, "XY") + END_RECORD,
                     {"--place"},
                     "Data at address 28000 lies beyond FFFF.\n",
                     3,
                     "the record's bytes, with the base added, run from 28000 to 28001, above "
                     "FFFF, where a load image ends"},
        failure_case{"written_twice_names_the_line_that_wrote_first",
                     record(0xC010, 0, "Z") + AB + record(0xC020, 0, "Y") + record(0xC001, 0, "C"),
                     {"--place"},
                     "Address C001 is written twice with different bytes.\n",
                     4,
                     "this record writes 43 at C001, where line 2 wrote 42"},
        // The line that wrote first is that of the first record whose bytes cover the
        // address, the first record or a later one, wherever in it the address stands.
        failure_case{"written_twice_names_the_first_record",
                     AB + record(0xC001, 0, "C"),
                     {"--place"},
                     "Address C001 is written twice with different bytes.\n",
                     2,
                     "this record writes 43 at C001, where line 1 wrote 42"},
        failure_case{"written_twice_names_a_record_that_starts_at_the_address",
                     record(0xC010, 0, "Z") + record(0xC001, 0, "B") + record(0xC000, 0, "AX"),
                     {"--place"},
                     "Address C001 is written twice with different bytes.\n",
                     3,
                     "this record writes 58 at C001, where line 2 wrote 42"},
        failure_case{"written_twice_passes_over_a_record_that_ends_just_before_the_address",
                     record(0xC000, 0, "A") + record(0xC001, 0, "B") + record(0xC001, 0, "X"),
                     {"--place"},
                     "Address C001 is written twice with different bytes.\n",
                     3,
                     "this record writes 58 at C001, where line 2 wrote 42"},
        failure_case{"written_twice_past_the_first_byte_of_both_records",
                     record(0xC000, 0, "ABC") + record(0xC001, 0, "BX"),
                     {"--place"},
                     "Address C002 is written twice with different bytes.\n",
                     2,
                     "this record writes 58 at C002, where line 1 wrote 43"},
        // The search for the first writer keeps the base over start address records, as
        // the placement does.
        failure_case{"written_twice_names_a_record_after_a_start_address_record",
                     ":020000020100FB\n:04000003000000C039\n" + record(0x0010, 0, "A") +
                         record(0x0010, 0, "B"),
                     {"--place"},
                     "Address 1010 is written twice with different bytes.\n",
                     4,
                     "this record writes 42 at 1010, where line 3 wrote 41"},
        failure_case{"written_twice_through_a_pipe_has_no_first_line",
                     record(0xC010, 0, "Z") + AB + record(0xC020, 0, "Y") + record(0xC001, 0, "C"),
                     {"--place"},
                     "Address C001 is written twice with different bytes.\n",
                     4,
                     "this record writes 43 at C001, over the 42 an earlier record wrote",
                     true},
        failure_case{
            "line_numbers_through_a_pipe", AB + "\n", {}, NOT_INTEL_HEX, 2, EMPTY_LINE, true},
        // The first record's count of 0 is no stop; the next record's is.
        failure_case{"no_data",
                     ":020000040000FA\n" + END_RECORD + END_RECORD + AB,
                     {"--place"},
                     "This file holds no data.\n",
                     3,
                     "no record up to this line, where the data end, writes a byte"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
