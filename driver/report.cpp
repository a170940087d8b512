// Messages and answers. A failure's message is its fixed first line, then a second
// that names the file and, where the failure belongs to a line of the input, the
// line's number, the way compilers do (NAME:LINE: reason.), so that editors can jump
// there.
#include "report.h"

#include "byte_map.h"
#include "com_file.h"
#include "disk_file.h"
#include "load_image_file.h"
#include "message.h"
#include "tape_blocks.h"
#include "tape_name.h"
#include "wav_file.h"

#include <algorithm>
#include <cinttypes>
#include <cstring>

namespace {

const char version_ident[] = "@(#)PELMO for MS-DOS By Quendal";

constexpr std::size_t REASON_SIZE = 512;

// The second line's text after the name: ":LINE: " or ": ", then the reason and ".\n".
struct reason {
  char text[REASON_SIZE] = {};
};

// Each reason is a format and its values; one without values passes its text for "%s",
// so that no text is ever taken as a format.
template <typename... Values>
reason where_and_why(std::size_t line, const char *format, Values... values) {
  reason made;
  int used = line ? std::snprintf(made.text, REASON_SIZE, ":%zu: ", line)
                  : std::snprintf(made.text, REASON_SIZE, ": ");
  used += std::snprintf(made.text + used, REASON_SIZE - static_cast<std::size_t>(used), format,
                        values...);
  if (static_cast<std::size_t>(used) < REASON_SIZE - 2)
    std::memcpy(made.text + used, ".\n", sizeof ".\n");
  return made;
}

// A field as a message names it.
const char *field_name(digit_field field) {
  switch (field) {
  case digit_field::count:
    return "byte count";
  case digit_field::address:
    return "address";
  case digit_field::type:
    return "record type";
  case digit_field::data:
    return "data";
  case digit_field::checksum:
    return "checksum";
  }
  return "";
}

// A character as it reads in a message: itself, quoted, when printable, else its code,
// which fills the text.
struct shown_character {
  char text[sizeof "byte FF"] = {};
};

shown_character shown(char ch) {
  shown_character made;
  const auto code = static_cast<unsigned char>(ch);
  if (code >= 0x20 && code < 0x7F)
    std::snprintf(made.text, sizeof made.text, "'%c'", ch);
  else
    std::snprintf(made.text, sizeof made.text, "byte %02X", unsigned{code});
  return made;
}

// The ending of a noun after a number: none for 1.
const char *plural(std::size_t number) {
  return number == 1 ? "" : "s";
}

// Why a record's count does not fit its type.
reason type_count_reason(std::size_t line, const line_refusal &refused) {
  if (refused.type == 1)
    return where_and_why(line,
                         "an end-of-file record (type 01) holds no data, and this one's byte "
                         "count is %02X",
                         refused.count);
  return where_and_why(
      line, "a record of type %02X holds %u bytes, and this one's byte count is %02X", refused.type,
      refused.type == 2 || refused.type == 4 ? 2u : 4u, refused.count);
}

// The reasons for a line that name no value of it; nullptr for those that do.
const char *fixed_line_reason(line_fault fault) {
  switch (fault) {
  case line_fault::rest_of_long_line:
    return "the line is longer than 1022 characters; it is read in pieces of 1023, and a piece "
           "after the first is no record line";
  case line_fault::empty:
    return "an empty line stands where a record line should";
  case line_fault::no_mark:
  case line_fault::first_without_mark:
    return "the line does not begin with ':', as a record line must";
  case line_fault::mark_after_data:
    return "a ':' follows the data digits: two records run together on one line, as when lines "
           "end in a carriage return alone";
  default:
    return nullptr;
  }
}

// The block marker's bytes as a message shows them, "1F A6 ...".
struct shown_marker {
  char text[3 * BLOCK_MARKER_SIZE] = {};
};

shown_marker shown_block_marker() {
  shown_marker made;
  for (std::size_t k = 0; k < BLOCK_MARKER_SIZE; ++k)
    std::snprintf(made.text + (k ? 3 * k - 1 : 0), sizeof made.text - (k ? 3 * k - 1 : 0),
                  k ? " %02X" : "%02X", unsigned{BLOCK_MARKER[k]});
  return made;
}

// Whether a line begins as a WAV file does: RIFF, its size, then WAVE, which the size's
// bytes 0D, dropped as carriage returns, may move nearer.
bool begins_as_wav(const char *start, std::size_t length) {
  if (length < 8 || std::memcmp(start, "RIFF", 4) != 0)
    return false;
  for (std::size_t at = 4; at <= 8 && at + 4 <= length; ++at)
    if (std::memcmp(start + at, "WAVE", 4) == 0)
      return true;
  return false;
}

// Why the file's first line is no record line: where the file begins as one of the files
// pelmo writes does, with the hint that the names may have been given the wrong way
// round.
reason first_line_reason(std::size_t line, const line_refusal &refused) {
  const char *start = refused.start;
  const std::size_t length = std::min(refused.length, sizeof refused.start);
  char marker[sizeof "the block marker " + sizeof(shown_marker)];
  const char *begins = nullptr;
  const char *kind = nullptr;
  if (static_cast<unsigned char>(start[0]) == LOAD_IMAGE_TYPE) {
    begins = "FE";
    kind = "a load image";
  } else if (length >= BLOCK_MARKER_SIZE &&
             std::memcmp(start, BLOCK_MARKER, BLOCK_MARKER_SIZE) == 0) {
    std::snprintf(marker, sizeof marker, "the block marker %s", shown_block_marker().text);
    begins = marker;
    kind = "a .cas file";
  } else if (begins_as_wav(start, length)) {
    begins = "RIFF, then WAVE";
    kind = "a WAV file";
  } else if (length >= 2 && start[0] == 'A' && start[1] == 'B') {
    begins = "AB";
    kind = "a cartridge ROM";
  } else if (start[0] == '\xEB' || start[0] == '\xE9') {
    begins = start[0] == '\xEB' ? "EB" : "E9";
    kind = "a disk's boot sector";
  }
  if (!begins)
    return where_and_why(line, "%s", fixed_line_reason(line_fault::no_mark));
  return where_and_why(line,
                       "the line does not begin with ':', as a record line must; the file "
                       "begins with %s, as %s does, so the names may be the wrong way round",
                       begins, kind);
}

// Why a line is no record line.
reason line_reason(std::size_t line, const line_refusal &refused) {
  if (refused.fault == line_fault::first_without_mark)
    return first_line_reason(line, refused);
  if (const char *text = fixed_line_reason(refused.fault))
    return where_and_why(line, "%s", text);
  switch (refused.fault) {
  case line_fault::short_of_fields:
    return where_and_why(line,
                         "the line holds %zu character%s, too few for a record's mark, byte "
                         "count, address and type (9)",
                         refused.length, plural(refused.length));
  case line_fault::not_a_digit:
    return where_and_why(line, "%s at column %zu, in the %s, is no hexadecimal digit",
                         shown(refused.character).text, refused.column, field_name(refused.field));
  case line_fault::short_of_data:
    return where_and_why(line,
                         "the record is cut short: its byte count %02X (%u byte%s) needs %zu "
                         "characters up to its last data digit, and the line holds %zu",
                         refused.count, refused.count, plural(refused.count),
                         record_length(refused.count), refused.length);
  case line_fault::no_checksum:
    return where_and_why(line,
                         "the record holds %zu characters, and its two checksum digits would "
                         "end at column %zu; --no-check takes the file as it is",
                         refused.length, record_length(refused.count) + 2);
  case line_fault::unknown_type:
    return where_and_why(line,
                         "the record type is %02X, and Intel HEX has types 00 (data), 01 (end "
                         "of file), 02 and 04 (extended address) and 03 and 05 (start address)",
                         refused.type);
  default:
    return type_count_reason(line, refused);
  }
}

reason written_twice_reason(std::size_t line, const placement_refusal &refused) {
  if (refused.earlier_line)
    return where_and_why(line, "this record writes %02X at %04X, where line %zu wrote %02X",
                         refused.byte, unsigned{refused.address}, refused.earlier_line,
                         refused.earlier_byte);
  return where_and_why(line,
                       "this record writes %02X at %04X, over the %02X an earlier record wrote",
                       refused.byte, unsigned{refused.address}, refused.earlier_byte);
}

// Why the output cannot be opened or gone back into.
reason output_reason(const file_refusal &refused) {
  switch (refused.status) {
  case file_failure::output_holds_hex:
    return where_and_why(0, "%s",
                         "holds Intel HEX text, which pelmo does not write over: it may be an "
                         "input, named in the wrong place");
  case file_failure::output_not_own:
    return where_and_why(0, "%s",
                         "exists and holds something other than a load image, a tape, a ROM or "
                         "a disk as pelmo writes them; --force replaces it");
  case file_failure::output_appending:
    return where_and_why(0, "%s",
                         "the output is open for appending, as a shell's >> opens it, and the "
                         "image would follow what the file holds");
  case file_failure::output_holds_bytes:
    return where_and_why(
        0, "the output already holds %" PRIu64 " byte%s, and the image would follow %s",
        refused.held, refused.held == 1 ? "" : "s", refused.held == 1 ? "it" : "them");
  case file_failure::output_terminal:
    return where_and_why(0, "%s",
                         "the output is a terminal, and the image is binary; give a file or a "
                         "pipe");
  case file_failure::same_file:
    return where_and_why(0, "%s",
                         "this is the input file itself, by this name or a link, and writing it "
                         "would destroy the input");
  case file_failure::none:
  case file_failure::input_open:
  case file_failure::output_open:
  case file_failure::folder_refused:
  case file_failure::write_error:
  case file_failure::owner_only:
    break;
  }
  return where_and_why(0, "%s", std::strerror(refused.error));
}

bool marker_in_address_words(const format_refusal &refused) {
  return refused.offset < ADDRESS_WORDS_SIZE;
}

// Where a .cas would hold the block marker in its data block, which a reader takes for
// the beginning of a block.
reason block_marker_reason(const outcome &result) {
  const image_summary &image = result.summary;
  if (marker_in_address_words(result.format))
    return where_and_why(0,
                         "the start, end and execution address (%04X, %04X, %04X) and the "
                         "first data bytes hold the bytes %s, which a .cas file reads as a "
                         "block's beginning; --format wav has no markers",
                         unsigned{image.start}, unsigned{image.end}, unsigned{image.exec},
                         shown_block_marker().text);
  return where_and_why(0,
                       "the bytes from %04X on are %s, which a .cas file reads as a block's "
                       "beginning; --format wav has no markers",
                       unsigned{result.format.address}, shown_block_marker().text);
}

// Why the input was refused, for the line it belongs to.
reason input_reason(const input_refusal &refused, std::size_t line) {
  switch (refused.status) {
  case input_failure::not_intel_hex:
    return line_reason(line, refused.refused_line);
  case input_failure::no_record:
    if (line == 0)
      return where_and_why(0, "%s", "the input ends before its first record line");
    return where_and_why(line, "%s",
                         "the input ends after this line, and its records are all address "
                         "records, without data");
  case input_failure::no_end_record:
    return where_and_why(line, "%s",
                         "the input ends after this line without an end record (a record of "
                         "count 0, such as :00000001FF); the file may have been cut short; "
                         "--no-check takes the file as it is");
  case input_failure::checksum:
    return where_and_why(line,
                         "the record's checksum is %02X, where its bytes ask for %02X; "
                         "--no-check takes the file as it is",
                         refused.checksum.found, refused.checksum.expected);
  case input_failure::read_error:
    return where_and_why(0, "%s", std::strerror(refused.error));
  case input_failure::none:
    break;
  }
  return where_and_why(line, "%s", "");
}

// Why the data may not begin with a load image's header: for a load image, a tape or a
// disk, pelmo writes one of its own; a ROM and an MSX-DOS program are no load image at
// all. The header lies in the first bytes, which no one line holds in every mode.
reason header_reason(const header_refusal &header, image_format format) {
  if (format == image_format::com)
    return where_and_why(0,
                         "the data begin at %04X with FE and the start, end and execution "
                         "addresses %04X, %04X and %04X, a load image's header: the start-up "
                         "code writes one for BLOAD, and MSX-DOS runs a program from its first "
                         "byte; link a start-up code for MSX-DOS, or take the bytes as they are "
                         "with --no-check",
                         unsigned{header.at}, unsigned{header.start}, unsigned{header.end},
                         unsigned{header.exec});
  if (format == image_format::rom)
    return where_and_why(0,
                         "the ROM begins at %04X with FE and the start, end and execution "
                         "addresses %04X, %04X and %04X, a load image's header: the start-up "
                         "code writes one for BLOAD, which loads no cartridge; drop the start-up "
                         "code's header, or take the bytes as they are with --no-check",
                         unsigned{header.at}, unsigned{header.start}, unsigned{header.end},
                         unsigned{header.exec});
  return where_and_why(0,
                       "the data begin at %04X with FE and the start, end and execution "
                       "addresses %04X, %04X and %04X, a load image's header: the start-up code "
                       "writes a header of its own where pelmo writes one; drop the start-up "
                       "code's header, or take the bytes as they are with objcopy -I ihex -O "
                       "binary",
                       unsigned{header.at}, unsigned{header.start}, unsigned{header.end},
                       unsigned{header.exec});
}

// A record's bytes, from first to last, as a reason names them: "the record's bytes run
// from C000 to C00F", or its one byte "the record's byte is at C000"; with ", with the
// base added," where a base was added to its address.
struct record_span {
  char text[128] = {};
};

record_span span_of(std::uint64_t first, std::uint64_t last, bool based) {
  record_span made;
  const char *base = based ? ", with the base added," : "";
  if (first == last)
    std::snprintf(made.text, sizeof made.text, "the record's byte%s is at %04" PRIX64, base, first);
  else
    std::snprintf(made.text, sizeof made.text,
                  "the record's bytes%s run from %04" PRIX64 " to %04" PRIX64, base, first, last);
  return made;
}

// Why a record's bytes would lie above FFFF: its own, or, in the default mode, those
// before it, which already reach FFFF, so that it would follow them there.
reason beyond_ffff_reason(const placement_refusal &refused, std::size_t line, image_format format) {
  if (refused.image_full)
    return where_and_why(line,
                         "the record%s starts at %04" PRIX64 ", but the bytes before it already "
                         "reach FFFF, where a load image ends%s",
                         refused.based ? ", with the base added," : "", refused.first,
                         refused.last <= 0xFFFF ? "; --place puts each record at its own address"
                                                : "");
  return where_and_why(line, "%s, above FFFF, where %s",
                       span_of(refused.first, refused.last, refused.based).text,
                       format == image_format::rom
                           ? "a ROM without --mapper ends; a MegaROM's segments take --mapper"
                       : format == image_format::com ? "an MSX-DOS program ends"
                                                     : "a load image ends");
}

// Why the records make no image, for the line of the record refused, in the format
// asked.
reason image_reason(const image_refusal &refused, std::size_t line, image_format format) {
  switch (refused.status) {
  case image_failure::gap:
    return where_and_why(line,
                         "the record starts at %04X, but the image has reached %04X, where the "
                         "next record must start",
                         unsigned{refused.gap.address}, unsigned{refused.gap.expected});
  case image_failure::beyond_ffff:
    return beyond_ffff_reason(refused.placement, line, format);
  case image_failure::written_twice:
    return written_twice_reason(line, refused.placement);
  case image_failure::header_in_data:
    return header_reason(refused.header, format);
  case image_failure::no_data:
  case image_failure::none:
    break;
  }
  return where_and_why(line, "%s", "no record up to this line, where the data end, writes a byte");
}

// The reason of a failure that the output's folder is the cause of: the folder refuses a
// new file, or lets only the output's owner replace it. The folder's name, of any length,
// goes out as the file's does.
void put_folder_reason(const file_refusal &refused, const command_line &line, std::FILE *messages) {
  const char *folder = refused.folder ? refused.folder : "";
  put_message(messages, "", line.output_name, *folder ? ": the folder " : ": the current folder");
  char text[REASON_SIZE];
  if (refused.status == file_failure::folder_refused)
    std::snprintf(text, sizeof text,
                  " does not let a new file be made in it (%s); the image is written to a new "
                  "file there, which then takes the output's name.\n",
                  std::strerror(refused.error));
  else
    std::snprintf(text, sizeof text,
                  " lets only the file's owner replace it, as its sticky bit asks, and the file "
                  "is another user's (%s).\n",
                  std::strerror(refused.error));
  put_message(messages, "", folder, text);
}

// A file's failure: the first line as it has always been, then the file's name and why.
void put_file_failure(const file_refusal &refused, const command_line &line, std::FILE *messages) {
  const char *system_reason = std::strerror(refused.error);
  switch (refused.status) {
  case file_failure::input_open:
    put_message(messages, "Can't open input file ", line.input_name, " .\n");
    return put_message(messages, "", line.input_name, where_and_why(0, "%s", system_reason).text);
  case file_failure::output_open:
  case file_failure::output_holds_hex:
  case file_failure::output_not_own:
  case file_failure::output_appending:
  case file_failure::output_holds_bytes:
  case file_failure::output_terminal:
  case file_failure::same_file:
    put_message(messages, "Can't open output file ", line.output_name, " .\n");
    return put_message(messages, "", line.output_name, output_reason(refused).text);
  case file_failure::folder_refused:
    put_message(messages, "Can't open output file ", line.output_name, " .\n");
    return put_folder_reason(refused, line, messages);
  case file_failure::write_error:
    put_message(messages, "File write error.\n");
    return put_message(messages, "", line.output_name, where_and_why(0, "%s", system_reason).text);
  case file_failure::owner_only:
    put_message(messages, "File write error.\n");
    return put_folder_reason(refused, line, messages);
  case file_failure::none:
    return;
  }
}

void put_input_failure(const outcome &result, const command_line &line, std::FILE *messages) {
  switch (result.input.status) {
  case input_failure::not_intel_hex:
  case input_failure::no_record:
    put_message(messages, "This file isn't intel hex file.\n");
    break;
  case input_failure::no_end_record:
    put_message(messages, "The input ends before its end record.\n");
    break;
  case input_failure::checksum:
    put_message(messages, "Checksum error.\n");
    break;
  case input_failure::read_error:
    put_message(messages, "File read error.\n");
    break;
  case input_failure::none:
    return;
  }
  put_message(messages, "", line.input_name, input_reason(result.input, result.line).text);
}

// The first line of an image's refusal.
void put_image_first_line(const image_refusal &refused, std::FILE *messages) {
  char text[128];
  switch (refused.status) {
  case image_failure::no_data:
    return put_message(messages, "This file holds no data.\n");
  case image_failure::header_in_data:
    return put_message(messages, "The data begin with a load image's header.\n");
  case image_failure::gap:
    std::snprintf(text, sizeof text,
                  "Gap or overlap at record address %04X (expected %04X); --place puts each "
                  "record at its own address.\n",
                  unsigned{refused.gap.address}, unsigned{refused.gap.expected});
    return put_message(messages, text);
  case image_failure::beyond_ffff:
    std::snprintf(text, sizeof text, "Data at address %X lies beyond FFFF.\n",
                  unsigned{refused.placement.address});
    return put_message(messages, text);
  case image_failure::written_twice:
    std::snprintf(text, sizeof text, "Address %04X is written twice with different bytes.\n",
                  unsigned{refused.placement.address});
    return put_message(messages, text);
  case image_failure::none:
    return;
  }
}

void put_marker_failure(const outcome &result, const command_line &line, std::FILE *messages) {
  char text[128];
  if (marker_in_address_words(result.format)) {
    put_message(messages, "The image's addresses hold the tape's block marker.\n");
  } else {
    std::snprintf(text, sizeof text, "The image holds the tape's block marker at address %04X.\n",
                  unsigned{result.format.address});
    put_message(messages, text);
  }
  put_message(messages, "", line.input_name, block_marker_reason(result).text);
}

// Why a record's bytes lie where no cartridge is read: above its window, where SDCC
// puts RAM data, or its start-up code when it is linked after the C file (pelmo cannot
// tell code from data, so both are named), or below it.
reason outside_reason(std::size_t line, const cartridge_refusal &refused, bool mapped) {
  const auto first = refused.first;
  const auto last = refused.last;
  const record_span span = span_of(first, last, refused.based);
  if ((refused.address & 0xFFFF) > refused.high)
    return where_and_why(line,
                         "%s; either SDCC's variables are linked there (--data-loc 0xC000), and a "
                         "cartridge holds no RAM data, or SDCC linked its _GSINIT/_GSFINAL code "
                         "after _DATA, as it does when the C file comes before the start-up code: "
                         "linking the start-up code's .rel first moves that code into the ROM",
                         span.text);
  if (mapped)
    return where_and_why(line,
                         "%s; a MegaROM's segments are read at 4000-BFFF, the CPU address in the "
                         "address's lower 16 bits",
                         span.text);
  return where_and_why(line,
                       "%s; a cartridge is read from 4000 up, and from 0000 with --rom-size 48 "
                       "or 64",
                       span.text);
}

// A record the mapper cannot show where it lies: konami's fixed window, or past the
// segments the mapper selects.
void put_segment_failure(const outcome &result, const command_line &line, std::FILE *messages) {
  const cartridge_refusal &refused = result.format.cartridge;
  const auto segment = static_cast<unsigned>(refused.address >> 16);
  char text[160];
  reason why;
  if (result.format.status == format_failure::fixed_segment) {
    std::snprintf(text, sizeof text,
                  "Data at address %" PRIX64 " lies in 4000-5FFF, where konami shows only "
                  "segment 0.\n",
                  refused.address);
    why = where_and_why(result.line,
                        "%s, in segment %u; link it at 6000-BFFF, where konami selects a segment",
                        span_of(refused.first, refused.last, refused.based).text, segment);
  } else {
    const rom_mapper mapper = line.image.rom.mapper;
    std::snprintf(text, sizeof text,
                  "Data at address %" PRIX64 " goes to ROM offset %X, past the %u segments (%u "
                  "KiB) that %s selects.\n",
                  refused.address, unsigned{refused.offset}, segment_limit(mapper),
                  unsigned{rom_limit(mapper) / 1024}, mapper_name(mapper));
    why = where_and_why(result.line,
                        "bank %u's bytes go from ROM offset %X on, in the order of their "
                        "addresses, and %s's registers select segments 0 to %u, of %u KiB each",
                        segment, unsigned{bank_unit(line.image.rom) * segment}, mapper_name(mapper),
                        segment_limit(mapper) - 1, unsigned{segment_size(mapper) / 1024});
  }
  put_message(messages, text);
  put_message(messages, "", line.input_name, why.text);
}

// What a MegaROM's bank number counts, after two banks met at one offset: the mapper's
// 8 KiB segments, where --bank-unit 16 would make it count 16 KiB banks; 16 KiB banks,
// as --bank-unit 16 asks; or ascii16's 16 KiB segments.
struct advice {
  char text[160] = {};
};

advice bank_unit_advice(const rom_request &request) {
  advice made;
  const char *format = "a bank's number counts %s's 8 KiB segments; --bank-unit 16 takes a "
                       "number that counts 16 KiB banks";
  if (request.mapper == rom_mapper::ascii16)
    format = "a bank's number counts %s's 16 KiB segments";
  else if (request.bank_unit == 16)
    format = "a bank's number counts 16 KiB banks, as --bank-unit 16 asks; without it, it counts "
             "%s's 8 KiB segments";
  std::snprintf(made.text, sizeof made.text, format, mapper_name(request.mapper));
  return made;
}

// Two banks whose bytes meet at one offset of a MegaROM: both bytes, with their lines
// where the input could be read again, where each bank starts in the ROM, and what the
// bank number counts.
void put_overlap_failure(const outcome &result, const command_line &line, std::FILE *messages) {
  const cartridge_refusal &refused = result.format.cartridge;
  const rom_summary &rom = result.rom;
  char text[128];
  std::snprintf(text, sizeof text, "Banks %u and %u both put a byte at ROM offset %X.\n",
                refused.bank[0], refused.bank[1], unsigned{refused.offset});
  put_message(messages, text);
  const int later = refused.line[1] > refused.line[0] ? 1 : 0;
  const bank_origin origin[2] = {rom.banks[refused.bank[0]].origin,
                                 rom.banks[refused.bank[1]].origin};
  char banks[160];
  std::snprintf(banks, sizeof banks,
                "bank %u goes from offset %X at %04X on, and bank %u from offset %X at %04X on",
                refused.bank[0], unsigned{origin[0].offset}, refused.bank[0] << 16 | origin[0].base,
                refused.bank[1], unsigned{origin[1].offset},
                refused.bank[1] << 16 | origin[1].base);
  const advice unit = bank_unit_advice(line.image.rom);
  const reason why =
      refused.line[0] && refused.line[1]
          ? where_and_why(result.line,
                          "this record puts bank %u's byte at %X at ROM offset %X, where line %zu "
                          "put bank %u's byte at %X; %s; %s",
                          refused.bank[later], unsigned{refused.byte_at[later]},
                          unsigned{refused.offset}, refused.line[1 - later],
                          refused.bank[1 - later], unsigned{refused.byte_at[1 - later]}, banks,
                          unit.text)
          : where_and_why(0,
                          "bank %u's byte at %X and bank %u's at %X both go to ROM offset %X; "
                          "%s; %s",
                          refused.bank[0], unsigned{refused.byte_at[0]}, refused.bank[1],
                          unsigned{refused.byte_at[1]}, unsigned{refused.offset}, banks, unit.text);
  put_message(messages, "", line.input_name, why.text);
}

// Why the ROM has no header the BIOS would take: the bytes where its ID should be.
reason no_header_reason(const cartridge_refusal &refused, bool mapped) {
  const char *holds = mapped ? "segment 0 holds" : "the ROM holds";
  const unsigned *id = refused.id;
  if (refused.at[1])
    return where_and_why(0,
                         "%s %02X %02X at %04X and %02X %02X at %04X, where a cartridge header "
                         "begins with its ID, AB (41 42)",
                         holds, id[0] >> 8, id[0] & 0xFF, unsigned{refused.at[0]}, id[1] >> 8,
                         id[1] & 0xFF, unsigned{refused.at[1]});
  return where_and_why(0,
                       "%s %02X %02X at %04X, where a cartridge header begins with its ID, AB "
                       "(41 42)",
                       holds, id[0] >> 8, id[0] & 0xFF, unsigned{refused.at[0]});
}

// Which field of the header would not start the cartridge, and its value. A header
// without its ID is missing, not wrong: the field is one of the other three.
reason wrong_header_reason(const cartridge_refusal &refused, rom_mapper mapper) {
  const unsigned unshown = unshown_at_power_on(mapper);
  switch (refused.field) {
  case header_field::words:
    return where_and_why(0, "%s",
                         "its INIT, STATEMENT, DEVICE and TEXT are all 0000, so the BIOS finds "
                         "nothing to call");
  case header_field::init:
    return where_and_why(0,
                         "its INIT is %04X, outside the ROM (%04X-%04X), where the BIOS calls it",
                         refused.value, unsigned{refused.low}, unsigned{refused.high});
  case header_field::init_unshown:
    return where_and_why(0,
                         "its INIT is %04X, in %04X-BFFF, where %s shows segment 0 at power-on: "
                         "the BIOS would call segment 0's bytes there; INIT belongs in 4000-%04X",
                         refused.value, unshown, mapper_name(mapper), unshown - 1);
  case header_field::id:
  case header_field::text:
    break;
  }
  return where_and_why(0,
                       "its TEXT is %04X, outside 8000-BFFF, where a BASIC program in a "
                       "cartridge must lie",
                       refused.value);
}

// A ROM the format refuses as a whole: too small for its bytes, or its header.
void put_rom_failure(const outcome &result, const command_line &line, std::FILE *messages) {
  const cartridge_refusal &refused = result.format.cartridge;
  const bool mapped = line.image.rom.mapper != rom_mapper::none;
  char text[128];
  reason why;
  if (result.format.status == format_failure::rom_too_small) {
    std::snprintf(text, sizeof text, "The bytes do not fit in a ROM of %u KiB.\n", refused.size);
    why = mapped
              ? where_and_why(0,
                              "bank %u's byte at %" PRIX64 " goes to ROM offset %X, and %u KiB "
                              "end at offset %X; a larger --rom-size, or none, fits them",
                              unsigned(refused.address >> 16), refused.address,
                              unsigned{refused.offset}, refused.size, refused.size * 1024 - 1)
              : where_and_why(0,
                              "the bytes run from %04" PRIX64 " to %04" PRIX64 ", and %u KiB from "
                              "%04X end at %04X; a larger --rom-size, or none, fits them",
                              refused.first, refused.last, refused.size, unsigned{refused.low},
                              unsigned{refused.high});
  } else if (result.format.status == format_failure::no_header) {
    std::snprintf(text, sizeof text, "No cartridge header at 4000 or 8000.\n");
    why = no_header_reason(refused, mapped);
  } else {
    std::snprintf(text, sizeof text, "Cartridge header at %04X is wrong.\n",
                  unsigned{refused.at[0]});
    why = wrong_header_reason(refused, line.image.rom.mapper);
  }
  put_message(messages, text);
  put_message(messages, "", line.input_name, why.text);
}

// An MSX-DOS program's byte below 0100, with the line of the record that wrote it where
// the input could be read again.
void put_program_failure(const outcome &result, const command_line &line, std::FILE *messages) {
  char text[128];
  std::snprintf(text, sizeof text,
                "Data at address %04X lies below 0100, where MSX-DOS loads a program.\n",
                unsigned{result.format.address});
  put_message(messages, text);
  const char *why = "MSX-DOS loads a program at 0100 and runs it from there, and the 256 "
                    "bytes below are its own (the BDOS entry at 0005, the FCBs, the command "
                    "line): link the program from 0100";
  put_message(messages, "", line.input_name,
              result.line
                  ? where_and_why(result.line, "the record writes the lowest byte; %s", why).text
                  : where_and_why(0, "%s", why).text);
}

void put_format_failure(const outcome &result, const command_line &line, std::FILE *messages) {
  const cartridge_refusal &refused = result.format.cartridge;
  char text[128];
  switch (result.format.status) {
  case format_failure::block_marker:
    return put_marker_failure(result, line, messages);
  case format_failure::outside_cartridge:
    std::snprintf(text, sizeof text,
                  "Data at address %04" PRIX64 " lies outside the cartridge (%04X-%04X).\n",
                  refused.address, unsigned{refused.low}, unsigned{refused.high});
    put_message(messages, text);
    return put_message(
        messages, "", line.input_name,
        outside_reason(result.line, refused, line.image.rom.mapper != rom_mapper::none).text);
  case format_failure::fixed_segment:
  case format_failure::past_limit:
    return put_segment_failure(result, line, messages);
  case format_failure::banks_overlap:
    return put_overlap_failure(result, line, messages);
  case format_failure::rom_too_small:
  case format_failure::no_header:
  case format_failure::wrong_header:
    return put_rom_failure(result, line, messages);
  case format_failure::below_program_area:
    return put_program_failure(result, line, messages);
  case format_failure::none:
    return;
  }
}

// The message of a failure: the room that failed says it.
void put_failure(const outcome &result, const command_line &line, std::FILE *messages) {
  if (result.no_memory)
    return put_message(messages, "No enough memory.\n");
  if (result.file.status != file_failure::none)
    return put_file_failure(result.file, line, messages);
  if (result.input.status != input_failure::none)
    return put_input_failure(result, line, messages);
  if (result.image.status != image_failure::none) {
    put_image_first_line(result.image, messages);
    return put_message(messages, "", line.input_name,
                       image_reason(result.image, result.line, line.image.format).text);
  }
  put_format_failure(result, line, messages);
}

// What --verbose says beyond the addresses: the filler under --place, and a tape's name,
// with a WAV's speed and playing time. Returns the characters written.
int put_details(char *text, std::size_t size, const image_summary &image,
                const command_line &line) {
  int used = 0;
  if (image.placed)
    used += std::snprintf(text, size, "; %" PRIu64 " byte%s of filler, which no record wrote",
                          image.filler_bytes, plural(image.filler_bytes));
  const image_request &request = line.image;
  if (request.format != image_format::cas && request.format != image_format::wav)
    return used;
  const int name_length = static_cast<int>(tape_name_length(request.name));
  used += std::snprintf(text + used, size - static_cast<std::size_t>(used), "; tape name %.*s",
                        name_length, request.name);
  if (request.format == image_format::wav)
    used += std::snprintf(text + used, size - static_cast<std::size_t>(used), ", %u baud, %.1f s",
                          request.baud, wav_seconds(image.data_bytes, request.baud));
  return used;
}

// A disk's files and their sizes, after the image's addresses. Returns the characters
// written.
int put_disk_files(char *text, std::size_t size, const image_summary &image,
                   const disk_request &disk) {
  finished_image placed;
  placed.start = image.start;
  char autoexec[64];
  const std::size_t autoexec_size = autoexec_text(disk, placed, autoexec);
  int name_length = 0;
  while (name_length < static_cast<int>(DISK_NAME_SIZE) && disk.name[name_length] != ' ')
    ++name_length;
  return std::snprintf(text, size,
                       "; %s KiB disk: AUTOEXEC.BAS, %zu bytes, and %.*s.BIN, %" PRIu64 " bytes",
                       disk.kind == disk_kind::dd360 ? "360" : "720", autoexec_size, name_length,
                       disk.name, image.data_bytes + HEADER_SIZE);
}

// -v's line for an MSX-DOS program: from 0100 to its end, and the filler of the holes,
// which counts the bytes from 0100 up to the lowest written.
void com_line(const image_summary &image, char *text, std::size_t size) {
  const std::uint64_t bytes = std::uint64_t{image.end} - PROGRAM_START + 1;
  const std::uint64_t filler = image.filler_bytes + (image.start - PROGRAM_START);
  std::snprintf(text, size,
                ": MSX-DOS program %04X-%04X, %" PRIu64 " byte%s; %" PRIu64
                " byte%s of filler, which no record wrote\n",
                unsigned{PROGRAM_START}, unsigned{image.end}, bytes, plural(bytes), filler,
                plural(filler));
}

// An answer on standard output; one that cannot be written out is a failure.
int answer(std::FILE *answers, std::FILE *messages, const char *text, const char *variable = "",
           const char *rest = "") {
  put_message(answers, text, variable, rest);
  if (std::ferror(answers) || std::fflush(answers) != 0) {
    put_message(messages, "File write error.\n");
    return 1;
  }
  return 0;
}

bool holds_segment(const rom_summary &rom, unsigned segment) {
  return (rom.segments[segment / 64] >> (segment % 64) & 1) != 0;
}

std::size_t segments_written(const rom_summary &rom) {
  std::size_t count = 0;
  for (const std::uint64_t word : rom.segments)
    count += count_bits(word);
  return count;
}

// The segments a record wrote to, as ranges ("segments 0-3, 5"), from text[used] on.
int put_segments(const rom_summary &rom, char *text, std::size_t size, int used) {
  bool shown = false;
  for (unsigned segment = 0; segment <= LAST_SEGMENT; ++segment) {
    if (!holds_segment(rom, segment) || (segment > 0 && holds_segment(rom, segment - 1)))
      continue;
    unsigned last = segment;
    while (last < LAST_SEGMENT && holds_segment(rom, last + 1))
      ++last;
    const char *before = shown ? ", " : "";
    used += last > segment ? std::snprintf(text + used, size - static_cast<std::size_t>(used),
                                           "%s%u-%u", before, segment, last)
                           : std::snprintf(text + used, size - static_cast<std::size_t>(used),
                                           "%s%u", before, segment);
    shown = true;
  }
  return used;
}

// A ROM's range, or a MegaROM's mapper and segments. Returns the characters written.
int put_rom_extent(const outcome &result, rom_mapper mapper, char *text, std::size_t size) {
  if (mapper == rom_mapper::none)
    return std::snprintf(text, size, ": ROM %04X-%04X", unsigned{result.summary.start},
                         unsigned{result.summary.end});
  const int used = std::snprintf(text, size, ": MegaROM for %s, segment%s ", mapper_name(mapper),
                                 segments_written(result.rom) == 1 ? "" : "s");
  return put_segments(result.rom, text, size, used);
}

// -v's line for a ROM, after its name: its range or its segments, its size and filler.
void rom_line(const outcome &result, const command_line &line, char *text, std::size_t size) {
  const int used = put_rom_extent(result, line.image.rom.mapper, text, size);
  std::snprintf(text + used, size - static_cast<std::size_t>(used),
                ", %" PRIu64 " bytes, %u of them filler (%02X)\n", result.summary.data_bytes,
                unsigned{result.rom.filler}, unsigned{line.image.rom.fill});
}

// The BIOS selects the cartridge's slot only in INIT's page: a 32 KiB ROM started in
// 4000-7FFF must select it in 8000-BFFF itself.
bool needs_page_2_note(const outcome &result, const command_line &line) {
  const unsigned init = result.rom.init;
  return line.image.rom.mapper == rom_mapper::none && result.summary.start == 0x4000 &&
         result.summary.data_bytes == 0x8000 && init >= 0x4000 && init <= 0x7FFF;
}

// What -v notes of a disk's image: that it overwrites the BASIC program that loaded it,
// and that it reaches into the room of the disk's work area. MSX2 Technical Handbook,
// chapter 2: a program on a machine with disk drives lies within 8000-DE3F, as the disk
// work area lies below F380.
int put_disk_notes(const image_summary &image, const char *name, std::FILE *to,
                   std::FILE *messages) {
  char text[256];
  if (image.start < 0xC000 && image.end >= 0x8000) {
    std::snprintf(text, sizeof text,
                  ": the image starts at %04X, below C000, and overlaps BASIC's own area from "
                  "8000, where AUTOEXEC.BAS runs: the program must not return to BASIC\n",
                  unsigned{image.start});
    if (const int status = answer(to, messages, "", name, text))
      return status;
  }
  if (image.end <= 0xDE3F)
    return 0;
  std::snprintf(text, sizeof text,
                ": the image ends at %04X, above DE3F: a machine with disk drives may keep its "
                "disk work area there, below F380, and a program should lie within 8000-DE3F\n",
                unsigned{image.end});
  return answer(to, messages, "", name, text);
}

// The segments from first to last, as "segment 4" or "segments 4-5", from text[used] on.
int put_segment_range(unsigned first, unsigned last, char *text, std::size_t size, int used) {
  if (first == last)
    return used +
           std::snprintf(text + used, size - static_cast<std::size_t>(used), "segment %u", first);
  return used + std::snprintf(text + used, size - static_cast<std::size_t>(used), "segments %u-%u",
                              first, last);
}

// -v's line for each bank of a MegaROM: its addresses and the segments they fill, so
// that a bank number counted in the wrong unit shows.
int put_banks(const outcome &result, const command_line &line, std::FILE *to, std::FILE *messages) {
  const std::uint32_t segment = segment_size(line.image.rom.mapper);
  char text[128];
  for (unsigned bank = 0; bank < BANKS; ++bank) {
    const bank_place &place = result.rom.banks[bank];
    if (!place.used)
      continue;
    int used = std::snprintf(text, sizeof text, ": bank %u at %04X-%04X fills ", bank,
                             bank << 16 | place.low, bank << 16 | place.high);
    used = put_segment_range(offset_in_bank(place.origin, place.low) / segment,
                             offset_in_bank(place.origin, place.high) / segment, text, sizeof text,
                             used);
    std::snprintf(text + used, sizeof text - static_cast<std::size_t>(used), "\n");
    if (answer(to, messages, "", line.output_name, text) != 0)
      return 1;
  }
  return 0;
}

// At power-on ascii8 and ascii16 show segment 0 in every window: bank 0's bytes linked
// past its first segment are not where the start-up code would run them.
int put_power_on_note(const outcome &result, const command_line &line, std::FILE *to,
                      std::FILE *messages) {
  const rom_summary &rom = result.rom;
  if (rom.unshown_low == 0)
    return 0;
  const std::uint32_t segment = segment_size(line.image.rom.mapper);
  char text[320];
  int used = std::snprintf(text, sizeof text, ": bank 0's bytes at %04X-%04X lie in ",
                           unsigned{rom.unshown_low}, unsigned{rom.unshown_high});
  used = put_segment_range((rom.unshown_low - 0x4000u) / segment,
                           (rom.unshown_high - 0x4000u) / segment, text, sizeof text, used);
  std::snprintf(text + used, sizeof text - static_cast<std::size_t>(used),
                ", which %s does not show there at power-on, when it shows segment 0 in every "
                "window: the start-up code must select their segments before it runs them\n",
                mapper_name(line.image.rom.mapper));
  return answer(to, messages, "", line.output_name, text);
}

// -v's lines for a ROM: its range or segments, size and filler; then a MegaROM's banks
// and its power-on note, or a plain ROM's page 2 note.
int put_rom_lines(const outcome &result, const command_line &line, std::FILE *to,
                  std::FILE *messages) {
  char text[1536];
  rom_line(result, line, text, sizeof text);
  if (answer(to, messages, "", line.output_name, text) != 0)
    return 1;
  if (line.image.rom.mapper != rom_mapper::none)
    return put_banks(result, line, to, messages) || put_power_on_note(result, line, to, messages);
  if (!needs_page_2_note(result, line))
    return 0;
  std::snprintf(text, sizeof text,
                ": INIT, %04X, lies in 4000-7FFF, the only page in which the BIOS selects "
                "the cartridge's slot: the program must select it in 8000-BFFF itself\n",
                unsigned{result.rom.init});
  return answer(to, messages, "", line.output_name, text);
}

} // namespace

