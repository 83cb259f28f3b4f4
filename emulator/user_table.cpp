// The user table file.
#include "user_table.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <set>
#include <sstream>

namespace veltemu {
namespace {

constexpr std::size_t kMaxCodeDigits = 16;   // the client keeps 16 characters of "USER_CODE"

// Each byte goes through unsigned char so that bytes above 0x7F reach std::toupper as non-negative
// values.
std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Splits on runs of whitespace, so no field is ever empty and a blank line gives an empty vector;
// the '\r' of a CRLF line is whitespace too and is dropped here.
std::vector<std::string> Fields(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string field; in >> field;) out.push_back(field);
  return out;
}

// Item-list texts cannot carry these: the field would split or cut its item.
bool Travels(const std::string& field) { return field.find_first_of(",:") == std::string::npos; }

// The first-digit test rejects "0" and codes with leading zeros such as "007"; any non-digit, as
// in "12a", also fails.
bool PositiveCode(const std::string& code) {
  return !code.empty() && code.size() <= kMaxCodeDigits && code[0] != '0' &&
         std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// One line's fields into a user; an empty result is fine, otherwise it says what is wrong.
std::string ReadUser(const std::vector<std::string>& f, AuthUser& user) {
  // Four fixed fields come first, so at least one password needs a fifth field.
  if (f.size() < 5) return "needs USER_ID USER_CODE USER_ROLE LOCKED and at least one NAME=VALUE password";
  for (const std::string& field : f)
    if (!Travels(field)) return "'" + field + "' holds ',' or ':', which an item list cannot carry";
  if (!PositiveCode(f[1])) return "USER_CODE '" + f[1] + "' is not a positive number of at most 16 digits";
  if (f[3] != "0" && f[3] != "1") return "LOCKED must be 0 or 1, not '" + f[3] + "'";
  // The user is filled only after the fixed fields pass, but a later password error still leaves
  // it partly filled; the caller discards it then.
  user = AuthUser{f[0], f[1], f[2], f[3] == "1", {}};
  for (std::size_t i = 4; i < f.size(); ++i) {
    const std::size_t eq = f[i].find('=');
    // With no '=', substr(0, npos) takes the whole field; the name is upper-cased first, so
    // "trd_pwd=x" is accepted and stored as TRD_PWD.
    const std::string name = Upper(f[i].substr(0, eq));
    if (eq == std::string::npos || !IsPasswordName(name))
      return "'" + f[i] + "' is not NAME=VALUE with NAME one of TRD_PWD OTP_PWD MAC_INFO DYN_PWD ETOKENPIN RAND_CODE MAC_ALIS";
    // The value is everything after the first '=', may be empty, and a repeated password name is
    // kept twice.
    user.passwords.emplace_back(name, f[i].substr(eq + 1));
  }
  return {};
}

}  // namespace

bool IsPasswordName(std::string_view name) {
  static constexpr std::array<std::string_view, 7> kNames = {"TRD_PWD",   "OTP_PWD",   "MAC_INFO", "DYN_PWD",
                                                             "ETOKENPIN", "RAND_CODE", "MAC_ALIS"};
  // The match is exact and case-sensitive, so only upper-case names pass.
  return std::find(kNames.begin(), kNames.end(), name) != kNames.end();
}

std::vector<AuthUser> DefaultUsers() { return {AuthUser{"demo", "10001", "1", false, {{"TRD_PWD", "demo123"}}}}; }

// Users are collected in a local vector and moved into `users` only on success, so `users` is
// unchanged on any failure; parsing stops at the first bad line.
bool ParseUserTable(std::string_view text, std::vector<AuthUser>& users, std::string& error) {
  std::vector<AuthUser> read;
  std::set<std::string> ids, codes;
  std::istringstream in{std::string(text)};
  // Blank and comment lines are counted too, so the number in an error matches the line in the
  // text.
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    const std::vector<std::string> fields = Fields(line);
    // fields[0][0] is always valid because Fields yields no empty field; only a first field
    // starting with '#' makes a comment line.
    if (fields.empty() || fields[0][0] == '#') continue;
    AuthUser user;
    std::string fault = ReadUser(fields, user);
    // The id check runs first, so a line repeating both its id and its code reports the id.
    if (fault.empty() && !ids.insert(user.id).second) fault = "USER_ID '" + user.id + "' given twice";
    if (fault.empty() && !codes.insert(user.code).second) fault = "USER_CODE '" + user.code + "' given twice";
    if (!fault.empty()) {
      error = "line " + std::to_string(number) + ": " + fault;
      return false;
    }
    read.push_back(std::move(user));
  }
  // A text holding only blank or comment lines is an error.
  if (read.empty()) {
    error = "no user in the table";
    return false;
  }
  users = std::move(read);
  return true;
}

bool ReadUserTable(const std::string& path, std::vector<AuthUser>& users, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "user table '" + path + "' cannot be read";
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (!ParseUserTable(text.str(), users, error)) {
    error = "user table '" + path + "' " + error;
    return false;
  }
  return true;
}

}  // namespace veltemu
