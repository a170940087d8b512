// A small reader of tape WAV files for the tests, written from the tape format and not
// from the writer: the RIFF header's fields, and the samples read back into blocks by
// the lengths of their half-cycles.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The fields of a 44-byte RIFF/WAVE header, as they stand in the file.
struct wav_header {
  std::string riff, wave, fmt, data;
  std::uint32_t riff_size = 0, fmt_size = 0, sample_rate = 0, byte_rate = 0, data_size = 0;
  unsigned format = 0, channels = 0, block_align = 0, bits = 0;
};

// The header of file (at least 44 bytes).
wav_header read_wav_header(const std::string &file);

// One block as the sound carries it: the silence before it, its header's cycles (all of
// one length), the samples of a half-cycle of those, and its bytes.
struct tape_block {
  std::size_t silence = 0;
  std::size_t header_cycles = 0;
  std::size_t half_cycle = 0;
  std::string bytes;
};

struct decoded_tape {
  std::vector<tape_block> blocks;
  std::size_t silence_after = 0;
  // Empty when every sample was taken; else what stopped the reading, and where.
  std::string fault;
};

// Reads 8-bit unsigned samples: 128 is silence, 32 and 224 the two levels of a square
// wave. A header is a run of half-cycles of one length S; each byte a start bit (two
// halves of 2S), eight bits low bit first (a 0 two halves of 2S, a 1 four of S) and two
// stop bits (eight halves of S).
decoded_tape decode_tape(const std::string &samples);
