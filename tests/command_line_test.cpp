// End-to-end tests of the options: where they may stand, --exec's values, --help and
// --version, and the refusals, which come before any file is opened.
#include "run_program.h"
#include "test_data.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace {

// Two records out of order, which only --place converts, and two in order.
const std::string OUT_OF_ORDER = record(0x8002, 0, "C") + record(0x8000, 0, "AB") + END_RECORD;
// A single record can leave neither a gap nor an overlap, so the default mode converts this input
// and a case that uses it needs no --place.
const std::string IN_ORDER = record(0xC000, 0, "AB") + END_RECORD;
// What out.bin holds before each run, an image that a run may replace: a refused option
// opens no file, and a failed run leaves it so.
const std::string EARLIER = image(0x9000, "an earlier output");

// One row of the table: a run of the program and what it must leave behind. Conversions and
// refusals share the type, so one test body checks both without a branch.
struct options_case {
  const char *name;
  std::vector<std::string> args; // in.hex (OUT_OF_ORDER), in_order.hex and out.bin stand
                                 // for files in the test's folder
  int status;
  std::string message; // the whole of standard error
  // In a row made by refuses this is EARLIER, the bytes put there before the run, so a refusal
  // that emptied, replaced or removed the file would fail its case.
  std::string output;  // what out.bin holds after the run
};

// GoogleTest finds PrintTo through the type of its argument, so it must stand in the namespace of
// options_case. Without it a failing case would be shown as the raw bytes of the struct instead of
// by its name.
void PrintTo(const options_case &test, std::ostream *out) {
  *out << test.name;
}

// A conversion must end with status 0 and an empty standard error, so a warning beside a right
// output fails the case too.
options_case converts(const char *name, std::vector<std::string> args, std::string output) {
  return {name, std::move(args), 0, "", std::move(output)};
}

// The expected output is EARLIER and the status 1. The two vectors of arguments and the message
// are taken by value and moved on, so a row can pass temporaries without copying them again.
options_case refuses(const char *name, std::vector<std::string> args, std::string message) {
  return {name, std::move(args), 1, std::move(message), EARLIER};
}

// The value goes as an argument of its own after --exec, even when it is empty or begins with a
// dash. So "-1" has to be read as the option's value and quoted in the message, not reported as an
// unknown option -1.
options_case bad_exec(const char *name, const char *value) {
  return refuses(name, {"--exec", value, "in.hex", "out.bin"},
                 "Execution address '" + std::string(value) +
                     "' is not 1 to 4 hexadecimal digits.\n");
}

// The class adds nothing to the fixture; it gives the suite a name and ties it to options_case,
// which GetParam then returns.
class Options : public ::testing::TestWithParam<options_case> {};

// Each case sets up the same four files in a folder of its own, runs the program once there and
// compares the status, both streams and out.bin. The checks are EXPECT, not ASSERT, so one failing
// run shows all of its differences at once.
TEST_P(Options, GiveThisStatusMessageAndOutput) {
  const auto &test = GetParam();
  temp_dir dir;
  write_file(dir.file("in.hex"), OUT_OF_ORDER);
  // This name begins like the option -p, so it can be given as a file only after "--". It holds
  // the records out of order, so the case that reads it also shows that the -p before "--" still
  // counts.
  write_file(dir.file("-p.hex"), OUT_OF_ORDER);
  write_file(dir.file("in_order.hex"), IN_ORDER);
  // This must come before the run. It makes out.bin exist in the refused cases, where the last
  // check reads it back, and makes a conversion show that it replaces a file already there.
  write_file(dir.file("out.bin"), EARLIER);
  const auto result = run_program(PELMO_PATH, test.args, dir.path);
  EXPECT_EQ(result.status, test.status);
  EXPECT_EQ(result.err, test.message);
  // No row here gives a -v or --help that is accepted, so nothing may reach standard output;
  // messages belong on standard error.
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(read_file(dir.file("out.bin")), test.output);
}

