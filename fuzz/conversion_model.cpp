// The conversion's model: the lines under the text rules, each line's faults in the
// order the program looks for them, then each mode's image built byte by byte and
// refused where its data begin with a load image's header, and the .cas file's blocks
// around the load image.
#include "conversion_model.h"

#include "fuzz_support.h"
#include "record_walk.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

const std::string NOT_INTEL_HEX = "This file isn't intel hex file.\n";
const std::string CHECKSUM_ERROR = "Checksum error.\n";
const std::string BYTE_ORDER_MARK = "\xEF\xBB\xBF";
const std::string BLOCK_MARKER = "\x1F\xA6\xDE\xBA\xCC\x13\x7D\x74";
constexpr unsigned long long ADDRESS_LIMIT = 0x10000;

// A text made from a format and at least one value.
template <typename... Values> std::string printed(const char *format, Values... values) {
  char text[512];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

const char *plural(std::size_t number) {
  return number == 1 ? "" : "s";
}

// A digit's value, or 16 for a character that is no digit.
unsigned digit(char ch) {
  if (ch >= '0' && ch <= '9')
    return static_cast<unsigned>(ch - '0');
  if (ch >= 'A' && ch <= 'F')
    return static_cast<unsigned>(ch - 'A' + 10);
  if (ch >= 'a' && ch <= 'f')
    return static_cast<unsigned>(ch - 'a' + 10);
  return 16;
}

unsigned byte_at(const std::string &text, std::size_t at) {
  return digit(text[at]) * 16 + digit(text[at + 1]);
}

// The low 16 bits of value, low byte first.
std::string word(unsigned long long value) {
  return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8 & 0xFF)};
}

// A failure: the message's first line, the input's line it belongs to (0 for none) and
// the reason.
struct refusal {
  std::string first_line;
  std::size_t line = 0;
  std::string reason;
};

// A refused run leaves no output file, wherever it stopped.
expected_run refused(const refusal &why) {
  return {1, why.first_line, why.line, why.reason, std::nullopt};
}

// A character as a reason shows it: quoted when printable, else by its code.
std::string shown(char ch) {
  const auto code = static_cast<unsigned char>(ch);
  if (code >= 0x20 && code < 0x7F)
    return printed("'%c'", ch);
  return printed("byte %02X", unsigned{code});
}

// The field that the character at index at of a record line stands in, before its data.
const char *field_at(std::size_t at) {
  if (at < 3)
    return "byte count";
  return at < 7 ? "address" : "record type";
}

// The first of the digits characters from index from on that is no digit, as the reason
// names it, in field (or, where that is null, the field it stands in); nullopt where all
// are digits.
std::optional<std::string> digit_reason(const std::string &text, std::size_t from,
                                        std::size_t digits, const char *field) {
  for (std::size_t at = from; at < from + digits; ++at)
    if (digit(text[at]) == 16)
      return printed("%s at column %zu, in the %s, is no hexadecimal digit",
                     shown(text[at]).c_str(), at + 1, field ? field : field_at(at));
  return std::nullopt;
}

// Where a record's data digits end: its mark, six digits of fields, then two a byte.
std::size_t data_end(unsigned count) {
  return 9 + 2 * std::size_t{count};
}

// What the file's first line begins with, where it begins as a file that pelmo writes:
// a load image's FE, a .cas's block marker, a WAV's RIFF and WAVE (the size between them
// less its 0D bytes, which the text rules drop), a ROM's AB or a disk's jump, EB or E9;
// "" for none.
std::string swapped_names_hint(const std::string &text) {
  std::string begins;
  if (text[0] == '\xFE')
    begins = "FE, as a load image does";
  else if (text.compare(0, BLOCK_MARKER.size(), BLOCK_MARKER) == 0)
    begins = "the block marker 1F A6 DE BA CC 13 7D 74, as a .cas file does";
  else if (text.compare(0, 4, "RIFF") == 0 && text.size() > 4 &&
           text.substr(4, 8).find("WAVE") != std::string::npos)
    begins = "RIFF, then WAVE, as a WAV file does";
  else if (text.compare(0, 2, "AB") == 0)
    begins = "AB, as a cartridge ROM does";
  else if (text[0] == '\xEB' || text[0] == '\xE9')
    begins = std::string(text[0] == '\xEB' ? "EB" : "E9") + ", as a disk's boot sector does";
  return begins.empty()
             ? ""
             : "; the file begins with " + begins + ", so the names may be the wrong way round";
}

