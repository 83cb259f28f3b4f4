// The authentication services of the emulator: the two login steps ("T0000101", "T0000102"), the
// authentication-data check ("T0000104"), logout ("T0000105") and the certificate random code
// ("T0000267"), answering the authentication client (libwarden) through svcgate. Holds the user
// table, the RSA key pair and the logins; thread-safe. docs/emulator.md ("Authentication
// services") is the contract: items read and answered, status codes, files.
#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "answer.h"
#include "auth_keys.h"
#include "program_registry.h"
#include "request.h"
#include "user_table.h"

namespace veltemu {

struct AuthConfig {
  std::vector<AuthUser> users;              // empty: DefaultUsers()
  std::string privateKey;                   // a private key text; empty: a new key pair
  long long clockOffsetSeconds = 0;         // the service clock's lead over the machine's
  std::string ticketIni = "VerifySSO.ini";  // LYRSSO_Init's argument (relative: beside liblyrsso.so)
};

// Statuses of the authentication services (docs/emulator.md has the "_ERRMSG" texts).
enum AuthStatus : int {
  kAuthBadItem = 10101,          // a required item is absent or does not decrypt
  kAuthUnknownUser = 10102,
  kAuthWrongPassword = 10103,
  kAuthLocked = 10104,
  kAuthNoLogin = 10105,          // no such login: never started, ended, or not completed in time
  kAuthTicketMismatch = 10106,   // the logout's ticket is not the one issued to the login
  kAuthDataMismatch = 10107,
  kAuthTooManyLogins = 10108,
  kAuthFailure = 10109,          // no random number, encryption or ticket could be made
};

inline constexpr std::chrono::seconds kAuthPendingLoginTime{600};   // T0000101 to T0000102
inline constexpr std::size_t kAuthMaxLogins = 100000;
inline constexpr long long kAuthMaxClockOffset = 10LL * 366 * 86400;

class AuthServices {
 public:
  // Reads the ticket configuration (LYRSSO_Init) and sets up the key pair. Throws
  // std::invalid_argument when `config.privateKey` is no usable key (auth_keys.h), and
  // std::runtime_error when no key pair can be made.
  explicit AuthServices(AuthConfig config);

  // Registers the five services under their codes; `registry` must not outlive this object.
  void Register(ProgramRegistry& registry);

  const std::string& PublicKey() const { return keys_.publicKey; }
  std::string PublicKeyFileText() const { return veltemu::PublicKeyFileText(keys_.publicKey); }
  // Writes PublicKeyFileText() to `path`, replacing the file; false with `error` on failure.
  bool WritePublicKeyFile(const std::string& path, std::string& error) const;

  void SetUsers(std::vector<AuthUser> users);            // empty: DefaultUsers()
  void SetClockOffset(long long seconds);                // clamped to +-kAuthMaxClockOffset
  long long ClockOffset() const;

 private:
  using Clock = std::chrono::steady_clock;
  using LoginKey = std::pair<std::string, std::string>;   // user code, ticket serial number
  struct Login {
    std::string sessionSecret;     // K, until the second step
    std::string ticket;            // the issued ticket once the login is complete
    Clock::time_point started;
  };

  void StartLogin(const Request& r, Answer& a);
  void CompleteLogin(const Request& r, Answer& a);
  void CheckAuthData(const Request& r, Answer& a);
  void Logout(const Request& r, Answer& a);
  void RandomCode(const Request& r, Answer& a);

  // The user id and client secret of "T0000101"/"T0000267"; false after refusing.
  bool OpenIdentity(const Request& r, Answer& a, AuthUser& user, std::string& clientSecret) const;
  std::optional<AuthUser> UserWhere(bool byId, const std::string& key) const;
  // A new pending login with the session secret; its serial number, empty when the table is full.
  std::string AddLogin(const std::string& code, const std::string& sessionSecret);
  // Removes a pending login and gives its session secret.
  std::optional<std::string> ClaimPending(const LoginKey& key);
  void DropExpired(Clock::time_point now);
  std::string ServiceTime() const;

  AuthKeyPair keys_;
  mutable std::mutex mutex_;      // guards everything below
  std::vector<AuthUser> users_;
  long long clockOffset_ = 0;
  long long nextSerial_ = 1;
  std::map<LoginKey, Login> logins_;
  Clock::time_point lastSweep_{};
};

}  // namespace veltemu