// C at 8002 and AB at 8000 join into 8000-8002 with no hole, so no filler comes into it. No
// execution address is passed here; the rows with --exec pass theirs as the third argument.
const std::string PLACED = image(0x8000, "ABC");

// An abbreviation is taken when it begins one long option alone: --pl is --place and --no is
// --no-check, but --n begins both --no-check and --name. In -px8001 the p takes no value, so x
// comes next and takes the rest, 8001. 0C000h gives C000 though five digits stand before the h,
// while 0C0000h, 00C000h and &H0C000 are refused. The list in the message for an empty name
// follows the program's own order of options, so a new long option changes that row.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, Options,
    ::testing::Values(
        converts("place_before_the_names", {"--place", "in.hex", "out.bin"}, PLACED),
        converts("place_between_the_names", {"in.hex", "-p", "out.bin"}, PLACED),
        converts("place_after_the_names", {"in.hex", "out.bin", "--place"}, PLACED),
        converts("long_option_abbreviated", {"--pl", "in.hex", "out.bin"}, PLACED),
        converts("short_options_together", {"-px8001", "in.hex", "out.bin"},
                 image(0x8000, "ABC", 0x8001)),
        converts("exec_joined_to_its_option", {"--exec=0x8002", "-p", "in.hex", "out.bin"},
                 image(0x8000, "ABC", 0x8002)),
        converts("exec_of_one_digit", {"-p", "-x", "7", "in.hex", "out.bin"},
                 image(0x8000, "ABC", 0x7)),
        converts("exec_in_lower_case_with_0X", {"-p", "-x", "0Xbeef", "in.hex", "out.bin"},
                 image(0x8000, "ABC", 0xBEEF)),
        converts("exec_of_four_digits", {"-p", "--exec", "ffff", "in.hex", "out.bin"},
                 image(0x8000, "ABC", 0xFFFF)),
        converts("exec_with_leading_zeros_and_no_0x", {"-p", "-x", "0123", "in.hex", "out.bin"},
                 image(0x8000, "ABC", 0x0123)),
        // The assemblers' notation, with the 0 before a leading letter, and BASIC's; in
        // any case.
        converts("exec_with_h", {"-p", "-x", "C000h", "in.hex", "out.bin"},
                 image(0x8000, "ABC", 0xC000)),
        converts("exec_with_a_leading_0_and_h", {"-p", "-x", "0C000h", "in.hex", "out.bin"},
                 image(0x8000, "ABC", 0xC000)),
        converts("exec_with_upper_case_h", {"-p", "-x", "0beefH", "in.hex", "out.bin"},
                 image(0x8000, "ABC", 0xBEEF)),
        converts("exec_of_one_digit_with_h", {"-p", "-x", "7h", "in.hex", "out.bin"},
                 image(0x8000, "ABC", 0x7)),
        converts("exec_of_four_digits_with_h", {"-p", "-x", "0012h", "in.hex", "out.bin"},
                 image(0x8000, "ABC", 0x0012)),
        converts("exec_in_basic", {"-p", "--exec=&HC000", "in.hex", "out.bin"},
                 image(0x8000, "ABC", 0xC000)),
        converts("exec_in_basic_in_lower_case", {"-p", "-x", "&hbeef", "in.hex", "out.bin"},
                 image(0x8000, "ABC", 0xBEEF)),
        converts("exec_in_basic_of_one_digit", {"-p", "-x", "&H7", "in.hex", "out.bin"},
                 image(0x8000, "ABC", 0x7)),
        // --exec sets the execution address in the default mode too.
        converts("exec_without_place", {"-x", "C001", "in_order.hex", "out.bin"},
                 image(0xC000, "AB", 0xC001)),
        converts("names_after_the_end_of_the_options", {"-p", "--", "-p.hex", "out.bin"}, PLACED),
        refuses("a_third_name_is_refused", {"-p", "in.hex", "out.bin", "third"},
                USAGE + "third: a third name; pelmo takes one input file and one output file, so "
                        "that no file is written over by a slip.\n"),
        options_case{"without_place_the_gap_names_the_option",
                     {"in.hex", "out.bin"},
                     1,
                     "Gap or overlap at record address 8000 (expected 8003); --place puts each "
                     "record at its own address.\nin.hex:2: the record starts at 8000, but the "
                     "image has reached 8003, where the next record must start.\n",
                     EARLIER},
        refuses("one_name_after_the_options", {"--place", "in.hex"}, USAGE),
        refuses("no_name", {"-p", "-x", "8000"}, USAGE),
        refuses("a_name_after_the_end_of_the_options_is_no_option", {"--", "--place", "in.hex"},
                "Can't open input file --place .\n--place: No such file or directory.\n"),
        refuses("unknown_long_option", {"--bogus", "in.hex", "out.bin"},
                "Unknown option --bogus.\n"),
        refuses("unknown_long_option_with_a_value", {"in.hex", "out.bin", "--bogus=1"},
                "Unknown option --bogus=1.\n"),
        refuses("unknown_short_option", {"in.hex", "out.bin", "-z"}, "Unknown option -z.\n"),
        refuses("unknown_short_option_after_a_known_one", {"-pz", "in.hex", "out.bin"},
                "Unknown option -z.\n"),
        refuses("place_given_a_value", {"--place=yes", "in.hex", "out.bin"},
                "Option --place takes no value.\n"),
        refuses("help_given_a_value", {"--help=1", "in.hex", "out.bin"},
                "Option --help takes no value.\n"),
        refuses("version_given_a_value", {"--version=1", "in.hex", "out.bin"},
                "Option --version takes no value.\n"),
        refuses("verbose_given_a_value", {"--verbose=1", "in.hex", "out.bin"},
                "Option --verbose takes no value.\n"),
        refuses("no_check_given_a_value", {"--no-check=1", "in.hex", "out.bin"},
                "Option --no-check takes no value.\n"),
        refuses("check_given_a_value", {"--check=yes", "in.hex", "out.bin"},
                "Option --check takes no value.\n"),
        refuses("beginning_of_no_check_and_name", {"--n", "in.hex", "out.bin"},
                "Option --n is ambiguous (--no-check, --name).\n"),
        // An empty name begins every long option: the longest ambiguity there is.
        refuses(
            "empty_long_name_with_a_value", {"--=x", "in.hex", "out.bin"},
            "Option -- is ambiguous (--place, --check, --no-check, --exec, --format, --name, "
            "--baud, --mapper, --bank-unit, --rom-size, --fill, --disk-size, --force, --verbose, "
            "--help, "
            "--version).\n"),
        converts("no_check_abbreviated", {"--no", "in_order.hex", "out.bin"}, image(0xC000, "AB")),
        refuses("exec_without_its_value", {"in.hex", "out.bin", "--exec"},
                "Option --exec needs an address.\n"),
        refuses("short_exec_without_its_value", {"in.hex", "out.bin", "-x"},
                "Option --exec needs an address.\n"),
        bad_exec("exec_empty", ""), bad_exec("exec_0x_alone", "0x"),
        bad_exec("exec_of_five_digits", "12345"), bad_exec("exec_0x_and_five_digits", "0x12345"),
        bad_exec("exec_not_a_digit", "G000"), bad_exec("exec_negative", "-1"),
        bad_exec("exec_blank_before", " 80"), bad_exec("exec_blank_after", "80 "),
        bad_exec("exec_0x_twice", "0x0x1"), bad_exec("exec_with_another_suffix", "8000k"),
        bad_exec("exec_x_in_second_place_without_a_leading_0", "1x23"),
        bad_exec("exec_h_alone", "h"), bad_exec("exec_h_twice", "80hh"),
        bad_exec("exec_h_before_the_digits", "h80"),
        bad_exec("exec_of_five_digits_with_h", "1C000h"),
        bad_exec("exec_of_five_digits_after_a_leading_0_with_h", "0C0000h"),
        bad_exec("exec_of_six_characters_with_h_and_two_leading_0s", "00C000h"),
        bad_exec("exec_0x_and_h", "0xC000h"), bad_exec("exec_basic_and_h", "&HC000h"),
        bad_exec("exec_basic_alone", "&H"), bad_exec("exec_basic_of_five_digits", "&H0C000"),
        bad_exec("exec_ampersand_without_h", "&C000"), bad_exec("exec_basic_octal", "&O777"),
        refuses("exec_of_five_digits_after_the_names", {"in.hex", "out.bin", "-x", "C0000"},
                "Execution address 'C0000' is not 1 to 4 hexadecimal digits.\n"),
        // The first refusal stands: a wrong value is named as such, not as a usage
        // without names, nor as a rule between options that a later check would break.
        refuses("wrong_exec_and_no_names", {"-x", "G"},
                "Execution address 'G' is not 1 to 4 hexadecimal digits.\n"),
        refuses("wrong_baud_and_no_names", {"--baud", "300"},
                "Baud rate '300' is not 1200 or 2400.\n"),
        refuses("wrong_filler_and_no_names", {"--fill", "G"},
                "Filler 'G' is not 1 or 2 hexadecimal digits.\n"),
        // Every value is quoted, so that an empty one, or one of spaces or of two words,
        // shows where it begins and ends.
        refuses("format_empty", {"--format=", "in.hex", "out.bin"},
                "Format '' is not bload, cas, wav, rom, dsk or com.\n"),
        refuses("format_of_two_words", {"-f", "a b", "in.hex", "out.bin"},
                "Format 'a b' is not bload, cas, wav, rom, dsk or com.\n"),
        refuses("baud_empty", {"--baud=", "in.hex", "out.wav"},
                "Baud rate '' is not 1200 or 2400.\n"),
        refuses("baud_of_a_space", {"--baud", " ", "in.hex", "out.wav"},
                "Baud rate ' ' is not 1200 or 2400.\n"),
        refuses("mapper_empty", {"--mapper=", "in.hex", "out.rom"},
                "Mapper '' is not ascii8, ascii16, konami or konami-scc.\n"),
        refuses("rom_size_of_two_words", {"-f", "rom", "--rom-size", "1 6", "in.hex", "out.rom"},
                "ROM size '1 6' is not 8, 16, 32, 48 or 64.\n"),
        refuses("fill_empty", {"-f", "rom", "--fill=", "in.hex", "out.rom"},
                "Filler '' is not 1 or 2 hexadecimal digits.\n"),
        refuses("tape_name_empty", {"-f", "cas", "--name=", "in.hex", "out.cas"},
                "Tape name '' is not 1 to 6 printable ASCII characters.\n"),
        refuses("tape_name_of_seven_characters",
                {"-f", "cas", "--name", "A B C D", "in.hex", "out.cas"},
                "Tape name 'A B C D' is not 1 to 6 printable ASCII characters.\n"),
        refuses("wrong_rom_size_and_no_names", {"--rom-size", "12"},
                "ROM size '12' is not 8, 16, 32, 48 or 64.\n"),
        refuses("wrong_megarom_size_and_no_names", {"--rom-size", "64k", "--mapper", "konami"},
                "ROM size '64k' is not a power of two from 16 to 256 KiB for konami.\n"),
        refuses("wrong_bank_unit_and_no_names", {"--bank-unit", "4"},
                "Bank unit '4' is not 8 or 16.\n"),
        refuses("exec_for_a_rom_and_baud",
                {"-f", "rom", "-x", "4010", "--baud", "2400", "in.hex", "out.bin"},
                "Option --exec is not for --format rom: the BIOS starts a cartridge at its "
                "header's INIT.\n"),
        refuses("format_against_the_name_and_fill",
                {"-f", "cas", "--fill", "00", "in.hex", "out.rom"},
                "Format cas does not match the output name out.rom.\nout.rom: its ending asks "
                "for another format; name the output for the format, or leave --format out to "
                "write what its ending asks for.\n")),
    [](const auto &info) { return std::string(info.param.name); });

