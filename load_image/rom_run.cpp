// The ROM's records placed, each refusal named with the record's bytes, and the ROM
// filled in once the input is read.
#include "rom_run.h"

#include "header_in_data.h"
#include "record_walk.h"

#include <algorithm>

namespace {

// A record whose bytes may not lie where they would go: its digits come first, as
// under --place.
bool refuse_bytes(rom_fault fault, const cartridge_refusal &refused, record_fields fields,
                  const char *data, outcome &result) {
  if (!data_holds(data, fields))
    return refuse_data(result.input, data, fields);
  if (fault == rom_fault::beyond_ffff) {
    result.image.status = image_failure::beyond_ffff;
    result.image.placement = {static_cast<std::uint32_t>(refused.address), refused.first,
                              refused.last};
    return false;
  }
  result.format.status = fault == rom_fault::outside         ? format_failure::outside_cartridge
                         : fault == rom_fault::fixed_segment ? format_failure::fixed_segment
                                                             : format_failure::past_last_segment;
  result.format.cartridge = refused;
  return false;
}

// A piece that could not be placed: a digit that is none, or a byte over another. The
// digits of a piece refused for a byte over another are digits, with the record's sum:
// place_bytes decoded them whole, or take_record looked at them before.
bool refuse_piece(place_result placed, const place_refusal &refused, const rom_piece &piece,
                  std::uint64_t first, record_fields fields, const char *data, outcome &result) {
  if (placed == place_result::not_hex)
    return refuse_data(result.input, data, fields);
  result.image.status = image_failure::written_twice;
  const auto address = static_cast<std::uint32_t>(piece.address + (refused.address - piece.to));
  result.image.placement = {
      address, first,          first + fields.count - 1, refused.byte, refused.earlier_byte,
      0,       refused.address};
  return false;
}

// Fills the bytes of [from, from + size) that no record wrote; both are multiples of 64.
// Returns how many it filled.
std::uint32_t fill_holes(rom_memory &rom, std::uint32_t from, std::uint32_t size,
                         unsigned char fill) {
  std::uint32_t filled = 0;
  for (std::uint32_t word = from / 64; word < (from + size) / 64; ++word) {
    const std::uint64_t bits = rom.written[word];
    filled += 64 - count_bits(bits);
    for (unsigned k = 0; k < 64 && bits != ~std::uint64_t{0}; ++k)
      if ((bits >> k & 1) == 0)
        rom.memory[word * 64 + k] = fill;
  }
  return filled;
}

// The segments of a MegaROM that a record wrote a byte of.
void note_segments(const rom_memory &rom, const rom_request &request, std::uint32_t size,
                   rom_summary &summary) {
  const std::uint32_t segment = segment_size(request.mapper);
  for (std::uint32_t at = 0; at < size; at += segment)
    if (any_placed(rom, at, at + segment - 1))
      summary.segments[at / segment / 64] |= std::uint64_t{1} << (at / segment % 64);
}

} // namespace

bool take_record(rom_run &run, record_fields fields, const char *data, outcome &result) {
  if (fields.count == 0)
    return true;
  const std::uint64_t first = std::uint64_t{run.base} + fields.address;
  rom_pieces pieces;
  cartridge_refusal refused;
  const rom_fault fault = map_rom_bytes(run.request, first, fields.count, pieces, refused);
  if (fault != rom_fault::none)
    return refuse_bytes(fault, refused, fields, data, result);
  // The sum is of the whole record, so a record in two pieces has it looked at first.
  if (pieces.count > 1 && !data_holds(data, fields))
    return refuse_data(result.input, data, fields);
  const unsigned sum = pieces.count > 1 ? ANY_SUM : fields.wanted_sum;
  for (unsigned k = 0; k < pieces.count; ++k) {
    const rom_piece &piece = pieces.piece[k];
    place_refusal overwritten;
    const place_result placed = place_bytes(
        run.memory, piece.to, data + 2 * (piece.address - first), piece.count, overwritten, sum);
    if (placed != place_result::done)
      return refuse_piece(placed, overwritten, piece, first, fields, data, result);
  }
  return true;
}

bool finish_image(rom_run &run, outcome &result) {
  rom_memory &rom = run.memory;
  if (!rom.placed) {
    result.image.status = image_failure::no_data;
    return false;
  }
  rom_layout layout;
  if (!lay_out_rom(run.request, rom.lowest, rom.highest, layout, result.format))
    return false;
  rom_summary &summary = result.rom;
  summary.filler = fill_holes(rom, layout.from, layout.size, run.request.fill);
  if (run.request.mapper != rom_mapper::none)
    note_segments(rom, run.request, layout.size, summary);
  run.image = {rom.memory + layout.from, layout.size, layout.start, layout.end, 0};
  // The highest byte written as the CPU reads the ROM from its start; a MegaROM's
  // segment 0 is read at 4000.
  const std::uint32_t highest =
      std::min<std::uint32_t>(layout.start + (rom.highest - layout.from), layout.end);
  if (run.check_header &&
      begins_with_header(result.image, run.image.data, run.image.size, layout.start, highest))
    return false;
  const cartridge_header header = find_header(run.request, run.image);
  summary.init = header.found ? header.word[0] : 0;
  result.summary.start = layout.start;
  result.summary.end = layout.end;
  result.summary.data_bytes = layout.size;
  return true;
}