// Why a line is no record line, or nullopt for one: its mark, the digits of its count,
// address and type, the data digits its count asks for, and no mark after them.
std::optional<std::string> record_line_reason(const std::string &text, bool first_line) {
  if (text.empty())
    return "an empty line stands where a record line should";
  if (text[0] != ':')
    return std::string("the line does not begin with ':', as a record line must") +
           (first_line ? swapped_names_hint(text) : "");
  if (text.size() < 9)
    return printed("the line holds %zu character%s, too few for a record's mark, byte count, "
                   "address and type (9)",
                   text.size(), plural(text.size()));
  if (auto why = digit_reason(text, 1, 8, nullptr))
    return why;
  const unsigned count = byte_at(text, 1);
  if (text.size() < data_end(count))
    return printed("the record is cut short: its byte count %02X (%u byte%s) needs %zu "
                   "characters up to its last data digit, and the line holds %zu",
                   count, count, plural(count), data_end(count), text.size());
  if (text.find(':', data_end(count)) != std::string::npos)
    return "a ':' follows the data digits: two records run together on one line, as when "
           "lines end in a carriage return alone";
  return std::nullopt;
}

// A piece of a long line after its first is read as a line of its own: taken when it is
// a record line, and refused for being the rest of a long line when it is none.
std::optional<std::string> no_record_reason(const std::string &text, bool continues,
                                            bool first_line) {
  std::optional<std::string> why = record_line_reason(text, first_line);
  if (why && continues)
    return "the line is longer than 1022 characters; it is read in pieces of 1023, and a "
           "piece after the first is no record line";
  return why;
}

// Why a record line lacks its checksum's two digits, which checking asks for; the data
// digits, read first, are looked at first.
std::optional<std::string> checksum_digits_reason(const std::string &text, unsigned count) {
  const std::size_t end = data_end(count);
  const bool has_digits = text.size() >= end + 2;
  if (has_digits && !digit_reason(text, end, 2, "checksum"))
    return std::nullopt;
  if (auto why = digit_reason(text, 9, end - 9, "data"))
    return why;
  if (has_digits)
    return digit_reason(text, end, 2, "checksum");
  return printed("the record holds %zu characters, and its two checksum digits would end at "
                 "column %zu; --no-check takes the file as it is",
                 text.size(), end + 2);
}

// Why a record's data does not hold: a data digit that is none, or, when checked, bytes
// (count, address, type, data and checksum) that do not sum to 0 modulo 256.
std::optional<refusal> data_refusal(const std::string &text, unsigned count, bool checked,
                                    std::size_t line) {
  if (auto why = digit_reason(text, 9, 2 * std::size_t{count}, "data"))
    return refusal{NOT_INTEL_HEX, line, *why};
  if (!checked)
    return std::nullopt;
  unsigned sum = 0;
  for (std::size_t k = 0; k < 4 + std::size_t{count}; ++k)
    sum += byte_at(text, 1 + 2 * k);
  const unsigned found = byte_at(text, data_end(count));
  const unsigned expected = (0x100 - sum % 0x100) % 0x100;
  if (found == expected)
    return std::nullopt;
  return refusal{CHECKSUM_ERROR, line,
                 printed("the record's checksum is %02X, where its bytes ask for %02X; "
                         "--no-check takes the file as it is",
                         found, expected)};
}

