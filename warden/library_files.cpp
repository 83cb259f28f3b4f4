// Loading: the library's folder and "PublicKey.dat", read once when the library is loaded into a
// process (a namespace-scope object is built then), never again.
#include "library_files.h"

#include <cstring>

#include "platform/ini_profile.h"
#include "public_key_text.h"
#include "platform/paths.h"

namespace velt::warden {

namespace {

struct LoadedFiles {
  std::string directory;
  char publicKey[kPublicKeyArea] = {};

  LoadedFiles() noexcept {
    try {
      directory = platform::ModuleDirectory(reinterpret_cast<const void*>(&LibraryDirectory));
      platform::ReadProfileSection(directory + "PublicKey.dat", "publickey", publicKey, sizeof publicKey);
    } catch (...) {
      // Without memory at load the library works without a key, as without the file.
      publicKey[0] = '\0';
    }
    JoinSectionLines(publicKey);
  }
};

const LoadedFiles g_files;

}  // namespace

const std::string& LibraryDirectory() noexcept { return g_files.directory; }
const char* PublicKeyText() noexcept { return g_files.publicKey; }

}  // namespace velt::warden
