// End-to-end tests of the slips that must destroy no file and let no corrupt record
// pass: swapped names, a name too many, an input that is no Intel HEX, an output that
// holds Intel HEX or cannot go back, and "-" for the standard streams
// (record_field_test.cpp holds the digits and checksums).
#include "run_program.h"
#include "test_data.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

using namespace std::string_literals;

// Expected as the first line of a refusal whenever the input fails as Intel HEX; each case
// supplies the second line, which says where and why.
const std::string NOT_A_RECORD = "This file isn't intel hex file.\n";
const std::string BANNER = "PELMO for MS-DOS By Quendal\nUsage:PELMO HEX_File Output_File\n"
                           "Try 'pelmo --help' for more information.\n";
const std::string END = ":00000001FF\n";
// One data byte, 41 at address 0000: 01 + 00 + 00 + 00 + 41 is 42, and BE brings the sum to 0
// modulo 256. It serves both as a good input and as the old contents of an output that must
// survive.
const std::string HEX_TEXT = ":0100000041BE\n" + END;
// Has two opposite parts below: as the input it must be refused, and as an existing output it may
// be replaced.
const std::string LOAD_IMAGE = image(0xC000, "AB");

// One run: the files the folder holds before it (in.hex, and the output when `before` is
// given), the command line, the message's first line and second line exactly, and the
// output afterwards (none: it must not exist). With a size limit, no file the run
// writes may grow beyond that many bytes, and a write beyond it fails.
struct slip_case {
  const char *name;
  std::string input;
  std::vector<std::string> args;
  std::string output_name;
  std::optional<std::string> before;
  std::string first_line;
  std::string second_line;
  std::optional<std::string> after;
  rlim_t size_limit = RLIM_INFINITY;
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the same namespace
// as slip_case. Without it a failure would print the parameter as raw bytes.
void PrintTo(const slip_case &test, std::ostream *out) {
  *out << test.name;
}

class Slip : public ::testing::TestWithParam<slip_case> {};

// A run under a limit on the size of the files it writes, with SIGXFSZ ignored (as the
// run inherits it) so that a write beyond the limit fails rather than ends the run.
program_result run_with_size_limit(const std::vector<std::string> &args, const std::string &dir,
                                   rlim_t limit) {
  if (limit == RLIM_INFINITY)
    return run_program(PELMO_PATH, args, dir);
  rlimit earlier{};
  getrlimit(RLIMIT_FSIZE, &earlier);
  rlimit limited = earlier;
  limited.rlim_cur = limit;
  const auto earlier_action = std::signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &limited);
  auto result = run_program(PELMO_PATH, args, dir);
  setrlimit(RLIMIT_FSIZE, &earlier);
  std::signal(SIGXFSZ, earlier_action);
  return result;
}

TEST_P(Slip, LeavesTheOutputAsItShouldAndSaysWhy) {
  const auto &test = GetParam();
  temp_dir dir;
  write_file(dir.file("in.hex"), test.input);
  run_command({"mkdir", dir.file("folder")}, dir.path);
  if (test.before)
    write_file(dir.file(test.output_name), *test.before);
  const auto result = run_with_size_limit(test.args, dir.path, test.size_limit);
  EXPECT_EQ(result.err, test.first_line + test.second_line);
  EXPECT_EQ(result.status, test.first_line.empty() ? 0 : 1);
  EXPECT_EQ(result.out, "");
  if (test.after)
    EXPECT_EQ(read_file(dir.file(test.output_name)), *test.after);
  else
    EXPECT_FALSE(file_exists(dir.file(test.output_name))) << "the output was made";
  // No new file beside the output is left behind, after a failure or a success; the run's
  // two streams went to files of their own.
  std::vector<std::string> names = {".stderr", ".stdout", "folder", "in.hex"};
  if (test.after && test.output_name != "in.hex")
    names.push_back(test.output_name);
  std::sort(names.begin(), names.end());
  std::string listed;
  for (const auto &name : names)
    listed += (listed.empty() ? "" : " ") + name;
  EXPECT_EQ(folder_holds(dir.path), listed);
}

