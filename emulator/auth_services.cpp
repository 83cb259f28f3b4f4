// The authentication services: what each reads, checks and answers, and the logins between them.
#include "auth_services.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "encrypt.h"
#include "lyrsso.h"
#include "platform/local_time.h"
#include "platform/secure_wipe.h"

namespace veltemu {
namespace {

// Fixed 16-byte RC5 key used to decrypt the logout's USER_TICKET; its full size is passed as the
// key length.
constexpr unsigned char kLogoutKey[16] = {'W', 'h', 'a', 'r', 'f'};   // and eleven zero bytes
// Application code used for the ticket when F_OP_SRC is absent.
constexpr const char* kDefaultApplication = "0";

const char* Message(AuthStatus status) {
  switch (status) {
    case kAuthBadItem: return "item missing or unreadable";
    case kAuthUnknownUser: return "unknown user";
    case kAuthWrongPassword: return "wrong password";
    case kAuthLocked: return "user locked";
    case kAuthNoLogin: return "no such login";
    case kAuthTicketMismatch: return "ticket does not match the login";
    case kAuthDataMismatch: return "authentication data do not match";
    case kAuthTooManyLogins: return "too many logins";
    case kAuthFailure: return "service failure";
  }
  // A value outside the enum gets the generic text.
  return "refused";
}

void Refuse(Answer& a, AuthStatus status, const std::string& detail = {}) {
  // For example, kAuthBadItem with "USER_ID" gives "item missing or unreadable: USER_ID".
  a.SetError(status, detail.empty() ? std::string(Message(status)) : std::string(Message(status)) + ": " + detail);
}

bool SameName(const std::string& a, const char* b) {
  // ASCII case-insensitive, so "user_code" matches "USER_CODE"; different lengths never match.
  const std::size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// An item by name regardless of case: the last one, or the first when `first` (the client keys
// the authentication data with the first "USER_CODE"). Empty values count as absent.
std::optional<std::string> Item(const Request& r, const char* name, bool first = false) {
  std::optional<std::string> found;
  for (const RequestValue& v : r.values()) {
    if (!SameName(v.name, name) || v.value.empty()) continue;
    found = v.value;
    if (first) break;
  }
  return found;
}

// The client's reading of a decimal text as a 64-bit key: leading spaces, a sign, digits up to
// the first other character; nothing gives 0.
long long IntegerKey(const std::string& text) { return std::strtoll(text.c_str(), nullptr, 10); }

// Runs a decrypting call into an area as long as the text: a clear text is never longer.
template <typename Call>
std::optional<std::string> Opened(const std::string& text, Call call) {
  // The zero-filled area of text.size()+1 bytes ends any clear text with a NUL; the area is wiped
  // whether the call succeeds or not.
  std::string out(text.size() + 1, '\0');
  const int rc = call(out.data(), static_cast<int>(out.size()), text.c_str());
  std::optional<std::string> clear;
  if (rc == ENCRYPT_OK) clear = std::string(out.c_str());
  velt::platform::SecureWipe(out.data(), out.size());
  return clear;
}

// Runs an encrypting call; the texts grow by a third plus the IV and padding.
template <typename Call>
std::optional<std::string> Sealed(const std::string& clear, Call call) {
  // A 20-character clear text gets a 168-byte area; the result is taken up to the first NUL.
  std::string out(clear.size() * 2 + 128, '\0');
  if (call(out.data(), static_cast<int>(out.size()), clear.c_str()) != ENCRYPT_OK) return std::nullopt;
  return std::string(out.c_str());
}

std::optional<std::string> SealRc5(const std::string& clear, long long key) {
  return Sealed(clear, [key](char* out, int size, const char* in) { return RC5_Encrypt1(out, size, key, in); });
}
std::optional<std::string> OpenAes(const std::string& text, long long key) {
  return Opened(text, [key](char* out, int size, const char* in) { return AES_Decrypt1(out, size, key, in); });
}

std::optional<std::string> RandomNumber() {
  char text[ENCRYPT_RANDOM_DIGITS + 1];
  // The call writes ENCRYPT_RANDOM_DIGITS digits and a NUL into `text`.
  if (RandomNo(text, sizeof text) != ENCRYPT_OK) return std::nullopt;
  return std::string(text);
}

}  // namespace

AuthServices::AuthServices(AuthConfig config)
    : users_(config.users.empty() ? DefaultUsers() : std::move(config.users)) {
  // Going through the setter clamps the configured offset.
  SetClockOffset(config.clockOffsetSeconds);
  LYRSSO_Init(config.ticketIni.c_str());   // only the process's first call reads its file
  std::string error;
  if (config.privateKey.empty()) {
    if (!MakeAuthKeyPair(keys_, error)) throw std::runtime_error(error);
  } else if (!AuthKeyPairFromPrivate(config.privateKey, keys_, error)) {
    throw std::invalid_argument(error);
  }
  // `config` is a by-value copy, so only this copy of the input key text is wiped;
  // keys_.privateKey keeps the Base64.
  velt::platform::SecureWipe(config.privateKey.data(), config.privateKey.size());
}

void AuthServices::Register(ProgramRegistry& registry) {
  // The handlers capture `this`, hence the rule that `registry` must not outlive the object.
  registry.Register("T0000101", [this](const Request& r, Answer& a) { StartLogin(r, a); });
  registry.Register("T0000102", [this](const Request& r, Answer& a) { CompleteLogin(r, a); });
  registry.Register("T0000104", [this](const Request& r, Answer& a) { CheckAuthData(r, a); });
  registry.Register("T0000105", [this](const Request& r, Answer& a) { Logout(r, a); });
  registry.Register("T0000267", [this](const Request& r, Answer& a) { RandomCode(r, a); });
}

bool AuthServices::WritePublicKeyFile(const std::string& path, std::string& error) const {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << PublicKeyFileText();
  out.close();
  // The stream is checked after close(), so a failure to open, write or flush is reported the same
  // way.
  if (!out) error = "cannot write the public key file '" + path + "'";
  return static_cast<bool>(out);
}

void AuthServices::SetUsers(std::vector<AuthUser> users) {
  std::lock_guard<std::mutex> lock(mutex_);
  users_ = users.empty() ? DefaultUsers() : std::move(users);
}

void AuthServices::SetClockOffset(long long seconds) {
  std::lock_guard<std::mutex> lock(mutex_);
  // 10 × 366 × 86400 is 316224000 s, so a request for 1000000000 s is stored as 316224000.
  clockOffset_ = std::clamp(seconds, -kAuthMaxClockOffset, kAuthMaxClockOffset);
}

long long AuthServices::ClockOffset() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return clockOffset_;
}

std::optional<AuthUser> AuthServices::UserWhere(bool byId, const std::string& key) const {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const AuthUser& u : users_)
    if ((byId ? u.id : u.code) == key) return u;
  return std::nullopt;
}

