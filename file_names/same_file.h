// Whether a name or a descriptor is a file that is already open, through any name or
// link.
#pragma once

// True when path exists and is the very file open on fd; "-" is the standard output.
bool is_same_file(int fd, const char *path);

// True when fd is open on the very file, pipe or device of the standard output.
bool is_standard_output(int fd);
