// The output file: one buffer over a file descriptor, written out when full and at the
// close.
#include "output_file.h"

#include "file_beside.h"
#include "file_name.h"
#include "same_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

// Hands size bytes from `from` on to the system, in as many writes as it takes them in;
// false once a write has failed.
bool write_out(output_file &output, const unsigned char *from, std::size_t size) {
  const unsigned char *end = from + size;
  while (!output.failed && from < end) {
    const long wrote =
        static_cast<long>(::write(output.fd, from, static_cast<unsigned>(end - from)));
    if (wrote < 0 && errno == EINTR)
      continue;
    // A write that takes nothing would loop for ever; count it as a failure, with no
    // reason of the system's but a fault of the device.
    output.failed = wrote <= 0;
    if (output.failed)
      output.error = wrote < 0 ? errno : EIO;
    from += wrote > 0 ? wrote : 0;
  }
  return !output.failed;
}

// The output's state for a file just opened on fd.
bool start_output(output_file &output, int fd, bool beside) {
  output.fd = fd;
  output.failed = false;
  output.error = 0;
  output.filled = 0;
  output.beside = beside && fd >= 0;
  output.owner_only_folder = nullptr;
  return fd >= 0;
}

bool refuse(file_refusal &refused, file_failure status, int error = 0) {
  refused.status = status;
  refused.error = error;
  return false;
}

bool is_terminal(int fd) {
#if defined(_WIN32)
  // The C library takes every character device for a terminal, the null device too.
  DWORD mode = 0;
  return GetConsoleMode(reinterpret_cast<HANDLE>(_get_osfhandle(fd)), &mode) != 0;
#else
  return ::isatty(fd) != 0;
#endif
}

#if defined(_WIN32)
// The bytes that a file on the output already holds, or its offset where that lies
// further: 0 for an output that is no file. A shell's >> leaves no mark on a Windows
// handle: cmd's puts the offset at the file's end, and wine's, from a POSIX shell, keeps
// it at 0 and has each write appended.
std::uint64_t bytes_held(int fd) {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  LARGE_INTEGER size{};
  LARGE_INTEGER offset{};
  if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileSizeEx(handle, &size) ||
      !SetFilePointerEx(handle, LARGE_INTEGER{}, &offset, FILE_CURRENT))
    return 0;
  return static_cast<std::uint64_t>(std::max(size.QuadPart, offset.QuadPart));
}
#endif

// Whether an output opened where it is can take an image: not a terminal, which would
// show the binary, nor a file where the image would follow other bytes: on POSIX systems
// one open for appending, on Windows one that holds bytes. False, with the refusal
// filled in, when it cannot.
bool fit_output(int fd, file_refusal &refused) {
  if (is_terminal(fd))
    return refuse(refused, file_failure::output_terminal);
#if defined(_WIN32)
  refused.held = bytes_held(fd);
  if (refused.held > 0)
    return refuse(refused, file_failure::output_holds_bytes);
#else
  // fd was opened just now: F_GETFL, which fails only on a descriptor that is not open,
  // gives its flags.
  if (fcntl(fd, F_GETFL) & O_APPEND)
    return refuse(refused, file_failure::output_appending);
#endif
  return true;
}

// The output just opened where it is, kept when it can take an image, else closed.
bool keep_if_fit(output_file &output, file_refusal &refused) {
  if (fit_output(output.fd, refused))
    return true;
  ::close(output.fd);
  output.fd = -1;
  return false;
}

// An output that is written where it is: a device, a FIFO, a socket.
bool open_where_it_is(output_file &output, const char *path, file_refusal &refused) {
  if (!open_output(output, path))
    return refuse(refused, file_failure::output_open, errno);
  return keep_if_fit(output, refused);
}

// An output that a descriptor already open stands for, written where it is: the
// standard output, /dev/fd/N.
bool open_descriptor(output_file &output, int descriptor, file_refusal &refused) {
  if (!start_output(output, copy_descriptor(descriptor), false))
    return refuse(refused, file_failure::output_open, errno);
  return keep_if_fit(output, refused);
}

// The size of the file open on fd; false, with errno set, when the system cannot tell.
bool size_of_file(int fd, std::uint64_t &size) {
#if defined(_WIN32)
  struct _stat64 info {};
  const bool known = ::_fstat64(fd, &info) == 0;
#else
  struct stat info {};
  const bool known = ::fstat(fd, &info) == 0;
#endif
  size = known ? static_cast<std::uint64_t>(info.st_size) : 0;
  return known;
}

// The 2 bytes at offset, where the file of size bytes reaches them; they stay 0 where it
// does not, or where they cannot be read, which only refuses the file.
void read_pair(int fd, std::uint64_t size, long offset, unsigned char (&bytes)[2]) {
  if (size < static_cast<std::uint64_t>(offset) + sizeof bytes)
    return;
  if (::lseek(fd, offset, SEEK_SET) != offset ||
      static_cast<long>(::read(fd, bytes, sizeof bytes)) != static_cast<long>(sizeof bytes))
    bytes[0] = bytes[1] = 0;
}

