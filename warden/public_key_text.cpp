// Joining the lines of the "publickey" section.
#include "public_key_text.h"

#include <cstring>

namespace velt::warden {

void JoinSectionLines(char (&area)[kPublicKeyArea]) noexcept {
  std::size_t read = 0, written = 0;
  while (read + 1 < kPublicKeyArea && area[read] != '\0') {
    while (read < kPublicKeyArea && area[read] != '\0') area[written++] = area[read++];
    ++read;   // past the line's zero; a second zero ends the section
  }
  std::memset(area + written, 0, kPublicKeyArea - written);
}

}  // namespace velt::warden
