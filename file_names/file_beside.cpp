// The new file beside the output: mkstemp on POSIX systems, rename over the output's
// name; on Windows a file made the same way under a name of random letters, and
// MoveFileExW. A signal that ends the run removes the file first.
#include "file_beside.h"

#include "file_name.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Of the output's base name, the new file's name keeps this much, so that a long one
// still leaves room for the rest within the system's limit.
constexpr std::size_t BASE_KEPT = 96;
constexpr std::size_t NEW_NAME_SIZE = FINAL_NAME_SIZE + BASE_KEPT + 16;
constexpr int MOST_LINKS = 40;

char final_name[FINAL_NAME_SIZE];
char new_name[NEW_NAME_SIZE];
char folder_name[FINAL_NAME_SIZE];
// Whether new_name names a file this run made and has not yet put in place; the signal
// handler reads it.
volatile std::sig_atomic_t new_file_made = 0;

// Copies up to length bytes of from, to its end at most, to `to`; where the copy ends.
// A loop of its own: the C library's formatted copy costs a run more than the rest of
// the new file's making.
char *copy_name(char *to, const char *from, std::size_t length) {
  for (std::size_t k = 0; k < length && from[k]; ++k)
    *to++ = from[k];
  return to;
}

// new_name: final_name's folder, then "." and its base name, then the template's
// letters, as ".prog.bin.XXXXXX".
void name_new_file() {
  const std::size_t base = base_name_at(final_name);
  char *end = copy_name(new_name, final_name, base);
  *end++ = '.';
  end = copy_name(end, final_name + base, BASE_KEPT);
  *copy_name(end, ".XXXXXX", sizeof ".XXXXXX") = '\0';
}

// Whether a new file's failure is the folder's refusal to take one.
bool folder_refuses(int error) {
  return error == EACCES || error == EPERM;
}

} // namespace

// The separator that ends the folder is left out, but for a root ("/", and on Windows a
// drive's root too, as C:\ is written) and a drive's current folder ("C:").
const char *output_folder() {
  std::size_t length = base_name_at(final_name);
#if defined(_WIN32)
  const bool kept = length == 1 || (length >= 2 && final_name[length - 2] == ':') ||
                    (length > 0 && final_name[length - 1] == ':');
#else
  const bool kept = length == 1;
#endif
  if (length > 0 && !kept)
    --length;
  *copy_name(folder_name, final_name, length) = '\0';
  return folder_name;
}

#if defined(_WIN32)

#include "wtf8.h"

#include <fcntl.h>
#include <io.h>
#include <string>
#include <windows.h>

