// The files beside libwarden.so: its folder and the public key, both fixed when the library loads.
#pragma once

#include <cstddef>
#include <string>

#include "public_key_text.h"

namespace velt::warden {

// The library's folder, ending in "/" (empty when the loader cannot tell).
const std::string& LibraryDirectory() noexcept;
// The public key of "PublicKey.dat" (section "publickey") as one text: its lines joined, so a key
// written over several lines reaches the RSA call whole. Empty when the file or section is missing.
const char* PublicKeyText() noexcept;

}  // namespace velt::warden
