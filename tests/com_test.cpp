// End-to-end tests of --format com: the MSX-DOS program held against objcopy's memory
// of the same records from 0100 and against makebin's, the bytes below 0100 and --exec
// refused with no output file after them, and what -v says.
#include "run_program.h"
#include "test_data.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace std::string_literals;

// --- The program, held against objcopy and makebin ----------------------------------

struct layout_case {
  // Becomes the last part of the test's name, so it must be unique in the suite and made of
  // letters, digits and underscores, as GoogleTest demands.
  const char *name;
  std::string input;
  std::string program;      // the file's bytes, from 0100
  unsigned lowest = 0x0100; // the lowest byte written: objcopy's memory starts there
  bool no_hole = true;      // the records cover 0100 to the end, as makebin needs
  std::vector<std::string> options = {};
  bool summed = true; // the checksums are right, as both peers need
};

// GoogleTest finds this by the argument's type and prints a failing case by its name, not as a
// dump of the object's bytes.
void PrintTo(const layout_case &test, std::ostream *out) {
  *out << test.name;
}

// The program runs anew in a fresh directory for each test on a case, so the three tests share no
// files. What they share is the claim on game.com: it must equal the expected bytes, objcopy's
// view of the records and makebin's.
class ComLayout : public ::testing::TestWithParam<layout_case> {
protected:
  temp_dir dir;

  void SetUp() override {
    write_file(dir.file("in.hex"), GetParam().input);
    std::vector<std::string> args = GetParam().options;
    args.insert(args.end(), {"in.hex", "game.com"});
    const auto result = run_program(PELMO_PATH, args, dir.path);
    // A fatal failure in SetUp keeps the test body from running, so a refused input is reported
    // with the program's own message and not as a missing or differing game.com.
    ASSERT_EQ(result.status, 0) << result.err;
    ASSERT_EQ(result.err, "");
  }
};

TEST_P(ComLayout, IsTheRecordsAtTheirAddressesFrom0100) {
  EXPECT_EQ(read_file(dir.file("game.com")), GetParam().program);
}

// objcopy's binary output begins at the lowest address written, not at 0100, so zeros are put
// before it. With the lowest byte at 0110, 0110 - 0100 gives 16 zeros, then AB: 18 bytes. The gap
// fill of 0 makes objcopy's holes match the program's filler.
TEST_P(ComLayout, IsObjcopysMemoryOfTheRecordsFrom0100) {
  SKIP_WITHOUT_TOOL(!std::string(OBJCOPY_PATH).empty(), "objcopy (Debian package binutils)");
  const auto &test = GetParam();
  // The unchecked_sum case: 02 + 01 + 00 + 41 + 42 is 86, so the right checksum is 7A, and the
  // record ends in FF.
  if (!test.summed)
    GTEST_SKIP() << "a checksum is wrong, which objcopy refuses";
  const auto peer = run_command(
      {OBJCOPY_PATH, "-I", "ihex", "-O", "binary", "--gap-fill", "0", "in.hex", "peer.bin"},
      dir.path);
  ASSERT_EQ(peer.status, 0) << peer.err;
  EXPECT_EQ(read_file(dir.file("game.com")),
            std::string(test.lowest - 0x100, '\0') + read_file(dir.file("peer.bin")));
}

// makebin fills a hole with FF, and writes from 0000: where the records leave no hole
// from 0100, its file less the first 256 bytes is the program.
TEST_P(ComLayout, IsMakebinsPackedFileLessItsFirst256Bytes) {
  SKIP_WITHOUT_TOOL(!std::string(MAKEBIN_PATH).empty(), "makebin (Debian package sdcc)");
  const auto &test = GetParam();
  if (!test.no_hole || !test.summed)
    GTEST_SKIP() << "the records leave a hole, which makebin fills with FF, or a checksum "
                    "is wrong";
  // The size of 65536 leaves room up to FFFF, which the whole_memory case needs; -p cuts the file
  // after the last byte used, so its length can be compared too.
  const auto peer =
      run_command({MAKEBIN_PATH, "-p", "-s", "65536", "in.hex", "peer.bin"}, dir.path);
  ASSERT_EQ(peer.status, 0) << peer.err;
  const std::string made = read_file(dir.file("peer.bin"));
  // substr throws when it starts past the end of the string, so a file that is too short must stop
  // the test here with a plain failure.
  ASSERT_GT(made.size(), 256u);
  EXPECT_EQ(read_file(dir.file("game.com")), made.substr(256));
}

// 65,280 bytes from 0100 to FFFF, in records of 255 bytes that end at FFFF.
std::string whole_program(std::string &bytes) {
  std::string input;
  // 65,280 is 256 x 255, so 256 full records fit exactly: the last starts at FF01 and ends at
  // FFFF.
  for (unsigned at = 0x100; at < 0x10000; at += 255) {
    const std::string piece = bytes_from(at & 0xFF, at + 255 > 0x10000 ? 0x10000 - at : 255, 7);
    input += record(at, 0, piece);
    // The same piece goes into the record and the expected bytes, in rising order of address, so
    // byte i of the result belongs at 0100 + i. The caller's string must start empty.
    bytes += piece;
  }
  return input + END_RECORD;
}

