// The output file, written once a run from the start to the end through one buffer, and
// the steps that open it: whether the name may be written over, and whether the file
// can take an image where it is.
#pragma once

#include "file_refusal.h"

#include <cstddef>
#include <cstdint>

constexpr std::size_t OUTPUT_BUFFER_SIZE = std::size_t{64} * 1024;

// A piece of at least this many bytes goes to the system straight from where it lies,
// after what is buffered, rather than through the buffer: an image held in memory is
// written without a copy of it, and the buffer's pages are not touched for it.
constexpr std::size_t DIRECT_WRITE_SIZE = 4096;

// An output file written through one buffer. `failed` sticks once a write has failed,
// with its errno in `error`; what is buffered after that is dropped. `beside`: the bytes
// go to a new file beside the output's name, which takes the name at the close.
// `owner_only_folder`: the output's folder, when the rename failed as it lets only the
// output's owner replace it.
struct output_file {
  int fd = -1;
  bool failed = false;
  int error = 0;
  std::size_t filled = 0;
  bool beside = false;
  const char *owner_only_folder = nullptr;
  unsigned char data[OUTPUT_BUFFER_SIZE];
};

// What the test of whether pelmo wrote a file that exists reads of it, without reading
// it whole: its size, up to 44 bytes from its start (a WAV's header, the longest of
// pelmo's), and the 2 at 4000h and at 8000h, where a cartridge ROM may have its header.
// Of a file whose size is an MSX disk's (360 or 720 KiB), the first 7 KiB are read: a
// disk's boot sector, FATs and root folder. The bytes the file does not reach are 0;
// first_read counts those read.
constexpr std::size_t FILE_HEAD_SIZE = 44;
constexpr std::size_t DISK_HEAD_SIZE = std::size_t{14} * 512;
constexpr std::uint64_t DISK_SIZES[] = {368640, 737280};
struct file_head {
  std::uint64_t size = 0; // 0: the file is empty
  unsigned char first[DISK_HEAD_SIZE] = {};
  std::size_t first_read = 0;
  unsigned char at_4000[2] = {};
  unsigned char at_8000[2] = {};
};

// The number that count bytes (at most 8) hold, low byte first.
inline std::uint64_t little_endian(const unsigned char *bytes, std::size_t count) {
  std::uint64_t value = 0;
  for (std::size_t k = count; k > 0; --k)
    value = value << 8 | bytes[k - 1];
  return value;
}

// Whether the file that head was read from holds an image as pelmo writes one.
using own_file_test = bool (*)(const file_head &head);

// The output as the command line names it, and which existing file may be replaced: an
// empty one, one that own_file takes for pelmo's (none when it is null), and with force
// any plain file.
struct output_request {
  const char *name = nullptr;
  own_file_test own_file = nullptr;
  bool force = false;
};

// Creates the file or truncates it, where it is; "-" is the standard output. False, with
// errno set, when it cannot.
bool open_output(output_file &output, const char *path);

// Opens the output the request names. A name of a descriptor ("-", /dev/stdout,
// /dev/fd/N) is a copy of that descriptor, written where it stands. A plain file named
// by its path, or a name of none yet, is written beside its name (its links followed),
// keeping its permission bits; it must be empty or pelmo's, unless forced, and never
// Intel HEX text unless forced. Anything else is written where it is. An output written
// where it is must not be a terminal, nor a file the image would follow other bytes
// in: open for appending, or on Windows holding bytes. False, with the refusal filled
// in, when the output is refused or cannot be opened.
bool open_output_file(output_file &output, const output_request &request, file_refusal &refused);

// Whether the output, open under the name given, is the standard output, which
// --verbose's line must keep out of: never a new file beside the output's name, else as
// is_standard_output tells.
bool on_standard_output(const output_file &output, const char *name);

// Writes out what is buffered and closes, then gives a new file beside the output the
// output's name; false when a write, the close or the rename failed, with the errno in
// `error`, and the new file is then removed.
bool close_output(output_file &output);

// Closes the output after a failure: a new file beside it is removed, and the output's
// name keeps what it held.
void discard_output(output_file &output);

// Writes out what is buffered; false once a write has failed.
bool flush_output(output_file &output);

// Room for bytes more in the buffer, writing it out first where it lacks it; false once
// a write has failed.
inline bool reserve(output_file &output, std::size_t bytes) {
  return !output.failed && (OUTPUT_BUFFER_SIZE - output.filled >= bytes || flush_output(output));
}

// Copies size bytes to the output, writing the buffer out each time it fills; a piece of
// DIRECT_WRITE_SIZE bytes or more is written out from bytes itself, after the buffer.
// False once a write has failed.
bool write_bytes(output_file &output, const unsigned char *bytes, std::size_t size);

// A write to the output failed, or the rename into place: the failure of the run, with
// the system's reason, and the folder where the folder keeps the output to its owner.
inline bool write_failed(file_refusal &result, const output_file &output) {
  result.status = output.owner_only_folder ? file_failure::owner_only : file_failure::write_error;
  result.error = output.error;
  result.folder = output.owner_only_folder;
  return false;
}
