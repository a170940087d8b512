// The words of the formats' refusals, and how a file begins that a format of pelmo's
// writes.
#include "format_reason.h"

#include "load_image_file.h"
#include "tape_blocks.h"

#include <cinttypes>

namespace {

// shown_marker is the block marker's bytes as a message shows them, "1F A6 ...".
struct shown_marker {
  char text[3 * BLOCK_MARKER_SIZE] = {};
};

// shown_block_marker shows the block marker's bytes.
shown_marker shown_block_marker() {
  shown_marker made;
  for (std::size_t k = 0; k < BLOCK_MARKER_SIZE; ++k)
    std::snprintf(made.text + (k ? 3 * k - 1 : 0), sizeof made.text - (k ? 3 * k - 1 : 0),
                  k ? " %02X" : "%02X", unsigned{BLOCK_MARKER[k]});
  return made;
}

// begins_as_wav tells whether a line begins as a WAV file does: RIFF, its size, then WAVE, which
// the size's bytes 0D, dropped as carriage returns, may move nearer.
bool begins_as_wav(const char *start, std::size_t length) {
  if (length < 8 || std::memcmp(start, "RIFF", 4) != 0)
    return false;
  for (std::size_t at = 4; at <= 8 && at + 4 <= length; ++at)
    if (std::memcmp(start + at, "WAVE", 4) == 0)
      return true;
  return false;
}

// marker_in_address_words tells a marker that begins in the data block's address words.
bool marker_in_address_words(const format_refusal &refused) {
  return refused.offset < ADDRESS_WORDS_SIZE;
}

// block_marker_reason says where a .cas would hold the block marker in its data block, which a
// reader takes for the beginning of a block.
reason block_marker_reason(const format_refusal &format, const format_facts &image) {
  if (marker_in_address_words(format))
    return where_and_why(0,
                         "the start, end and execution address (%04X, %04X, %04X) and the "
                         "first data bytes hold the bytes %s, which a .cas file reads as a "
                         "block's beginning; --format wav has no markers",
                         unsigned{image.start}, unsigned{image.end}, unsigned{image.exec},
                         shown_block_marker().text);
  return where_and_why(0,
                       "the bytes from %04X on are %s, which a .cas file reads as a block's "
                       "beginning; --format wav has no markers",
                       unsigned{format.address}, shown_block_marker().text);
}

// marker_words words a .cas whose data block would hold the block marker.
void marker_words(const format_refusal &format, const format_facts &facts, worded_failure &words) {
  if (marker_in_address_words(format)) {
    first_line(words, "%s", "The image's addresses hold the tape's block marker.\n");
  } else {
    std::snprintf(words.first, sizeof words.first,
                  "The image holds the tape's block marker at address %04X.\n",
                  unsigned{format.address});
  }
  words.why = block_marker_reason(format, facts);
}

// no_header_reason says why the ROM has no header the BIOS would take: the bytes where its ID
// should be.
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

// wrong_header_reason says which field of the header would not start the cartridge, and its value.
// A header without its ID is missing, not wrong: the field is one of the other three.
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

// rom_words words a ROM the format refuses as a whole: too small for its bytes, or its header.
void rom_words(const format_refusal &format, const format_facts &facts, worded_failure &words) {
  const cartridge_refusal &refused = format.cartridge;
  const bool mapped = facts.rom.mapper != rom_mapper::none;
  reason why;
  if (format.status == format_failure::rom_too_small) {
    std::snprintf(words.first, sizeof words.first, "The bytes do not fit in a ROM of %u KiB.\n",
                  refused.size);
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
  } else if (format.status == format_failure::no_header) {
    std::snprintf(words.first, sizeof words.first, "No cartridge header at 4000 or 8000.\n");
    why = no_header_reason(refused, mapped);
  } else {
    std::snprintf(words.first, sizeof words.first, "Cartridge header at %04X is wrong.\n",
                  unsigned{refused.at[0]});
    why = wrong_header_reason(refused, facts.rom.mapper);
  }
  words.why = why;
}

// program_words words an MSX-DOS program's byte below 0100, with the line of the record that wrote
// it where the input could be read again.
void program_words(const format_refusal &format, const format_facts &facts, worded_failure &words) {
  std::snprintf(words.first, sizeof words.first,
                "Data at address %04X lies below 0100, where MSX-DOS loads a program.\n",
                unsigned{format.address});
  const char *why = "MSX-DOS loads a program at 0100 and runs it from there, and the 256 "
                    "bytes below are its own (the BDOS entry at 0005, the FCBs, the command "
                    "line): link the program from 0100";
  words.why = facts.line ? where_and_why(facts.line, "the record writes the lowest byte; %s", why)
                         : where_and_why(0, "%s", why);
}

} // namespace

worded_failure format_words(const format_refusal &format, const format_facts &facts) {
  worded_failure words;
  switch (format.status) {
  case format_failure::block_marker:
    marker_words(format, facts, words);
    break;
  case format_failure::rom_too_small:
  case format_failure::no_header:
  case format_failure::wrong_header:
    rom_words(format, facts, words);
    break;
  case format_failure::below_program_area:
    program_words(format, facts, words);
    break;
  case format_failure::none:
    break;
  }
  return words;
}

file_start file_start_of(const char *start, std::size_t length) {
  file_start made;
  if (static_cast<unsigned char>(start[0]) == LOAD_IMAGE_TYPE) {
    std::snprintf(made.bytes, sizeof made.bytes, "%s", "FE");
    made.kind = "a load image";
  } else if (length >= BLOCK_MARKER_SIZE &&
             std::memcmp(start, BLOCK_MARKER, BLOCK_MARKER_SIZE) == 0) {
    std::snprintf(made.bytes, sizeof made.bytes, "the block marker %s", shown_block_marker().text);
    made.kind = "a .cas file";
  } else if (begins_as_wav(start, length)) {
    std::snprintf(made.bytes, sizeof made.bytes, "%s", "RIFF, then WAVE");
    made.kind = "a WAV file";
  } else if (length >= 2 && start[0] == 'A' && start[1] == 'B') {
    std::snprintf(made.bytes, sizeof made.bytes, "%s", "AB");
    made.kind = "a cartridge ROM";
  } else if (start[0] == '\xEB' || start[0] == '\xE9') {
    std::snprintf(made.bytes, sizeof made.bytes, "%s", start[0] == '\xEB' ? "EB" : "E9");
    made.kind = "a disk's boot sector";
  }
  return made;
}
