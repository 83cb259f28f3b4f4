// The authentication calls against an emulator in this process: a lunqcli handle connected to it,
// a fresh 384-bit key pair, a fixed local clock, a private name for the time offset, and scripted
// services that record every request value and answer what the test says.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "call_context.h"
#include "emulator_fixture.h"

namespace velt::warden::testing {

using Items = std::vector<std::pair<std::string, std::string>>;

struct Captured {
  std::string service;
  std::string text;   // the request text the call handed to the service call
  Items values;       // the named values that reached the service, in order
};

class AuthTest : public velt::testing::EmulatorTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // `service` records its request and answers the values `respond` gives; a nonzero `status`
  // from `respond` refuses the call with that status instead.
  using Responder = std::function<Items(const Items& request, int& status)>;
  void Script(const std::string& service, Responder respond);

  std::vector<Captured> Calls();
  Handle handle() const { return handle_; }
  const CallContext& context() const { return context_; }

  // Key texts of this test and the RSA decryption the service makes.
  const std::string& publicKey() const { return publicKey_; }
  std::string RsaDecrypt(const std::string& text) const;
  // The time offset published during the test ("" when nothing was).
  std::string PublishedOffset() const;

  // The local time the calls see: 2026-03-14 10:20:30.456 unless a test sets another.
  static platform::LocalTime now;

 private:
  static int RecordingCall(std::intptr_t handle, const char* service, const char* request, char* answer);
  static platform::LocalTime Clock() noexcept { return now; }

  Handle handle_ = 0;
  std::string publicKey_, privateKey_, offsetName_;
  CallContext context_{};
};

// The first value named `name` (case-sensitive), or "(absent)".
std::string ValueOf(const Items& items, const std::string& name);
std::vector<std::string> NamesOf(const Items& items);
// The items of a request text, split at "," and each item's first ":".
Items ItemsOf(const std::string& text);
std::string Rc5Encrypt(long long key, const std::string& clear);
std::string Rc5Decrypt(long long key, const std::string& text);
std::string AesDecrypt(long long key, const std::string& text);

}  // namespace velt::warden::testing