// Why a record's type is none of Intel HEX's, or its count is not the one its type holds.
std::optional<std::string> type_reason(unsigned type, unsigned count) {
  if (type > 5)
    return printed("the record type is %02X, and Intel HEX has types 00 (data), 01 (end of "
                   "file), 02 and 04 (extended address) and 03 and 05 (start address)",
                   type);
  const unsigned holds = type == 0 ? count : type == 1 ? 0 : type == 2 || type == 4 ? 2 : 4;
  if (count == holds)
    return std::nullopt;
  if (type == 1)
    return printed("an end-of-file record (type 01) holds no data, and this one's byte count "
                   "is %02X",
                   count);
  return printed("a record of type %02X holds %u bytes, and this one's byte count is %02X", type,
                 holds, count);
}

// A record handed to the modes: an extended address record's base, or the bytes of a
// record that goes to the image (the first, whatever its count, then each with data).
struct model_record {
  bool sets_base = false;
  unsigned long long base = 0;
  unsigned count = 0;
  unsigned address = 0;
  std::string bytes;
  std::size_t line = 0;
};

// The records up to the end of the data, and how reading them ended: a refusal, or the
// line the data ended on (0 for an input without lines).
struct model_records {
  std::vector<model_record> records;
  std::optional<refusal> stop;
  std::size_t end_line = 0;
};

enum class line_step { record, address, end, refused };

// The record a record line holds; its data digits are looked at where they are used.
model_record record_of(const std::string &text, std::size_t line) {
  model_record record;
  record.count = byte_at(text, 1);
  record.address = byte_at(text, 3) << 8 | byte_at(text, 5);
  record.line = line;
  for (unsigned k = 0; k < record.count; ++k)
    record.bytes += static_cast<char>(byte_at(text, 9 + 2 * k));
  return record;
}

line_step stop(model_records &read, const refusal &why) {
  read.stop = why;
  return line_step::refused;
}

// A record whose bytes go to the image: its data digits, and its sum when checked.
line_step take_data(const std::string &text, bool checked, model_records &read,
                    model_record record) {
  if (auto why = data_refusal(text, record.count, checked, record.line))
    return stop(read, *why);
  read.records.push_back(std::move(record));
  return line_step::record;
}

// An address record: types 02 and 04 set the base, from their two bytes, high first.
line_step take_address(const std::string &text, unsigned type, bool checked, model_records &read,
                       model_record record) {
  if (type == 3 || type == 5)
    return line_step::address;
  if (auto why = data_refusal(text, record.count, checked, record.line))
    return stop(read, *why);
  const unsigned long long value = byte_at(text, 9) << 8 | byte_at(text, 11);
  record.sets_base = true;
  record.base = type == 2 ? value << 4 : value << 16;
  read.records.push_back(std::move(record));
  return line_step::address;
}

// A record that is no data record with data: when checked, the sum of one of count 0 or
// of an address record; then its type and count; then an address record sets its base,
// and one of count 0 (type 00 or 01) ends the data, unless it is the first record.
line_step take_other(const std::string &text, unsigned type, bool checked, bool started,
                     model_records &read, model_record record) {
  const bool address_record = type >= 2 && type <= 5;
  if (checked && (record.count == 0 || address_record))
    if (auto why = data_refusal(text, record.count, true, record.line))
      return stop(read, *why);
  if (auto why = type_reason(type, record.count))
    return stop(read, {NOT_INTEL_HEX, record.line, *why});
  if (address_record)
    return take_address(text, type, checked, read, std::move(record));
  if (started)
    return line_step::end;
  return take_data(text, checked, read, std::move(record));
}

// One line: a line that is no record line, then (when checked) its checksum's digits,
// then the record. The file's first line may begin with a UTF-8 byte order mark.
line_step take_line(const model_line &piece, bool checked, bool started, model_records &read) {
  std::string text = piece.text;
  if (piece.number == 1 && !piece.continues && text.compare(0, 3, BYTE_ORDER_MARK) == 0)
    text.erase(0, 3);
  std::optional<std::string> why = no_record_reason(text, piece.continues, piece.number == 1);
  if (!why && checked)
    why = checksum_digits_reason(text, byte_at(text, 1));
  if (why)
    return stop(read, {NOT_INTEL_HEX, piece.number, *why});
  model_record record = record_of(text, piece.number);
  const unsigned type = byte_at(text, 7);
  if (type == 0 && record.count != 0)
    return take_data(text, checked, read, std::move(record));
  return take_other(text, type, checked, started, read, std::move(record));
}

