// Option parsing with getopt_long, which glibc and mingw-w64 both have: options may
// stand before or after the names, and "--" ends them. No C++ library here: linking it
// would cost each run more than converting a typical file.
#include "command_line.h"

#include "file_name.h"

#include "hex_digits.h"
#include "rom_map.h"
#include "tape_name.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <getopt.h>
#include <initializer_list>

const char HELP_TEXT[] =
    "Usage: pelmo [OPTION]... HEX_FILE OUTPUT_FILE\n"
    "Convert an Intel HEX file into an MSX BLOAD load image.\n"
    "HEX_FILE may be - for standard input, OUTPUT_FILE - for standard output.\n"
    "\n"
    "  -p, --place      put each record's bytes at its own address, the holes 00\n"
    "  -n, --no-check   take the records without checking their checksums, data\n"
    "                   that begin with a load image's header, and an input that\n"
    "                   ends before its end record, as they are\n"
    "  -x, --exec ADDR  set the execution address: 1 to 4 hexadecimal digits, as\n"
    "                   C000, 0xC000, C000h or &HC000 (the start address without it)\n"
    "  -f, --format FORMAT\n"
    "                   write FORMAT: bload (a load image), cas (a tape file, for\n"
    "                   emulators), wav (the tape's sound), rom (a cartridge's\n"
    "                   ROM), dsk (an MSX disk that runs the load image at boot)\n"
    "                   or com (an MSX-DOS program); without it, the output's\n"
    "                   ending .cas, .wav, .rom, .dsk or .com, else bload\n"
    "      --name NAME  the tape's file name: 1 to 6 printable ASCII characters;\n"
    "                   for dsk, the load image's name on the disk: 1 to 8\n"
    "                   characters of an MSX-DOS file name (without it, the\n"
    "                   output's name up to its first '.')\n"
    "      --baud RATE  the WAV's speed: 1200 (the default) or 2400\n"
    "      --disk-size KIB\n"
    "                   the disk's size: 720 (the default) or 360\n"
    "      --mapper MAPPER\n"
    "                   write a MegaROM for MAPPER: ascii8, ascii16, konami or\n"
    "                   konami-scc (implies --format rom)\n"
    "      --bank-unit KIB\n"
    "                   what a MegaROM's bank number counts: 8 or 16 KiB (without\n"
    "                   it, the mapper's segment size)\n"
    "      --rom-size KIB\n"
    "                   the ROM's size: 8, 16, 32, 48 or 64, or a MegaROM's, a\n"
    "                   power of two from 16 (without it, the smallest of 8, 16\n"
    "                   and 32 that holds the bytes, of a MegaROM from 64 up)\n"
    "      --fill HH    the ROM's byte where no record writes one (FF without it)\n"
    "  -F, --force      replace an existing output file whatever it holds\n"
    "  -v, --verbose    after a conversion, print the image's addresses and size\n"
    "  -h, --help       print this help and exit\n"
    "      --version    print the version and exit\n";

