// The conversion run: the command line, both files, the walk over the record lines,
// and the one place where a failure becomes a message and an exit status.
#include "conversion.h"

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

enum class failure { none, not_intel_hex, read_error, write_error, seek_error, gap };

// How a run ended; the two addresses tell a gap or overlap apart from the rest.
struct outcome {
  failure status = failure::none;
  std::uint16_t record_address = 0;
  std::uint16_t expected_address = 0;
};

// Record types that carry addresses, not image bytes; they are passed over anywhere.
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
// fields are decoded into fields once the line is long enough to hold them.
bool is_record_line(const char *line, std::size_t length, record_fields &fields) {
  if (line[0] != ':' || length < 9)
    return false;
  fields = decode_record_fields(line);
  const std::size_t data_end = 9 + 2 * std::size_t{fields.count};
  return length >= data_end && !holds_mark(line + data_end, line + length);
}

// Reads up to the next record line that is not an address record and decodes its
// fields. False at the end of the input or on a failure, which is then left in status.
// Inlined into the record loop, which then keeps the fields and the line's length in
// registers; called, it spills them on every line.
[[gnu::always_inline]] inline bool next_record(char *line_buffer, input_file &input,
                                               record_fields &fields, failure &status) {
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
  }
}

outcome finish(output_file &output, std::uint16_t &current_address) {
  switch (patch_end_address(output, current_address)) {
  case patch_result::done:
    return {};
  case patch_result::write_failed:
    return {failure::write_error};
  case patch_result::seek_failed:
    return {failure::seek_error};
  }
  return {failure::seek_error};
}

outcome convert(input_file &input, output_file &output, char *line_buffer) {
  failure status = failure::none;
  record_fields fields;
  if (!next_record(line_buffer, input, fields, status))
    return {status == failure::none ? failure::not_intel_hex : status};

  // The first record's count is never a stop, even when it is 0.
  const std::uint16_t start_address = fields.address;
  std::uint16_t current_address = start_address;
  if (!write_header(output, start_address, current_address) ||
      !put_data_bytes(line_buffer + 9, output, fields.count, current_address))
    return {failure::write_error};

  while (next_record(line_buffer, input, fields, status)) {
    if (fields.count == 0)
      break;
    // Bytes are placed one after the other, so a record elsewhere would land at the
    // wrong address in memory.
    if (fields.address != current_address)
      return {failure::gap, fields.address, current_address};
    if (!put_data_bytes(line_buffer + 9, output, fields.count, current_address))
      return {failure::write_error};
  }
  if (status != failure::none)
    return {status};
  return finish(output, current_address);
}

int report(const outcome &result, std::FILE *messages) {
  static const char *const texts[] = {
      "",
      "This file isn't intel hex file.\n",
      "File read error.\n",
      "File write error.\n",
      "File seek error.\n",
  };
  if (result.status == failure::none)
    return 0;
  if (result.status != failure::gap) {
    put_message(messages, texts[static_cast<int>(result.status)]);
    return 1;
  }
  char gap[64];
  std::snprintf(gap, sizeof gap, "Gap or overlap at record address %04X (expected %04X).\n",
                unsigned{result.record_address}, unsigned{result.expected_address});
  put_message(messages, gap);
  return 1;
}

} // namespace

int run_conversion(int argc, const char *const argv[], std::FILE *messages) {
  if (argc < 3) {
    put_message(messages, "", version_ident + 4, "\nUsage:PELMO HEX_File Output_File\n");
    return 1;
  }
  if (!open_input(input_stream, argv[1])) {
    put_message(messages, "Can't open input file ", argv[1], " .\n");
    return 1;
  }
  // Checked before the output is opened: opening it would truncate the input.
  if (is_same_file(input_stream.fd, argv[2]) || !open_output(output_stream, argv[2])) {
    close_input(input_stream);
    put_message(messages, "Can't open output file ", argv[2], " .\n");
    return 1;
  }
  char *line_buffer = static_cast<char *>(std::calloc(LINE_BUFFER_SIZE, 1));
  if (!line_buffer) {
    close_input(input_stream);
    close_output(output_stream);
    put_message(messages, "No enough memory.\n");
    return 1;
  }
  outcome result = convert(input_stream, output_stream, line_buffer);
  close_input(input_stream);
  if (!close_output(output_stream) && result.status == failure::none)
    result.status = failure::write_error;
  std::free(line_buffer);
  return report(result, messages);
}