namespace {

wchar_t wide_new_name[NEW_NAME_SIZE];

// The system's error as the C library's errno, for the messages that name it.
int errno_of(DWORD error) {
  switch (error) {
  case ERROR_FILE_NOT_FOUND:
  case ERROR_PATH_NOT_FOUND:
    return ENOENT;
  case ERROR_ACCESS_DENIED:
  case ERROR_SHARING_VIOLATION:
    return EACCES;
  case ERROR_FILENAME_EXCED_RANGE:
    return ENAMETOOLONG;
  case ERROR_DISK_FULL:
  case ERROR_HANDLE_DISK_FULL:
    return ENOSPC;
  case ERROR_WRITE_PROTECT:
    return EROFS;
  default:
    return EIO;
  }
}

// The template's last six letters replaced by random ones, and the name in UTF-16.
bool fill_template(std::size_t length, unsigned long long &seed) {
  for (std::size_t k = length - 6; k < length; ++k) {
    seed ^= seed << 13;
    seed ^= seed >> 7;
    seed ^= seed << 17;
    new_name[k] = "abcdefghijklmnopqrstuvwxyz0123456789"[seed % 36];
  }
  const std::u16string wide = utf16_from_wtf8(new_name);
  if (wide.size() >= NEW_NAME_SIZE)
    return false;
  std::memcpy(wide_new_name, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
  return true;
}

extern "C" void remove_and_end(int signal) {
  if (new_file_made)
    DeleteFileW(wide_new_name);
  std::raise(signal);
}

// Once a process. The C library turns a console's Ctrl-C into SIGINT and its Ctrl-Break
// into SIGBREAK; the console's control handler covers those and its closing too.
void install_handlers() {
  static bool installed = false;
  if (installed)
    return;
  installed = true;
  std::signal(SIGINT, remove_and_end);
  std::signal(SIGTERM, remove_and_end);
  std::signal(SIGBREAK, remove_and_end);
  SetConsoleCtrlHandler(remove_on_console_event, TRUE);
}

} // namespace

// remove_on_console_event runs on a thread of its own while the run goes on, and the
// system ends the process once the handlers have answered; a rename the run makes
// meanwhile fails, the file being gone, or has put it in place before, when there is no
// file left to remove.
BOOL WINAPI remove_on_console_event(DWORD event) {
  if (new_file_made &&
      (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT))
    DeleteFileW(wide_new_name);
  return FALSE;
}

const char *follow_links(const char *name) {
  if (std::strlen(name) >= FINAL_NAME_SIZE) {
    errno = ENAMETOOLONG;
    return nullptr;
  }
  *copy_name(final_name, name, FINAL_NAME_SIZE) = '\0';
  return final_name;
}

unsigned new_file_mode() {
  return 0;
}

// Shared for deletion, so that a signal's handler can remove the file while it is open;
// its attributes readable, so that the same-file tests can look it up.
int make_file_beside(unsigned, bool *refused) {
  name_new_file();
  install_handlers();
  using seed_bits = unsigned long long;
  // Never 0, which the shifts would keep at 0.
  seed_bits seed = (GetTickCount64() ^ (seed_bits{GetCurrentProcessId()} << 32)) | 1;
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (!fill_template(std::strlen(new_name), seed)) {
      errno = ENAMETOOLONG;
      return -1;
    }
    const HANDLE handle = CreateFileW(wide_new_name, GENERIC_WRITE | FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS)
      continue;
    if (handle == INVALID_HANDLE_VALUE) {
      errno = errno_of(GetLastError());
      if (refused)
        *refused = folder_refuses(errno);
      return -1;
    }
    new_file_made = 1;
    return _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
  }
  errno = EEXIST;
  return -1;
}

bool put_file_in_place() {
  const std::u16string wide = utf16_from_wtf8(final_name);
  if (!MoveFileExW(wide_new_name, reinterpret_cast<const wchar_t *>(wide.c_str()),
                   MOVEFILE_REPLACE_EXISTING)) {
    const int error = errno_of(GetLastError());
    remove_file_beside();
    errno = error;
    return false;
  }
  new_file_made = 0;
  return true;
}

void remove_file_beside() {
  if (new_file_made)
    DeleteFileW(wide_new_name);
  new_file_made = 0;
}

bool folder_keeps_output_to_owner() {
  return false;
}

#else

#include <sys/stat.h>
#include <unistd.h>

