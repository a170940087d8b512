// The tape as sound: a WAV file (PCM, mono, 8-bit) that a sound card or a phone plays
// into an MSX's cassette input, and that emulators load. The bits are FSK: at 1200
// baud a 0 is one cycle of 1200 Hz and a 1 two cycles of 2400 Hz; at 2400 baud the
// frequencies are doubled.
#pragma once

#include "finished_image.h"
#include "output_file.h"
#include "tape_name.h"

#include <cstdint>

// 48,000 samples a second make every half-cycle of both speeds a whole number of
// samples: 20 (1200 Hz), 10 (2400 Hz) and 5 (4800 Hz). 43,200 would give 4.5 at 4800 Hz.
constexpr unsigned WAV_SAMPLE_RATE = 48000;
constexpr std::size_t WAV_HEADER_SIZE = 44;
// Square waves at three quarters of full scale about the unsigned centre, 128.
constexpr unsigned char WAV_SILENCE = 128;
constexpr unsigned char WAV_LOW = 128 - 96;
constexpr unsigned char WAV_HIGH = 128 + 96;
// A second of silence before each header and after the last byte.
constexpr std::size_t WAV_SILENCE_SAMPLES = WAV_SAMPLE_RATE;

// The samples of a header, long (before the file header block) or short (before the
// data block): 16,000 or 4,000 cycles at 2400 Hz, at 1200 baud; twice as many cycles,
// of half the length, at 2400 baud: the same time.
constexpr std::size_t LONG_HEADER_SAMPLES = std::size_t{16000} * 20;
constexpr std::size_t SHORT_HEADER_SAMPLES = std::size_t{4000} * 20;

// The samples of a bit (a start bit, 8 data bits, 2 stop bits make a byte).
constexpr std::size_t bit_samples(unsigned baud) {
  return WAV_SAMPLE_RATE / baud;
}

// The WAV file's size, header included, for size data bytes at baud.
std::uint64_t wav_file_size(std::size_t size, unsigned baud);

// How long the WAV plays, in seconds.
double wav_seconds(std::size_t size, unsigned baud);

// Whether the file holds a WAV as pelmo writes it: its header, of PCM, mono, 8-bit
// samples at WAV_SAMPLE_RATE, its RIFF size the file's less 8 and its data chunk's the
// RIFF size less 36.
bool holds_wav(const file_head &head);

// Writes the binary file of the image, named name, at baud (1200 or 2400); false once a
// write has failed.
bool write_wav(output_file &output, const char (&name)[TAPE_NAME_SIZE], const finished_image &image,
               unsigned baud);