int answer_request(const command_line &line, std::FILE *answers, std::FILE *messages) {
  switch (line.asked) {
  case request::help:
    return answer(answers, messages, HELP_TEXT);
  case request::version:
    return answer(answers, messages, "pelmo " PELMO_VERSION "\n");
  case request::usage:
    put_message(messages, "", version_ident + 4,
                "\nUsage:PELMO HEX_File Output_File\n"
                "Try 'pelmo --help' for more information.\n");
    if (line.extra_name)
      put_message(messages, "", line.extra_name,
                  ": a third name; pelmo takes one input file and one output file, so that no "
                  "file is written over by a slip.\n");
    return 1;
  case request::refused:
  case request::convert:
    break;
  }
  put_message(messages, line.message.text, line.message.variable, line.message.rest);
  if (*line.detail.variable)
    put_message(messages, line.detail.text, line.detail.variable, line.detail.rest);
  return 1;
}

int report(const outcome &result, const command_line &line, std::FILE *answers,
           std::FILE *messages) {
  if (has_failed(result)) {
    put_failure(result, line, messages);
    return 1;
  }
  if (!line.verbose)
    return 0;
  const image_summary &image = result.summary;
  // An image on standard output keeps its bytes to itself.
  std::FILE *to = image.on_standard_output ? messages : answers;
  if (line.image.format == image_format::rom)
    return put_rom_lines(result, line, to, messages);
  char text[1536];
  if (line.image.format == image_format::com) {
    com_line(image, text, sizeof text);
    return answer(to, messages, "", line.output_name, text);
  }
  int used = std::snprintf(text, sizeof text, ": %04X-%04X, %" PRIu64 " byte%s, run at %04X",
                           unsigned{image.start}, unsigned{image.end}, image.data_bytes,
                           plural(image.data_bytes), unsigned{image.exec});
  used += put_details(text + used, sizeof text - static_cast<std::size_t>(used), image, line);
  if (line.image.format == image_format::dsk)
    used += put_disk_files(text + used, sizeof text - static_cast<std::size_t>(used), image,
                           line.image.disk);
  std::snprintf(text + used, sizeof text - static_cast<std::size_t>(used), "\n");
  const int status = answer(to, messages, "", line.output_name, text);
  if (status != 0 || line.image.format != image_format::dsk)
    return status;
  return put_disk_notes(image, line.output_name, to, messages);
}