// "CCYY-MM-DD-hh.mm.ss.nnn" of the local time moved by the offset: the item list cannot carry colons.
std::string AuthServices::ServiceTime() const {
  const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch()).count();
  const std::time_t seconds = static_cast<std::time_t>(now / 1000 + ClockOffset());
  const std::tm t = velt::platform::LocalTimeOf(seconds);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d-%02d.%02d.%02d.%03d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                t.tm_hour, t.tm_min, t.tm_sec, static_cast<int>(now % 1000));
  return text;
}

void AuthServices::DropExpired(Clock::time_point now) {
  for (auto it = logins_.begin(); it != logins_.end();) {
    // Only pending logins (no ticket yet) older than 600 s are dropped; completed logins stay
    // until Logout. Callers already hold mutex_.
    const bool stale = it->second.ticket.empty() && now - it->second.started > kAuthPendingLoginTime;
    it = stale ? logins_.erase(it) : std::next(it);
  }
  lastSweep_ = now;
}

std::string AuthServices::AddLogin(const std::string& code, const std::string& sessionSecret) {
  const Clock::time_point now = Clock::now();
  std::lock_guard<std::mutex> lock(mutex_);
  // A sweep a minute, or when full, keeps abandoned first steps from piling up.
  if (logins_.size() >= kAuthMaxLogins || now - lastSweep_ > std::chrono::minutes(1)) DropExpired(now);
  // Still full after a sweep: the empty serial tells StartLogin to refuse.
  if (logins_.size() >= kAuthMaxLogins) return {};
  // Serials count up from 1 as decimal text; together with the user code they key the login.
  std::string serial = std::to_string(nextSerial_++);
  logins_[{code, serial}] = Login{sessionSecret, {}, now};
  return serial;
}

