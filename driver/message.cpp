// Messages on a Windows console, where bytes would pass through the console's code page
// and lose every character outside it; elsewhere a plain write of the bytes.
#include "message.h"

#if defined(_WIN32)
#include "file_name.h"

#include <io.h>
#include <string>
#include <windows.h>

namespace {

// The console behind the stream, or null when the stream goes to a file or a pipe.
HANDLE console_of(std::FILE *stream) {
  const int fd = _fileno(stream);
  if (fd < 0 || !_isatty(fd))
    return nullptr;
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) ? handle : nullptr;
}

} // namespace

void put_message(std::FILE *messages, const char *before, const char *name, const char *after) {
  const std::string whole = std::string(before) + name + after;
  const HANDLE console = console_of(messages);
  if (!console) {
    std::fputs(whole.c_str(), messages);
    return;
  }
  std::fflush(messages);
  const std::u16string wide = utf16_from_wtf8(whole);
  DWORD written = 0;
  WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
}

#else

void put_message(std::FILE *messages, const char *before, const char *name, const char *after) {
  std::fputs(before, messages);
  std::fputs(name, messages);
  std::fputs(after, messages);
}

#endif

int answer(std::FILE *answers, std::FILE *messages, const char *text, const char *variable,
           const char *rest) {
  put_message(answers, text, variable, rest);
  if (std::ferror(answers) || std::fflush(answers) != 0) {
    put_message(messages, "File write error.\n");
    return 1;
  }
  return 0;
}