// The records up to the end of the data. When checked, the record read last before the
// end of the input must be one of count 0 (a later one ends the data before, so only a
// first record that nothing follows is one): an input that ends after another, as a
// file cut short at a line's end does, is refused.
model_records read_records(const std::uint8_t *data, std::size_t size, bool checked) {
  model_records read;
  bool started = false;
  bool last_of_count_0 = false;
  for (const model_line &piece : model_lines(data, size, LINE_BUFFER_SIZE)) {
    read.end_line = piece.number;
    const line_step step = take_line(piece, checked, started, read);
    if (step == line_step::refused || step == line_step::end)
      return read;
    started = started || step == line_step::record;
    last_of_count_0 = step == line_step::record && read.records.back().count == 0;
  }
  if (checked && read.end_line != 0 && !last_of_count_0)
    read.stop = refusal{"The input ends before its end record.\n", read.end_line,
                        "the input ends after this line without an end record (a record of "
                        "count 0, such as :00000001FF); the file may have been cut short; "
                        "--no-check takes the file as it is"};
  else if (!started)
    read.stop = refusal{NOT_INTEL_HEX, read.end_line,
                        read.end_line ? "the input ends after this line, and its records are "
                                        "all address records, without data"
                                      : "the input ends before its first record line"};
  return read;
}

// A record's bytes from at on, of which some would lie above FFFF; the base is named
// where one was added.
refusal beyond_ffff(unsigned long long at, const model_record &record, bool based) {
  const char *base = based ? ", with the base added," : "";
  return {printed("Data at address %llX lies beyond FFFF.\n", std::max(at, ADDRESS_LIMIT)),
          record.line,
          record.count == 1
              ? printed("the record's byte%s is at %04llX, above FFFF, where a load image ends",
                        base, at)
              : printed("the record's bytes%s run from %04llX to %04llX, above FFFF, where a "
                        "load image ends",
                        base, at, at + record.count - 1)};
}

// A default-mode record at first, after bytes that already reach FFFF: its bytes would
// follow them, at 10000.
refusal after_ffff(unsigned long long first, const model_record &record, bool based) {
  return {"Data at address 10000 lies beyond FFFF.\n", record.line,
          printed("the record%s starts at %04llX, but the bytes before it already reach FFFF, "
                  "where a load image ends%s",
                  based ? ", with the base added," : "", first,
                  first + record.count <= ADDRESS_LIMIT
                      ? "; --place puts each record at its own address"
                      : "")};
}

refusal no_data(std::size_t line) {
  return {"This file holds no data.\n", line,
          "no record up to this line, where the data end, writes a byte"};
}

// A default-mode record that does not start where the bytes before it end (current),
// or whose bytes would go above FFFF, where they would go: after the bytes before them.
refusal out_of_order(const model_record &record, unsigned long long base,
                     unsigned long long current) {
  const unsigned long long first = base + record.address;
  if (current >= ADDRESS_LIMIT && first != current)
    return after_ffff(first, record, base != 0);
  if (first == current || first >= ADDRESS_LIMIT || current >= ADDRESS_LIMIT)
    return beyond_ffff(first, record, base != 0);
  return {printed("Gap or overlap at record address %04llX (expected %04llX); --place puts each "
                  "record at its own address.\n",
                  first, current),
          record.line,
          printed("the record starts at %04llX, but the image has reached %04llX, where the "
                  "next record must start",
                  first, current)};
}