// The folder is left empty and no names are given, so help must be answered without the check that
// refuses a run with no names.
TEST(Help, NamesEveryOptionOnStandardOutput) {
  temp_dir dir;
  // Both spellings must give the same answer, and the option is added to the checks of status and
  // standard error to tell which of them failed.
  for (const char *option : {"--help", "-h"}) {
    const auto result = run_program(PELMO_PATH, {option}, dir.path);
    EXPECT_EQ(result.status, 0) << option;
    EXPECT_EQ(result.err, "") << option;
    // rfind with position 0 can match at the very start alone, so this asks whether the text
    // begins with the usage line, without searching the rest.
    EXPECT_EQ(result.out.rfind("Usage: pelmo [OPTION]... HEX_FILE OUTPUT_FILE\n", 0), 0u);
    // Each text is looked for anywhere in the answer, so the order and layout of the help may
    // change freely, but the spelling of an option with its value's name may not. An option added
    // to the program needs a text added here, or nothing tells when the help leaves it out.
    for (const char *named :
         {"-p, --place", "-n, --no-check", "-x, --exec ADDR", "C000, 0xC000, C000h or &HC000",
          "-f, --format FORMAT", "ending .cas, .wav, .rom, .dsk or .com", "--name NAME",
          "--baud RATE", "--mapper MAPPER", "--bank-unit KIB", "--rom-size KIB", "--fill HH",
          "--disk-size KIB", "-F, --force", "-v, --verbose", "-h, --help", "--version",
          "may be - for standard"})
      EXPECT_NE(result.out.find(named), std::string::npos) << named;
  }
}