namespace {

extern "C" void remove_and_end(int signal) {
  if (new_file_made)
    ::unlink(new_name);
  // The handler was reset to the default as it ran: the signal, raised again, ends the
  // process as it would have without it, once the handler returns.
  std::raise(signal);
}

// The signals whose default action ends the process and that a user, a shell, a limit
// or a job controller sends. The handlers are put in place only where a new file is
// made, so an output that is a pipe, written to after its reader has gone, is ended by
// SIGPIPE as any program is.
const int ENDING_SIGNALS[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGTERM,   SIGALRM, SIGUSR1,
                              SIGUSR2, SIGXFSZ, SIGXCPU, SIGVTALRM, SIGPROF, SIGPIPE};

// Once a process, with signals held. Only a signal that has its default action gets the
// handler: one ignored when the program started (nohup's SIGHUP) stays ignored, and one
// that another handles keeps its handler. A signal that came while the handler was
// briefly in place waits, and is then ignored or handled as before.
void install_handlers() {
  static bool installed = false;
  if (installed)
    return;
  installed = true;
  struct sigaction action {};
  action.sa_handler = remove_and_end;
  action.sa_flags = SA_RESETHAND;
  sigfillset(&action.sa_mask);
  for (const int signal : ENDING_SIGNALS) {
    struct sigaction earlier {};
    if (sigaction(signal, &action, &earlier) != 0)
      continue;
    if ((earlier.sa_flags & SA_SIGINFO) || earlier.sa_handler != SIG_DFL)
      sigaction(signal, &earlier, nullptr);
  }
}

// Signals held back while the file is made or renamed, so that the handler never sees a
// file made but not yet marked, or one renamed but still marked.
void hold_signals(sigset_t &earlier) {
  sigset_t held;
  sigfillset(&held);
  sigprocmask(SIG_BLOCK, &held, &earlier);
}

void release_signals(const sigset_t &earlier) {
  sigprocmask(SIG_SETMASK, &earlier, nullptr);
}

// final_name with the link's target in place of its base name, or the target itself
// when it is a full path.
bool take_link_target(const char *target, std::size_t length) {
  const std::size_t folder = target[0] == '/' ? 0 : base_name_at(final_name);
  if (folder + length >= FINAL_NAME_SIZE)
    return false;
  *copy_name(final_name + folder, target, length) = '\0';
  return true;
}

} // namespace

const char *follow_links(const char *name) {
  if (std::strlen(name) >= FINAL_NAME_SIZE) {
    errno = ENAMETOOLONG;
    return nullptr;
  }
  *copy_name(final_name, name, FINAL_NAME_SIZE) = '\0';
  char target[FINAL_NAME_SIZE];
  // The system follows MOST_LINKS links in a row: the name after the last must be none.
  for (int links = 0; links <= MOST_LINKS; ++links) {
    // Any failure means no link to follow: a name that is none, or no file yet. What the
    // name itself then gives is for the open to report.
    const ssize_t length = ::readlink(final_name, target, sizeof target - 1);
    if (length < 0)
      return final_name;
    target[length] = '\0';
    if (!take_link_target(target, static_cast<std::size_t>(length))) {
      errno = ENAMETOOLONG;
      return nullptr;
    }
  }
  errno = ELOOP;
  return nullptr;
}

unsigned new_file_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~static_cast<unsigned>(mask);
}

int make_file_beside(unsigned mode, bool *refused) {
  name_new_file();
  sigset_t earlier;
  hold_signals(earlier);
  install_handlers();
  const int fd = ::mkstemp(new_name);
  int error = errno;
  new_file_made = fd >= 0;
  release_signals(earlier);
  if (refused)
    *refused = fd < 0 && folder_refuses(error);
  if (fd >= 0 && ::fchmod(fd, static_cast<mode_t>(mode)) != 0) {
    error = errno;
    ::close(fd);
    remove_file_beside();
    errno = error;
    return -1;
  }
  errno = error;
  return fd;
}

bool put_file_in_place() {
  sigset_t earlier;
  hold_signals(earlier);
  const bool renamed = std::rename(new_name, final_name) == 0;
  const int error = errno;
  if (renamed)
    new_file_made = 0;
  release_signals(earlier);
  if (!renamed) {
    remove_file_beside();
    errno = error;
  }
  return renamed;
}

void remove_file_beside() {
  if (new_file_made)
    ::unlink(new_name);
  new_file_made = 0;
}

bool folder_keeps_output_to_owner() {
  const char *folder = output_folder();
  struct stat folder_info {};
  struct stat file_info {};
  if (::stat(*folder ? folder : ".", &folder_info) != 0 || !(folder_info.st_mode & S_ISVTX))
    return false;
  const uid_t user = ::geteuid();
  return ::lstat(final_name, &file_info) == 0 && file_info.st_uid != user &&
         folder_info.st_uid != user;
}

#endif
