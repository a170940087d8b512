// File names, for every part of the program that opens or names a file: on POSIX
// systems they are the bytes the system gives; on Windows its UTF-16 names in WTF-8.
// "-" names the standard input or output, as with other tools; a file named "-" is
// given as "./-".
#pragma once

#include "wtf8.h"

#include <cstddef>
#include <cstdint>

// Whether name is "-", the standard input or output.
bool is_standard_stream(const char *name);

// The open descriptor an output's name stands for: 1 for "-" and /dev/stdout, and on
// POSIX systems N for /dev/fd/N (and on Linux /proc/self/fd/N), N a number as the
// system writes it, without a sign or a leading 0. -1 for any other name.
int output_descriptor(const char *name);

// A copy of the open descriptor fd, in binary mode, which the caller closes without
// closing fd; -1, with errno set, when fd is not open.
int copy_descriptor(int fd);

// Opens a file by name, with the flags and mode of POSIX open, and always in binary mode,
// so that no system translates the bytes; "-" gives a descriptor of its own on the
// standard input, when opened for reading, or on the standard output. -1 on failure.
int open_file(const char *name, int flags, int mode);

// What a name is, through links: no file (errno set), a plain file, whose permission
// bits go into mode, or a file of another kind (a folder, a device, a FIFO, a socket).
enum class name_kind { none, plain, other };
name_kind kind_of_name(const char *name, unsigned &mode);

// The time of the last change of the plain file open on fd, in seconds since 1970 (UTC);
// false for another kind of file (a pipe, a terminal), or where the system cannot tell.
bool modification_time(int fd, std::int64_t &seconds);

// base_name_at is where the base name of a path begins: after the last slash, and on
// Windows after the last backslash or a drive's colon too; elsewhere those are letters
// of a name.
std::size_t base_name_at(const char *name);
