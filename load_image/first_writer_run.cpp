// The search for the record that wrote a byte first.
#include "first_writer_run.h"

namespace {

// Whether the record's bytes land on the ROM's byte at offset.
bool covers_offset(const rom_request &request, std::uint32_t offset, std::uint64_t first,
                   unsigned count) {
  rom_pieces pieces;
  cartridge_refusal refused;
  if (count == 0 || map_rom_bytes(request, first, count, pieces, refused) != rom_fault::none)
    return false;
  // A piece the record does not use holds no byte.
  for (const rom_piece &piece : pieces.piece)
    if (offset >= piece.to && offset - piece.to < piece.count)
      return true;
  return false;
}

} // namespace

bool take_record(first_writer_run &search, record_fields fields, const char *, outcome &) {
  const std::uint32_t first = search.base + fields.address;
  const bool covers = search.mapped
                          ? covers_offset(*search.mapped, search.address, first, fields.count)
                          : search.address >= first && search.address - first < fields.count;
  if (!covers)
    return true;
  search.line = last_line(search.input);
  // Found: the walk goes no further.
  return false;
}
