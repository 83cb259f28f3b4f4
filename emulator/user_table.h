// The users the authentication services know: read from a small text file (one user a line) or
// the one built-in demo user. docs/emulator.md ("User table") has the format.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace veltemu {

struct AuthUser {
  std::string id;      // what the user logs in with ("USER_ID")
  std::string code;    // "USER_CODE": a positive decimal number of at most 16 digits
  std::string role;    // "USER_ROLE"
  bool locked = false;
  // Password name (upper case, e.g. "TRD_PWD") and value, in the order of the line.
  std::vector<std::pair<std::string, std::string>> passwords;
};

// The password names a user line may give: the items the client sends AES-encrypted at login.
bool IsPasswordName(std::string_view upperCaseName);

// The table used when none is given: demo 10001 1 0 TRD_PWD=demo123.
std::vector<AuthUser> DefaultUsers();

// Reads the table from `text`; false with `error` naming the line and the fault. Ids and codes
// must be unique.
bool ParseUserTable(std::string_view text, std::vector<AuthUser>& users, std::string& error);
// Reads the file at `path` (the error names the file too).
bool ReadUserTable(const std::string& path, std::vector<AuthUser>& users, std::string& error);

}  // namespace veltemu