// Without --place this input is refused with status 1, so status 0 shows that the conversion was
// not tried. --help stands last, after both names, so the arguments must be read to their end
// before work begins. No out.bin is written beforehand, so that finding one would mean the run
// made it.
TEST(Help, ComesBeforeTheConversion) {
  temp_dir dir;
  write_file(dir.file("in.hex"), OUT_OF_ORDER);
  const auto result = run_program(PELMO_PATH, {"in.hex", "out.bin", "--help"}, dir.path);
  EXPECT_EQ(result.status, 0);
  EXPECT_FALSE(file_exists(dir.file("out.bin")));
}

// The version the project's top CMakeLists.txt gives, read here rather than passed in
// by the build, which hands the program its version: a version lost or changed on the
// way would otherwise be the test's too.
TEST(Version, IsTheProjectsVersion) {
  // FIXTURES_DIR is a string literal, joined to the rest of the path as the file is compiled. The
  // path goes up from that folder, so moving the fixtures moves where CMakeLists.txt is looked
  // for.
  const std::string top = read_file(FIXTURES_DIR "/../CMakeLists.txt");
  // The match holds iterators into top, not copies of the text, so top must stay alive and
  // unchanged until found[1] is used in the last check.
  std::smatch found;
  // The pattern needs a line break before project and a space after the version, so the line can't
  // be the first of the file, and the version must have three numbers and be followed by something
  // more. ASSERT stops here when nothing matches, as found[1] would then be empty and the last
  // check would compare with a meaningless text.
  ASSERT_TRUE(
      std::regex_search(top, found, std::regex(R"(\nproject\(pelmo VERSION (\d+\.\d+\.\d+) )")))
      << "no project(pelmo VERSION X.Y.Z ...) line";
  temp_dir dir;
  const auto result = run_program(PELMO_PATH, {"--version"}, dir.path);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  // The whole answer is compared: for a version 1.2.3 it is "pelmo 1.2.3" and one line break.
  EXPECT_EQ(result.out, "pelmo " + found[1].str() + "\n");
}

