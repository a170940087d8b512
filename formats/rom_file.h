// The cartridge's ROM: where a record's bytes may lie and where they go in the ROM (a
// plain ROM of 8 to 64 KiB, or a MegaROM's segments), how large the ROM is, the filler
// of the bytes no record writes, and the cartridge header that the BIOS looks for.
#pragma once

#include "finished_image.h"
#include "format_refusal.h"
#include "output_file.h"

#include <cstddef>
#include <cstdint>

enum class rom_mapper { none, ascii8, ascii16, konami, konami_scc };

// --mapper, --rom-size (in KiB; 0 when the size follows the bytes), --bank-unit (in
// KiB; 0 for the mapper's segment size) and --fill.
struct rom_request {
  rom_mapper mapper = rom_mapper::none;
  unsigned size = 0;
  unsigned bank_unit = 0;
  unsigned char fill = 0xFF;
};

// A MegaROM reaches 256 segments of at most 16 KiB, 4 MiB: the memory it is laid out in
// is that large.
constexpr unsigned LAST_SEGMENT = 255;
constexpr std::size_t ROM_MEMORY_SIZE = std::size_t{LAST_SEGMENT + 1} * 16 * 1024;

// A MegaROM's bank is the number above its addresses' lower 16 bits; its bytes lie at
// 4000-BFFF, 32 KiB. Until the whole input is read they are held by bank and CPU
// address, bank x 8000h + (address - 4000h), in a memory of every bank: 8 MiB. A plain
// ROM's bytes are held there by CPU address.
constexpr unsigned BANKS = LAST_SEGMENT + 1;
constexpr std::uint32_t BANK_BYTES = 0x8000;
constexpr std::size_t BANK_MEMORY_SIZE = std::size_t{BANKS} * BANK_BYTES;

// The mapper's name as --mapper takes it: ascii8, ascii16, konami, konami-scc.
const char *mapper_name(rom_mapper mapper);

// The bytes of a MegaROM's segment: 8 KiB, or 16 KiB for ascii16.
std::uint32_t segment_size(rom_mapper mapper);

// The segments a mapper's chip selects: 32 for konami, 64 for konami-scc, 256 for
// ascii8 and ascii16. A MegaROM holds at most that many segments' bytes.
unsigned segment_limit(rom_mapper mapper);
std::uint32_t rom_limit(rom_mapper mapper);

// What a bank's number counts, in bytes: --bank-unit's, or the mapper's segment size.
std::uint32_t bank_unit(const rom_request &request);

// Where a bank's bytes go in the ROM: the byte at CPU address base to offset, the others
// after it in the order of their addresses. Bank 0's base is 4000 and its offset 0; bank
// n's offset is n x the bank unit, and its base its lowest address rounded down to the
// segment size, so that a bank that fills 16 KiB of 8 KiB segments fills two of them.
struct bank_origin {
  std::uint32_t offset = 0;
  std::uint16_t base = 0;
};
bank_origin origin_of_bank(const rom_request &request, unsigned bank, std::uint16_t lowest);

inline std::uint32_t offset_in_bank(bank_origin origin, std::uint16_t address) {
  return origin.offset + (address - origin.base);
}

// The CPU addresses a record's bytes may lie at: 4000-BFFF, or from 0000 for a plain ROM
// of 48 or 64 KiB.
struct rom_window {
  std::uint16_t low = 0;
  std::uint16_t high = 0;
};
rom_window window_of(const rom_request &request);

// Where the count bytes from address first on (the base added) are held until the
// input is read: a plain ROM's at their CPU address, a MegaROM's by bank and CPU
// address. Returns the fault, with the first byte refused and the window in refused,
// when a byte may not lie there. beyond_ffff: a byte of a plain ROM above FFFF, which
// refused.address names. past_limit: a bank whose first offset lies past what the
// mapper selects.
enum class rom_fault { none, beyond_ffff, outside, fixed_segment, past_limit };
rom_fault hold_rom_bytes(const rom_request &request, std::uint64_t first, unsigned count,
                         std::uint32_t &held_at, cartridge_refusal &refused);

// The ROM that holds the bytes placed from lowest to highest: a plain ROM's first CPU
// address and its size, or a MegaROM's size from offset 0, its highest byte's offset.
struct rom_layout {
  std::uint32_t from = 0; // where its first byte lies in the memory
  std::uint32_t size = 0;
  std::uint16_t start = 0; // the CPU addresses it is read at, for its header
  std::uint16_t end = 0;
};

// lay_out_rom lays the ROM out from its lowest to its highest CPU address, or a
// MegaROM up to its highest offset, whose byte's address highest_at is. False, with the
// refusal filled in, when the size asked is too small for the bytes.
bool lay_out_rom(const rom_request &request, std::uint32_t lowest, std::uint32_t highest,
                 std::uint32_t highest_at, rom_layout &layout, format_refusal &refused);

// The 16 bytes at the ROM's first 4000h or 8000h: AB, then four little-endian words.
struct cartridge_header {
  bool found = false;
  std::uint16_t at = 0;
  std::uint16_t word[4] = {}; // INIT, STATEMENT, DEVICE, TEXT
};

// The header the BIOS finds in the ROM: at 4000, else at 8000, where the ROM is read
// there; a MegaROM's in segment 0, at 4000.
cartridge_header find_header(const rom_request &request, const finished_image &image);

// A MegaROM's bank as the ROM holds it: whether it holds a byte, its lowest and
// highest CPU address, and where its bytes go.
struct bank_place {
  bool used = false;
  std::uint16_t low = 0;
  std::uint16_t high = 0;
  bank_origin origin;
};

// The CPU addresses from which an ascii8 or ascii16 cartridge shows bank 0's bytes
// elsewhere than where they were linked: at power-on it shows segment 0 in every window,
// so its bank 0 bytes from 6000 (ascii8) or 8000 (ascii16) up are not there until the
// start-up code selects their segments. 0 for konami and konami-scc, which show
// segments 0 to 3.
std::uint16_t unshown_at_power_on(rom_mapper mapper);

// What -v tells of a ROM: how many of its bytes are filler, which segments of a MegaROM
// a record wrote to, the header's INIT (0 without one), each bank's place, and the
// lowest and highest bank 0 address that power-on does not show (0 for none).
struct rom_summary {
  std::uint32_t filler = 0;
  std::uint64_t segments[(LAST_SEGMENT + 1) / 64] = {}; // bit s % 64 of word s / 64
  std::uint16_t init = 0;
  bank_place banks[BANKS] = {};
  std::uint16_t unshown_low = 0;
  std::uint16_t unshown_high = 0;
};

// Refuses a ROM whose header is missing or would not start it; false, with the refusal
// filled in.
bool check_rom(const rom_request &request, const finished_image &image, format_refusal &refused);

// Whether the file holds a ROM as pelmo writes it: a size that is a multiple of 8 KiB,
// with the header's ID, AB, at offset 0 or 4000h, or at 8000h in a ROM of 48 or 64 KiB,
// which starts at 0000.
bool holds_rom(const file_head &head);

// The whole ROM; false once a write has failed.
bool write_rom(output_file &output, const finished_image &image);
