// Same-file test by device and inode: a hard link or a symbolic link to the input
// names the same file under another path.
#include "same_file.h"

#include <sys/stat.h>

bool is_same_file(int fd, const char *path) {
  struct stat open_file {};
  struct stat named {};
  if (fstat(fd, &open_file) != 0 || stat(path, &named) != 0)
    return false;
  return open_file.st_dev == named.st_dev && open_file.st_ino == named.st_ino;
}