// The default mode: the first record's address, the base added, is the image's, and
// each later record starts where the bytes before it end.
expected_run default_image(const model_records &read) {
  std::optional<std::string> image;
  unsigned long long base = 0;
  unsigned long long start = 0;
  unsigned long long current = 0;
  for (const model_record &record : read.records) {
    const unsigned long long first = base + record.address;
    if (record.sets_base) {
      base = record.base;
    } else if (!image) {
      if (record.count > 0 && first + record.count > ADDRESS_LIMIT)
        return refused(beyond_ffff(first, record, base != 0));
      start = current = first;
      image = "\xFE" + word(start) + word(start) + word(start) + record.bytes;
      current += record.count;
    } else if (first != current || current + record.count > ADDRESS_LIMIT) {
      return refused(out_of_order(record, base, current));
    } else {
      *image += record.bytes;
      current += record.count;
    }
  }
  if (read.stop)
    return refused(*read.stop);
  if (current == start)
    return refused(no_data(read.end_line));
  return {0, "", 0, "", image->replace(3, 2, word(current - 1))};
}

// --place's memory: each address's byte and the line of the record that placed it
// first, valid where its run is the current one, so that no run clears it.
struct placed_byte {
  unsigned run = 0;
  unsigned char byte = 0;
  std::size_t line = 0;
};

struct placed_memory {
  std::vector<placed_byte> bytes = std::vector<placed_byte>(ADDRESS_LIMIT);
  unsigned run = 0;
};

placed_memory &fresh_placed_memory() {
  static placed_memory memory;
  ++memory.run;
  return memory;
}

bool is_placed(const placed_memory &memory, unsigned long long address) {
  return memory.bytes[address].run == memory.run;
}

// A record's first byte below 10000 that lands on one placed before with another value.
std::optional<refusal> written_twice(const placed_memory &memory, const model_record &record,
                                     unsigned long long first) {
  for (unsigned k = 0; k < record.count && first + k < ADDRESS_LIMIT; ++k) {
    const placed_byte &earlier = memory.bytes[first + k];
    const auto byte = static_cast<unsigned char>(record.bytes[k]);
    if (!is_placed(memory, first + k) || earlier.byte == byte)
      continue;
    // An earlier piece of the same long line is no earlier line to name.
    const std::string why =
        earlier.line < record.line
            ? printed("this record writes %02X at %04llX, where line %zu wrote %02X",
                      unsigned{byte}, first + k, earlier.line, unsigned{earlier.byte})
            : printed("this record writes %02X at %04llX, over the %02X an earlier record wrote",
                      unsigned{byte}, first + k, unsigned{earlier.byte});
    return refusal{printed("Address %04llX is written twice with different bytes.\n", first + k),
                   record.line, why};
  }
  return std::nullopt;
}

// Places a record's bytes below 10000, and widens the span placed.
void place(placed_memory &memory, const model_record &record, unsigned long long first,
           std::pair<unsigned long long, unsigned long long> &span) {
  for (unsigned k = 0; k < record.count && first + k < ADDRESS_LIMIT; ++k) {
    placed_byte &placed = memory.bytes[first + k];
    if (!is_placed(memory, first + k))
      placed = {memory.run, static_cast<unsigned char>(record.bytes[k]), record.line};
    span = {std::min(span.first, first + k), std::max(span.second, first + k)};
  }
}

// --place: each byte at its own address, the base added; the image runs from the lowest
// byte placed to the highest, 00 where none was, and no output is made after a refusal.
expected_run placed_image(const model_records &read) {
  placed_memory &memory = fresh_placed_memory();
  std::pair<unsigned long long, unsigned long long> span{ADDRESS_LIMIT, 0};
  unsigned long long base = 0;
  for (const model_record &record : read.records) {
    const unsigned long long first = base + record.address;
    if (record.sets_base) {
      base = record.base;
      continue;
    }
    if (record.count == 0)
      continue;
    if (first >= ADDRESS_LIMIT)
      return refused(beyond_ffff(first, record, base != 0));
    if (const auto twice = written_twice(memory, record, first))
      return refused(*twice);
    place(memory, record, first, span);
    if (first + record.count > ADDRESS_LIMIT)
      return refused(beyond_ffff(first, record, base != 0));
  }
  if (read.stop)
    return refused(*read.stop);
  if (span.first > span.second)
    return refused(no_data(read.end_line));
  std::string image = "\xFE" + word(span.first) + word(span.second) + word(span.first);
  for (unsigned long long address = span.first; address <= span.second; ++address)
    image += is_placed(memory, address) ? static_cast<char>(memory.bytes[address].byte) : '\0';
  return {0, "", 0, "", image};
}

