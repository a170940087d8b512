// Same-file test: by device and inode on POSIX systems, by volume and file index on
// Windows. A hard link or a symbolic link to the input names the same file.
#include "same_file.h"

#if defined(_WIN32)
#include "file_name.h"

#include <io.h>
#include <string>
#include <windows.h>

bool is_same_file(int fd, const char *path) {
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
  BY_HANDLE_FILE_INFORMATION open_file{};
  BY_HANDLE_FILE_INFORMATION named{};
  const bool known = GetFileInformationByHandle(open_handle, &open_file) &&
                     GetFileInformationByHandle(named_handle, &named);
  CloseHandle(named_handle);
  return known && open_file.dwVolumeSerialNumber == named.dwVolumeSerialNumber &&
         open_file.nFileIndexHigh == named.nFileIndexHigh &&
         open_file.nFileIndexLow == named.nFileIndexLow;
}

#else
#include <sys/stat.h>

bool is_same_file(int fd, const char *path) {
  struct stat open_file {};
  struct stat named {};
  if (fstat(fd, &open_file) != 0 || stat(path, &named) != 0)
    return false;
  return open_file.st_dev == named.st_dev && open_file.st_ino == named.st_ino;
}

#endif
