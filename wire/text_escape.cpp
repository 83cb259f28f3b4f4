// The escape encoder and decoder.
#include "wire/text_escape.h"

namespace velt::wire {

std::size_t EscapedLength(std::string_view text, const EscapeSet& set) noexcept {
  std::size_t n = text.size();
  for (const char c : text) {
    if (set.Has(c)) n += 2;
  }
  return n;
}

std::size_t Escape(std::string_view text, char* out, const EscapeSet& set) noexcept {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::size_t n = 0;
  for (const char c : text) {
    if (set.Has(c)) {
      const auto u = static_cast<unsigned char>(c);
      out[n] = '@';
      out[n + 1] = kHex[u >> 4];
      out[n + 2] = kHex[u & 15];
      n += 3;
    } else {
      out[n++] = c;
    }
  }
  return n;
}

std::size_t EscapeCellInPair(std::string_view text, char* out, std::size_t& cellEscaped) noexcept {
  static constexpr char kHex[] = "0123456789ABCDEF";
  // The hexadecimal digits of an escape are in neither set, so only the "@" of a cell escape and
  // the cell's own pair characters take a pair escape.
  static_assert(!kPairEscapes.Has('0') && !kPairEscapes.Has('A'), "escape digits pass the pair set unchanged");
  std::size_t n = 0;
  std::size_t cell = 0;
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (kCellEscapes.Has(c)) {
      // A cell character takes the cell escape "@XY", and that "@" takes the pair escape "@40",
      // giving five output bytes; "," gives "@402C".
      std::memcpy(out + n, "@40", 3);
      out[n + 3] = kHex[u >> 4];
      out[n + 4] = kHex[u & 15];
      n += 5;
      // The cell-escaped form alone counts only the three bytes of "@XY".
      cell += 3;
    } else if (kPairEscapes.Has(c)) {
      out[n] = '@';
      out[n + 1] = kHex[u >> 4];
      out[n + 2] = kHex[u & 15];
      n += 3;
      cell += 1;
    } else {
      out[n++] = c;
      cell += 1;
    }
  }
  cellEscaped = cell;
  return n;
}

std::size_t Unescape(std::string_view raw, char* out, std::size_t len, const EscapeSet& set) noexcept {
  std::size_t n = 0;
  // Each run is clipped to the room left below len but counted whole, so the return value still
  // gives the full decoded length after a cut decode ("ab@40cd" with len 3 returns 5).
  const auto put = [&](const char* from, std::size_t count) {
    // memmove, because out may be raw itself; the write position never passes the read position,
    // since each decoded byte uses at least one raw byte.
    if (n < len) std::memmove(out + n, from, count < len - n ? count : len - n);
    n += count;
  };
  const char* p = raw.data();
  const char* const end = p + raw.size();
  while (p < end) {
    const void* at = std::memchr(p, '@', static_cast<std::size_t>(end - p));
    const char* stop = at != nullptr ? static_cast<const char*>(at) : end;
    put(p, static_cast<std::size_t>(stop - p));
    p = stop;
    if (p == end) break;
    // When UnescapeAt refuses, c stays "@" and only that byte is consumed, so "@@40" under the
    // pair set decodes to "@@".
    char c = '@';
    const bool escape = UnescapeAt(p, end, set, c);
    put(&c, 1);
    p += escape ? 3 : 1;
  }
  return n;
}

std::string Escaped(std::string_view text, const EscapeSet& set) {
  std::string out(EscapedLength(text, set), '\0');
  Escape(text, out.data(), set);
  return out;
}

std::string Unescaped(std::string_view raw, const EscapeSet& set) {
  std::string out(raw.size(), '\0');   // decoding never lengthens
  // The decoded length is at most raw.size(), so the resize only shrinks the string.
  out.resize(Unescape(raw, out.data(), out.size(), set));
  return out;
}

}  // namespace velt::wire
