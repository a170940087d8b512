// Whether a path names a file that is already open, through any name or link.
#pragma once

// True when path exists and is the very file open on fd.
bool is_same_file(int fd, const char *path);
