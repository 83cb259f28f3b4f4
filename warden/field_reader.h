// The field reader of item lists: field k of a text cut at a separator, copied into a fixed area.
#pragma once

#include <cstddef>

namespace velt::warden {

enum FieldResult : int {
  kFieldCopied = 0,
  kFieldMissing = 1,      // empty text, or fewer than k + 1 fields
  kFieldTooLong = 100,    // the field's length is areaSize or more
  kFieldArguments = 200,  // areaSize < 1, k < 0 or a zero separator
};

// Copies field `k` of `text` (fields run between `separator`s; a trailing separator ends in one
// more, empty, field) into `area` with its terminator, then removes a single quote at its end and
// after that one at its start. On any result but kFieldCopied the area is left as it was. A null
// text counts as empty.
int ReadField(const char* text, int k, char separator, char* area, std::size_t areaSize) noexcept;

}  // namespace velt::warden
