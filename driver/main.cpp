// Program entry of pelmo. On Windows the arguments are taken as UTF-16 and carried on
// in WTF-8, so that any name Windows allows reaches the files as it was given.
#include "conversion.h"

#if defined(_WIN32)
#include "file_name.h"

#include <string>
#include <vector>

int wmain(int argc, wchar_t *argv[]) {
  std::vector<std::string> names;
  for (int arg = 0; arg < argc; ++arg)
    names.push_back(wtf8_from_utf16(reinterpret_cast<const char16_t *>(argv[arg])));
  std::vector<const char *> pointers;
  for (const auto &name : names)
    pointers.push_back(name.c_str());
  pointers.push_back(nullptr);
  return run_conversion(argc, pointers.data(), stdout, stderr);
}

#else

int main(int argc, char *argv[]) {
  return run_conversion(argc, argv, stdout, stderr);
}

#endif
