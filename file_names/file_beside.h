// The new file a regular output is written to: made in the output's folder under a
// hidden name, and renamed over the output's name only once it is whole, written and
// closed, so that a run that fails, or is ended by a signal, leaves the output as it was.
// One such file at a time; its names are kept here, where a signal's handler finds them.
#pragma once

#include <cstddef>

// The longest output name taken, its links followed, in bytes.
constexpr std::size_t FINAL_NAME_SIZE = 4096;

// The name of the file that name leads to through symbolic links (name itself when it is
// no link; a link to no file yet leads to where that file would be), kept until the next
// call. nullptr, with errno set, when a link cannot be read or the links go round.
const char *follow_links(const char *name);

// Makes the new file beside the name follow_links gave last, with the permission bits
// mode, and has the signals that end a run remove it first: on POSIX systems SIGHUP,
// SIGINT, SIGQUIT, SIGTERM, SIGALRM, SIGUSR1, SIGUSR2, SIGXFSZ, SIGXCPU, SIGVTALRM,
// SIGPROF and SIGPIPE, each that has its default action; on Windows SIGINT, SIGTERM,
// SIGBREAK and the console's Ctrl-C, Ctrl-Break and closing. Its descriptor, or -1 with
// errno set when no file can be made in that folder or it cannot take mode; *refused,
// when given, tells the folder's refusal of a new file (EACCES, EPERM) from the others.
int make_file_beside(unsigned mode, bool *refused = nullptr);

// The folder of the name follow_links gave last, as a message names it: the name up to
// its base name, without the separator that ends it unless that is all of it; "" for
// a name in the current folder. Kept until the next call.
const char *output_folder();

// Whether the output's folder keeps the output to its owner, which is why a rename over
// it is refused: the folder has its sticky bit set, and neither the folder nor the output
// is this process's user's. Never so on Windows.
bool folder_keeps_output_to_owner();

#if defined(_WIN32)
// remove_on_console_event is the console's control handler that make_file_beside
// registers: on CTRL_C_EVENT, CTRL_BREAK_EVENT and CTRL_CLOSE_EVENT it removes the new
// file, and it answers 0, so that the next handler, at last the system's, ends the
// process. A BOOL WINAPI function of a DWORD, declared without <windows.h>.
int __stdcall remove_on_console_event(unsigned long event);
#endif

// The permission bits a file made now gets: 0666 less the process's umask.
unsigned new_file_mode();

// Renames the new file, written and closed, over the output's name. False, with errno
// set, when that fails; the new file is then removed.
bool put_file_in_place();

// Removes the new file, when there is one.
void remove_file_beside();
