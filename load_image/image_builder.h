// image_builder is the one interface of a mode: the four steps that the walk over the
// records (walk_records) takes, with what every mode shares written once. A builder is
// a struct B that derives from image_builder<B> and supplies two hooks:
//   bool take_bytes(record_fields, const char *data, outcome &result);
//     each data record's bytes, the first record's included, whatever its count;
//   bool lay_out(outcome &result);
//     once, when the input has been read: where the image's bytes finally lie.
// and, where the mode follows the records' order, two more, which do nothing unless
// the builder declares its own:
//   void take_start(record_fields first);  the first record, before its bytes;
//   void rebased(std::uint32_t previous);   after an address record changed base.
// Each hook that returns false has filled in the failure in result. Resolved at
// compile time: the walk's record loop calls the builder's hooks directly.
#pragma once

#include "outcome.h"
#include "record_line.h"
#include "record_walk.h"

#include <cstdint>
#include <type_traits>
#include <utility>

// has_take_bytes and has_lay_out tell whether a builder supplies the hook, so that one
// that does not is named by a plain compile error rather than a template's.
template <typename B>
using take_bytes_hook = decltype(std::declval<B &>().take_bytes(
    record_fields{}, static_cast<const char *>(nullptr), std::declval<outcome &>()));
template <typename B>
using lay_out_hook = decltype(std::declval<B &>().lay_out(std::declval<outcome &>()));
template <typename B, typename = void> struct has_take_bytes : std::false_type {};
template <typename B>
struct has_take_bytes<B, std::void_t<take_bytes_hook<B>>> : std::is_same<bool, take_bytes_hook<B>> {
};
template <typename B, typename = void> struct has_lay_out : std::false_type {};
template <typename B>
struct has_lay_out<B, std::void_t<lay_out_hook<B>>> : std::is_same<bool, lay_out_hook<B>> {};

template <typename Builder> struct image_builder {
  // base is the extended address records' base, added to each record's address after
  // them: 0 until one sets it.
  std::uint32_t base = 0;

  // take_address_record takes an extended address record's base for the records after
  // it; a digit of its value that is no digit is refused.
  bool take_address_record(record_fields fields, const char *data, outcome &result) {
    const std::uint32_t previous = base;
    if (!extended_base(fields, data, base))
      return refuse_data_digits(result.input, data - DATA_AT, VALUE_DIGITS);
    builder().rebased(previous);
    return true;
  }

  // take_first_record starts the image at the first record that is no address record;
  // its count is never a stop, even when 0.
  bool take_first_record(record_fields fields, const char *data, outcome &result) {
    builder().take_start(fields);
    return builder().take_bytes(fields, data, result);
  }

  // take_record takes each later record, up to the one of count 0 that ends the data.
  bool take_record(record_fields fields, const char *data, outcome &result) {
    return builder().take_bytes(fields, data, result);
  }

  // finish_image lays the image out once the input has been read.
  bool finish_image(outcome &result) { return builder().lay_out(result); }

  // The hooks a builder need not declare.
  void take_start(record_fields) {}
  void rebased(std::uint32_t) {}

private:
  Builder &builder() {
    static_assert(has_take_bytes<Builder>::value,
                  "an image builder declares bool take_bytes(record_fields, const char *, "
                  "outcome &)");
    static_assert(has_lay_out<Builder>::value, "an image builder declares bool lay_out(outcome &)");
    return static_cast<Builder &>(*this);
  }
};
