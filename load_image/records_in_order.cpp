// The refusal of a default-mode record that breaks the order of the records.
#include "records_in_order.h"

#include <algorithm>

bool refuse_out_of_order(image_refusal &refused, const addresses_in_order &addresses,
                         std::uint32_t base, record_fields fields) {
  const std::uint64_t first = std::uint64_t{base} + fields.address;
  const std::uint32_t current = current_address(addresses, base);
  // A record that would start beyond FFFF where the bytes before it end is refused for
  // that, not as a gap: the image cannot go on there. One that starts where they end was
  // refused for running past FFFF.
  const bool beyond = first == current || first > 0xFFFF || current > 0xFFFF;
  if (!beyond) {
    refused.status = image_failure::gap;
    refused.gap = {static_cast<std::uint16_t>(first), static_cast<std::uint16_t>(current)};
    return false;
  }
  // The first byte refused is where the bytes would go in the image: after those before
  // them. The record is named by its own addresses.
  const std::uint64_t at = current > 0xFFFF ? current : first;
  refused.status = image_failure::beyond_ffff;
  refused.placement = {static_cast<std::uint32_t>(std::max<std::uint64_t>(at, ADDRESS_LIMIT)),
                       first, first + fields.count - 1};
  refused.placement.based = base != 0;
  refused.placement.image_full = current > 0xFFFF && first != current;
  return false;
}
