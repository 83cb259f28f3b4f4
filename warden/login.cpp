// UserLogin: the two-step login. The first call sends the RSA-encrypted user id and a fresh client
// secret and learns the user, the session secret and the service clock; the second sends the
// credentials AES-encrypted under the session secret and gets the ticket back, which is decrypted
// for the caller.
#include <cstring>

#include "call_context.h"
#include "encrypt.h"
#include "item_walk.h"
#include "platform/secure_wipe.h"
#include "service_time.h"
#include "svcgate.h"
#include "warden.h"

namespace velt::warden {

namespace {

constexpr std::size_t kRequestCapacity = 20480;
constexpr std::size_t kAnswerCapacity = 8192;
constexpr std::size_t kCipherArea = 1024;
constexpr const char* kFixedItems = ",F_OP_SITE:0,F_CHANNEL:0,F_FUNCTION:0,F_RUNTIME:";

using LoginRequest = FixedText<kRequestCapacity>;

// What the first call leaves for the second. Secrets: wiped when the login ends.
struct LoginState {
  char runTime[kRunTimeAreaSize];
  char clientSecret[17];     // S, the last RandomNo
  char sessionSecret[17];    // K, decrypted "SECRECY_CODE2"
  char userCode[17];         // U
  char role[2];
  char ticketSerial[17];     // N
};

bool IsCredential(const LoginItemWalk& item) noexcept {
  for (const char* name : {"TRD_PWD", "OTP_PWD", "MAC_INFO", "DYN_PWD", "ETOKENPIN", "RAND_CODE", "MAC_ALIS"})
    if (item.Is(name)) return true;
  return false;
}

void BuildFirstRequest(const char* request, const CallContext& context, LoginState& state, LoginRequest& out) noexcept {
  char cipher[kCipherArea];
  platform::WipeOnExit<char[kCipherArea]> wipe(cipher);
  out.Append("F_OP_ROLE:2").Append(kFixedItems).Append(state.runTime);
  LoginItemWalk item(request);
  while (item.Next()) {
    if (item.empty()) continue;
    if (item.Is("USER_ID")) {
      RSA_Encrypt1(cipher, sizeof cipher, context.publicKey, item.value(), 16);
      out.Append(",USER_ID:").AppendAtMost(cipher, kCipherArea);
      // A later user id brings a later secret: the last one decrypts the session secret.
      RandomNo(state.clientSecret, sizeof state.clientSecret);
      RSA_Encrypt1(cipher, sizeof cipher, context.publicKey, state.clientSecret, 16);
      out.Append(",SECRECY_CODE1:").AppendAtMost(cipher, 64);
    } else if (item.Is("USER_ID_TYPE") || item.Is("USER_ROLE")) {
      out.Append(",").Append(item.item());
    }
  }
}

void ReadFirstAnswer(const char* answer, const CallContext& context, LoginState& state) noexcept {
  char clear[kCipherArea];
  platform::WipeOnExit<char[kCipherArea]> wipe(clear);
  LoginItemWalk item(answer);
  while (item.Next()) {
    if (item.empty()) continue;
    if (item.Is("SECRECY_CODE2")) {
      RC5_Decrypt1(clear, sizeof clear, KeyInteger(state.clientSecret), item.value());
      CopyCut(state.sessionSecret, sizeof state.sessionSecret, clear, 16);
    } else if (item.Is("USER_CODE")) {
      CopyCut(state.userCode, sizeof state.userCode, item.value(), 16);
    } else if (item.Is("USER_ROLE")) {
      CopyCut(state.role, sizeof state.role, item.value(), 1);
    } else if (item.Is("USER_TICKET_SN")) {
      CopyCut(state.ticketSerial, sizeof state.ticketSerial, item.value(), 16);
    } else if (item.Is("SYSTEM_TIME")) {
      // The text after the item's first colon: a time written with colons keeps them.
      const char* colon = std::strchr(item.item(), ':');
      const char* time = colon != nullptr ? colon + 1 : "";
      char serviceTime[33];
      CopyCut(serviceTime, sizeof serviceTime, time, 32);
      PublishTimeOffset(context.timeOffsetName, TimeOffset(serviceTime, context.clock().fields));
    }
  }
}

void BuildSecondRequest(const char* request, const LoginState& state, LoginRequest& out) noexcept {
  char cipher[kCipherArea];
  platform::WipeOnExit<char[kCipherArea]> wipe(cipher);
  out.Append("F_OP_USER:").Append(state.userCode).Append(",F_OP_ROLE:").Append(state.role);
  out.Append(kFixedItems).Append(state.runTime);
  LoginItemWalk item(request);
  while (item.Next()) {
    if (item.empty() || item.Is("USER_ID_TYPE") || item.Is("USER_ROLE")) continue;
    if (item.Is("USER_ID")) {
      out.Append(",USER_CODE:").Append(state.userCode).Append(",USER_ROLE:").Append(state.role);
      out.Append(",USER_TICKET_SN:").Append(state.ticketSerial);
    } else if (IsCredential(item)) {
      AES_Encrypt1(cipher, sizeof cipher, KeyInteger(state.sessionSecret), item.value());
      out.Append(",").Append(item.name()).Append(":").AppendAtMost(cipher, kCipherArea);
    } else {
      out.Append(",").Append(item.item());
    }
  }
}

// The second answer with each "USER_TICKET" decrypted as "USER_TICKET_INFO", every item followed
// by a comma, over `answer`.
int RewriteSecondAnswer(char* answer, const LoginState& state) noexcept {
  FixedText<kAnswerCapacity> rewritten;
  platform::WipeOnExit<FixedText<kAnswerCapacity>> wipeText(rewritten);
  char clear[kCipherArea + 1];
  platform::WipeOnExit<char[kCipherArea + 1]> wipe(clear);
  LoginItemWalk item(answer);
  while (item.Next()) {
    if (item.empty()) continue;
    if (item.Is("USER_TICKET")) {
      RC5_Decrypt1(clear, sizeof clear, KeyInteger(state.sessionSecret), item.value());
      rewritten.Append("USER_TICKET_INFO:").Append(clear).Append(",");
    } else {
      rewritten.Append(item.item()).Append(",");
    }
  }
  if (rewritten.overflowed()) {
    answer[0] = '\0';
    return WARDEN_E_ANSWER_SIZE;
  }
  std::memcpy(answer, rewritten.c_str(), rewritten.size() + 1);
  return WARDEN_OK;
}

}  // namespace

int Login(Handle handle, const char* request, char* answer, const CallContext& context) noexcept {
  if (answer == nullptr) return WARDEN_E_ARGUMENT;
  LoginState state{};
  platform::WipeOnExit<LoginState> wipeState(state);
  WriteRunTime(context.clock(), state.runTime);

  LoginRequest built;
  BuildFirstRequest(request, context, state, built);
  if (built.overflowed()) {
    answer[0] = '\0';
    return WARDEN_E_REQUEST_SIZE;
  }
  int rc = context.serviceCall(handle, "T0000101", built.c_str(), answer);
  if (rc != 0) return rc;
  ReadFirstAnswer(answer, context, state);
  // No user or no session secret: the first answer is the caller's, without a ticket.
  if (KeyInteger(state.userCode) <= 0 || state.sessionSecret[0] == '\0') return WARDEN_OK;

  built.Clear();
  BuildSecondRequest(request, state, built);
  if (built.overflowed()) {
    answer[0] = '\0';
    return WARDEN_E_REQUEST_SIZE;
  }
  rc = context.serviceCall(handle, "T0000102", built.c_str(), answer);
  if (rc != 0) return rc;
  return RewriteSecondAnswer(answer, state);
}

}  // namespace velt::warden
