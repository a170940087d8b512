// The tape name's rules, and the name a file's name gives.
#include "tape_name.h"

#include "file_name.h"

#include <algorithm>
#include <cstring>

namespace {

bool is_printable(char ch) {
  return ch >= 0x20 && ch <= 0x7E;
}

// The characters from text to end, of which there are 1 to 6, as the name.
tape_name_fault take_characters(const char *text, const char *end, char (&name)[TAPE_NAME_SIZE]) {
  if (text == end)
    return tape_name_fault::empty;
  if (static_cast<std::size_t>(end - text) > TAPE_NAME_SIZE)
    return tape_name_fault::too_long;
  bool spaces_only = true;
  for (const char *ch = text; ch < end; ++ch) {
    if (!is_printable(*ch))
      return tape_name_fault::other_character;
    if (*ch == '"')
      return tape_name_fault::quote;
    spaces_only = spaces_only && *ch == ' ';
  }
  if (spaces_only)
    return tape_name_fault::spaces_only;
  std::memset(name, ' ', TAPE_NAME_SIZE);
  std::memcpy(name, text, static_cast<std::size_t>(end - text));
  return tape_name_fault::none;
}

} // namespace

std::size_t tape_name_length(const char (&name)[TAPE_NAME_SIZE]) {
  std::size_t length = TAPE_NAME_SIZE;
  while (length > 0 && name[length - 1] == ' ')
    --length;
  return length;
}

tape_name_fault take_tape_name(const char *text, char (&name)[TAPE_NAME_SIZE]) {
  return take_characters(text, text + std::strlen(text), name);
}

tape_name_fault tape_name_from_file(const char *path, char (&name)[TAPE_NAME_SIZE]) {
  if (std::strcmp(path, "-") == 0)
    return tape_name_fault::no_file_name;
  const char *base = path + base_name_at(path);
  const char *end = base;
  while (*end && *end != '.')
    ++end;
  // Cut first: only the characters that go on the tape need be printable.
  end = base + std::min(static_cast<std::size_t>(end - base), TAPE_NAME_SIZE);
  const tape_name_fault fault = take_characters(base, end, name);
  if (fault == tape_name_fault::none)
    for (char &ch : name)
      ch = ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch;
  return fault;
}