std::optional<std::string> AuthServices::ClaimPending(const LoginKey& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto it = logins_.find(key);
  // A missing, already completed or stale login gives nothing; stale entries are left for
  // DropExpired.
  if (it == logins_.end() || !it->second.ticket.empty() || Clock::now() - it->second.started > kAuthPendingLoginTime)
    return std::nullopt;
  std::string secret = std::move(it->second.sessionSecret);
  // Erasing the entry makes a second claim on the same key fail.
  logins_.erase(it);
  return secret;
}

bool AuthServices::OpenIdentity(const Request& r, Answer& a, AuthUser& user, std::string& clientSecret) const {
  // Both items are decrypted with the RSA private key; an absent item and one that fails to
  // decrypt are refused alike.
  const auto open = [this](const std::optional<std::string>& text) -> std::optional<std::string> {
    if (!text) return std::nullopt;
    return Opened(*text, [this](char* out, int size, const char* in) {
      return RSA_Decrypt1(out, size, keys_.privateKey.c_str(), in);
    });
  };
  const auto id = open(Item(r, "USER_ID"));
  const auto secret = open(Item(r, "SECRECY_CODE1"));
  auto found = id ? UserWhere(true, *id) : std::nullopt;
  // When both items fail, USER_ID is the one named; the user is looked up by id only when USER_ID
  // decrypted.
  if (!id || !secret) Refuse(a, kAuthBadItem, id ? "SECRECY_CODE1" : "USER_ID");
  else if (!found) Refuse(a, kAuthUnknownUser);
  else if (found->locked) Refuse(a, kAuthLocked);
  if (!id || !secret || !found || found->locked) return false;
  user = std::move(*found);
  clientSecret = *secret;
  return true;
}

void AuthServices::StartLogin(const Request& r, Answer& a) {
  AuthUser user;
  std::string clientSecret;
  if (!OpenIdentity(r, a, user, clientSecret)) return;
  const auto sessionSecret = RandomNumber();
  // The session secret is RC5-sealed under the client secret read as an integer; the login is
  // recorded only after sealing succeeds, so a failure leaves no pending entry.
  const auto sealed = sessionSecret ? SealRc5(*sessionSecret, IntegerKey(clientSecret)) : std::nullopt;
  if (!sealed) return Refuse(a, kAuthFailure, "session secret");
  const std::string serial = AddLogin(user.code, *sessionSecret);
  if (serial.empty()) return Refuse(a, kAuthTooManyLogins);
  a.SetValue("USER_CODE", user.code);
  a.SetValue("USER_ROLE", user.role);
  a.SetValue("USER_TICKET_SN", serial);
  a.SetValue("SYSTEM_TIME", ServiceTime());
  a.SetValue("SECRECY_CODE2", *sealed);
}

void AuthServices::CompleteLogin(const Request& r, Answer& a) {
  const auto code = Item(r, "USER_CODE");
  const auto serial = Item(r, "USER_TICKET_SN");
  if (!code || !serial) return Refuse(a, kAuthBadItem, code ? "USER_TICKET_SN" : "USER_CODE");
  const auto user = UserWhere(false, *code);
  if (!user) return Refuse(a, kAuthUnknownUser);
  // Claimed whatever follows: one password attempt per first step.
  const auto sessionSecret = ClaimPending({*code, *serial});
  if (!sessionSecret) return Refuse(a, kAuthNoLogin);
  // The pending login is already consumed when a locked user is refused.
  if (user->locked) return Refuse(a, kAuthLocked);
  const long long key = IntegerKey(*sessionSecret);
  // Each password of the user must arrive AES-encrypted under the session secret and match; a user
  // without passwords passes this loop.
  for (const auto& [name, expected] : user->passwords) {
    const auto sent = Item(r, name.c_str());
    const auto clear = sent ? OpenAes(*sent, key) : std::nullopt;
    if (!clear || *clear != expected) return Refuse(a, kAuthWrongPassword);
  }
  const auto source = Item(r, "F_OP_SRC");
  // Only the first character of F_OP_SRC is used: "W" for the test's item.
  const std::string application = source ? source->substr(0, 1) : kDefaultApplication;
  char ticket[LYRSSO_TICKET_LEN + 1];
  if (const int rc = LYRSSO_Sign(application.c_str(), code->c_str(), ticket, sizeof ticket); rc != 0)
    return Refuse(a, kAuthFailure, "LYRSSO_Sign " + std::to_string(rc));
  const auto sealed = SealRc5(ticket, key);
  if (!sealed) return Refuse(a, kAuthFailure, "ticket");
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The same key now holds the ticket with no session secret, so DropExpired skips it and Logout
    // can find it.
    logins_[{*code, *serial}] = Login{{}, ticket, Clock::now()};
  }
  a.SetValue("USER_CODE", user->code);
  a.SetValue("USER_ROLE", user->role);
  a.SetValue("USER_TICKET", *sealed);
  a.SetValue("USER_TICKET_SN", *serial);
}

