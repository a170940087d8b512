// The words of the formats' refusals, and how a file begins that a format of pelmo's
// writes.
#include "format_reason.h"

#include "load_image_file.h"
#include "tape_blocks.h"

#include <cinttypes>

namespace {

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

bool marker_in_address_words(const format_refusal &refused) {
  return refused.offset < ADDRESS_WORDS_SIZE;
}

// Where a .cas would hold the block marker in its data block, which a reader takes for
// the beginning of a block.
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
void segment_words(const format_refusal &format, const format_facts &facts, worded_failure &words) {
  const cartridge_refusal &refused = format.cartridge;
  const auto segment = static_cast<unsigned>(refused.address >> 16);
  reason why;
  if (format.status == format_failure::fixed_segment) {
    std::snprintf(words.first, sizeof words.first,
                  "Data at address %" PRIX64 " lies in 4000-5FFF, where konami shows only "
                  "segment 0.\n",
                  refused.address);
    why = where_and_why(facts.line,
                        "%s, in segment %u; link it at 6000-BFFF, where konami selects a segment",
                        span_of(refused.first, refused.last, refused.based).text, segment);
  } else {
    const rom_mapper mapper = facts.rom.mapper;
    std::snprintf(words.first, sizeof words.first,
                  "Data at address %" PRIX64 " goes to ROM offset %X, past the %u segments (%u "
                  "KiB) that %s selects.\n",
                  refused.address, unsigned{refused.offset}, segment_limit(mapper),
                  unsigned{rom_limit(mapper) / 1024}, mapper_name(mapper));
    why = where_and_why(facts.line,
                        "bank %u's bytes go from ROM offset %X on, in the order of their "
                        "addresses, and %s's registers select segments 0 to %u, of %u KiB each",
                        segment, unsigned{bank_unit(facts.rom) * segment}, mapper_name(mapper),
                        segment_limit(mapper) - 1, unsigned{segment_size(mapper) / 1024});
  }
  words.why = why;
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
void overlap_words(const format_refusal &format, const format_facts &facts, worded_failure &words) {
  const cartridge_refusal &refused = format.cartridge;
  const rom_summary &rom = *facts.held;
  std::snprintf(words.first, sizeof words.first,
                "Banks %u and %u both put a byte at ROM offset %X.\n", refused.bank[0],
                refused.bank[1], unsigned{refused.offset});
  const int later = refused.line[1] > refused.line[0] ? 1 : 0;
  const bank_origin origin[2] = {rom.banks[refused.bank[0]].origin,
                                 rom.banks[refused.bank[1]].origin};
  char banks[160];
  std::snprintf(banks, sizeof banks,
                "bank %u goes from offset %X at %04X on, and bank %u from offset %X at %04X on",
                refused.bank[0], unsigned{origin[0].offset}, refused.bank[0] << 16 | origin[0].base,
                refused.bank[1], unsigned{origin[1].offset},
                refused.bank[1] << 16 | origin[1].base);
  const advice unit = bank_unit_advice(facts.rom);
  const reason why =
      refused.line[0] && refused.line[1]
          ? where_and_why(facts.line,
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
  words.why = why;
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

// An MSX-DOS program's byte below 0100, with the line of the record that wrote it where
// the input could be read again.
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

worded_failure format_words(const format_refusal &format, const format_facts &facts) {
  worded_failure words;
  const cartridge_refusal &refused = format.cartridge;
  switch (format.status) {
  case format_failure::block_marker:
    marker_words(format, facts, words);
    break;
  case format_failure::outside_cartridge:
    std::snprintf(words.first, sizeof words.first,
                  "Data at address %04" PRIX64 " lies outside the cartridge (%04X-%04X).\n",
                  refused.address, unsigned{refused.low}, unsigned{refused.high});
    words.why = outside_reason(facts.line, refused, facts.rom.mapper != rom_mapper::none);
    break;
  case format_failure::fixed_segment:
  case format_failure::past_limit:
    segment_words(format, facts, words);
    break;
  case format_failure::banks_overlap:
    overlap_words(format, facts, words);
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