// --verbose: after a success, one line on standard output with the output's name, the
// start, end and execution addresses and the number of data bytes, and under --place
// how many of them no record wrote; nothing else. (A tape's fields: see
// tape_end_to_end_test.cpp.)
struct verbose_case {
  const char *name;
  std::string input;
  // These stand before the two names, which the test adds itself.
  std::vector<std::string> options;
  // The whole of standard output, with its line break, so a second line would fail the case.
  std::string line;
};

void PrintTo(const verbose_case &test, std::ostream *out) {
  *out << test.name;
}

class Verbose : public ::testing::TestWithParam<verbose_case> {};

// Each case converts its own input with the row's options and compares the whole summary. The
// output's bytes are left to the Options cases; here it is enough that the file is there, since a
// summary speaks of a conversion that was done.
TEST_P(Verbose, PrintsOneLineAfterTheConversion) {
  const auto &test = GetParam();
  temp_dir dir;
  write_file(dir.file("in.hex"), test.input);
  // A copy, since the parameter is shared and const and the names have to be added.
  std::vector<std::string> args = test.options;
  args.insert(args.end(), {"in.hex", "out.bin"});
  const auto result = run_program(PELMO_PATH, args, dir.path);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, test.line);
  EXPECT_TRUE(file_exists(dir.file("out.bin")));
}