void AuthServices::CheckAuthData(const Request& r, Answer& a) {
  const auto code = Item(r, "USER_CODE");
  if (!code) return Refuse(a, kAuthBadItem, "USER_CODE");
  const auto user = UserWhere(false, *code);
  if (!user) return Refuse(a, kAuthUnknownUser);
  if (user->locked) return Refuse(a, kAuthLocked);
  const auto data = Item(r, "AUTH_DATA");
  if (!data) return Refuse(a, kAuthBadItem, "AUTH_DATA");
  // The AES key is the user code read as an integer: "20001" gives 20001.
  const auto clear = OpenAes(*data, IntegerKey(*code));
  const auto type = Item(r, "AUTH_TYPE");
  // AUTH_TYPE picks the password by name; without it the user's first password is compared.
  const auto expected = std::find_if(user->passwords.begin(), user->passwords.end(), [&type](const auto& p) {
    return !type || SameName(p.first, type->c_str());
  });
  if (!clear || expected == user->passwords.end() || *clear != expected->second) return Refuse(a, kAuthDataMismatch);
  a.SetValue("USER_CODE", user->code);
  a.SetValue("USER_ROLE", user->role);
}

void AuthServices::Logout(const Request& r, Answer& a) {
  const auto code = Item(r, "USER_CODE");
  const auto serial = Item(r, "USER_TICKET_SN");
  if (!code || !serial) return Refuse(a, kAuthBadItem, code ? "USER_TICKET_SN" : "USER_CODE");
  if (!UserWhere(false, *code)) return Refuse(a, kAuthUnknownUser);
  const auto sent = Item(r, "USER_TICKET");
  // The ticket is decrypted with the fixed key in RC5 CBC mode; a missing or undecryptable ticket
  // is refused inside the lock below as a mismatch.
  const auto ticket = sent ? Opened(*sent, [](char* out, int size, const char* in) {
    return RC5_Decrypt(out, size, kLogoutKey, sizeof kLogoutKey, ENCRYPT_RC5_CBC, in);
  }) : std::nullopt;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = logins_.find({*code, *serial});
    // A login still pending in its first step also counts as no login.
    if (it == logins_.end() || it->second.ticket.empty()) return Refuse(a, kAuthNoLogin);
    if (!ticket || *ticket != it->second.ticket) return Refuse(a, kAuthTicketMismatch);
    // Only a matching ticket ends the login; a mismatch leaves it in place.
    logins_.erase(it);
  }
  a.SetValue("USER_CODE", *code);
  a.SetValue("USER_TICKET_SN", *serial);
}

void AuthServices::RandomCode(const Request& r, Answer& a) {
  AuthUser user;
  std::string clientSecret;
  // Same identity step as the first login step, but the random code is only sealed under the
  // client secret and no login is recorded.
  if (!OpenIdentity(r, a, user, clientSecret)) return;
  const auto code = RandomNumber();
  const auto sealed = code ? SealRc5(*code, IntegerKey(clientSecret)) : std::nullopt;
  if (!sealed) return Refuse(a, kAuthFailure, "random code");
  a.SetValue("USER_CODE", user.code);
  a.SetValue("RNDCODE", *sealed);
}

}  // namespace veltemu
