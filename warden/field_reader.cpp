// The field reader: the one place item lists are cut into fields.
#include "field_reader.h"

#include <cstring>

namespace velt::warden {

int ReadField(const char* text, int k, char separator, char* area, std::size_t areaSize) noexcept {
  if (areaSize < 1 || k < 0 || separator == '\0' || area == nullptr) return kFieldArguments;
  if (text == nullptr || text[0] == '\0') return kFieldMissing;
  const char* start = text;
  for (int skipped = 0; skipped < k; ++skipped) {
    start = std::strchr(start, separator);
    if (start == nullptr) return kFieldMissing;
    ++start;
  }
  const char* end = std::strchr(start, separator);
  const std::size_t length = end ? static_cast<std::size_t>(end - start) : std::strlen(start);
  if (length >= areaSize) return kFieldTooLong;
  std::size_t begin = 0, stop = length;
  // Quotes around a value are removed, each on its own: a value with only one keeps no quote.
  if (stop > 0 && start[stop - 1] == '\'') --stop;
  if (begin < stop && start[begin] == '\'') ++begin;
  std::memmove(area, start + begin, stop - begin);
  area[stop - begin] = '\0';
  return kFieldCopied;
}

}  // namespace velt::warden
