// Opening files by name: by the bytes on POSIX systems, by the UTF-16 name that the
// WTF-8 string carries on Windows; "-" by a copy of the standard stream's descriptor,
// which the caller closes as it closes any file without closing the stream itself.
#include "file_name.h"

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

#ifndef O_BINARY
#define O_BINARY 0
#endif

bool is_standard_stream(const char *name) {
  return std::strcmp(name, "-") == 0;
}

int open_file(const char *name, int flags, int mode) {
  if (is_standard_stream(name)) {
    const int stream = (flags & (O_WRONLY | O_RDWR)) != 0 ? 1 : 0;
#if defined(_WIN32)
    const int fd = ::_dup(stream);
    if (fd >= 0)
      ::_setmode(fd, O_BINARY);
    return fd;
#else
    return ::dup(stream);
#endif
  }
#if defined(_WIN32)
  const std::u16string wide = utf16_from_wtf8(name);
  return ::_wopen(reinterpret_cast<const wchar_t *>(wide.c_str()), flags | O_BINARY, mode);
#else
  return ::open(name, flags | O_BINARY, mode);
#endif
}

bool is_plain_file(const char *name) {
  if (is_standard_stream(name))
    return false;
#if defined(_WIN32)
  const std::u16string wide = utf16_from_wtf8(name);
  struct _stat64 info {};
  return ::_wstat64(reinterpret_cast<const wchar_t *>(wide.c_str()), &info) == 0 &&
         (info.st_mode & _S_IFMT) == _S_IFREG;
#else
  struct stat info {};
  return ::stat(name, &info) == 0 && S_ISREG(info.st_mode);
#endif
}

name_kind kind_of_name(const char *name, unsigned &mode) {
#if defined(_WIN32)
  const std::u16string wide = utf16_from_wtf8(name);
  struct _stat64 info {};
  if (::_wstat64(reinterpret_cast<const wchar_t *>(wide.c_str()), &info) != 0)
    return name_kind::none;
  mode = static_cast<unsigned>(info.st_mode) & 0777;
  return (info.st_mode & _S_IFMT) == _S_IFREG ? name_kind::plain : name_kind::other;
#else
  struct stat info {};
  if (::stat(name, &info) != 0)
    return name_kind::none;
  mode = static_cast<unsigned>(info.st_mode) & 07777;
  return S_ISREG(info.st_mode) ? name_kind::plain : name_kind::other;
#endif
}
