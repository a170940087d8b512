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

// --mapper, --rom-size (in KiB; 0 when the size follows the bytes) and --fill.
struct rom_request {
  rom_mapper mapper = rom_mapper::none;
  unsigned size = 0;
  unsigned char fill = 0xFF;
};

// A MegaROM reaches 256 segments of at most 16 KiB; the memory its bytes are placed in
// is that large, and a plain ROM uses its first 64 KiB, indexed by CPU address.
constexpr unsigned LAST_SEGMENT = 255;
constexpr std::size_t ROM_MEMORY_SIZE = std::size_t{LAST_SEGMENT + 1} * 16 * 1024;

// The bytes of a MegaROM's segment: 8 KiB, or 16 KiB for ascii16.
std::uint32_t segment_size(rom_mapper mapper);

// The CPU addresses a record's bytes may lie at: 4000-BFFF, or from 0000 for a plain ROM
// of 48 or 64 KiB.
struct rom_window {
  std::uint16_t low = 0;
  std::uint16_t high = 0;
};
rom_window window_of(const rom_request &request);

// A run of a record's bytes and where it goes: a plain ROM's bytes go to their CPU
// address, a MegaROM's to their offset in the ROM. A record splits in two only where it
// crosses from one segment's window into the next.
struct rom_piece {
  std::uint32_t to = 0;
  std::uint64_t address = 0;
  unsigned count = 0;
};
struct rom_pieces {
  rom_piece piece[2];
  unsigned count = 0;
};

// Where the count bytes from address first on (the base added) go; false, with the
// fault, the first byte refused and the window in refused, when a byte may not lie
// there. beyond_ffff: a byte of a plain ROM above FFFF, which refused.address names.
enum class rom_fault { none, beyond_ffff, outside, fixed_segment, past_last_segment };
rom_fault map_rom_bytes(const rom_request &request, std::uint64_t first, unsigned count,
                        rom_pieces &pieces, cartridge_refusal &refused);

// The ROM that holds the bytes placed from lowest to highest (as map_rom_bytes gave
// them): a plain ROM's first CPU address and its size, or a MegaROM's size from offset 0.
struct rom_layout {
  std::uint32_t from = 0; // where its first byte lies in the memory
  std::uint32_t size = 0;
  std::uint16_t start = 0; // the CPU addresses it is read at, for its header
  std::uint16_t end = 0;
};

// False, with the refusal filled in, when the size asked is too small for the bytes.
bool lay_out_rom(const rom_request &request, std::uint32_t lowest, std::uint32_t highest,
                 rom_layout &layout, format_refusal &refused);

// The 16 bytes at the ROM's first 4000h or 8000h: AB, then four little-endian words.
struct cartridge_header {
  bool found = false;
  std::uint16_t at = 0;
  std::uint16_t word[4] = {}; // INIT, STATEMENT, DEVICE, TEXT
};

// The header the BIOS finds in the ROM: at 4000, else at 8000, where the ROM is read
// there; a MegaROM's in segment 0, at 4000.
cartridge_header find_header(const rom_request &request, const finished_image &image);

// What -v tells of a ROM: how many of its bytes are filler, which segments of a MegaROM
// a record wrote to, and the header's INIT (0 without one).
struct rom_summary {
  std::uint32_t filler = 0;
  std::uint64_t segments[(LAST_SEGMENT + 1) / 64] = {}; // bit s % 64 of word s / 64
  std::uint16_t init = 0;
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
