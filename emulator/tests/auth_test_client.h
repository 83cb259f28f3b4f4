// The client side of the authentication exchange for the emulator's tests, done as the
// authentication client does it: item lists through SvcGate_Call on a connected lunqcli handle,
// RSA under the service's public key, RC5/AES under the 16-digit secrets read as integers.
#pragma once

#include <map>
#include <string>
#include <utility>

#include "lunqcli.h"

namespace veltemu::testing {

using Items = std::map<std::string, std::string>;

// The items the client puts first in every request.
extern const char* const kFixedItems;

// An item list split into names and values (an item without ":" has an empty value).
Items SplitItems(const std::string& list);

class AuthTestClient {
 public:
  // The connected handle to call on and the service's public key text.
  void Attach(LUNQCLI_HANDLE h, std::string publicKey) {
    h_ = h;
    publicKey_ = std::move(publicKey);
  }

  // One service call; the answer's items (empty on failure), the result as SvcGate_Call gives it.
  int Call(const char* service, const std::string& request, Items& answer);
  // "_ERRMSG" of the last answer.
  std::string ErrorMessage();

  // RSA_Encrypt1 in 16-byte pieces under the service's key, or under `key` when given.
  std::string Rsa(const std::string& clear, const std::string& key = {});
  static std::string Aes(const std::string& key, const std::string& clear);
  // RC5_Decrypt1 under the integer `key`; "(undecryptable)" when it fails.
  static std::string OpenRc5(const std::string& key, const std::string& text);
  // ",USER_ID:...,SECRECY_CODE1:..." (the secret cut to 64 characters) with a fresh secret.
  std::string Identity(const std::string& userId, std::string& secret);

  // "T0000101"; on success `sessionSecret` is K as the client decrypts it.
  int FirstStep(const std::string& userId, Items& answer, std::string& sessionSecret);
  // "T0000102" after a first step: `passwords` as name and clear text, `others` appended as is.
  int SecondStep(const Items& first, const std::string& k, const Items& passwords, Items& answer,
                 const std::string& others = "");
  // Both steps; the clear ticket and the first answer.
  int Login(const std::string& userId, const Items& passwords, std::string& ticket, Items& first,
            const std::string& others = "");
  // "T0000105" for the login of `first` with `ticket` under the logout key.
  int Logout(const Items& first, const std::string& ticket, Items& answer);

 private:
  LUNQCLI_HANDLE h_ = 0;
  std::string publicKey_;
};

}  // namespace veltemu::testing
