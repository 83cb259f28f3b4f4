// Name comparison, cut copies and key integers of the item-list walks.
#include "item_walk.h"

#include <climits>

namespace velt::warden {

namespace {
// Only ASCII 'A'..'Z' fold to lower case; every other byte, including non-ASCII ones, compares
// exactly.
char Lower(char c) noexcept { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

bool SameName(const char* name, std::string_view wanted) noexcept {
  std::size_t i = 0;
  for (; i < wanted.size(); ++i) {
    // A name that ends first fails here, before any read past its terminator: "USER" against
    // "USER_ID" stops at i = 4.
    if (name[i] == '\0' || Lower(name[i]) != Lower(wanted[i])) return false;
  }
  // A longer name fails too, so "USER_ID_TYPE" is not "USER_ID".
  return name[i] == '\0';
}

void CopyCut(char* area, std::size_t areaSize, const char* text, std::size_t limit) noexcept {
  if (area == nullptr || areaSize == 0) return;
  std::size_t n = 0;
  if (text != nullptr) {
    while (n < limit && n + 1 < areaSize && text[n] != '\0') ++n;
    std::memmove(area, text, n);
  }
  // A null text leaves an empty area.
  area[n] = '\0';
}

long long KeyInteger(const char* text) noexcept {
  if (text == nullptr) return 0;
  while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  unsigned long long magnitude = 0;
  // The negative range reaches one further, to 9223372036854775808, so LLONG_MIN can be read.
  const unsigned long long limit = negative ? static_cast<unsigned long long>(LLONG_MAX) + 1 : LLONG_MAX;
  for (; *text >= '0' && *text <= '9'; ++text) {
    const unsigned digit = static_cast<unsigned>(*text - '0');
    // Tests before multiplying, so the sum never exceeds `limit`; once clamped, every further
    // digit keeps it at `limit`.
    magnitude = magnitude > (limit - digit) / 10 ? limit : magnitude * 10 + digit;
  }
  if (!negative) return static_cast<long long>(magnitude);
  // Negating LLONG_MAX + 1 as a long long would overflow, so that case returns LLONG_MIN directly.
  return magnitude == limit ? LLONG_MIN : -static_cast<long long>(magnitude);
}

}  // namespace velt::warden