namespace {

constexpr int VERSION_OPTION = 256;
constexpr int NAME_OPTION = 257;
constexpr int BAUD_OPTION = 258;
constexpr int MAPPER_OPTION = 259;
constexpr int ROM_SIZE_OPTION = 260;
constexpr int FILL_OPTION = 261;
constexpr int BANK_UNIT_OPTION = 262;
constexpr int DISK_SIZE_OPTION = 263;

const option LONG_OPTIONS[] = {
    {"place", no_argument, nullptr, 'p'},
    {"check", no_argument, nullptr, 'c'},
    {"no-check", no_argument, nullptr, 'n'},
    {"exec", required_argument, nullptr, 'x'},
    {"format", required_argument, nullptr, 'f'},
    {"name", required_argument, nullptr, NAME_OPTION},
    {"baud", required_argument, nullptr, BAUD_OPTION},
    {"mapper", required_argument, nullptr, MAPPER_OPTION},
    {"bank-unit", required_argument, nullptr, BANK_UNIT_OPTION},
    {"rom-size", required_argument, nullptr, ROM_SIZE_OPTION},
    {"fill", required_argument, nullptr, FILL_OPTION},
    {"disk-size", required_argument, nullptr, DISK_SIZE_OPTION},
    {"force", no_argument, nullptr, 'F'},
    {"verbose", no_argument, nullptr, 'v'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, VERSION_OPTION},
    {nullptr, 0, nullptr, 0},
};

// The value of 1 to `most` hexadecimal digits of either case, after an optional 0x; -1
// for any other text.
long parse_hex(const char *text, std::size_t most) {
  if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
    text += 2;
  const std::size_t length = std::strlen(text);
  if (length < 1 || length > most)
    return -1;
  long value = 0;
  for (const char *ch = text; *ch; ++ch) {
    if (!is_hex_digit(*ch))
      return -1;
    value = value << 4 | hex_value(*ch);
  }
  return value;
}

// 1 to 4 hexadecimal digits of either case, as C and the shells write them (0xC000),
// as assemblers do (C000h, 0C000h: a leading 0 before a letter) or as BASIC does
// (&HC000), or bare.
bool parse_address(const char *text, std::uint16_t &address) {
  std::size_t length = std::strlen(text);
  const bool prefixed = (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) ||
                        (text[0] == '&' && (text[1] == 'h' || text[1] == 'H'));
  if (prefixed) {
    text += 2;
    length -= 2;
  } else if (length > 1 && (text[length - 1] == 'h' || text[length - 1] == 'H')) {
    --length;
    if (length == 5 && text[0] == '0') {
      ++text;
      --length;
    }
  }
  if (length < 1 || length > 4)
    return false;
  unsigned value = 0;
  for (std::size_t k = 0; k < length; ++k) {
    if (!is_hex_digit(text[k]))
      return false;
    value = value << 4 | hex_value(text[k]);
  }
  address = static_cast<std::uint16_t>(value);
  return true;
}

void refuse(command_line &line, const char *text, const char *variable, const char *rest) {
  line.asked = request::refused;
  line.message = {text, variable, rest};
}

// Whether the request is settled: refused, or answered by --help or --version.
bool settled(const command_line &line) {
  return line.asked != request::convert;
}

// The long name of an option that takes no value.
const char *long_name(int option) {
  for (const auto &known : LONG_OPTIONS)
    if (known.name && known.val == option)
      return known.name;
  return "";
}

// The long options that word ("--ver", "--ver=1") begins; with more than one, the
// refusal that names them, "Option --ver is ambiguous (--verbose, --version).", goes
// into line.ambiguity. getopt_long calls an ambiguous beginning unknown; it gives an
// optopt of 0 for long options alone, so word begins with "--".
int candidates_of(command_line &line, const char *word) {
  const char *name = word + 2;
  const int length = static_cast<int>(std::strcspn(name, "="));
  char names[sizeof line.ambiguity] = {};
  std::size_t used = 0;
  int found = 0;
  for (const auto &known : LONG_OPTIONS) {
    if (!known.name || std::strncmp(known.name, name, static_cast<std::size_t>(length)) != 0)
      continue;
    const int wrote =
        std::snprintf(names + used, sizeof names - used, "%s--%s", found ? ", " : "", known.name);
    if (wrote > 0 && used + static_cast<std::size_t>(wrote) < sizeof names)
      used += static_cast<std::size_t>(wrote);
    ++found;
  }
  std::snprintf(line.ambiguity, sizeof line.ambiguity, "Option --%.*s is ambiguous (%s).\n", length,
                name, names);
  return found;
}

// The refusal of the option getopt_long stopped at. optopt holds a short option, or the
// option of a long one that lacks its value or was given one it takes none of; a long
// option it does not know leaves optopt 0, and its word is the one before optind.
void refuse_option(command_line &line, char *words[]) {
  if (optopt == 'x')
    return refuse(line, "Option --exec needs an address.", "", "\n");
  if (optopt == 'f')
    return refuse(line, "Option --format needs a format.", "", "\n");
  if (optopt == NAME_OPTION)
    return refuse(line, "Option --name needs a name.", "", "\n");
  if (optopt == BAUD_OPTION)
    return refuse(line, "Option --baud needs a baud rate.", "", "\n");
  if (optopt == MAPPER_OPTION)
    return refuse(line, "Option --mapper needs a mapper.", "", "\n");
  if (optopt == BANK_UNIT_OPTION)
    return refuse(line, "Option --bank-unit needs a size.", "", "\n");
  if (optopt == ROM_SIZE_OPTION)
    return refuse(line, "Option --rom-size needs a size.", "", "\n");
  if (optopt == FILL_OPTION)
    return refuse(line, "Option --fill needs a byte.", "", "\n");
  if (optopt == DISK_SIZE_OPTION)
    return refuse(line, "Option --disk-size needs a size.", "", "\n");
  if (optopt == 'p' || optopt == 'c' || optopt == 'n' || optopt == 'v' || optopt == 'F' ||
      optopt == 'h' || optopt == VERSION_OPTION)
    return refuse(line, "Option --", long_name(optopt), " takes no value.\n");
  if (optopt == 0 && candidates_of(line, words[optind - 1]) > 1) {
    return refuse(line, line.ambiguity, "", "");
  }
  if (optopt == 0)
    return refuse(line, "Unknown option ", words[optind - 1], ".\n");
  std::snprintf(line.short_option, sizeof line.short_option, "-%c", optopt);
  refuse(line, "Unknown option ", line.short_option, ".\n");
}

// --baud's value: 1200 or 2400.
void take_baud(command_line &line, const char *text) {
  if (std::strcmp(text, "1200") != 0 && std::strcmp(text, "2400") != 0)
    return refuse(line, "Baud rate '", text, "' is not 1200 or 2400.\n");
  line.image.baud = text[0] == '1' ? 1200 : 2400;
}

// --rom-size's value, in KiB, once every option is read: for a plain ROM 8, 16, 32, 48
// or 64; for a MegaROM a power of two from 16 KiB up to what its mapper selects.
void take_rom_size(command_line &line, const char *text) {
  const rom_mapper mapper = line.image.rom.mapper;
  if (mapper != rom_mapper::none) {
    const unsigned limit = rom_limit(mapper) / 1024;
    for (unsigned kib = 16; kib <= limit; kib *= 2) {
      char digits[8];
      std::snprintf(digits, sizeof digits, "%u", kib);
      if (std::strcmp(text, digits) == 0) {
        line.image.rom.size = kib;
        return;
      }
    }
    std::snprintf(line.heading, sizeof line.heading,
                  "' is not a power of two from 16 to %u KiB for %s.\n", limit,
                  mapper_name(mapper));
    return refuse(line, "ROM size '", text, line.heading);
  }
  const struct {
    const char *text;
    unsigned kib;
  } sizes[] = {{"8", 8}, {"16", 16}, {"32", 32}, {"48", 48}, {"64", 64}};
  for (const auto &size : sizes)
    if (std::strcmp(text, size.text) == 0) {
      line.image.rom.size = size.kib;
      return;
    }
  refuse(line, "ROM size '", text, "' is not 8, 16, 32, 48 or 64.\n");
}

// --bank-unit's value: 8 or 16 (KiB).
void take_bank_unit(command_line &line, const char *text) {
  if (std::strcmp(text, "8") != 0 && std::strcmp(text, "16") != 0)
    return refuse(line, "Bank unit '", text, "' is not 8 or 16.\n");
  line.image.rom.bank_unit = text[0] == '8' ? 8 : 16;
}

// --fill's value: 1 or 2 hexadecimal digits.
void take_fill(command_line &line, const char *text) {
  const long fill = parse_hex(text, 2);
  if (fill < 0)
    return refuse(line, "Filler '", text, "' is not 1 or 2 hexadecimal digits.\n");
  line.image.rom.fill = static_cast<unsigned char>(fill);
}

// The cartridge's options, refused without --format rom. The tapes' and the load
// image's options are refused with it.
void check_rom_options(command_line &line, bool rom_given) {
  const image_format format = line.image.format;
  const rom_request &rom = line.image.rom;
  if (format == image_format::rom && line.exec_given)
    return refuse(line,
                  "Option --exec is not for --format rom: the BIOS starts a cartridge at its "
                  "header's INIT.",
                  "", "\n");
  if (format == image_format::rom || !rom_given)
    return;
  if (rom.mapper != rom_mapper::none)
    return refuse(line, "Option --mapper is for --format rom.", "", "\n");
  if (rom.size)
    return refuse(line, "Option --rom-size is for --format rom.", "", "\n");
  refuse(line, "Option --fill is for --format rom.", "", "\n");
}

// The format: --format's, which the output's ending must not contradict, or else the
// one its ending names; refused on a contradiction.
void take_format(command_line &line, bool format_given) {
  image_format named = image_format::bload;
  if (!format_of_name(line.output_name, named))
    return;
  if (!format_given) {
    line.image.format = named;
    return;
  }
  if (named == line.image.format)
    return;
  std::snprintf(line.heading, sizeof line.heading, "Format %s does not match the output name ",
                format_name(line.image.format));
  refuse(line, line.heading, line.output_name, ".\n");
  line.detail = {"", line.output_name,
                 ": its ending asks for another format; name the output for the format, or "
                 "leave --format out to write what its ending asks for.\n"};
}

// The name a tape takes from the output's name, in capitals, as BLOAD "CAS:NAME" is
// typed.
void take_tape_name_from_file(command_line &line) {
  const char *heading = "Can't take a tape name from the output file name.\n";
  switch (tape_name_from_file(line.output_name, line.image.name)) {
  case tape_name_fault::none:
  case tape_name_fault::too_long: // a file's name is cut, never too long
    return;
  case tape_name_fault::empty:
    return refuse(line, heading, line.output_name,
                  ": the base name, up to its first '.', is empty; give the tape's name with "
                  "--name.\n");
  case tape_name_fault::spaces_only:
    return refuse(line, heading, line.output_name,
                  ": the base name has no character but spaces before its first '.'; give "
                  "the tape's name with --name.\n");
  case tape_name_fault::other_character:
    return refuse(line, heading, line.output_name,
                  ": the base name, up to its first '.' and cut to 6 characters, holds one "
                  "outside printable ASCII (20-7E); give the tape's name with --name.\n");
  case tape_name_fault::quote:
    return refuse(line, heading, line.output_name,
                  ": the base name, up to its first '.' and cut to 6 characters, holds a '\"', "
                  "which BASIC's quotes cannot hold; give the tape's name with --name.\n");
  case tape_name_fault::no_file_name:
    return refuse(line, heading, line.output_name,
                  ": standard output has no name; give the tape's name with --name.\n");
  }
}

// --name's value, taken as given.
void take_name(command_line &line, const char *text) {
  switch (take_tape_name(text, line.image.name)) {
  case tape_name_fault::none:
    return;
  case tape_name_fault::quote:
    return refuse(line, "Tape name '", text, "' holds a '\"', which BASIC's quotes cannot hold.\n");
  case tape_name_fault::spaces_only:
    return refuse(line, "Tape name '", text, "' has no character but spaces.\n");
  case tape_name_fault::empty:
  case tape_name_fault::too_long:
  case tape_name_fault::other_character:
  case tape_name_fault::no_file_name:
    break;
  }
  refuse(line, "Tape name '", text, "' is not 1 to 6 printable ASCII characters.\n");
}

// --disk-size's value, in KiB.
void take_disk_size(command_line &line, const char *text) {
  if (std::strcmp(text, "720") == 0)
    line.image.disk.kind = disk_kind::dd720;
  else if (std::strcmp(text, "360") == 0)
    line.image.disk.kind = disk_kind::dd360;
  else
    refuse(line, "Disk size '", text, "' is not 360 or 720.\n");
}

// A character that no MSX-DOS file name holds, as a refusal names it: a space, itself
// in quotes where it is printable, else its code.
void show_character(char ch, char (&text)[16]) {
  const auto code = static_cast<unsigned char>(ch);
  if (code == ' ')
    std::snprintf(text, sizeof text, "a space");
  else if (code > 0x20 && code < 0x7F)
    std::snprintf(text, sizeof text, "'%c'", ch);
  else
    std::snprintf(text, sizeof text, "byte %02X", unsigned{code});
}

// The device a name names, in capitals as MSX-DOS knows it (the name has 1 to 8
// characters).
void device_of(const char *name, char (&device)[DISK_NAME_SIZE + 1]) {
  std::size_t at = 0;
  for (; at < DISK_NAME_SIZE && name[at]; ++at)
    device[at] =
        name[at] >= 'a' && name[at] <= 'z' ? static_cast<char>(name[at] - 'a' + 'A') : name[at];
  device[at] = '\0';
}

// --name's value as the load image's name on the disk.
void take_disk_name_option(command_line &line, const char *text) {
  char refused = 0;
  char shown[16];
  char device[DISK_NAME_SIZE + 1];
  switch (take_disk_name(text, line.image.disk.name, refused)) {
  case disk_name_fault::none:
    return;
  case disk_name_fault::other_character:
    show_character(refused, shown);
    std::snprintf(line.reason, sizeof line.reason,
                  "' holds %s, which an MSX-DOS file name cannot hold.\n", shown);
    return refuse(line, "Disk name '", text, line.reason);
  case disk_name_fault::device:
    device_of(text, device);
    std::snprintf(line.reason, sizeof line.reason,
                  "' is %s, which MSX-DOS takes for a device, not a file.\n", device);
    return refuse(line, "Disk name '", text, line.reason);
  case disk_name_fault::empty:
  case disk_name_fault::too_long:
  case disk_name_fault::no_file_name:
    break;
  }
  refuse(line, "Disk name '", text, "' is not 1 to 8 characters.\n");
}

// The name a disk takes from the output's name, in capitals, as MSX-DOS shows it.
void take_disk_name_from_file(command_line &line) {
  const char *heading = "Can't take a disk name from the output file name.\n";
  char refused = 0;
  char shown[16];
  char device[DISK_NAME_SIZE + 1] = {};
  switch (disk_name_from_file(line.output_name, line.image.disk.name, refused)) {
  case disk_name_fault::none:
  case disk_name_fault::too_long: // a file's name is cut, never too long
    return;
  case disk_name_fault::empty:
    return refuse(line, heading, line.output_name,
                  ": the base name has no character before its first '.'; give the disk's "
                  "name with --name.\n");
  case disk_name_fault::other_character:
    show_character(refused, shown);
    std::snprintf(line.reason, sizeof line.reason,
                  ": the base name, up to its first '.' and cut to 8 characters, holds %s, "
                  "which an MSX-DOS file name cannot hold; give the disk's name with --name.\n",
                  shown);
    return refuse(line, heading, line.output_name, line.reason);
  case disk_name_fault::device:
    device_of(line.output_name + base_name_at(line.output_name), device);
    if (char *dot = std::strchr(device, '.'))
      *dot = '\0';
    std::snprintf(line.reason, sizeof line.reason,
                  ": the base name, up to its first '.', is %s, which MSX-DOS takes for a "
                  "device, not a file; give the disk's name with --name.\n",
                  device);
    return refuse(line, heading, line.output_name, line.reason);
  case disk_name_fault::no_file_name:
    return refuse(line, heading, line.output_name,
                  ": standard output has no name; give the disk's name with --name.\n");
  }
}

// --name's value or the output's name, as the format takes a name: a tape's or a disk's;
// no other format takes one.
void take_name_of_format(command_line &line, const char *name) {
  const image_format format = line.image.format;
  const bool tape = format == image_format::cas || format == image_format::wav;
  if (name && tape)
    return take_name(line, name);
  if (name && format == image_format::dsk)
    return take_disk_name_option(line, name);
  if (name)
    return refuse(line, "Option --name is for --format cas, wav and dsk.", "", "\n");
  if (tape)
    return take_tape_name_from_file(line);
  if (format == image_format::dsk)
    take_disk_name_from_file(line);
}

// SOURCE_DATE_EPOCH, where it is set: the time of a disk's files, in seconds since 1970,
// as reproducible builds give it. Decimal digits alone; a larger number than FAT's years
// reach is held at one that is still larger.
void take_source_date(command_line &line) {
  const char *text = std::getenv("SOURCE_DATE_EPOCH");
  if (!text)
    return;
  if (!*text || text[std::strspn(text, "0123456789")])
    return refuse(line, "SOURCE_DATE_EPOCH '", text,
                  "' is not a number of seconds since 1970: decimal digits alone.\n");
  constexpr std::int64_t HELD = std::int64_t{1} << 40;
  std::int64_t seconds = 0;
  for (const char *ch = text; *ch; ++ch)
    seconds = seconds < HELD ? seconds * 10 + (*ch - '0') : HELD;
  line.source_date_given = true;
  line.source_date = seconds;
}

// Which options that matter to the others were given, and the values that wait for
// the others: --name's, a tape's or a disk's by the format, and --rom-size's, which is
// read once the mapper is known.
struct options_given {
  bool format = false;
  const char *name = nullptr;
  bool baud = false;
  bool rom = false; // --mapper, --rom-size or --fill
  bool bank_unit = false;
  const char *rom_size = nullptr;
  bool disk_size = false;
};

// --bank-unit: for a MegaROM, and 16 for ascii16, whose segments are 16 KiB.
void check_bank_unit(command_line &line, const options_given &given) {
  const rom_request &rom = line.image.rom;
  if (given.bank_unit && rom.mapper == rom_mapper::none)
    return refuse(line, "Option --bank-unit is for --mapper.", "", "\n");
  if (rom.mapper == rom_mapper::ascii16 && rom.bank_unit == 8)
    refuse(line, "Option --bank-unit 8 is not for ascii16: its segments are 16 KiB.", "", "\n");
}

// The rules that hold between the options, and the name a tape takes from the output's
// name; checked once all the options are read, in whatever order they stood. --mapper
// implies --format rom, as a MegaROM is a ROM.
void check_format_options(command_line &line, const options_given &given) {
  const bool mapper = line.image.rom.mapper != rom_mapper::none;
  if (mapper && !given.format)
    line.image.format = image_format::rom;
  take_format(line, given.format || mapper);
  if (!settled(line))
    check_rom_options(line, given.rom);
  if (!settled(line))
    check_bank_unit(line, given);
  if (settled(line))
    return;
  const image_format format = line.image.format;
  if (given.baud && format != image_format::wav)
    return refuse(line, "Option --baud is for --format wav.", "", "\n");
  if (given.disk_size && format != image_format::dsk)
    return refuse(line, "Option --disk-size is for --format dsk.", "", "\n");
  if (format == image_format::com && line.exec_given)
    return refuse(line,
                  "Option --exec is not for --format com: MSX-DOS runs a program from its "
                  "first byte, at 0100.",
                  "", "\n");
  take_name_of_format(line, given.name);
  if (!settled(line) && format == image_format::dsk)
    take_source_date(line);
}

// --mapper, --bank-unit, --rom-size or --fill, and its value; --rom-size's is kept
// until the mapper is known.
void take_rom_option(command_line &line, int option, options_given &given) {
  if (option == BANK_UNIT_OPTION) {
    given.bank_unit = true;
    return take_bank_unit(line, optarg);
  }
  given.rom = true;
  if (option == ROM_SIZE_OPTION) {
    given.rom_size = optarg;
    return;
  }
  if (option == FILL_OPTION)
    return take_fill(line, optarg);
  if (!mapper_named(optarg, line.image.rom.mapper))
    refuse(line, "Mapper '", optarg, "' is not ascii8, ascii16, konami or konami-scc.\n");
}

// Takes an option that carries a value.
void take_valued_option(command_line &line, int option, options_given &given) {
  switch (option) {
  case 'x':
    if (!parse_address(optarg, line.exec_address))
      return refuse(line, "Execution address '", optarg, "' is not 1 to 4 hexadecimal digits.\n");
    line.exec_given = true;
    return;
  case 'f':
    if (!format_named(optarg, line.image.format))
      return refuse(line, "Format '", optarg, "' is not bload, cas, wav, rom, dsk or com.\n");
    given.format = true;
    return;
  case NAME_OPTION:
    given.name = optarg;
    return;
  case DISK_SIZE_OPTION:
    given.disk_size = true;
    return take_disk_size(line, optarg);
  case BAUD_OPTION:
    given.baud = true;
    return take_baud(line, optarg);
  default:
    return take_rom_option(line, option, given);
  }
}

// Takes one option getopt_long returned; a refusal, --help or --version settles the
// request.
void take_option(command_line &line, int option, options_given &given, char *words[]) {
  switch (option) {
  case 'p':
    line.place = true;
    return;
  case 'c': // checksums are checked without it; taken for the scripts that give it
    return;
  case 'n':
    line.no_check = true;
    return;
  case 'v':
    line.verbose = true;
    return;
  case 'F':
    line.force = true;
    return;
  case 'x':
  case 'f':
  case MAPPER_OPTION:
  case BANK_UNIT_OPTION:
  case ROM_SIZE_OPTION:
  case FILL_OPTION:
  case NAME_OPTION:
  case BAUD_OPTION:
  case DISK_SIZE_OPTION:
    return take_valued_option(line, option, given);
  case 'h':
    line.asked = request::help;
    return;
  case VERSION_OPTION:
    line.asked = request::version;
    return;
  default:
    return refuse_option(line, words);
  }
}

} // namespace

void parse_command_line(int argc, char *words[], command_line &line) {
  // optind 0 is a full reset, as each in-process run starts afresh. The leading ':'
  // keeps getopt_long's own messages back: the refusals are this program's.
  optind = 0;
  options_given given;
  for (int option;
       (option = getopt_long(argc, words, ":pcnx:f:Fvh", LONG_OPTIONS, nullptr)) != -1;) {
    take_option(line, option, given, words);
    if (settled(line))
      return;
  }
  if (given.rom_size)
    take_rom_size(line, given.rom_size);
  if (settled(line))
    return;
  if (argc - optind != 2) {
    line.asked = request::usage;
    line.extra_name = argc - optind > 2 ? words[optind + 2] : nullptr;
    return;
  }
  line.input_name = words[optind];
  line.output_name = words[optind + 1];
  check_format_options(line, given);
}
