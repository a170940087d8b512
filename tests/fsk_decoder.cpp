// The tests' tape reader: runs of equal samples, then the block structure over them.
#include "fsk_decoder.h"

namespace {

// Goes from the highest byte down, so 44 AC 00 00 gives 0xAC44, or 44100. The cast keeps a byte of
// 0x80 or more from being sign-extended over the others.
std::uint32_t little_endian(const std::string &bytes, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int k = size - 1; k >= 0; --k)
    value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(k)]);
  return value;
}

// A run of equal levels: the silence, or one half of a cycle.
struct run {
  bool silent;
  std::size_t length;
};

// Neighbouring runs differ in level, so two silences never adjoin. A bad sample ends the split and
// sets fault, which keeps decode_tape from reading any block.
std::vector<run> runs_of(const std::string &samples, std::string &fault) {
  std::vector<run> runs;
  for (std::size_t at = 0; at < samples.size();) {
    const auto value = static_cast<unsigned char>(samples[at]);
    if (value != 128 && value != 32 && value != 224) {
      fault = "sample " + std::to_string(at) + " is " + std::to_string(value);
      return runs;
    }
    std::size_t end = at;
    while (end < samples.size() && samples[end] == samples[at])
      ++end;
    runs.push_back({value == 128, end - at});
    at = end;
  }
  return runs;
}

// Holds the runs by reference, so the vector must outlive it.
struct reader {
  const std::vector<run> &runs;
  std::size_t next = 0;
  std::string fault;

  bool at_half(std::size_t length) const {
    return next < runs.size() && !runs[next].silent && runs[next].length == length;
  }
  // Takes count halves of the length, or notes the fault.
  bool take(std::size_t count, std::size_t length, const char *what) {
    // On a mismatch next stays at the run that did not fit, the one the fault names.
    for (std::size_t k = 0; k < count; ++k, ++next)
      if (!at_half(length)) {
        fault = std::string(what) + " at run " + std::to_string(next);
        return false;
      }
    return true;
  }
};

bool read_byte(reader &in, std::size_t half, std::string &bytes) {
  if (!in.take(2, 2 * half, "start bit"))
    return false;
  unsigned byte = 0;
  for (unsigned bit = 0; bit < 8; ++bit) {
    // The first half alone picks the bit, and take then checks all its halves. With a half of 4
    // samples, a run of 4 means a 1 and wants four such runs; anything else must be two runs of 8.
    const bool one = in.at_half(half);
    if (!(one ? in.take(4, half, "1 bit") : in.take(2, 2 * half, "0 bit")))
      return false;
    byte |= (one ? 1u : 0u) << bit;
  }
  if (!in.take(8, half, "stop bits"))
    return false;
  // Added only once the stop bits fit, so a broken byte leaves nothing in bytes.
  bytes += static_cast<char>(byte);
  return true;
}

} // namespace

// The offsets are fixed: the data chunk is taken to follow a 16-byte fmt chunk directly.
wav_header read_wav_header(const std::string &file) {
  wav_header header;
  header.riff = file.substr(0, 4);
  header.riff_size = little_endian(file, 4, 4);
  header.wave = file.substr(8, 4);
  header.fmt = file.substr(12, 4);
  header.fmt_size = little_endian(file, 16, 4);
  header.format = little_endian(file, 20, 2);
  header.channels = little_endian(file, 22, 2);
  header.sample_rate = little_endian(file, 24, 4);
  header.byte_rate = little_endian(file, 28, 4);
  header.block_align = little_endian(file, 32, 2);
  header.bits = little_endian(file, 34, 2);
  header.data = file.substr(36, 4);
  header.data_size = little_endian(file, 40, 4);
  return header;
}

decoded_tape decode_tape(const std::string &samples) {
  decoded_tape tape;
  const std::vector<run> runs = runs_of(samples, tape.fault);
  reader in{runs, 0, {}};
  while (tape.fault.empty() && in.next < runs.size()) {
    if (!runs[in.next].silent) {
      tape.fault = "no silence at run " + std::to_string(in.next);
      break;
    }
    const std::size_t silence = runs[in.next++].length;
    if (in.next == runs.size()) {
      tape.silence_after = silence;
      break;
    }
    tape_block block;
    block.silence = silence;
    // The run after a silence is a wave, and its length becomes the unit for the whole block.
    block.half_cycle = runs[in.next].length;
    std::size_t halves = 0;
    while (in.at_half(block.half_cycle)) {
      ++halves;
      ++in.next;
    }
    block.header_cycles = halves / 2;
    // A double-length half announces another byte; any other run ends the block without a fault
    // here, and the outer loop then demands silence.
    while (in.at_half(2 * block.half_cycle) && read_byte(in, block.half_cycle, block.bytes)) {
    }
    tape.fault = in.fault;
    // Seven halves would give 3 cycles and this fault, which replaces one from the bytes. The
    // block is kept either way.
    if (halves % 2 != 0)
      tape.fault = "a header of an odd number of halves";
    tape.blocks.push_back(block);
  }
  return tape;
}
