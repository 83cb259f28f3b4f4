// Building and checking the result text of the authentication bridge.
#include "result_text.h"

#include <cstdio>
#include <cstring>

namespace velt::jni {
namespace {

// Length of the modified UTF-8 sequence at p (1..3), or 0 when it is malformed.
std::size_t SequenceLength(const unsigned char* p, std::size_t left) {
  if (p[0] < 0x80) return 1;
  // Continuation bytes are checked but overlong forms are not, so the pair C0 80 that modified
  // UTF-8 uses for a zero character passes; four-byte lead bytes give 0.
  if ((p[0] & 0xE0) == 0xC0) return left >= 2 && (p[1] & 0xC0) == 0x80 ? 2 : 0;
  if ((p[0] & 0xF0) == 0xE0) {
    return left >= 3 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80 ? 3 : 0;
  }
  return 0;
}

}  // namespace

std::size_t FormatResult(int result, const char* answer, char* area, std::size_t size) noexcept {
  std::memset(area, 0, size);
  const int prefix = std::snprintf(area, size, "iRetCode:%d,", result);
  if (prefix < 0) return 0;
  // snprintf returns the length it would have written, so a cut prefix sets used to size - 1; for
  // example, with size 8, "iRetCode:0," (11) gives used 7.
  std::size_t used = static_cast<std::size_t>(prefix) < size ? static_cast<std::size_t>(prefix) : size - 1;
  if (answer != nullptr && used < size - 1) {
    const std::size_t room = size - 1 - used;
    // The search for a terminator stops at room, so an answer without a terminator is read only as
    // far as it fits.
    const void* end = std::memchr(answer, 0, room);
    const std::size_t n = end != nullptr ? static_cast<std::size_t>(static_cast<const char*>(end) - answer) : room;
    std::memcpy(area + used, answer, n);
    used += n;
  }
  area[used] = '\0';
  return used;
}

bool IsModifiedUtf8(std::string_view text) noexcept {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  for (std::size_t i = 0; i < text.size();) {
    // A zero byte would end the text early for NewStringUTF.
    if (p[i] == 0) return false;
    const std::size_t len = SequenceLength(p + i, text.size() - i);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

}  // namespace velt::jni
