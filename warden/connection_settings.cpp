// "warden.ini": keys, defaults and areas of the platform connection.
#include "connection_settings.h"

#include <cstring>
#include <optional>

#include "item_walk.h"
#include "platform/ini_profile.h"

namespace velt::warden {

void ReadConnectionSettings(const std::string& iniPath, ConnectionSettings& settings) noexcept {
  // Everything is zeroed first, so fields that no key sets, such as the protocol and the reserved
  // area, read as zero.
  std::memset(&settings, 0, sizeof settings);
  tagLUNQConnectOption& e = settings.entry;
  struct Key {
    const char* name;
    const char* fallback;
    char* area;
    std::size_t size;
  };
  char port[12];
  const Key keys[] = {
      {"RIMQ_USERNAME", "RIMQ00", settings.user, sizeof settings.user},
      {"RIMQ_PWD", "462017", settings.password, sizeof settings.password},
      {"RIMQ_IP", "127.0.0.1", e.szAddress, sizeof e.szAddress},
      {"RIMQ_PORT", "21000", port, sizeof port},
      {"SEND", "req_ulmo_sql01", e.szSendQName, sizeof e.szSendQName},
      {"RECV", "ans_ulmo_sql01", e.szReceiveQName, sizeof e.szReceiveQName},
      {"SERVERNAME", "LUNQ01", e.szServerName, sizeof e.szServerName},
  };
  // Every area holds its default before the file is read, so a key missing from the file, or a
  // file that cannot be loaded, leaves the default in place.
  for (const Key& key : keys) CopyCut(key.area, key.size, key.fallback, key.size - 1);
  // The profile reader allocates while it parses; without memory the defaults stand, as they do
  // for a missing file.
  try {
    if (const auto profile = platform::IniProfile::Load(iniPath)) {
      for (const Key& key : keys) {
        // Only section QMgr1 is read, and the test shows that section and key names match in any
        // case.
        if (const std::optional<std::string> value = profile->Get("QMgr1", key.name))
          CopyCut(key.area, key.size, value->c_str(), key.size - 1);
      }
    }
  } catch (...) {
  }
  // The port area keeps 11 characters. Its leading integer is clamped to 0..2147483647: "6379x"
  // gives 6379, and "-5" gives 0.
  const long long value = KeyInteger(port);
  e.nPort = value < 0 ? 0 : (value > 2147483647 ? 2147483647 : static_cast<int>(value));
}

}  // namespace velt::warden