INSTANTIATE_TEST_SUITE_P(
    NoSlip, Slip,
    ::testing::Values(
        slip_case{"swapped_names",
                  LOAD_IMAGE,
                  {"in.hex", "game.hex"},
                  "game.hex",
                  HEX_TEXT,
                  NOT_A_RECORD,
                  where("in.hex", 1) +
                      "the line does not begin with ':', as a record line must; the file "
                      "begins with FE, as a load image does, so the names may be the wrong "
                      "way round.\n",
                  HEX_TEXT},
        // A disk's boot sector begins with its jump, EB or E9, and holds no newline.
        slip_case{"swapped_names_of_a_disk",
                  "\xEB\xFE\x90PELMO   "s + std::string(737269, '\0') + "\n" + END,
                  {"in.hex", "game.hex"},
                  "game.hex",
                  HEX_TEXT,
                  NOT_A_RECORD,
                  where("in.hex", 1) +
                      "the line does not begin with ':', as a record line must; the file "
                      "begins with EB, as a disk's boot sector does, so the names may be the "
                      "wrong way round.\n",
                  HEX_TEXT},
        slip_case{"three_names",
                  HEX_TEXT,
                  {"in.hex", "b.hex", "c.bin"},
                  "b.hex",
                  HEX_TEXT,
                  BANNER,
                  "c.bin: a third name; pelmo takes one input file and one output file, so "
                  "that no file is written over by a slip.\n",
                  HEX_TEXT},
        slip_case{"empty_input",
                  "",
                  {"in.hex", "out.bin"},
                  "out.bin",
                  "old image",
                  NOT_A_RECORD,
                  where("in.hex") + "the input ends before its first record line.\n",
                  "old image"},
        slip_case{"folder_as_the_input",
                  "",
                  {"folder", "out.bin"},
                  "out.bin",
                  std::nullopt,
                  "File read error.\n",
                  "folder: Is a directory.\n",
                  std::nullopt},
        slip_case{"line_that_is_no_record_first",
                  "hello\n",
                  {"in.hex", "out.bin"},
                  "out.bin",
                  "old image",
                  NOT_A_RECORD,
                  where("in.hex", 1) + "the line does not begin with ':', as a record line must.\n",
                  "old image"},
        slip_case{"output_that_holds_intel_hex",
                  HEX_TEXT,
                  {"in.hex", "out.hex"},
                  "out.hex",
                  HEX_TEXT + "more",
                  "Can't open output file out.hex .\n",
                  "out.hex: holds Intel HEX text, which pelmo does not write over: it may be an "
                  "input, named in the wrong place.\n",
                  HEX_TEXT + "more"},
        slip_case{"output_that_holds_intel_hex_under_place",
                  HEX_TEXT,
                  {"--place", "in.hex", "out.hex"},
                  "out.hex",
                  HEX_TEXT,
                  "Can't open output file out.hex .\n",
                  "out.hex: holds Intel HEX text, which pelmo does not write over: it may be an "
                  "input, named in the wrong place.\n",
                  HEX_TEXT},
        slip_case{"output_that_was_a_load_image_is_replaced",
                  HEX_TEXT,
                  {"in.hex", "out.bin"},
                  "out.bin",
                  LOAD_IMAGE,
                  "",
                  "",
                  image(0, "A")}),
    [](const auto &info) { return std::string(info.param.name); });

// A good image in the output's place, then a run that fails in each place a run can fail:
// the image stays as it was, byte for byte, and nothing else is left in the folder.
const std::string GOOD = image(0xC000, "a good image");
const std::string SIXTEEN_BYTES = "0123456789abcdef";
const std::string MARKER = "\x1F\xA6\xDE\xBA\xCC\x13\x7D\x74";

// 300 records of 16 bytes: an image of 4,807 bytes.
std::string records_of_4807_bytes() {
  std::string input;
  for (unsigned address = 0; address < 300 * 16; address += 16)
    input += record(address, 0, SIXTEEN_BYTES);
  return input + END;
}

slip_case over_a_good_image(const char *name, std::string input, std::vector<std::string> options,
                            std::string first_line, std::string second_line,
                            rlim_t size_limit = RLIM_INFINITY) {
  options.insert(options.end(), {"in.hex", "out.bin"});
  return {name,
          std::move(input),
          options,
          "out.bin",
          GOOD,
          std::move(first_line),
          std::move(second_line),
          GOOD,
          size_limit};
}

