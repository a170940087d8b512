// The command line: the options, then the two file names, as getopt_long takes them.
#pragma once

#include "image_format.h"

#include <cstdint>

// What the command line asks for; usage is the usage text for too few names or, with
// extra_name set, too many.
enum class request { convert, help, version, usage, refused };

// A refusal's message in three parts, text, then variable (a word of the command line),
// then rest, which ends in the newline.
struct refusal {
  const char *text = "";
  const char *variable = "";
  const char *rest = "";
};

struct command_line {
  request asked = request::convert;
  refusal message;
  refusal detail;                   // a second line, where a refusal has one
  char heading[96] = {};            // a refusal's first line made for it
  char short_option[3] = {};        // an unknown short option, as "-z", for the message
  char ambiguity[256] = {};         // an ambiguous option's refusal, naming what it could be
  char reason[192] = {};            // a refusal's rest made for it
  const char *extra_name = nullptr; // the first name after the two files
  bool place = false;
  bool no_check = false;
  bool verbose = false;
  bool force = false; // replace an existing output whatever it holds
  bool exec_given = false;
  std::uint16_t exec_address = 0;
  // --format, --name, --baud, --disk-size and the ROM's options: how the image is
  // written.
  image_request image;
  // A disk's files carry SOURCE_DATE_EPOCH's time, in seconds since 1970, where it is
  // set; else the input's.
  bool source_date_given = false;
  std::int64_t source_date = 0;
  const char *input_name = nullptr;
  const char *output_name = nullptr;
};

// Reads the options wherever they stand among the names, up to a "--"; there must be
// exactly two names, the files: a third one is refused, as it is most likely a slip
// (a shell pattern, one prerequisite too many) that would write over a file. words is
// argv itself, or a copy of it, of argc + 1 entries: getopt_long moves the names after
// the options.
void parse_command_line(int argc, char *words[], command_line &line);

// The text --help prints.
extern const char HELP_TEXT[];
