// The name in a tape file's header block: 1 to 6 printable ASCII characters (20-7E),
// padded with spaces; given with --name, or taken from the output file's name.
#pragma once

#include <cstddef>

constexpr std::size_t TAPE_NAME_SIZE = 6;

enum class tape_name_fault {
  none,
  empty,           // no character
  too_long,        // more than 6 (from --name; a file's name is cut to 6)
  other_character, // a character outside 20-7E
  quote,           // a '"', which BASIC's quotes cannot hold
  spaces_only,     // nothing but spaces, which no BLOAD "CAS:NAME" names
  no_file_name     // the output is standard output ("-")
};

// The characters of the name without the spaces that pad it.
std::size_t tape_name_length(const char (&name)[TAPE_NAME_SIZE]);

// The name given as it is; name is left as it was unless it is taken.
tape_name_fault take_tape_name(const char *text, char (&name)[TAPE_NAME_SIZE]);

// The output file's base name up to its first '.', cut to 6 characters, in capitals, as
// BLOAD "CAS:NAME" is typed.
tape_name_fault tape_name_from_file(const char *path, char (&name)[TAPE_NAME_SIZE]);
