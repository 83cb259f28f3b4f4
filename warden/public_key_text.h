// The public-key text as the RSA call needs it: one zero-terminated text.
#pragma once

#include <cstddef>

namespace velt::warden {

constexpr std::size_t kPublicKeyArea = 1025;   // the section read of "PublicKey.dat", zeros included

// The section's lines as the profile-file call returns them (each zero-terminated, a second zero
// after the last, at most kPublicKeyArea bytes), joined into one zero-terminated text in place.
// A key written over several lines would otherwise reach the RSA call as its first line only.
void JoinSectionLines(char (&area)[kPublicKeyArea]) noexcept;

}  // namespace velt::warden