// The end address is the last byte's own, not the one after it: 48 bytes from C000 end at C02F.
// Under --place the count is that of the whole span, holes included. Records at 4000-4002,
// 4001-4002 and 4005 span 4000-4005, 6 bytes, of which 4003 and 4004 are filler; adding up the
// records' lengths would give 6 written bytes and no filler. One byte, of data or of filler, must
// be written "1 byte".
INSTANTIATE_TEST_SUITE_P(
    Summary, Verbose,
    ::testing::Values(
        verbose_case{"default_mode",
                     record(0xC000, 0, std::string(48, 'A')) + END_RECORD,
                     {"--verbose"},
                     "out.bin: C000-C02F, 48 bytes, run at C000\n"},
        verbose_case{"default_mode_with_exec",
                     record(0xC000, 0, std::string(48, 'A')) + END_RECORD,
                     {"-v", "-x", "C010"},
                     "out.bin: C000-C02F, 48 bytes, run at C010\n"},
        verbose_case{"one_byte",
                     record(0x0100, 0, "A") + END_RECORD,
                     {"-v"},
                     "out.bin: 0100-0100, 1 byte, run at 0100\n"},
        // The most a load image holds, from the first address to the last.
        verbose_case{"all_of_memory",
                     [] {
                       std::string input;
                       // The counter must be wider than 16 bits. After the record at FFF0 it
                       // becomes 10000, which ends the loop; a 16-bit counter would return to 0
                       // and never end. The 4,096 records of 16 bytes follow one another upwards,
                       // as the default mode requires.
                       for (unsigned address = 0; address < 0x10000; address += 16)
                         input += record(address, 0, std::string(16, 'Z'));
                       return input + END_RECORD;
                     }(),
                     {"-v"},
                     "out.bin: 0000-FFFF, 65536 bytes, run at 0000\n"},
        // Under --place, the bytes of the image that no record wrote: its holes.
        verbose_case{"placed_with_exec",
                     OUT_OF_ORDER,
                     {"-p", "-x", "8001", "-v"},
                     "out.bin: 8000-8002, 3 bytes, run at 8001; 0 bytes of filler, which no record "
                     "wrote\n"},
        verbose_case{"placed_with_one_byte_of_filler",
                     record(0x8002, 0, "C") + record(0x8000, 0, "A") + END_RECORD,
                     {"-pv"},
                     "out.bin: 8000-8002, 3 bytes, run at 8000; 1 byte of filler, which no record "
                     "wrote\n"},
        // A byte written twice is one byte of the image, not two.
        verbose_case{"placed_bytes_written_twice_are_counted_once",
                     record(0x4000, 0, "ABC") + record(0x4001, 0, "BC") + record(0x4005, 0, "F") +
                         END_RECORD,
                     {"-pv"},
                     "out.bin: 4000-4005, 6 bytes, run at 4000; 2 bytes of filler, which no "
                     "record wrote\n"},
        // The bytes written around the edge of a word of the map of placed bytes, which
        // holds 64 to a word.
        verbose_case{"placed_across_a_word_of_the_map",
                     record(0x403F, 0, "A") + record(0x4041, 0, "C") + END_RECORD,
                     {"-pv"},
                     "out.bin: 403F-4041, 3 bytes, run at 403F; 1 byte of filler, which no record "
                     "wrote\n"},
        verbose_case{"placed_first_and_last_address_only",
                     record(0xFFFF, 0, "Z") + record(0x0000, 0, "A") + END_RECORD,
                     {"-pv"},
                     "out.bin: 0000-FFFF, 65536 bytes, run at 0000; 65534 bytes of filler, which "
                     "no record wrote\n"},
        verbose_case{"placed_all_of_memory",
                     [] {
                       std::string input;
                       // Counting from 10000 down and writing at address - 16 gives FFF0 first and
                       // 0000 last. The test is "> 0" because an unsigned counter is never below
                       // 0, so a loop that ran while it was 0 or more would not end. The falling
                       // order is one that only --place accepts, and still leaves no byte
                       // unwritten.
                       for (unsigned address = 0x10000; address > 0; address -= 16)
                         input += record(address - 16, 0, std::string(16, 'Z'));
                       return input + END_RECORD;
                     }(),
                     {"-pv"},
                     "out.bin: 0000-FFFF, 65536 bytes, run at 0000; 0 bytes of filler, which no "
                     "record wrote\n"}),
    [](const auto &info) { return std::string(info.param.name); });

