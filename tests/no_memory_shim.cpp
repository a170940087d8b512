// Preloaded into the program to make the allocation of its line buffer fail; every
// other allocation goes through to the C library.
#include "conversion.h"

#include <cstddef>

extern "C" void *__libc_calloc(std::size_t count, std::size_t size);

extern "C" void *calloc(std::size_t count, std::size_t size) {
  if (count * size == LINE_BUFFER_SIZE)
    return nullptr;
  return __libc_calloc(count, size);
}