INSTANTIATE_TEST_SUITE_P(
    FailedRun, Slip,
    ::testing::Values(
        over_a_good_image("gap_in_the_default_mode",
                          record(0xC000, 0, "AB") + record(0xD000, 0, "C") + END, {},
                          "Gap or overlap at record address D000 (expected C002); --place puts "
                          "each record at its own address.\n",
                          where("in.hex", 2) + "the record starts at D000, but the image has "
                                               "reached C002, where the next record must start.\n"),
        over_a_good_image("wrong_checksum", record(0xC000, 0, "AB") + ":02C00200434401\n" + END, {},
                          "Checksum error.\n",
                          where("in.hex", 2) +
                              "the record's checksum is 01, where its bytes ask for B5; "
                              "--no-check takes the file as it is.\n"),
        over_a_good_image("line_cut_short", record(0x4000, 0, SIXTEEN_BYTES) + ":10401000AABB", {},
                          NOT_A_RECORD,
                          where("in.hex", 2) + "the record is cut short: its byte count 10 (16 "
                                               "bytes) needs 41 characters up to its last data "
                                               "digit, and the line holds 13.\n"),
        slip_case{"read_error",
                  "",
                  {"folder", "out.bin"},
                  "out.bin",
                  GOOD,
                  "File read error.\n",
                  "folder: Is a directory.\n",
                  GOOD},
        over_a_good_image("write_beyond_the_file_size_limit", records_of_4807_bytes(), {},
                          "File write error.\n", "out.bin: File too large.\n", 4096),
        over_a_good_image("written_twice_under_place",
                          record(0x4000, 0, "AB") + record(0x4001, 0, "X") + END, {"--place"},
                          "Address 4001 is written twice with different bytes.\n",
                          where("in.hex", 2) + "this record writes 58 at 4001, where line 1 "
                                               "wrote 42.\n"),
        over_a_good_image("tape_refused_for_its_marker",
                          record(0xC000, 0, "ABCD" + MARKER + "EF") + END, {"-f", "cas"},
                          "The image holds the tape's block marker at address C004.\n",
                          where("in.hex") + "the bytes from C004 on are 1F A6 DE BA CC 13 7D 74, "
                                            "which a .cas file reads as a block's beginning; "
                                            "--format wav has no markers.\n")),
    [](const auto &info) { return std::string(info.param.name); });

// An existing output is replaced only when it is empty or holds what pelmo writes; with
// --force, whatever it holds, but never when it is the input.
const std::string NOT_OURS = ": exists and holds something other than a load image, a tape, a "
                             "ROM or a disk as pelmo writes them; --force replaces it.\n";
const std::string ASM_TEXT = "\tld a,1\n\tret\n";
const std::string C_SOURCE = "int main(void) { return 0; }\n";
const std::string ELF_PROGRAM = "\x7F"
                                "ELF\x02\x01\x01" +
                                std::string(57, '\0');
const std::string A_CAS = MARKER + std::string(10, '\xD0') + "HELLO ";
const std::string A_WAV = "RIFF\x24\x00\x00\x00WAVEfmt "s;
const std::string ROM_AT_4000 = std::string(0x4000, '\xFF') + "AB" + std::string(14, '\0');

slip_case refused(const char *name, std::vector<std::string> options, const char *output,
                  const std::string &before) {
  options.insert(options.end(), {"in.hex", output});
  return {name,
          HEX_TEXT,
          options,
          output,
          before,
          "Can't open output file " + std::string(output) + " .\n",
          output + NOT_OURS,
          before};
}

slip_case replaced(const char *name, std::vector<std::string> options, const char *output,
                   std::optional<std::string> before, std::string after = image(0, "A")) {
  options.insert(options.end(), {"in.hex", output});
  return {name, HEX_TEXT, options, output, std::move(before), "", "", std::move(after)};
}

// A name that cannot be opened, for the system's reason, and that no run makes.
slip_case cannot_open(const char *name, std::vector<std::string> options, const char *output,
                      int error) {
  options.insert(options.end(), {"in.hex", output});
  return {name,
          HEX_TEXT,
          options,
          output,
          std::nullopt,
          "Can't open output file " + std::string(output) + " .\n",
          output + (": " + std::string(std::strerror(error))) + ".\n",
          std::nullopt};
}