// The first record puts one byte at 8002, so the next must start at 8003, and the one at 8000 is
// refused. The message is the same as without -v, and no summary may precede or follow it.
TEST(Verbose, PrintsNothingOnStandardOutputAfterAFailure) {
  temp_dir dir;
  write_file(dir.file("in.hex"), OUT_OF_ORDER);
  const auto result = run_program(PELMO_PATH, {"-v", "in.hex", "out.bin"}, dir.path);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "Gap or overlap at record address 8000 (expected 8003); --place puts "
                        "each record at its own address.\nin.hex:2: the record starts at 8000, "
                        "but the image has reached 8003, where the next record must start.\n");
}

// --check (-c), which asked for the checksums to be checked before that became the rule,
// is still taken for the scripts that give it, and changes nothing: each run with it,
// alone, in a cluster or beside --no-check, gives the bytes, messages and status of the
// run without it.
struct check_option_case {
  // One row is a group of runs on the same input: one without the option and one or more with it,
  // which must all end alike.
  const char *name;
  std::string input;
  std::vector<std::string> without;           // the options of the run without -c
  // No list in here may be empty: the test reads the first option of each to name the run in its
  // messages.
  std::vector<std::vector<std::string>> with; // the same with -c, each run in turn
  int status;                                 // of every run
  // The rows for a tape and a ROM give a name whose ending fits their format, as a name that asks
  // for another format is refused.
  std::string output = "out.bin";
};

void PrintTo(const check_option_case &test, std::ostream *out) {
  *out << test.name;
}

// What a run of the options on input left: its result, and its output's bytes or "no
// output".
struct run_left {
  // "no output" stands for a missing file, so a run that made none is told apart from one that
  // made an empty file.
  program_result result;
  std::string output;
};

