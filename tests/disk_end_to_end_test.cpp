// End-to-end tests of --format dsk: the disk read by mtools and checked by fsck.fat, its
// NAME.BIN what -f bload writes with the same options and its AUTOEXEC.BAS the line that
// runs it; the name on the disk and the refusals, with no output file after them; the
// files' time; and what -v says.
#include "run_program.h"
#include "test_data.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <utime.h>
#include <vector>

namespace {

using namespace std::string_literals;

// EXAMPLES_DIR is a string literal that the build supplies, joined to the file's name as this is
// compiled.
const std::string HELLO_HEX = EXAMPLES_DIR "/hello.hex";
const std::string HELLO_AUTOEXEC = "10 CLEAR 200,&HBFFF:BLOAD\"HELLO.BIN\",R\r\n\x1A";

// The cast keeps bytes from 80 up positive: where char is signed, F9 would otherwise widen to
// FFFFFFF9 and spoil each sum made from it. at() throws on an offset past the end, so a disk that
// is too short fails the test instead of being read beyond its end.
unsigned byte_at(const std::string &disk, std::size_t at) {
  return static_cast<unsigned char>(disk.at(at));
}

// FAT keeps its numbers low byte first: the bytes 70 and 00 are 0070, or 112.
unsigned word_at(const std::string &disk, std::size_t at) {
  return byte_at(disk, at) | byte_at(disk, at + 1) << 8;
}

// The disk's layout, from its boot sector: where the FAT, the root folder and cluster 2
// begin.
struct disk_layout {
  // The three are offsets in bytes from the start of the image, not sector numbers. The root
  // folder's end is the start of the data, so data also bounds a search of the root.
  std::size_t fat;
  std::size_t root;
  std::size_t data;
};

// The sizes come from the boot sector: reserved sectors at 0E, number of FATs at 10, sectors per
// FAT at 16 and root entries, of 32 bytes each, at 11. A sector is taken to be 512 bytes. On the
// 720 KiB disk the FAT begins at 512, the root at 512 + 2 * 3 * 512 = 3584 and the data at 3584 +
// 112 * 32 = 7168, which is sector 14.
disk_layout layout_of(const std::string &disk) {
  const std::size_t fat = word_at(disk, 0x0E) * std::size_t{512};
  const std::size_t root = fat + std::size_t{byte_at(disk, 0x10)} * word_at(disk, 0x16) * 512;
  return {fat, root, root + word_at(disk, 0x11) * std::size_t{32}};
}

// The root entry named name (8 + 3 characters), or nullopt.
std::optional<std::size_t> entry_of(const std::string &disk, const std::string &name) {
  const disk_layout layout = layout_of(disk);
  // Every entry of the root is looked at, with no stop at the first free one. The name must be the
  // full eleven characters as the disk keeps them, padded with spaces and without the dot: "GAME
  // BIN" for GAME.BIN.
  for (std::size_t entry = layout.root; entry < layout.data; entry += 32)
    if (disk.compare(entry, 11, name) == 0)
      return entry;
  return std::nullopt;
}

// A file's bytes, through its root entry and its chain of clusters in the first FAT.
std::string file_of(const std::string &disk, const std::string &name) {
  const auto entry = entry_of(disk, name);
  // A missing file comes back as a text that names it, so the caller's comparison fails with a
  // message that explains itself.
  if (!entry)
    return "(no " + name + ")";
  const disk_layout layout = layout_of(disk);
  std::string bytes;
  // The entry holds the first cluster at 1A. The chain ends at a value from FF8 up, FAT12's end
  // mark; 0 and 1 number no cluster of data, so they end it too, as in an empty file.
  for (unsigned cluster = word_at(disk, *entry + 0x1A); cluster >= 2 && cluster < 0xFF8;) {
    // Clusters are numbered from 2, so cluster 2 lies at the very start of the data and cluster 3
    // is 1,024 bytes on. The size of two sectors is fixed here, not read from the boot sector.
    bytes += disk.substr(layout.data + (cluster - 2) * std::size_t{1024}, 1024);
    // A FAT12 entry takes a byte and a half, so two entries share three bytes. For cluster 2 the
    // word at byte 3 holds the entry in its low 12 bits; for cluster 3 the word at byte 4 holds it
    // in its high 12 bits.
    const unsigned pair = word_at(disk, layout.fat + cluster * 3 / 2);
    cluster = cluster % 2 == 0 ? pair & 0xFFF : pair >> 4;
  }
  // The size, 32 bits at 1C, cuts off the unused rest of the last cluster: a file of 9 bytes was
  // read as 1,024. A chain too short for its size yields fewer bytes, and so fails the comparison.
  return bytes.substr(0, word_at(disk, *entry + 0x1C) | word_at(disk, *entry + 0x1E) << 16);
}

// --- What the disk holds, and the refusals --------------------------------------------

struct disk_case {
  // One row: the options and input of a run, and either the two files its disk must hold or the
  // message of its refusal.
  const char *name;
  std::vector<std::string> options; // in.hex and the output's name follow them
  std::string input;
  // Whether this holds a value decides the whole course of the test: the status expected, and
  // whether a disk or an unchanged folder is looked for.
  std::optional<std::string> autoexec; // nullopt: refused, and no output file is made
  std::string message;                 // the whole of standard error
  std::string output_name = "game.dsk";
  // The name as the root entry keeps it, eleven characters with no dot.
  std::string image_name = "GAME    BIN";
  // The options that bear on the image alone. Those of the disk, --name and --disk-size, are left
  // out, as a load image refuses them.
  std::vector<std::string> load_options = {}; // -f bload's, for NAME.BIN
  // 737,280 bytes are 1,440 sectors of 512, the 720 KiB disk.
  std::size_t size = 737280;
};

void PrintTo(const disk_case &test, std::ostream *out) {
  *out << test.name;
}

// The members are filled in their order, so the defaults between the message and load_options have
// to be written out again here. If a default or the order changes in disk_case, this list must
// change with it; the size, which comes last, keeps its default.
disk_case holds(const char *name, std::vector<std::string> options, std::string input,
                std::string autoexec, std::vector<std::string> load_options = {}) {
  return {name, std::move(options), std::move(input), std::move(autoexec),
          "",   "game.dsk",         "GAME    BIN",    std::move(load_options)};
}

// This takes a finished row and gives it back changed, so a row in the table can be wrapped in it
// without another parameter for holds.
disk_case named(disk_case test, std::string output_name, std::string image_name) {
  test.output_name = std::move(output_name);
  test.image_name = std::move(image_name);
  return test;
}

// The input is one that converts, so a refusal can come from the options or the output's name
// alone. The autoexec is left without a value, which is what marks the row as refused.
disk_case refuses(const char *name, std::vector<std::string> options, std::string message,
                  std::string output_name = "game.dsk") {
  return {name,         std::move(options), record(0xC000, 0, "AB") + END_RECORD,
          std::nullopt, std::move(message), std::move(output_name)};
}

class DiskRun : public ::testing::TestWithParam<disk_case> {};

// The expected image is not written in the rows but made by a second run of the program, with -f
// bload on the same input. The test thus shows that the disk carries the same bytes as a load
// image; whether those are right is for the tests of that format.
TEST_P(DiskRun, HoldsTheLoadImageAndItsAutoexecOrRefusesWithoutAFile) {
  const auto &test = GetParam();
  temp_dir dir;
  write_file(dir.file("in.hex"), test.input);
  std::vector<std::string> args = test.options;
  args.insert(args.end(), {"in.hex", test.output_name});
  const auto result = run_program(PELMO_PATH, args, dir.path);
  EXPECT_EQ(result.status, test.autoexec ? 0 : 1);
  EXPECT_EQ(result.err, test.message);
  EXPECT_EQ(result.out, "");
  if (!test.autoexec) {
    // The two streams' files and the input are all that may be there, so a temporary file left
    // behind by a refused run fails the case as much as a disk would.
    EXPECT_EQ(folder_holds(dir.path), ".stderr .stdout in.hex");
    return;
  }
  std::vector<std::string> load_args = {"-f", "bload"};
  load_args.insert(load_args.end(), test.load_options.begin(), test.load_options.end());
  load_args.insert(load_args.end(), {"in.hex", "image.bin"});
  // Without this image there is nothing to compare the disk's file with, so the test stops here if
  // the second run fails.
  ASSERT_EQ(run_program(PELMO_PATH, load_args, dir.path).status, 0);
  const std::string disk = read_file(dir.file(test.output_name));
  // The size is settled before the disk is taken apart, since the offsets used from here on lie in
  // a whole image.
  ASSERT_EQ(disk.size(), test.size);
  EXPECT_EQ(file_of(disk, "AUTOEXECBAS"), *test.autoexec);
  EXPECT_EQ(file_of(disk, test.image_name), read_file(dir.file("image.bin")));
}

// This line comes first when the name had to be taken from the output's. The refusals of a name
// given with --name go without it.
const std::string NAME_HEADING = "Can't take a disk name from the output file name.\n";
// Two bytes of data, so the load image has 9 bytes with its header of 7.
const std::string SMALL_HEX = record(0xC000, 0, "AB") + END_RECORD;
// The address for CLEAR is one below the image's start: C000 gives BFFF, and an image at FFFF
// gives FFFE. Rows whose image starts below C000 expect the line without CLEAR. The text ends with
// a line break and 1A, the end mark of a text file, which makes 40 bytes in all.
const std::string GAME_AT_C000 = "10 CLEAR 200,&HBFFF:BLOAD\"GAME.BIN\",R\r\n\x1A";
// The higher record comes first, so only --place takes this input. It fills 9000-9001 and 9010,
// and leaves the 14 bytes from 9002 to 900F as filler.
const std::string HOLED_HEX = record(0x9010, 0, "C") + record(0x9000, 0, "AB") + END_RECORD;

// Like named, it changes one finished row, here for the disk of 720 sectors, 368,640 bytes.
disk_case of_size(disk_case test, std::size_t size) {
  test.size = size;
  return test;
}

// The ending chooses the format in either case of letters, and --format does it for a name with
// another ending or none. "Adventure.v2.dsk" is cut at its first dot to "Adventure", then put in
// capitals and cut to eight characters, ADVENTUR. The record of the unchecked sum adds up to 145,
// so its checksum should be BB and not 00; --no-check must let it through for the disk and for the
// load image alike.
INSTANTIATE_TEST_SUITE_P(
    Disks, DiskRun,
    ::testing::Values(
        holds("format_from_the_ending", {}, SMALL_HEX, GAME_AT_C000),
        named(holds("ending_in_capitals", {}, SMALL_HEX, GAME_AT_C000), "GAME.DSK", "GAME    BIN"),
        named(holds("format_named", {"--format", "dsk"}, SMALL_HEX, GAME_AT_C000), "game.img",
              "GAME    BIN"),
        named(holds("format_named_in_capitals", {"-f", "DSK"}, SMALL_HEX, GAME_AT_C000), "game",
              "GAME    BIN"),
        of_size(holds("disk_of_360_kib", {"--disk-size", "360"}, SMALL_HEX, GAME_AT_C000), 368640),
        holds("disk_of_720_kib_asked", {"--disk-size", "720"}, SMALL_HEX, GAME_AT_C000),
        holds("placed_with_exec", {"--place", "-x", "9010"}, HOLED_HEX,
              "10 BLOAD\"GAME.BIN\",R\r\n\x1A", {"--place", "-x", "9010"}),
        holds("exec_in_the_default_mode", {"--exec", "C001"}, SMALL_HEX, GAME_AT_C000,
              {"--exec", "C001"}),
        holds("unchecked_sum", {"--no-check"}, ":02C0000041420000\n" + END_RECORD, GAME_AT_C000,
              {"--no-check"}),
        // 65,536 bytes: the largest load image, 65 clusters.
        holds("whole_memory", {"--place"}, record(0, 0, "A") + record(0xFFFF, 0, "B") + END_RECORD,
              "10 BLOAD\"GAME.BIN\",R\r\n\x1A", {"--place"}),
        holds("image_at_ffff", {}, record(0xFFFF, 0, "Z") + END_RECORD,
              "10 CLEAR 200,&HFFFE:BLOAD\"GAME.BIN\",R\r\n\x1A"),
        named(holds("name_given", {"--name", "hero-1"}, SMALL_HEX,
                    "10 CLEAR 200,&HBFFF:BLOAD\"HERO-1.BIN\",R\r\n\x1A"),
              "game.dsk", "HERO-1  BIN"),
        named(holds("name_of_eight_marks", {"--name", "!#$%&'()"}, SMALL_HEX,
                    "10 CLEAR 200,&HBFFF:BLOAD\"!#$%&'().BIN\",R\r\n\x1A"),
              "game.dsk", "!#$%&'()BIN"),
        named(holds("name_cut_to_eight", {}, SMALL_HEX,
                    "10 CLEAR 200,&HBFFF:BLOAD\"ADVENTUR.BIN\",R\r\n\x1A"),
              "Adventure.v2.dsk", "ADVENTURBIN"),
        // The refusals of the options.
        refuses("disk_size_without_dsk", {"--disk-size", "360"},
                "Option --disk-size is for --format dsk.\n", "game.bin"),
        refuses("disk_size_of_1440", {"--disk-size", "1440"},
                "Disk size '1440' is not 360 or 720.\n"),
        refuses("disk_size_with_a_unit", {"--disk-size", "720K"},
                "Disk size '720K' is not 360 or 720.\n"),
        refuses("baud_with_dsk", {"-f", "dsk", "--baud", "2400"},
                "Option --baud is for --format wav.\n"),
        refuses("mapper_with_dsk", {"-f", "dsk", "--mapper", "ascii8"},
                "Option --mapper is for --format rom.\n"),
        refuses("rom_size_with_dsk", {"-f", "dsk", "--rom-size", "16"},
                "Option --rom-size is for --format rom.\n"),
        refuses("fill_with_dsk", {"--fill", "00"}, "Option --fill is for --format rom.\n"),
        refuses("bload_for_a_dsk", {"-f", "bload"},
                "Format bload does not match the output name game.dsk.\ngame.dsk: its ending "
                "asks for another format; name the output for the format, or leave --format "
                "out to write what its ending asks for.\n"),
        refuses("name_for_a_load_image", {"--name", "GAME"},
                "Option --name is for --format cas, wav and dsk.\n", "game.bin"),
        // The disk's name, given or taken from the output's.
        refuses("name_of_nine", {"--name", "ABCDEFGHI"},
                "Disk name 'ABCDEFGHI' is not 1 to 8 characters.\n"),
        refuses("name_empty", {"--name="}, "Disk name '' is not 1 to 8 characters.\n"),
        refuses("name_with_a_star", {"--name", "A*"},
                "Disk name 'A*' holds '*', which an MSX-DOS file name cannot hold.\n"),
        refuses("name_with_a_dot", {"--name", "GAME.BIN"},
                "Disk name 'GAME.BIN' holds '.', which an MSX-DOS file name cannot hold.\n"),
        refuses("name_with_a_space", {"--name", "MY GAME"},
                "Disk name 'MY GAME' holds a space, which an MSX-DOS file name cannot hold.\n"),
        refuses("name_outside_ascii", {"--name", "\xC3\xA9t\xC3\xA9"},
                "Disk name '\xC3\xA9t\xC3\xA9' holds byte C3, which an MSX-DOS file name "
                "cannot hold.\n"),
        refuses("name_of_a_device", {"--name", "aux"},
                "Disk name 'aux' is AUX, which MSX-DOS takes for a device, not a file.\n"),
        refuses(
            "file_name_of_a_device", {},
            NAME_HEADING +
                "Prn.dsk: the base name, up to its first '.', is PRN, which MSX-DOS takes for a "
                "device, not a file; give the disk's name with --name.\n",
            "Prn.dsk"),
        refuses("file_name_with_a_plus", {},
                NAME_HEADING +
                    "a+b.dsk: the base name, up to its first '.' and cut to 8 characters, holds "
                    "'+', which an MSX-DOS file name cannot hold; give the disk's name with "
                    "--name.\n",
                "a+b.dsk"),
        refuses("file_name_without_a_base", {},
                NAME_HEADING +
                    ".dsk: the base name has no character before its first '.'; give the disk's "
                    "name with --name.\n",
                ".dsk"),
        refuses("standard_output_without_a_name", {"-f", "dsk"},
                NAME_HEADING +
                    "-: standard output has no name; give the disk's name with --name.\n",
                "-")),
    [](const auto &info) { return std::string(info.param.name); });

// --- The readers: mtools and fsck.fat --------------------------------------------------

struct reader_case {
  // One row is a disk that the outside tools are to read. Every row converts; refusals have no
  // place here.
  const char *name;
  // Both runs of SetUp get these options, so one that belongs to disks alone would make the second
  // run fail.
  std::vector<std::string> options; // in.hex and game.dsk follow them; -f bload takes them
  std::string input;                // but --disk-size
  // The smaller disk has its own flag instead of an option in the list, since -f bload refuses
  // --disk-size. The flag also picks the numbers that the tools must report.
  bool dd360 = false;
  std::string autoexec = GAME_AT_C000;
};

void PrintTo(const reader_case &test, std::ostream *out) {
  *out << test.name;
}

// Both tests of the suite start from the same two files, made anew for each of them by SetUp, so
// neither sees what the other did to the folder.
class DiskReader : public ::testing::TestWithParam<reader_case> {
protected:
  temp_dir dir;
  // Members are initialised in the order they are declared, so dir has to stay above this one.
  std::string disk = dir.file("game.dsk");