INSTANTIATE_TEST_SUITE_P(
    WhatIsReplaced, Slip,
    ::testing::Values(
        refused("assembler_source", {}, "hi_copy.asm", ASM_TEXT),
        refused("c_source_as_a_wav", {"-f", "wav"}, "prog.c", C_SOURCE),
        refused("elf_program_under_place", {"--place"}, "prog", ELF_PROGRAM),
        refused("riff_that_is_no_wav", {}, "out.bin", "RIFF\x24\x00\x00\x00AVI LIST"s),
        refused("cartridge_header_a_byte_before_4000", {}, "cartridge.bin",
                std::string(0x3FFF, '\xFF') + "AB"),
        refused("seven_bytes_of_the_block_marker", {}, "out.cas", MARKER.substr(0, 7) + "X"),
        // A signature counts whole, each letter in its place: one cut short, or with a
        // letter that differs, begins some other file.
        refused("cartridge_id_without_its_a", {}, "cartridge.bin", "XB" + std::string(14, '\0')),
        refused("cartridge_id_without_its_b", {}, "cartridge.bin", "AX" + std::string(14, '\0')),
        refused("first_letter_of_a_cartridge_id", {}, "cartridge.bin", "A"),
        refused("cartridge_id_at_4000_without_its_a", {}, "cartridge.bin",
                std::string(0x4000, '\xFF') + "XB" + std::string(14, '\0')),
        refused("cartridge_id_at_4000_without_its_b", {}, "cartridge.bin",
                std::string(0x4000, '\xFF') + "AX" + std::string(14, '\0')),
        refused("riff_misspelt", {}, "sound.bin", "RIFX\x24\x00\x00\x00WAVEfmt "s),
        refused("wave_misspelt", {}, "sound.bin", "RIFF\x24\x00\x00\x00WAVXfmt "s),
        refused("riff_cut_inside_its_wave", {}, "sound.bin", "RIFF\x24\x00\x00\x00WAV"s),
        replaced("assembler_source_with_force", {"--force"}, "hi_copy.asm", ASM_TEXT),
        replaced("c_source_with_force", {"-F"}, "prog.c", C_SOURCE),
        replaced("elf_program_with_force_under_place", {"-pF"}, "prog", ELF_PROGRAM),
        replaced("intel_hex_with_force", {"--force"}, "other.hex", HEX_TEXT),
        replaced("empty_file", {}, "out.bin", ""),
        refused("one_byte_of_a_load_image", {}, "out.bin", "\xFE"),
        refused("one_byte_that_is_no_image", {}, "out.bin", "x"),
        // The first bytes of pelmo's files, without the size that their own words or
        // their format give: named so that the name asks for no format of its own.
        refused("first_block_of_a_cas_alone", {}, "tape.bin", A_CAS),
        refused("wav_cut_after_its_fmt_tag", {"-p"}, "sound.bin", A_WAV),
        refused("cartridge_header_alone", {}, "cartridge.bin", "AB" + std::string(14, '\0')),
        refused("cartridge_header_at_4000_in_no_multiple_of_8_kib", {}, "cartridge.bin",
                ROM_AT_4000),
        refused("file_that_ends_with_a_cartridge_header_at_4000", {}, "cartridge.bin",
                std::string(0x4000, '\xFF') + "AB"),
        cannot_open("under_a_plain_file", {}, "in.hex/out.bin", ENOTDIR),
        cannot_open("under_a_plain_file_under_place", {"--place"}, "in.hex/out.bin", ENOTDIR),
        // A signature and nothing after it is no file of pelmo's.
        refused("cartridge_id_alone", {}, "cartridge.bin", "AB"),
        refused("block_marker_alone", {}, "tape.bin", MARKER),
        slip_case{"input_itself_with_force",
                  HEX_TEXT,
                  {"--force", "in.hex", "in.hex"},
                  "in.hex",
                  std::nullopt,
                  "Can't open output file in.hex .\n",
                  "in.hex: this is the input file itself, by this name or a link, and writing it "
                  "would destroy the input.\n",
                  HEX_TEXT}),
    [](const auto &info) { return std::string(info.param.name); });

// "-" is the standard input as the input and the standard output as the output: a file
// the output is redirected to in either mode, or under --place a pipe.
struct stream_case {
  const char *name;
  // Each command must leave its result in "got", whatever route the image takes, because that is
  // the only file the test reads.
  const char *shell; // run with the program's words as "$@", in the test's folder
  std::string piped; // what the command leaves in the file "got"
};

void PrintTo(const stream_case &test, std::ostream *out) {
  *out << test.name;
}

class StandardStreams : public ::testing::TestWithParam<stream_case> {};

