// Whether a name or a descriptor is a file that is already open, through any name or
// link, and whether an output is the standard output.
#pragma once

// True when path exists and is the very file open on fd, a plain file ("-" is the
// standard output, /dev/fd/N the file open on N): writing it would destroy what fd reads. A device,
// a terminal or a pipe on both sides is no such file.
bool is_same_file(int fd, const char *path);

// Whether name names the standard output, "-", /dev/stdout or a name of descriptor 1,
// by the name alone.
bool names_standard_output(const char *name);

// Whether the output named name, open on fd, is the standard output: by its name first,
// then by the file fd is open on. A look-up that fails counts as the standard output, so
// that --verbose's line keeps out of what may be the image.
bool is_standard_output(const char *name, int fd);
