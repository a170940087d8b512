// The words of the image's refusals.
#include "image_reason.h"

#include "format_reason.h"

#include <cinttypes>

namespace {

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

// The first line of an image's refusal.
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
    return;
  }
}

} // namespace

worded_failure image_words(const image_refusal &refused, std::size_t line, image_format format) {
  worded_failure words;
  first_image_line(refused, words);
  words.why = image_reason(refused, line, format);
  return words;
}
