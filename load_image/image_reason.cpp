// The words of the image's refusals.
#include "image_reason.h"

#include <cinttypes>

namespace {

// record_span is a record's bytes, from first to last, as a reason names them: "the
// record's bytes run from C000 to C00F", or its one byte "the record's byte is at C000";
// with ", with the base added," where a base was added to its address.
struct record_span {
  char text[128] = {};
};

// span_of names a record's bytes from first to last.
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

// outside_reason says why a record's bytes lie where no cartridge is read: above its window, where
// SDCC puts RAM data, or its start-up code when it is linked after the C file (pelmo cannot tell
// code from data, so both are named), or below it.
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

// segment_words words a record the mapper cannot show where it lies: konami's fixed window, or past
// the segments the mapper selects.
void segment_words(const image_refusal &image, const image_facts &facts, worded_failure &words) {
  const cartridge_refusal &refused = image.cartridge;
  const auto segment = static_cast<unsigned>(refused.address >> 16);
  reason why;
  if (image.status == image_failure::fixed_segment) {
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

// advice is a message's advice after its reason.
struct advice {
  char text[160] = {};
};

// bank_unit_advice says what a MegaROM's bank number counts, after two banks met at one offset: the
// mapper's 8 KiB segments, where --bank-unit 16 would make it count 16 KiB banks; 16 KiB banks, as
// --bank-unit 16 asks; or ascii16's 16 KiB segments.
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

// overlap_words words two banks whose bytes meet at one offset of a MegaROM: both bytes, with their
// lines where the input could be read again, where each bank starts in the ROM, and what the bank
// number counts.
void overlap_words(const image_refusal &image, const image_facts &facts, worded_failure &words) {
  const cartridge_refusal &refused = image.cartridge;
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

// written_twice_reason names the byte written over, and the line that wrote it first
// where the input could be read again.
reason written_twice_reason(std::size_t line, const placement_refusal &refused) {
  if (refused.earlier_line)
    return where_and_why(line, "this record writes %02X at %04X, where line %zu wrote %02X",
                         refused.byte, unsigned{refused.address}, refused.earlier_line,
                         refused.earlier_byte);
  return where_and_why(line,
                       "this record writes %02X at %04X, over the %02X an earlier record wrote",
                       refused.byte, unsigned{refused.address}, refused.earlier_byte);
}

// header_reason says why the data may not begin with a load image's header: for a load image, a
// tape or a disk, pelmo writes one of its own; a ROM and an MSX-DOS program are no load image at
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

// beyond_ffff_reason says why a record's bytes would lie above FFFF: its own, or, in the default
// mode, those before it, which already reach FFFF, so that it would follow them there.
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

// image_reason says why the records make no image, for the line of the record refused, in the
// format asked.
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
  case image_failure::outside_cartridge:
  case image_failure::fixed_segment:
  case image_failure::past_limit:
  case image_failure::banks_overlap:
    break;
  }
  return where_and_why(line, "%s", "no record up to this line, where the data end, writes a byte");
}

// first_image_line is the first line of an image's refusal.
void first_image_line(const image_refusal &refused, worded_failure &words) {
  switch (refused.status) {
  case image_failure::no_data:
    return first_line(words, "%s", "This file holds no data.\n");
  case image_failure::header_in_data:
    return first_line(words, "%s", "The data begin with a load image's header.\n");
  case image_failure::gap:
    std::snprintf(words.first, sizeof words.first,
                  "Gap or overlap at record address %04X (expected %04X); --place puts each "
                  "record at its own address.\n",
                  unsigned{refused.gap.address}, unsigned{refused.gap.expected});
    return;
  case image_failure::beyond_ffff:
    std::snprintf(words.first, sizeof words.first, "Data at address %X lies beyond FFFF.\n",
                  unsigned{refused.placement.address});
    return;
  case image_failure::written_twice:
    std::snprintf(words.first, sizeof words.first,
                  "Address %04X is written twice with different bytes.\n",
                  unsigned{refused.placement.address});
    return;
  case image_failure::none:
  case image_failure::outside_cartridge:
  case image_failure::fixed_segment:
  case image_failure::past_limit:
  case image_failure::banks_overlap:
    return;
  }
}

// is_mapping_refusal tells a ROM's byte that its mapping cannot place.
bool is_mapping_refusal(image_failure status) {
  return status == image_failure::outside_cartridge || status == image_failure::fixed_segment ||
         status == image_failure::past_limit || status == image_failure::banks_overlap;
}

// mapping_words words a ROM's byte that its mapping cannot place.
void mapping_words(const image_refusal &image, const image_facts &facts, worded_failure &words) {
  const cartridge_refusal &refused = image.cartridge;
  if (image.status == image_failure::outside_cartridge) {
    std::snprintf(words.first, sizeof words.first,
                  "Data at address %04" PRIX64 " lies outside the cartridge (%04X-%04X).\n",
                  refused.address, unsigned{refused.low}, unsigned{refused.high});
    words.why = outside_reason(facts.line, refused, facts.rom.mapper != rom_mapper::none);
  } else if (image.status == image_failure::banks_overlap) {
    overlap_words(image, facts, words);
  } else {
    segment_words(image, facts, words);
  }
}

} // namespace

worded_failure image_words(const image_refusal &refused, const image_facts &facts) {
  worded_failure words;
  if (is_mapping_refusal(refused.status)) {
    mapping_words(refused, facts, words);
    return words;
  }
  first_image_line(refused, words);
  words.why = image_reason(refused, facts.line, facts.format);
  return words;
}