// The members left out keep their defaults: lowest byte at 0100, no hole, right checksums. Both
// peers therefore check this case.
layout_case whole_memory() {
  std::string bytes;
  const std::string input = whole_program(bytes);
  return {"from_0100_to_ffff", input, bytes};
}

// Strings holding a zero byte need the s suffix: converted from a plain literal, they would end at
// the first zero. In a_hole_between, AB lies at 0100-0101 and C at 0108, so six zeros stand
// between them. A lowest byte above 0100 also counts as a hole, since makebin would fill 0100-010F
// with FF.
INSTANTIATE_TEST_SUITE_P(
    Programs, ComLayout,
    ::testing::Values(
        layout_case{"one_record_at_0100", record(0x0100, 0, "\xC3\x03\x01") + END_RECORD,
                    "\xC3\x03\x01"s},
        layout_case{"records_in_any_order",
                    record(0x0102, 0, "C") + record(0x0100, 0, "AB") + END_RECORD, "ABC"},
        layout_case{"a_hole_between", record(0x0100, 0, "AB") + record(0x0108, 0, "C") + END_RECORD,
                    "AB\0\0\0\0\0\0C"s, 0x0100, false},
        layout_case{"lowest_above_0100", record(0x0110, 0, "AB") + END_RECORD,
                    std::string(16, '\0') + "AB", 0x0110, false},
        layout_case{"a_byte_at_0100_alone", record(0x0100, 0, "\xC9") + END_RECORD, "\xC9"s},
        // An extended address of 0, as a linker may write one first.
        layout_case{"after_an_extended_address_of_0",
                    record(0, 4, "\0\0"s) + record(0x0100, 0, "AB") + END_RECORD, "AB"},
        layout_case{"format_named_for_a_bin",
                    record(0x0100, 0, "AB") + END_RECORD,
                    "AB",
                    0x0100,
                    true,
                    {"-f", "com"}},
        layout_case{"unchecked_sum",
                    ":020100004142FF\n" + END_RECORD,
                    "AB",
                    0x0100,
                    true,
                    {"--no-check"},
                    false},
        whole_memory()),
    [](const auto &info) { return std::string(info.param.name); });

// --- Refusals and -v ---------------------------------------------------------------

struct com_case {
  const char *name;
  std::vector<std::string> options; // in.hex and the output's name follow them
  std::string input;
  std::string message; // the whole of standard error
  std::string answer;  // standard output
  int status = 1;      // 1: refused, and no output file is made
  // Its ending matters as well as its name: game.com asks for the com format by itself, while
  // game.bin needs -f com.
  std::string output_name = "game.com";
};

void PrintTo(const com_case &test, std::ostream *out) {
  *out << test.name;
}

// Has no SetUp, as the cases differ in the exit status they expect.
class ComRun : public ::testing::TestWithParam<com_case> {};

TEST_P(ComRun, SaysThisAndWritesAFileOnlyOnSuccess) {
  const auto &test = GetParam();
  temp_dir dir;
  write_file(dir.file("in.hex"), test.input);
  std::vector<std::string> args = test.options;
  args.insert(args.end(), {"in.hex", test.output_name});
  const auto result = run_program(PELMO_PATH, args, dir.path);
  // These checks don't stop the test, so a failure shows status, messages and output file
  // together. Both streams are compared whole: one extra warning fails the case. The directory is
  // new, so a file found there was made by this run.
  EXPECT_EQ(result.status, test.status);
  EXPECT_EQ(result.err, test.message);
  EXPECT_EQ(result.out, test.answer);
  EXPECT_EQ(file_exists(dir.file(test.output_name)), test.status == 0);
}

// A refused run: nothing on standard output, status 1.
com_case refuses(const char *name, std::vector<std::string> options, std::string input,
                 std::string message, std::string output_name = "game.com") {
  return {name, std::move(options),    std::move(input), std::move(message), "",
          1,    std::move(output_name)};
}

// A run that succeeds: nothing on standard error, status 0, and the output is game.com. An empty
// answer means that the program must stay silent.
com_case says(const char *name, std::vector<std::string> options, std::string input,
              std::string answer) {
  return {name, std::move(options), std::move(input), "", std::move(answer), 0};
}

// The part of the message that doesn't depend on how the input was read; the line number and the
// words on the record come before it when the input is a file.
const std::string BELOW_0100 = "MSX-DOS loads a program at 0100 and runs it from there, and the "
                               "256 bytes below are its own (the BDOS entry at 0005, the FCBs, "
                               "the command line): link the program from 0100.\n";