  // Writes the disk, and the load image that -f bload writes of the same input.
  void SetUp() override {
    const auto &test = GetParam();
    write_file(dir.file("in.hex"), test.input);
    // The ASSERTs here end the test before its body starts if either run fails, so the tools are
    // not set on a disk that isn't there.
    std::vector<std::string> args = test.options;
    if (test.dd360)
      args.insert(args.end(), {"--disk-size", "360"});
    args.insert(args.end(), {"in.hex", "game.dsk"});
    ASSERT_EQ(run_program(PELMO_PATH, args, dir.path).status, 0);
    // Starting again from the row's options drops the names and the --disk-size that were added
    // for the first run.
    args = test.options;
    args.insert(args.end(), {"-f", "bload", "in.hex", "image.bin"});
    ASSERT_EQ(run_program(PELMO_PATH, args, dir.path).status, 0);
  }
};

// mtools reads the disk with code of its own, so a mistake that the program and file_of had in
// common would show here.
TEST_P(DiskReader, MtoolsReadItsLayoutAndBothFiles) {
  // The paths are strings that may be empty; an empty one counts as a tool that isn't there. All
  // three tools are needed, so the lack of one skips the whole test.
  SKIP_WITHOUT_TOOL(!std::string(MINFO_PATH).empty() && !std::string(MDIR_PATH).empty() &&
                        !std::string(MCOPY_PATH).empty(),
                    "minfo, mdir or mcopy (Debian package mtools)");
  const auto &test = GetParam();
  // -i names the image file that stands for the drive, and "::" is the root of that drive.
  const auto info = run_command({MINFO_PATH, "-i", disk, "::"}, dir.path);
  ASSERT_EQ(info.status, 0) << info.err;
  // Each line is looked for between two line breaks, so "heads: 1" can't be found inside a longer
  // number. The sectors follow from the rest: 80 cylinders of 9 sectors give 720 on one side and
  // 1,440 on two.
  for (const std::string &line :
       {"sectors per track: 9"s, "heads: "s + (test.dd360 ? "1" : "2"), "cylinders: 80"s,
        "media byte: "s + (test.dd360 ? "f8" : "f9"), "sector size: 512 bytes"s,
        "cluster size: 2 sectors"s, "reserved (boot) sectors: 1"s, "fats: 2"s,
        "max available root directory slots: 112"s,
        "small size: "s + (test.dd360 ? "720" : "1440") + " sectors",
        "sectors per fat: "s + (test.dd360 ? "2" : "3"), "hidden sectors: 0"s})
    EXPECT_NE(info.out.find("\n" + line + "\n"), std::string::npos) << line << "\n" << info.out;
  const std::string image = read_file(dir.file("image.bin"));
  const auto listing = run_command({MDIR_PATH, "-i", disk, "::"}, dir.path);
  ASSERT_EQ(listing.status, 0) << listing.err;
  // The listing must show AUTOEXEC.BAS first, GAME.BIN on the next line and no third file. Both
  // sizes have to be right, while the date and time between them and the line's end may be
  // anything.
  const std::regex files("\nAUTOEXEC BAS +" + std::to_string(test.autoexec.size()) +
                         " [^\n]*\nGAME +BIN +" + std::to_string(image.size()) +
                         " [^\n]*\n +2 files ");
  EXPECT_TRUE(std::regex_search(listing.out, files)) << listing.out;
  ASSERT_EQ(
      run_command({MCOPY_PATH, "-i", disk, "::AUTOEXEC.BAS", "::GAME.BIN", dir.path}, dir.path)
          .status,
      0);
  EXPECT_EQ(read_file(dir.file("AUTOEXEC.BAS")), test.autoexec);
  // mcopy followed the disk's folder and FAT to bring the file out, so equal bytes show that the
  // chain of clusters is right as well as the data.
  EXPECT_EQ(read_file(dir.file("GAME.BIN")), image);
}

// fsck.fat looks for faults that reading two files would not meet, such as FATs that differ or
// clusters that belong to no file.
TEST_P(DiskReader, FsckFatFindsNoError) {
  SKIP_WITHOUT_TOOL(!std::string(FSCK_FAT_PATH).empty(), "fsck.fat (Debian package dosfstools)");
  const auto &test = GetParam();
  // With -n it checks and reports but writes nothing to the disk.
  const auto check = run_command({FSCK_FAT_PATH, "-n", disk}, dir.path);
  EXPECT_EQ(check.status, 0) << check.out << check.err;
  EXPECT_EQ(check.err, "");
  // AUTOEXEC.BAS takes one cluster, and the image its size divided by 1,024, rounded up. An image
  // of 1,024 bytes gives (1024 + 1023) / 1024 = 1, so 2 in all; the 65,543 bytes of the whole
  // memory give 65, so 66.
  const std::size_t clusters = 1 + (read_file(dir.file("image.bin")).size() + 1023) / 1024;
  // Its first line names its version; the one after it, the whole of its report.
  const std::size_t second = check.out.find('\n') + 1;
  // The totals are what the boot sector, FATs and root leave: (1440 - 14) / 2 = 713 clusters and
  // (720 - 12) / 2 = 354. The larger disk's FATs have three sectors each and the smaller one's
  // two, hence 14 and 12.
  EXPECT_EQ(check.out.substr(second), disk + ": 2 files, " + std::to_string(clusters) + "/" +
                                          (test.dd360 ? "354" : "713") + " clusters\n");
}

// The example's rows keep the default autoexec, so hello.hex has to start at C000. The whole
// memory is tried on both disks because it is the largest image: its chain runs through 65
// clusters, over both halves of the FAT's pairs.
INSTANTIATE_TEST_SUITE_P(
    Disks, DiskReader,
    ::testing::Values(reader_case{"example", {}, read_file(HELLO_HEX)},
                      reader_case{"example_on_360_kib", {}, read_file(HELLO_HEX), true},
                      reader_case{"placed_with_exec",
                                  {"--place", "-x", "9010"},
                                  HOLED_HEX,
                                  false,
                                  "10 BLOAD\"GAME.BIN\",R\r\n\x1A"},
                      reader_case{
                          "unchecked_sum", {"--no-check"}, ":02C0000041420000\n" + END_RECORD},
                      reader_case{"whole_memory",
                                  {"--place"},
                                  record(0, 0, "A") + record(0xFFFF, 0, "B") + END_RECORD,
                                  false,
                                  "10 BLOAD\"GAME.BIN\",R\r\n\x1A"},
                      reader_case{"whole_memory_on_360_kib",
                                  {"--place"},
                                  record(0, 0, "A") + record(0xFFFF, 0, "B") + END_RECORD,
                                  true,
                                  "10 BLOAD\"GAME.BIN\",R\r\n\x1A"},
                      // 1,017 data bytes: a load image of 1,024, one cluster exactly.
                      reader_case{"image_of_one_cluster",
                                  {"--place"},
                                  record(0xC000, 0, "A") + record(0xC3F8, 0, "B") + END_RECORD}),
    [](const auto &info) { return std::string(info.param.name); });

// --- The files' time -------------------------------------------------------------------

// FAT's date and time words for seconds since 1970, in UTC, as one number that grows
// with the time: the date in the upper half.
std::uint32_t fat_time_of(std::time_t seconds) {
  // The result is in UTC whatever zone the machine is set to.
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  // The year counts from 1980 in the bits above the month, and tm_mon counts from 0, hence the +
  // 1. For 2024-12-31 that is 44 << 9 | 12 << 5 | 31 = 599F. Times before 1980 have no place in
  // this form and must not be passed.
  const unsigned date = (utc.tm_year + 1900 - 1980) << 9 | (utc.tm_mon + 1) << 5 | utc.tm_mday;
  // Seconds are kept in steps of two, so an odd one is lost: 23:59:59 gives 23 << 11 | 59 << 5 |
  // 29 = BF7D, which reads back as 23:59:58.
  const unsigned time = utc.tm_hour << 11 | utc.tm_min << 5 | utc.tm_sec / 2;
  return date << 16 | time;
}

// Both root entries' date and time, as fat_time_of gives them; 0 when they differ.
std::uint32_t fat_time_on(const std::string &disk) {
  // The first two entries of the root are taken without a look at their names, so this holds for a
  // disk whose two files stand there.
  const std::size_t root = layout_of(disk).root;
  const auto time_of = [&](std::size_t entry) {
    return static_cast<std::uint32_t>(word_at(disk, entry + 0x18)) << 16 |
           word_at(disk, entry + 0x16);
  };
  // 0 can't be mistaken for a time, since the day and month of a real date are at least 1. A disk
  // whose entries differ therefore fails each comparison made with it.
  return time_of(root) == time_of(root + 32) ? time_of(root) : 0;
}

// One row sets the two sources of the time, the variable and the input file, and gives the words
// that must reach the disk.
struct time_case {
  const char *name;
  // Null and an empty string are different cases: null leaves the variable out, while "" sets it
  // to nothing, which is refused.
  const char *source_date; // SOURCE_DATE_EPOCH, or null for none
  std::time_t modified;    // the input's modification time
  // 0 is free to mark a refusal because no date in FAT's form is 0.
  std::uint32_t time;      // date << 16 | time; 0: refused
  std::string message{};
};

void PrintTo(const time_case &test, std::ostream *out) {
  *out << test.name;
}

class DiskTime : public ::testing::TestWithParam<time_case> {};

// One body serves both kinds of row: it sets the input's time, runs the program, and then looks
// either for no disk or for the right time on both files.
TEST_P(DiskTime, IsSourceDateEpochsElseTheInputsInUtc) {
  // The variable is taken out of the test's own environment before the run, as a child process
  // inherits it by default. One set on the machine would otherwise stand in for the input's time
  // in the rows without a source date.
  const auto &test = GetParam();
  ::unsetenv("SOURCE_DATE_EPOCH");
  temp_dir dir;
  write_file(dir.file("in.hex"), SMALL_HEX);
  const utimbuf times{test.modified, test.modified};
  // The time must be set after the file is written, since writing sets it to the present.
  ASSERT_EQ(::utime(dir.file("in.hex").c_str(), &times), 0);
  std::vector<std::string> env;
  if (test.source_date)
    env.push_back("SOURCE_DATE_EPOCH="s + test.source_date);
  const auto result = run_program(PELMO_PATH, {"in.hex", "game.dsk"}, dir.path, env);
  EXPECT_EQ(result.status, test.time ? 0 : 1);
  EXPECT_EQ(result.err, test.message);
  if (!test.time) {
    EXPECT_FALSE(file_exists(dir.file("game.dsk")));
    return;
  }
  const std::string disk = read_file(dir.file("game.dsk"));
  // The comparison covers both files at once, as fat_time_on gives 0 when their times differ.
  EXPECT_EQ(fat_time_on(disk), test.time);
  // The same input file gives the same disk.
  ASSERT_EQ(run_program(PELMO_PATH, {"in.hex", "game.dsk"}, dir.path, env).status, 0);
  // The first disk was read into memory before the second run wrote over the file. EXPECT_TRUE
  // keeps a failure from printing two whole disks.
  EXPECT_TRUE(read_file(dir.file("game.dsk")) == disk);
}

const std::time_t NEW_YEARS_EVE = 1735689599; // 2024-12-31 23:59:59 UTC
// The words are written out as a number: 599F for the date and BF7D for the time, whose last five
// bits hold 29, for second 58 or 59.
const std::uint32_t NEW_YEARS_EVE_FAT = 0x599FBF7D;

// The value is quoted as it was given, so an empty one and one with a space in front can be told
// apart in the message.
std::string not_seconds(const std::string &value) {
  return "SOURCE_DATE_EPOCH '" + value +
         "' is not a number of seconds since 1970: decimal digits alone.\n";
}

// 1709208001 is 2024-02-29 12:00:01, which gives 585D and 6000, with the odd second dropped. Dates
// outside FAT's range are brought to its nearest end, not refused: 0 becomes 1980-01-01 (0021),
// and 4354819200, the first second of 2108, becomes the last step of 2107 (FF9F, BF7D). The number
// of twenty digits is too large for 64 bits and must end there too, not wrap round. A sign, a
// letter, a space or an empty value is refused.
INSTANTIATE_TEST_SUITE_P(
    Times, DiskTime,
    ::testing::Values(
        time_case{"input_modified", nullptr, NEW_YEARS_EVE, NEW_YEARS_EVE_FAT},
        time_case{"input_modified_on_a_leap_day", nullptr, 1709208001, 0x585D6000},
        time_case{"source_date_over_the_input", "1709208001", NEW_YEARS_EVE, 0x585D6000},
        time_case{"source_date_before_1980", "0", NEW_YEARS_EVE, 0x00210000},
        time_case{"source_date_of_the_first_second", "315532800", NEW_YEARS_EVE, 0x00210000},
        time_case{"source_date_after_2107", "4354819200", NEW_YEARS_EVE, 0xFF9FBF7D},
        time_case{"source_date_of_twenty_digits", "99999999999999999999", NEW_YEARS_EVE,
                  0xFF9FBF7D},
        time_case{"source_date_of_a_letter", "1709208001x", NEW_YEARS_EVE, 0,
                  not_seconds("1709208001x")},
        time_case{"source_date_negative", "-1", NEW_YEARS_EVE, 0, not_seconds("-1")},
        time_case{"source_date_with_a_space", " 1", NEW_YEARS_EVE, 0, not_seconds(" 1")},
        time_case{"source_date_empty", "", NEW_YEARS_EVE, 0, not_seconds("")}),
    [](const auto &info) { return std::string(info.param.name); });

// A load image carries no time, so a value that a disk would refuse must neither stop this run nor
// bring a message.
TEST(DiskTime, ASourceDateNotNumberedIsNoConcernOfAnotherFormat) {
  temp_dir dir;
  write_file(dir.file("in.hex"), SMALL_HEX);
  const auto result =
      run_program(PELMO_PATH, {"in.hex", "game.bin"}, dir.path, {"SOURCE_DATE_EPOCH=x"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
}

TEST(DiskTime, FromStandardInputIsTheTimeOfTheRun) {
  ::unsetenv("SOURCE_DATE_EPOCH");
  temp_dir dir;
  write_file(dir.file("in.hex"), SMALL_HEX);
  // The file gets an old time on purpose. The shell opens it as standard input, so a program that
  // asked for that file's time would put 2024 on the disk and fail the first comparison below.
  const utimbuf times{NEW_YEARS_EVE, NEW_YEARS_EVE};
  ASSERT_EQ(::utime(dir.file("in.hex").c_str(), &times), 0);
  const std::time_t before = std::time(nullptr);
  // The shell takes the word after the script as its own name, $0, and "$@" becomes the words
  // added after it. So the command runs with its arguments unchanged, and only the redirection is
  // the shell's work.
  std::vector<std::string> words = {"sh", "-c", "\"$@\" <in.hex", "sh"};
  const auto pelmo = wrapped_command(PELMO_PATH, {"-", "game.dsk"});
  words.insert(words.end(), pelmo.begin(), pelmo.end());
  const auto result = run_command(words, dir.path);
  const std::time_t after = std::time(nullptr);
  ASSERT_EQ(result.status, 0) << result.err;
  const std::uint32_t time = fat_time_on(read_file(dir.file("game.dsk")));
  // The clock is read on both sides of the run, and the disk's time must lie between. All three
  // are compared in FAT's form, so each has lost its odd second in the same way; against plain
  // seconds, a run begun at an odd second could seem to precede its own start.
  EXPECT_LE(fat_time_of(before), time);
  EXPECT_GE(fat_time_of(after), time);
}

// --- What -v says ------------------------------------------------------------------------

struct disk_verbose_case {
  // One row gives the whole answer on standard output: the summary line, then a line for each
  // warning that the image's place calls for.
  const char *name;
  std::vector<std::string> options;
  std::string input;
  std::string answer; // standard output
};

void PrintTo(const disk_verbose_case &test, std::ostream *out) {
  *out << test.name;
}

class DiskVerbose : public ::testing::TestWithParam<disk_verbose_case> {};

// Standard error must stay empty even when the image's place brings a warning: with the disk in a
// file, the warnings belong to the answer on standard output.
TEST_P(DiskVerbose, NamesTheFilesAndWhereTheImageLies) {
  const auto &test = GetParam();
  temp_dir dir;
  write_file(dir.file("in.hex"), test.input);
  std::vector<std::string> args = {"-v"};
  args.insert(args.end(), test.options.begin(), test.options.end());
  args.insert(args.end(), {"in.hex", "game.dsk"});
  const auto result = run_program(PELMO_PATH, args, dir.path);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, test.answer);
}

// The address goes between this and the rest, so a row is built as OVERLAPS + "BFFF" +
// OVERLAPS_REST.
const std::string OVERLAPS = "game.dsk: the image starts at ";
const std::string OVERLAPS_REST = ", below C000, and overlaps BASIC's own area from 8000, "
                                  "where AUTOEXEC.BAS runs: the program must not return to "
                                  "BASIC\n";
// Built in the same way, but around the image's end address, where the other warning names its
// start.
const std::string ABOVE = "game.dsk: the image ends at ";
const std::string ABOVE_REST = ", above DE3F: a machine with disk drives may keep its disk work "
                               "area there, below F380, and a program should lie within "
                               "8000-DE3F\n";

// The rows stand on both sides of each limit. An end at DE3F brings no warning and one at DE40
// does; a start at C000 brings none and one at BFFF does; and an image that ends at 7FFF brings
// none, while one byte more, to 8000, does. An image may earn both, the overlap first. Placed from
// 8000 to E000 it has 24,577 bytes, two of them written, so 24,575 are filler, and the file has 7
// more for its header, 24,584.
INSTANTIATE_TEST_SUITE_P(
    Disks, DiskVerbose,
    ::testing::Values(disk_verbose_case{"at_c000",
                                        {},
                                        SMALL_HEX,
                                        "game.dsk: C000-C001, 2 bytes, run at C000; 720 KiB disk: "
                                        "AUTOEXEC.BAS, 40 bytes, and GAME.BIN, 9 bytes\n"},
                      disk_verbose_case{"of_360_kib_at_de3f",
                                        {"--disk-size", "360", "--name", "G"},
                                        record(0xDE3E, 0, "AB") + END_RECORD,
                                        "game.dsk: DE3E-DE3F, 2 bytes, run at DE3E; 360 KiB disk: "
                                        "AUTOEXEC.BAS, 37 bytes, and G.BIN, 9 bytes\n"},
                      disk_verbose_case{"reaching_de40",
                                        {},
                                        record(0xDE3F, 0, "AB") + END_RECORD,
                                        "game.dsk: DE3F-DE40, 2 bytes, run at DE3F; 720 KiB disk: "
                                        "AUTOEXEC.BAS, 40 bytes, and GAME.BIN, 9 bytes\n" +
                                            ABOVE + "DE40" + ABOVE_REST},
                      disk_verbose_case{"at_bfff",
                                        {},
                                        record(0xBFFF, 0, "AB") + END_RECORD,
                                        "game.dsk: BFFF-C000, 2 bytes, run at BFFF; 720 KiB disk: "
                                        "AUTOEXEC.BAS, 23 bytes, and GAME.BIN, 9 bytes\n" +
                                            OVERLAPS + "BFFF" + OVERLAPS_REST},
                      disk_verbose_case{
                          "placed_from_8000_over_de3f",
                          {"--place"},
                          record(0x8000, 0, "A") + record(0xE000, 0, "B") + END_RECORD,
                          "game.dsk: 8000-E000, 24577 bytes, run at 8000; 24575 bytes of "
                          "filler, which no record wrote; 720 KiB disk: AUTOEXEC.BAS, 23 "
                          "bytes, and GAME.BIN, 24584 bytes\n" +
                              OVERLAPS + "8000" + OVERLAPS_REST + ABOVE + "E000" + ABOVE_REST},
                      // Below 8000 it overlaps nothing of BASIC's.
                      disk_verbose_case{"ending_at_7fff",
                                        {},
                                        record(0x7FFE, 0, "AB") + END_RECORD,
                                        "game.dsk: 7FFE-7FFF, 2 bytes, run at 7FFE; 720 KiB disk: "
                                        "AUTOEXEC.BAS, 23 bytes, and GAME.BIN, 9 bytes\n"},
                      disk_verbose_case{"ending_at_8000",
                                        {},
                                        record(0x7FFF, 0, "AB") + END_RECORD,
                                        "game.dsk: 7FFF-8000, 2 bytes, run at 7FFF; 720 KiB disk: "
                                        "AUTOEXEC.BAS, 23 bytes, and GAME.BIN, 9 bytes\n" +
                                            OVERLAPS + "7FFF" + OVERLAPS_REST}),
    [](const auto &info) { return std::string(info.param.name); });

// With the disk itself on standard output, a summary written there would be mixed into its bytes,
// so the same lines are expected on standard error.
TEST(DiskVerbose, LinesGoToStandardErrorWhenTheDiskIsOnStandardOutput) {
  temp_dir dir;
  write_file(dir.file("in.hex"), record(0x9000, 0, "AB") + END_RECORD);
  // The shell sends the program's output to out.dsk, so what run_command sees on standard output
  // is empty and the disk can be read back from the file.
  std::vector<std::string> words = {"sh", "-c", "\"$@\" >out.dsk", "sh"};
  // Both options are needed: "-" has no ending to choose the format by, and no base name to take
  // the disk's name from.
  const auto pelmo =
      wrapped_command(PELMO_PATH, {"-v", "-f", "dsk", "--name", "GAME", "in.hex", "-"});
  words.insert(words.end(), pelmo.begin(), pelmo.end());
  const auto result = run_command(words, dir.path);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "");
  // The lines begin with "-", the output's name as given. The warning is written out up to the
  // address because OVERLAPS begins with game.dsk; only its rest is shared.
  EXPECT_EQ(result.err, "-: 9000-9001, 2 bytes, run at 9000; 720 KiB disk: AUTOEXEC.BAS, 23 "
                        "bytes, and GAME.BIN, 9 bytes\n-: the image starts at 9000" +
                            OVERLAPS_REST);
  // Reading the file back shows that the disk came through whole, with none of the lines of -v
  // among its bytes.
  EXPECT_EQ(file_of(read_file(dir.file("out.dsk")), "GAME    BIN"), image(0x9000, "AB"));
}

} // namespace
