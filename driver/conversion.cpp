// The conversion run: the command line, both files, the walk over the record lines,
// and the one place where a failure becomes a message and an exit status. One walk
// reads every input; the two modes differ only in how they assemble the image.
#include "conversion.h"

#include "command_line.h"
#include "hex_input.h"
#include "load_image.h"
#include "message.h"
#include "same_file.h"

#include <cstdint>
#include <cstdlib>

namespace {

const char version_ident[] = "@(#)PELMO for MS-DOS By Quendal";

// The streams carry 64 KiB buffers each; static storage keeps them off the stack.
input_file input_stream;
output_file output_stream;
placed_image placed_memory;

// The failures up to no_data have fixed texts; the rest name an address or the output.
enum class failure {
  none,
  not_intel_hex,
  read_error,
  write_error,
  seek_error,
  no_data,
  gap,
  beyond_ffff,
  written_twice,
  output_open
};

// How a run ended; the addresses say where a record could not go.
struct outcome {
  failure status = failure::none;
  std::uint32_t address = 0;
  std::uint16_t expected_address = 0;
};

// Record types that carry addresses, not image bytes.
bool is_address_record(const record_fields &fields) {
  return fields.type >= 2 && fields.type <= 5;
}

// Whether a mark stands in the text from `from` up to `end`. After a record's data that
// is nearly always its two checksum digits, looked at in one step; a call to memchr
// would cost more than the rest of the line's checks.
bool holds_mark(const char *from, const char *end) {
  if (end - from == 2)
    return from[0] == ':' || from[1] == ':';
  for (; from < end; ++from)
    if (*from == ':')
      return true;
  return false;
}

// A record line holds its mark, count, address and type, then the data digits its
// count asks for; the checksum may be missing. A shorter line is a cut-off record, whose
// missing digits would otherwise turn into bytes that the file never held. A mark after
// the data digits is the next record run into this one, as when lines end in a carriage
// return alone, which is dropped: the records after the first would be lost unseen. The
// fields are decoded into fields once the line is long enough to hold them. Inlined
// into each mode's record loop, as next_record is.
[[gnu::always_inline]] inline bool is_record_line(const char *line, std::size_t length,
                                                  record_fields &fields) {
  if (line[0] != ':' || length < 9)
    return false;
  fields = decode_record_fields(line);
  const std::size_t data_end = 9 + 2 * std::size_t{fields.count};
  return length >= data_end && !holds_mark(line + data_end, line + length);
}

// The image in default mode: each record's bytes appended to the output as they come,
// and each record must start where the bytes before it end.
struct appended_image {
  output_file &output;
  bool exec_given;
  std::uint16_t exec_address;
  std::uint16_t current_address = 0;
};

void take_address_record(appended_image &, const record_fields &, const char *) {}

outcome take_first_record(appended_image &image, const record_fields &fields, const char *data) {
  // The first record's count is never a stop, even when it is 0.
  image.current_address = fields.address;
  const std::uint16_t exec = image.exec_given ? image.exec_address : fields.address;
  if (!write_header(image.output, fields.address, fields.address, exec) ||
      !put_data_bytes(data, image.output, fields.count, image.current_address))
    return {failure::write_error};
  return {};
}

outcome take_record(appended_image &image, const record_fields &fields, const char *data) {
  // Bytes are placed one after the other, so a record elsewhere would land at the
  // wrong address in memory.
  if (fields.address != image.current_address)
    return {failure::gap, fields.address, image.current_address};
  if (!put_data_bytes(data, image.output, fields.count, image.current_address))
    return {failure::write_error};
  return {};
}

outcome finish_image(appended_image &image) {
  switch (patch_end_address(image.output, image.current_address)) {
  case patch_result::done:
    return {};
  case patch_result::write_failed:
    return {failure::write_error};
  case patch_result::seek_failed:
    return {failure::seek_error};
  }
  return {failure::seek_error};
}

// The image under --place: each byte at its own address in memory, which goes out
// whole once the input has been read, so that a refused input leaves no output file.
// Extended address records set the base that later record addresses add to.
struct placed_run {
  placed_image &image;
  const char *output_name;
  bool exec_given;
  std::uint16_t exec_address;
  std::uint32_t base = 0;
};

void take_address_record(placed_run &run, const record_fields &fields, const char *data) {
  // The value is the first two data bytes, high first; a byte the record lacks reads 0.
  const unsigned value = fields.count >= 2   ? hex_word(data)
                         : fields.count == 1 ? hex_byte(data) << 8
                                             : 0;
  if (fields.type == 2)
    run.base = std::uint32_t{value} << 4;
  else if (fields.type == 4)
    run.base = std::uint32_t{value} << 16;
}

outcome take_record(placed_run &run, const record_fields &fields, const char *data) {
  std::uint32_t refused_at = 0;
  switch (place_data_bytes(run.image, run.base + fields.address, data, fields.count, refused_at)) {
  case place_result::done:
    return {};
  case place_result::beyond_ffff:
    return {failure::beyond_ffff, refused_at};
  case place_result::written_twice:
    return {failure::written_twice, refused_at};
  }
  return {failure::beyond_ffff, refused_at};
}

outcome take_first_record(placed_run &run, const record_fields &fields, const char *data) {
  return take_record(run, fields, data);
}

outcome finish_image(placed_run &run) {
  if (!run.image.placed)
    return {failure::no_data};
  if (!open_output(output_stream, run.output_name))
    return {failure::output_open};
  const std::uint16_t exec = run.exec_given ? run.exec_address : run.image.lowest;
  const bool written = write_placed_image(output_stream, run.image, exec);
  return close_output(output_stream) && written ? outcome{} : outcome{failure::write_error};
}

// Reads up to the next record line that is not an address record, handing the address
// records on the way to the image, and decodes its fields. False at the end of the
// input or on a failure, which is then left in status. Inlined into the record loop,
// which then keeps the fields and the line's length in registers; called, it spills
// them on every line.
template <typename Image>
[[gnu::always_inline]] inline bool next_record(char *line_buffer, input_file &input,
                                               record_fields &fields, failure &status,
                                               Image &image) {
  for (;;) {
    std::size_t length = 0;
    if (!read_line(line_buffer, LINE_BUFFER_SIZE, input, &length)) {
      if (input.failed)
        status = failure::read_error;
      return false;
    }
    if (!is_record_line(line_buffer, length, fields)) {
      status = failure::not_intel_hex;
      return false;
    }
    if (!is_address_record(fields))
      return true;
    take_address_record(image, fields, line_buffer + 9);
  }
}

// The walk over the record lines: the first one that is no address record, then every
// later one up to the first with a count of 0, which ends the data.
template <typename Image> outcome convert(input_file &input, char *line_buffer, Image &image) {
  failure status = failure::none;
  record_fields fields;
  if (!next_record(line_buffer, input, fields, status, image))
    return {status == failure::none ? failure::not_intel_hex : status};
  if (const outcome first = take_first_record(image, fields, line_buffer + 9);
      first.status != failure::none)
    return first;
  while (next_record(line_buffer, input, fields, status, image)) {
    if (fields.count == 0)
      break;
    if (const outcome taken = take_record(image, fields, line_buffer + 9);
        taken.status != failure::none)
      return taken;
  }
  if (status != failure::none)
    return {status};
  return finish_image(image);
}

int report(const outcome &result, const char *output_name, std::FILE *messages) {
  static const char *const texts[] = {
      "",
      "This file isn't intel hex file.\n",
      "File read error.\n",
      "File write error.\n",
      "File seek error.\n",
      "This file holds no data.\n",
  };
  char text[128];
  switch (result.status) {
  case failure::none:
    return 0;
  case failure::gap:
    std::snprintf(text, sizeof text,
                  "Gap or overlap at record address %04X (expected %04X); --place puts each "
                  "record at its own address.\n",
                  unsigned{result.address}, unsigned{result.expected_address});
    break;
  case failure::beyond_ffff:
    std::snprintf(text, sizeof text, "Data at address %X lies beyond FFFF.\n",
                  unsigned{result.address});
    break;
  case failure::written_twice:
    std::snprintf(text, sizeof text, "Address %04X is written twice with different bytes.\n",
                  unsigned{result.address});
    break;
  case failure::output_open:
    put_message(messages, "Can't open output file ", output_name, " .\n");
    return 1;
  default:
    put_message(messages, texts[static_cast<int>(result.status)]);
    return 1;
  }
  put_message(messages, text);
  return 1;
}

// --help and --version; a failed write of the answer is a failure like any other.
int answer(const char *text, std::FILE *answers, std::FILE *messages) {
  if (std::fputs(text, answers) < 0 || std::fflush(answers) != 0) {
    put_message(messages, "File write error.\n");
    return 1;
  }
  return 0;
}

// What the command line asks for, done.
int run_request(const command_line &line, std::FILE *answers, std::FILE *messages) {
  switch (line.asked) {
  case request::convert:
    break;
  case request::help:
    return answer(HELP_TEXT, answers, messages);
  case request::version:
    return answer("pelmo " PELMO_VERSION "\n", answers, messages);
  case request::usage:
    put_message(messages, "", version_ident + 4, "\nUsage:PELMO HEX_File Output_File\n");
    return 1;
  case request::refused:
    put_message(messages, line.message.text, line.message.variable, line.message.rest);
    return 1;
  }
  if (!open_input(input_stream, line.input_name)) {
    put_message(messages, "Can't open input file ", line.input_name, " .\n");
    return 1;
  }
  // Checked before the output is opened: opening it would truncate the input. Under
  // --place the output is opened only once the image is whole.
  if (is_same_file(input_stream.fd, line.output_name) ||
      (!line.place && !open_output(output_stream, line.output_name))) {
    close_input(input_stream);
    put_message(messages, "Can't open output file ", line.output_name, " .\n");
    return 1;
  }
  char *line_buffer = static_cast<char *>(std::calloc(LINE_BUFFER_SIZE, 1));
  if (!line_buffer) {
    close_input(input_stream);
    if (!line.place)
      close_output(output_stream);
    put_message(messages, "No enough memory.\n");
    return 1;
  }
  outcome result;
  if (line.place) {
    clear_placed_image(placed_memory);
    placed_run run{placed_memory, line.output_name, line.exec_given, line.exec_address};
    result = convert(input_stream, line_buffer, run);
    close_input(input_stream);
  } else {
    appended_image image{output_stream, line.exec_given, line.exec_address};
    result = convert(input_stream, line_buffer, image);
    close_input(input_stream);
    if (!close_output(output_stream) && result.status == failure::none)
      result.status = failure::write_error;
  }
  std::free(line_buffer);
  return report(result, line.output_name, messages);
}

} // namespace

int run_conversion(int argc, const char *const argv[], std::FILE *answers, std::FILE *messages) {
  // getopt_long reorders the words, so it is given a copy of the vector to reorder.
  auto **words =
      static_cast<char **>(std::malloc((static_cast<std::size_t>(argc) + 1) * sizeof(char *)));
  if (!words) {
    put_message(messages, "No enough memory.\n");
    return 1;
  }
  for (int arg = 0; arg < argc; ++arg)
    words[arg] = const_cast<char *>(argv[arg]);
  words[argc] = nullptr;
  command_line line;
  parse_command_line(argc, words, line);
  const int status = run_request(line, answers, messages);
  std::free(words);
  return status;
}