// In the header cases the bytes after FE are words with the low byte first: 07 01 is 0107. The
// filler is counted from 0100, not from the lowest record: in verbose_with_holes, 0100-010F gives
// 16 bytes and 0112-011F gives 14, so 30 of the 33.
INSTANTIATE_TEST_SUITE_P(
    Programs, ComRun,
    ::testing::Values(
        refuses("a_byte_at_00ff", {}, record(0x0100, 0, "AB") + record(0x00FF, 0, "Z") + END_RECORD,
                "Data at address 00FF lies below 0100, where MSX-DOS loads a program.\n" +
                    where("in.hex", 2) + "the record writes the lowest byte; " + BELOW_0100),
        refuses("a_record_from_0000_first", {"-f", "com"},
                record(0x0000, 0, "\xC3\x00\x01"s) + record(0x0100, 0, "AB") + END_RECORD,
                "Data at address 0000 lies below 0100, where MSX-DOS loads a program.\n" +
                    where("in.hex", 1) + "the record writes the lowest byte; " + BELOW_0100,
                "game.bin"),
        refuses("exec", {"-x", "0100"}, record(0x0100, 0, "AB") + END_RECORD,
                "Option --exec is not for --format com: MSX-DOS runs a program from its first "
                "byte, at 0100.\n"),
        refuses("beyond_ffff", {}, record(0xFFFF, 0, "AB") + END_RECORD,
                "Data at address 10000 lies beyond FFFF.\n" + where("in.hex", 1) +
                    "the record's bytes run from FFFF to 10000, above FFFF, where an MSX-DOS "
                    "program ends.\n"),
        refuses("load_image_header_at_0100", {},
                record(0x0100, 0, "\xFE\x07\x01\x08\x01\x07\x01\xC9\xC9"s) + END_RECORD,
                "The data begin with a load image's header.\n" + where("in.hex") +
                    "the data begin at 0100 with FE and the start, end and execution addresses "
                    "0107, 0108 and 0107, a load image's header: the start-up code writes one "
                    "for BLOAD, and MSX-DOS runs a program from its first byte; link a "
                    "start-up code for MSX-DOS, or take the bytes as they are with "
                    "--no-check.\n"),
        refuses("bload_for_a_com", {"-f", "bload"}, record(0x0100, 0, "AB") + END_RECORD,
                "Format bload does not match the output name game.com.\ngame.com: its ending "
                "asks for another format; name the output for the format, or leave --format "
                "out to write what its ending asks for.\n"),
        says("load_image_header_unchecked", {"--no-check"},
             record(0x0100, 0, "\xFE\x07\x01\x08\x01\x07\x01\xC9\xC9"s) + END_RECORD, ""),
        says("verbose", {"-v"}, record(0x0100, 0, "AB") + END_RECORD,
             "game.com: MSX-DOS program 0100-0101, 2 bytes; 0 bytes of filler, which no record "
             "wrote\n"),
        says("verbose_of_a_byte", {"-v"}, record(0x0100, 0, "A") + END_RECORD,
             "game.com: MSX-DOS program 0100-0100, 1 byte; 0 bytes of filler, which no record "
             "wrote\n"),
        says("verbose_with_holes", {"-v"},
             record(0x0110, 0, "AB") + record(0x0120, 0, "C") + END_RECORD,
             "game.com: MSX-DOS program 0100-0120, 33 bytes; 30 bytes of filler, which no "
             "record wrote\n"),
        says("verbose_with_a_filler_byte", {"-v", "--place"},
             record(0x0100, 0, "A") + record(0x0102, 0, "C") + END_RECORD,
             "game.com: MSX-DOS program 0100-0102, 3 bytes; 1 byte of filler, which no record "
             "wrote\n")),
    [](const auto &info) { return std::string(info.param.name); });

// Through a pipe the input cannot be read again for the line of the lowest byte.
TEST(ComRun, ABytesBelow0100ThroughAPipeNamesNoLine) {
  temp_dir dir;
  write_file(dir.file("in.hex"), record(0x0100, 0, "AB") + record(0x0080, 0, "Z") + END_RECORD);
  // The word after the script becomes $0, and the words added below become "$@", quoted so that a
  // path with spaces stays one word.
  std::vector<std::string> words = {"sh", "-c", "cat in.hex | \"$@\"", "sh"};
  const auto pelmo = wrapped_command(PELMO_PATH, {"-", "game.com"});
  words.insert(words.end(), pelmo.begin(), pelmo.end());
  const auto result = run_command(words, dir.path);
  // A pipeline's status is that of its last command, so this is the program's and not cat's.
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "Data at address 0080 lies below 0100, where MSX-DOS loads a program.\n" +
                            where("-") + BELOW_0100);
  EXPECT_FALSE(file_exists(dir.file("game.com")));
}

} // namespace