// The first bytes of the file of size bytes open on fd: a disk's first sectors, or
// FILE_HEAD_SIZE bytes. False, with errno set, when they cannot be read.
bool read_first(int fd, file_head &head) {
  std::size_t wanted = FILE_HEAD_SIZE;
  for (const std::uint64_t disk : DISK_SIZES)
    wanted = head.size == disk ? DISK_HEAD_SIZE : wanted;
  const long got = static_cast<long>(::read(fd, head.first, static_cast<unsigned>(wanted)));
  head.first_read = got > 0 ? static_cast<std::size_t>(got) : 0;
  return got >= 0;
}

// The head of the plain file at path, opened for writing too (but not truncated), as the
// run must be able to write it. Without a look at its bytes, it is opened for writing
// alone. False, with errno set, when it cannot be opened so, or its size or first bytes
// cannot be read.
bool read_head(const char *path, bool look, file_head &head) {
  const int fd = open_file(path, look ? O_RDWR : O_WRONLY, 0);
  if (fd < 0)
    return false;
  const bool read = !look || (size_of_file(fd, head.size) && read_first(fd, head));
  if (read && look) {
    read_pair(fd, head.size, 0x4000, head.at_4000);
    read_pair(fd, head.size, 0x8000, head.at_8000);
  }
  const int error = errno;
  ::close(fd);
  errno = error;
  return read;
}

// Whether the existing plain file at path may be replaced by this run's image: one that
// this process may write, and that is empty or pelmo's, or any with --force.
bool may_replace(const char *path, const output_request &request, file_refusal &refused) {
  file_head head;
  if (!read_head(path, !request.force, head))
    return refuse(refused, file_failure::output_open, errno);
  if (request.force || head.size == 0)
    return true;
  // An Intel HEX file in the output's place is more likely an input given in the wrong
  // place than an image to replace.
  if (head.first[0] == ':')
    return refuse(refused, file_failure::output_holds_hex);
  if (!request.own_file || !request.own_file(head))
    return refuse(refused, file_failure::output_not_own);
  return true;
}

} // namespace

bool open_output(output_file &output, const char *path) {
  return start_output(output, open_file(path, O_WRONLY | O_CREAT | O_TRUNC, 0666), false);
}

bool open_output_file(output_file &output, const output_request &request, file_refusal &refused) {
  output.fd = -1;
  const int descriptor = output_descriptor(request.name);
  if (descriptor >= 0)
    return open_descriptor(output, descriptor, refused);
  // What the name leads to, as the system follows its links: a link of /dev/fd to a
  // pipe holds "pipe:[N]", no name to follow. A name that leads to no plain file is
  // opened as it is given.
  unsigned mode = 0;
  const name_kind kind = kind_of_name(request.name, mode);
  const int error = errno;
  if (kind == name_kind::other)
    return open_where_it_is(output, request.name, refused);
  const char *path = follow_links(request.name);
  if (!path)
    return refuse(refused, file_failure::output_open, errno);
  if (kind == name_kind::none && error != ENOENT)
    return refuse(refused, file_failure::output_open, error);
  if (kind == name_kind::plain && !may_replace(path, request, refused))
    return false;
  bool folder_refused = false;
  const int fd =
      make_file_beside(kind == name_kind::plain ? mode : new_file_mode(), &folder_refused);
  if (start_output(output, fd, true))
    return true;
  if (!folder_refused)
    return refuse(refused, file_failure::output_open, errno);
  refuse(refused, file_failure::folder_refused, errno);
  refused.folder = output_folder();
  return false;
}

bool on_standard_output(const output_file &output, const char *name) {
  return !output.beside && is_standard_output(name, output.fd);
}

// flush_output writes out the bytes the buffer holds. Out of line: 89,919 fewer
// instructions on the typical image as a WAV (6,788,011 called, 6,877,930 inlined into
// write_bytes and reserve, which the WAV's writer calls for each byte and bit).
[[gnu::noinline]] bool flush_output(output_file &output) {
  const std::size_t filled = output.filled;
  output.filled = 0;
  return write_out(output, output.data, filled);
}

bool close_output(output_file &output) {
  if (output.fd < 0)
    return false;
  const bool flushed = flush_output(output);
  const bool closed = ::close(output.fd) == 0;
  if (flushed && !closed)
    output.error = errno;
  output.fd = -1;
  if (!output.beside)
    return flushed && closed;
  output.beside = false;
  if (!flushed || !closed) {
    remove_file_beside();
    return false;
  }
  if (!put_file_in_place()) {
    output.error = errno;
    if ((output.error == EPERM || output.error == EACCES) && folder_keeps_output_to_owner())
      output.owner_only_folder = output_folder();
    return false;
  }
  return true;
}

void discard_output(output_file &output) {
  if (output.fd >= 0)
    ::close(output.fd);
  output.fd = -1;
  if (output.beside)
    remove_file_beside();
  output.beside = false;
}

bool write_bytes(output_file &output, const unsigned char *bytes, std::size_t size) {
  if (size >= DIRECT_WRITE_SIZE)
    return flush_output(output) && write_out(output, bytes, size);
  while (size > 0) {
    if (!reserve(output, 1))
      return false;
    const std::size_t piece = std::min(size, OUTPUT_BUFFER_SIZE - output.filled);
    std::memcpy(output.data + output.filled, bytes, piece);
    output.filled += piece;
    bytes += piece;
    size -= piece;
  }
  return !output.failed;
}
