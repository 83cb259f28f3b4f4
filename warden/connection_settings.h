// The platform connection of an authentication handle, from section "QMgr1" of "warden.ini".
#pragma once

#include <string>

#include "lunqcli.h"

namespace velt::warden {

struct ConnectionSettings {
  tagLUNQConnectOption entry;   // zero-filled; server, address, port and the two queues set
  char user[64];                // "RIMQ_USERNAME"
  char password[64];            // "RIMQ_PWD"
};

// Reads the seven keys, each cut to its area, with their defaults for a missing file or key.
// The port is the value's leading decimal integer (0 when it has none).
void ReadConnectionSettings(const std::string& iniPath, ConnectionSettings& settings) noexcept;

}  // namespace velt::warden