// Each call makes a folder of its own, so the output of an earlier run can't be taken for that of
// a later one. The options come by value because the input's and output's names are added to them.
run_left run_in_a_folder(const std::string &input, std::vector<std::string> options,
                         const std::string &output) {
  temp_dir dir;
  write_file(dir.file("in.hex"), input);
  options.insert(options.end(), {"in.hex", output});
  // The program runs while this is being initialised, so the look for the output file below comes
  // after it.
  run_left left{run_program(PELMO_PATH, options, dir.path), "no output"};
  if (file_exists(dir.file(output)))
    left.output = read_file(dir.file(output));
  return left;
}

class CheckOption : public ::testing::TestWithParam<check_option_case> {};

// The run without the option is the measure, and each run with it is compared with that one on
// status, both streams and bytes. The rows therefore need no messages or images of their own.
TEST_P(CheckOption, IsTakenAndChangesNothing) {
  const auto &test = GetParam();
  const run_left without = run_in_a_folder(test.input, test.without, test.output);
  // Two runs that fail alike would also compare equal, so the measure itself is first held to the
  // status the row expects. If it misses that, the comparisons would say nothing, and the test
  // stops with the run's message.
  ASSERT_EQ(without.result.status, test.status) << without.result.err;
  for (const auto &options : test.with) {
    const run_left with = run_in_a_folder(test.input, options, test.output);
    // At most the first two options are shown, which is enough to tell the runs of one row apart:
    // "-c -p" from "-cp".
    const std::string shown = options[0] + (options.size() > 1 ? " " + options[1] : "");
    EXPECT_EQ(with.result.status, without.result.status) << shown;
    EXPECT_EQ(with.result.err, without.result.err) << shown;
    EXPECT_EQ(with.result.out, without.result.out) << shown;
    // The bytes are compared inside EXPECT_TRUE, since EXPECT_EQ would print both binary outputs
    // when they differ.
    EXPECT_TRUE(with.output == without.output) << shown << ": other bytes";
  }
}

// The middle record is written by hand with a wrong sum. Its bytes 01, C0, 02, 00 and 43 add up to
// 106, so the right checksum is FA, not BB. It puts C at C002, just after the AB of the first
// record, so the sum is the one thing to refuse even without --place.
const std::string WRONG_SUM = record(0xC000, 0, "AB") + ":01C0020043BB\n" + END_RECORD;

// Failing rows count as much as converting ones: a wrong sum must stay refused with -c and stay
// accepted with --no-check, whichever of the two stands first. The ROM's twelve zero bytes are
// added as a counted string, because a string built from a literal ends at its first zero. The
// last argument names each test after its row; GoogleTest takes letters, digits and underscores
// there, and no name twice.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, CheckOption,
    ::testing::Values(
        check_option_case{"load_image", IN_ORDER, {}, {{"-c"}, {"--check"}}, 0},
        check_option_case{"out_of_order", OUT_OF_ORDER, {}, {{"-c"}}, 1},
        check_option_case{
            "placed", OUT_OF_ORDER, {"-p"}, {{"-cp"}, {"-c", "-p"}, {"-p", "--check"}}, 0},
        check_option_case{"tape", IN_ORDER, {"-f", "cas"}, {{"-c", "-f", "cas"}}, 0, "out.cas"},
        check_option_case{"rom",
                          record(0x4000, 0, "AB\x10\x40" + std::string(12, '\0')) + END_RECORD,
                          {"-f", "rom"},
                          {{"-c", "-f", "rom"}},
                          0,
                          "out.rom"},
        check_option_case{"wrong_checksum", WRONG_SUM, {}, {{"-c"}, {"--check"}}, 1},
        check_option_case{"wrong_checksum_placed", WRONG_SUM, {"-p"}, {{"-cp"}}, 1},
        check_option_case{"wrong_checksum_under_no_check",
                          WRONG_SUM,
                          {"-n"},
                          {{"-cn"}, {"-n", "-c"}, {"--check", "--no-check"}},
                          0}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
