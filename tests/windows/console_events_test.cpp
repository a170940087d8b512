// Runs one case of the new file beside the output on Windows, in the current folder,
// which holds out.bin: the new file made for out.bin and some bytes written to it, then
// the case's event given to the console's control handler, or its signal raised, both
// in this process, as wine sends neither. compare_under_wine.sh runs each case and
// checks the status and what the folder holds.
//   break, close, ctrl_c: the handler given CTRL_BREAK_EVENT, CTRL_CLOSE_EVENT or
//     CTRL_C_EVENT must answer 0; the file is then closed, and status 0;
//   in_place_break: the new file renamed over out.bin first, then CTRL_BREAK_EVENT;
//   SIGBREAK, SIGINT, SIGTERM: the signal raised must end the process, status 3.
// Status 2: no new file was made; 4: the handler answered 1, or the signal let the
// process go on.
#include "file_beside.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <io.h>
#include <windows.h>

namespace {

// Whether the folder holds a new file beside out.bin.
bool new_file_there() {
  WIN32_FIND_DATAA found;
  const HANDLE search = FindFirstFileA(".out.bin.??????", &found);
  const bool there = search != INVALID_HANDLE_VALUE;
  if (there)
    FindClose(search);
  return there;
}

// The event that a case gives the handler, or -1 for none.
long event_of(const char *name) {
  if (std::strcmp(name, "break") == 0 || std::strcmp(name, "in_place_break") == 0)
    return CTRL_BREAK_EVENT;
  if (std::strcmp(name, "close") == 0)
    return CTRL_CLOSE_EVENT;
  if (std::strcmp(name, "ctrl_c") == 0)
    return CTRL_C_EVENT;
  return -1;
}

int signal_of(const char *name) {
  if (std::strcmp(name, "SIGBREAK") == 0)
    return SIGBREAK;
  if (std::strcmp(name, "SIGINT") == 0)
    return SIGINT;
  return std::strcmp(name, "SIGTERM") == 0 ? SIGTERM : -1;
}

} // namespace

int main(int argc, char **argv) {
  const char *name = argc == 2 ? argv[1] : "";
  const long event = event_of(name);
  const int signal = signal_of(name);
  if (event < 0 && signal < 0) {
    std::fprintf(stderr, "unknown case %s\n", name);
    return 1;
  }
  const int fd = follow_links("out.bin") ? make_file_beside(0) : -1;
  if (fd < 0 || _write(fd, "new image", 9) != 9 || !new_file_there())
    return 2;
  if (signal >= 0) {
    std::raise(signal);
    return 4;
  }
  const bool in_place = std::strcmp(name, "in_place_break") == 0;
  if (in_place && (_close(fd) != 0 || !put_file_in_place()))
    return 2;
  const int answer = remove_on_console_event(static_cast<unsigned long>(event));
  if (!in_place)
    _close(fd);
  return answer == 0 ? 0 : 4;
}
