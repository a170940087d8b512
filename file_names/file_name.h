// File names, for every part of the program that opens or names a file: on POSIX
// systems they are the bytes the system gives; on Windows its UTF-16 names in WTF-8.
#pragma once

#include "wtf8.h"

// Opens a file by name, with the flags and mode of POSIX open, and always in binary mode,
// so that no system translates the bytes; -1 on failure.
int open_file(const char *name, int flags, int mode);
