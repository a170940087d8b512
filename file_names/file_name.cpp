// Opening files by name: by the bytes on POSIX systems, by the UTF-16 name that the
// WTF-8 string carries on Windows; "-" by a copy of the standard stream's descriptor,
// which the caller closes as it closes any file without closing the stream itself.
#include "file_name.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

#ifndef O_BINARY
#define O_BINARY 0
#endif

bool is_standard_stream(const char *name) {
  return std::strcmp(name, "-") == 0;
}

#if !defined(_WIN32)
namespace {

// The number that name holds after prefix, as the system writes a descriptor's; -1 when
// name is no such number after prefix.
int number_after(const char *name, const char *prefix) {
  const std::size_t length = std::strlen(prefix);
  if (std::strncmp(name, prefix, length) != 0)
    return -1;
  const char *digits = name + length;
  if (digits[0] == '\0' || (digits[0] == '0' && digits[1] != '\0'))
    return -1;
  int number = 0;
  // A number past INT_MAX is no descriptor either.
  for (const char *at = digits; *at; ++at) {
    const int digit = *at - '0';
    if (digit < 0 || digit > 9 || number > (INT_MAX - digit) / 10)
      return -1;
    number = number * 10 + digit;
  }
  return number;
}

} // namespace
#endif

int output_descriptor(const char *name) {
  if (is_standard_stream(name) || std::strcmp(name, "/dev/stdout") == 0)
    return 1;
#if defined(_WIN32)
  return -1;
#elif defined(__linux__)
  const int number = number_after(name, "/dev/fd/");
  return number >= 0 ? number : number_after(name, "/proc/self/fd/");
#else
  return number_after(name, "/dev/fd/");
#endif
}

int copy_descriptor(int fd) {
#if defined(_WIN32)
  const int copy = ::_dup(fd);
  if (copy >= 0)
    ::_setmode(copy, O_BINARY);
  return copy;
#else
  return ::dup(fd);
#endif
}

int open_file(const char *name, int flags, int mode) {
  if (is_standard_stream(name))
    return copy_descriptor((flags & (O_WRONLY | O_RDWR)) != 0 ? 1 : 0);
#if defined(_WIN32)
  const std::u16string wide = utf16_from_wtf8(name);
  return ::_wopen(reinterpret_cast<const wchar_t *>(wide.c_str()), flags | O_BINARY, mode);
#else
  return ::open(name, flags | O_BINARY, mode);
#endif
}

#if defined(_WIN32)
// Windows' devices (NUL, CON, COM1) are no files the C library's stat knows: the file is
// opened, without access rights, and its type asked.
name_kind kind_of_name(const char *name, unsigned &mode) {
  mode = 0;
  const std::u16string wide = utf16_from_wtf8(name);
  const HANDLE handle = CreateFileW(reinterpret_cast<const wchar_t *>(wide.c_str()), 0,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    errno = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? ENOENT : EACCES;
    return name_kind::none;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  const bool plain = GetFileType(handle) == FILE_TYPE_DISK &&
                     GetFileInformationByHandle(handle, &info) &&
                     !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  CloseHandle(handle);
  return plain ? name_kind::plain : name_kind::other;
}
#else
name_kind kind_of_name(const char *name, unsigned &mode) {
  struct stat info {};
  if (::stat(name, &info) != 0)
    return name_kind::none;
  mode = static_cast<unsigned>(info.st_mode) & 07777;
  return S_ISREG(info.st_mode) ? name_kind::plain : name_kind::other;
}
#endif

bool modification_time(int fd, std::int64_t &seconds) {
#if defined(_WIN32)
  struct _stat64 info {};
  if (::_fstat64(fd, &info) != 0 || (info.st_mode & _S_IFMT) != _S_IFREG)
    return false;
#else
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    return false;
#endif
  seconds = static_cast<std::int64_t>(info.st_mtime);
  return true;
}

std::size_t base_name_at(const char *name) {
#if defined(_WIN32)
  std::size_t at = 0;
  for (std::size_t k = 0; name[k]; ++k)
    if (name[k] == '/' || name[k] == '\\' || (k == 1 && name[k] == ':'))
      at = k + 1;
  return at;
#else
  const char *slash = std::strrchr(name, '/');
  return slash ? static_cast<std::size_t>(slash - name) + 1 : 0;
#endif
}