// Runs one shell command over two inputs that describe the same three bytes, so the cases differ
// only in mode and in how the streams are connected.
TEST_P(StandardStreams, CarryTheImage) {
  const auto &test = GetParam();
  temp_dir dir;
  // The record for 8002 comes first, an order that only --place can put right; the cases in the
  // default mode use follow.hex, where each record starts at the address the previous one reached.
  write_file(dir.file("in.hex"), record(0x8002, 0, "C") + record(0x8000, 0, "AB") + END);
  write_file(dir.file("follow.hex"), record(0x8000, 0, "AB") + record(0x8002, 0, "C") + END);
  std::vector<std::string> words = {"sh", "-c", test.shell, "sh"};
  // No arguments are passed here, because each shell command writes pelmo's options and names
  // after "$@" itself.
  for (const auto &word : wrapped_command(PELMO_PATH, {}))
    words.push_back(word);
  const auto result = run_command(words, dir.path);
  // In the pipe case this is the status of cat, so a failure of pelmo shows up there through
  // standard error or the contents of "got".
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(read_file(dir.file("got")), test.piped);
}

// In output_to_a_file_after_other_bytes the image starts at offset 2 of "got", after "xy". Going
// back to fill in the end address must therefore count from where the output began: counted from
// the start of the file, it would patch two bytes too early. The last case shows that only the
// bare name "-" means a stream, while "./-" is an ordinary file.
INSTANTIATE_TEST_SUITE_P(
    Names, StandardStreams,
    ::testing::Values(
        stream_case{"input_in_the_default_mode", "\"$@\" - got <follow.hex", image(0x8000, "ABC")},
        stream_case{"input_under_place", "\"$@\" -p - got <in.hex", image(0x8000, "ABC")},
        stream_case{"output_to_a_file_in_the_default_mode", "\"$@\" follow.hex - >got",
                    image(0x8000, "ABC")},
        stream_case{"output_to_a_file_after_other_bytes",
                    "{ printf xy; \"$@\" follow.hex -; } >got", "xy" + image(0x8000, "ABC")},
        stream_case{"output_to_a_pipe_under_place", "\"$@\" -p in.hex - | cat >got",
                    image(0x8000, "ABC")},
        stream_case{"both", "\"$@\" --place - - <in.hex >got", image(0x8000, "ABC")},
        stream_case{"a_file_named_dash_is_written_by_a_path", "\"$@\" follow.hex ./- && mv ./- got",
                    image(0x8000, "ABC")}),
    [](const auto &info) { return std::string(info.param.name); });

// With the image on standard output, --verbose's line goes to standard error.
TEST(StandardStreams, VerboseLineGoesToStandardErrorWhenTheImageIsOnStandardOutput) {
  temp_dir dir;
  write_file(dir.file("in.hex"), record(0x8000, 0, "AB") + END);
  for (const std::vector<std::string> &args :
       {std::vector<std::string>{"-v", "in.hex", "-"}, {"-v", "-p", "in.hex", "-"}}) {
    const auto result = run_program(PELMO_PATH, args, dir.path);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, image(0x8000, "AB"));
    EXPECT_EQ(result.err, "-: 8000-8001, 2 bytes, run at 8000" +
                              std::string(args[1] == "-p" ? "; 0 bytes of filler, which no "
                                                            "record wrote"
                                                          : "") +
                              "\n");
  }
  const auto to_a_file = run_program(PELMO_PATH, {"-v", "in.hex", "out.bin"}, dir.path);
  EXPECT_EQ(to_a_file.out, "out.bin: 8000-8001, 2 bytes, run at 8000\n");
  EXPECT_EQ(to_a_file.err, "");
}

// No in.hex is written, so the exact message also shows that the option is refused before a
// missing input is complained of.
TEST(Options, AnAmbiguousBeginningNamesWhatItCouldBe) {
  temp_dir dir;
  for (const char *word : {"--ver", "--v", "--ver=1"}) {
    const auto result = run_program(PELMO_PATH, {word, "in.hex", "out.bin"}, dir.path);
    EXPECT_EQ(result.status, 1);
    // The message names the option without its value: "--ver=1" is cut to "--ver". Where there is
    // no '=', find returns npos and substr keeps the whole word.
    EXPECT_EQ(result.err, "Option " + std::string(word).substr(0, std::string(word).find('=')) +
                              " is ambiguous (--verbose, --version).\n");
  }
}

} // namespace
