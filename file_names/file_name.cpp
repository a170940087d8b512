// Opening files by name: by the bytes on POSIX systems, by the UTF-16 name that the
// WTF-8 string carries on Windows.
#include "file_name.h"

#include <fcntl.h>
#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

#ifndef O_BINARY
#define O_BINARY 0
#endif

int open_file(const char *name, int flags, int mode) {
#if defined(_WIN32)
  const std::u16string wide = utf16_from_wtf8(name);
  return ::_wopen(reinterpret_cast<const wchar_t *>(wide.c_str()), flags | O_BINARY, mode);
#else
  return ::open(name, flags | O_BINARY, mode);
#endif
}