unsigned word_at(const std::string &bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
}

// Checked, data that begin with a load image's header are refused: FE, then a start
// word that names the address right after it, and start <= exec <= end <= the image's
// end. The image given is the load image of the same data.
expected_run without_header_inside(expected_run image, bool checked) {
  if (!checked || image.status != 0)
    return image;
  const std::string &bytes = *image.output;
  if (bytes.size() < 14 || bytes[7] != '\xFE')
    return image;
  const unsigned at = word_at(bytes, 1);
  const unsigned highest = word_at(bytes, 3);
  const unsigned start = word_at(bytes, 8);
  const unsigned end = word_at(bytes, 10);
  const unsigned exec = word_at(bytes, 12);
  if (start != at + 7 || exec < start || end < exec || end > highest)
    return image;
  return refused({"The data begin with a load image's header.\n", 0,
                  printed("the data begin at %04X with FE and the start, end and execution "
                          "addresses %04X, %04X and %04X, a load image's header: the start-up "
                          "code writes a header of its own where pelmo writes one; drop the "
                          "start-up code's header, or take the bytes as they are with objcopy -I "
                          "ihex -O binary",
                          at, start, end, exec)});
}

// A .cas whose data block (the address words, then the data) would hold the block
// marker from offset at on, which a reader takes for a block's beginning.
expected_run block_marker_refusal(const std::string &block, std::size_t at) {
  const char *shown_marker = "1F A6 DE BA CC 13 7D 74";
  if (at < 6)
    return refused(
        {"The image's addresses hold the tape's block marker.\n", 0,
         printed("the start, end and execution address (%04X, %04X, %04X) and the "
                 "first data bytes hold the bytes %s, which a .cas file reads as a "
                 "block's beginning; --format wav has no markers",
                 word_at(block, 0), word_at(block, 2), word_at(block, 4), shown_marker)});
  const unsigned address = (word_at(block, 0) + static_cast<unsigned>(at) - 6) & 0xFFFF;
  return refused(
      {printed("The image holds the tape's block marker at address %04X.\n", address), 0,
       printed("the bytes from %04X on are %s, which a .cas file reads as a block's beginning; "
               "--format wav has no markers",
               address, shown_marker)});
}

} // namespace

std::string expected_message(const expected_run &run, const std::string &in) {
  if (run.status == 0)
    return "";
  const std::string where = run.line ? ":" + std::to_string(run.line) + ": " : ": ";
  return run.first_line + in + where + run.reason + ".\n";
}

expected_images model_load_images(const std::uint8_t *data, std::size_t size, bool checked) {
  const model_records read = read_records(data, size, checked);
  return {without_header_inside(default_image(read), checked),
          without_header_inside(placed_image(read), checked)};
}

expected_run model_cas(const expected_run &load_image, const std::string &tape_name) {
  if (load_image.status != 0)
    return {load_image.status, load_image.first_line, load_image.line, load_image.reason,
            std::nullopt};
  // The load image less its type byte: the address words, then the data.
  const std::string block = load_image.output->substr(1);
  const std::size_t marker = block.find(BLOCK_MARKER);
  if (marker != std::string::npos)
    return block_marker_refusal(block, marker);
  std::string cas = BLOCK_MARKER + std::string(10, '\xD0') + tape_name + BLOCK_MARKER + block;
  cas.append((8 - cas.size() % 8) % 8, '\0');
  return {0, "", 0, "", cas};
}
