// Same-file test: by device and inode on POSIX systems, by volume and file index on
// Windows. A hard link or a symbolic link to the input names the same file.
#include "same_file.h"

#include "file_name.h"

bool names_standard_output(const char *name) {
  return output_descriptor(name) == 1;
}

#if defined(_WIN32)

#include <io.h>
#include <string>
#include <windows.h>

namespace {

bool same_handles(HANDLE open_handle, HANDLE named_handle) {
  BY_HANDLE_FILE_INFORMATION open_file{};
  BY_HANDLE_FILE_INFORMATION named{};
  return GetFileInformationByHandle(open_handle, &open_file) &&
         GetFileInformationByHandle(named_handle, &named) &&
         open_file.dwVolumeSerialNumber == named.dwVolumeSerialNumber &&
         open_file.nFileIndexHigh == named.nFileIndexHigh &&
         open_file.nFileIndexLow == named.nFileIndexLow;
}

// Whether fd is open on the file of the standard output; false when either cannot be
// looked up, as for a pipe or a console.
bool same_as_standard_output(int fd) {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  const auto standard = reinterpret_cast<HANDLE>(_get_osfhandle(1));
  return handle != INVALID_HANDLE_VALUE && standard != INVALID_HANDLE_VALUE &&
         same_handles(handle, standard);
}

} // namespace

bool is_standard_output(const char *name, int fd) {
  if (names_standard_output(name))
    return true;
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  const auto standard = reinterpret_cast<HANDLE>(_get_osfhandle(1));
  BY_HANDLE_FILE_INFORMATION open_file{};
  BY_HANDLE_FILE_INFORMATION standard_file{};
  if (handle == INVALID_HANDLE_VALUE || standard == INVALID_HANDLE_VALUE ||
      !GetFileInformationByHandle(handle, &open_file) ||
      !GetFileInformationByHandle(standard, &standard_file))
    return true;
  return same_handles(handle, standard);
}

bool is_same_file(int fd, const char *path) {
  if (names_standard_output(path))
    return same_as_standard_output(fd);
  const auto open_handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (open_handle == INVALID_HANDLE_VALUE)
    return false;
  // No access rights asked: only the file's identity is read. Backup semantics let a
  // folder be opened too.
  const std::u16string wide = utf16_from_wtf8(path);
  const HANDLE named_handle =
      CreateFileW(reinterpret_cast<const wchar_t *>(wide.c_str()), 0,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                  FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (named_handle == INVALID_HANDLE_VALUE)
    return false;
  const bool same = same_handles(open_handle, named_handle);
  CloseHandle(named_handle);
  return same;
}

#else
#include <sys/stat.h>

namespace {

bool same_files(const struct stat &one, const struct stat &other) {
  return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

} // namespace

bool is_standard_output(const char *name, int fd) {
  if (names_standard_output(name))
    return true;
  struct stat open_file {};
  struct stat standard {};
  return fstat(fd, &open_file) != 0 || fstat(1, &standard) != 0 || same_files(open_file, standard);
}

bool is_same_file(int fd, const char *path) {
  struct stat open_file {};
  struct stat named {};
  const int descriptor = output_descriptor(path);
  const int found = descriptor >= 0 ? fstat(descriptor, &named) : stat(path, &named);
  return fstat(fd, &open_file) == 0 && found == 0 && S_ISREG(open_file.st_mode) &&
         same_files(open_file, named);
}

#endif
