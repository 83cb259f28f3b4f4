// The calls around a login: logout, the authentication-data check, the sign-on ticket check and
// the random code of a certificate log-in.
#include <cstdio>
#include <cstring>
#include <mutex>

#include "call_context.h"
#include "encrypt.h"
#include "item_walk.h"
#include "lyrsso.h"
#include "messages.h"
#include "platform/secure_wipe.h"
#include "service_time.h"
#include "svcgate.h"
#include "warden.h"

namespace velt::warden {

namespace {

// The request text area of every call here: FixedText keeps at most this many characters and flags
// anything that does not fit, which Call then refuses to send.
constexpr std::size_t kRequestCapacity = 2048;
// Room for one encrypted value; ciphers are appended with AppendAtMost of this many characters, so
// an area with no terminator is never read past its end.
constexpr std::size_t kCipherArea = 1024;
// Follows the role item in every request; the run time is appended right after the trailing colon,
// so that colon must stay last.
constexpr const char* kFixedItems = ",F_OP_SITE:0,F_CHANNEL:0,F_FUNCTION:0,F_RUNTIME:";

using CallRequest = FixedText<kRequestCapacity>;

// Sends a built request, or refuses one that passed its area without calling the service.
int Call(const CallContext& context, Handle handle, const char* service, const CallRequest& request,
         char* answer) noexcept {
  // The answer is emptied so that a caller reading it after the refusal finds no text left from an
  // earlier call.
  if (request.overflowed()) {
    answer[0] = '\0';
    return WARDEN_E_REQUEST_SIZE;
  }
  return context.serviceCall(handle, service, request.c_str(), answer);
}

// Begins a request with the role, the fixed items and the current run time; callers then add each
// further item behind a leading comma.
void StartRequest(CallRequest& out, const CallContext& context) noexcept {
  char runTime[kRunTimeAreaSize];
  WriteRunTime(context.clock(), runTime);
  out.Append("F_OP_ROLE:2").Append(kFixedItems).Append(runTime);
}

}  // namespace

// Forwards a logout under T0000105. Each of the four user items is cut to its area, and a later
// duplicate replaces an earlier one. The ticket leaves only in its sealed form, and items of other
// names are dropped.
int Logout(Handle handle, const char* request, char* answer, const CallContext& context) noexcept {
  if (answer == nullptr) return WARDEN_E_ARGUMENT;
  char user[33] = "", role[33] = "", serial[33] = "", ticket[257] = "", sealed[257] = "";
  // The logout key: "Wharf" and eleven zero bytes.
  static const unsigned char kKey[16] = {'W', 'h', 'a', 'r', 'f'};
  // The clear ticket is wiped when the function returns, whatever the path.
  platform::WipeOnExit<char[257]> wipe(ticket);
  CallItemWalk item(request);
  while (item.Next()) {
    if (item.Is("USER_CODE")) {
      CopyCut(user, sizeof user, item.value(), 32);
    } else if (item.Is("USER_ROLE")) {
      CopyCut(role, sizeof role, item.value(), 32);
    } else if (item.Is("USER_TICKET_SN")) {
      CopyCut(serial, sizeof serial, item.value(), 32);
    } else if (item.Is("USER_TICKET_INFO")) {
      CopyCut(ticket, sizeof ticket, item.value(), 256);
      // Sealed as soon as it is read, so the clear text stays only in the wiped area; without a
      // ticket item, sealed stays empty.
      RC5_Encrypt(sealed, sizeof sealed, kKey, sizeof kKey, ENCRYPT_RC5_CBC, ticket);
    }
  }
  char runTime[kRunTimeAreaSize];
  WriteRunTime(context.clock(), runTime);
  CallRequest out;
  // The user and role go out twice: as the operator items in front of the fixed items and as the
  // call's own items.
  out.Append("F_OP_USER:").Append(user).Append(",F_OP_ROLE:").Append(role).Append(kFixedItems).Append(runTime);
  out.Append(",USER_CODE:").Append(user).Append(",USER_ROLE:").Append(role);
  out.Append(",USER_TICKET_SN:").Append(serial).Append(",USER_TICKET:").Append(sealed);
  return Call(context, handle, "T0000105", out, answer);
}

// Re-sends the request under T0000104 with the AUTH_DATA value encrypted and all other items as
// they are. The request is walked twice because the user code that gives the key may come after
// the auth data.
int CheckAuthInfo(Handle handle, const char* request, char* answer, const CallContext& context) noexcept {
  if (answer == nullptr) return WARDEN_E_ARGUMENT;
  char key[17] = "";
  bool haveKey = false;
  {
    CallItemWalk item(request);
    while (!haveKey && item.Next()) {
      if (item.Is("USER_CODE")) {
        CopyCut(key, sizeof key, item.value(), 16);
        haveKey = true;
      }
    }
  }
  char cipher[kCipherArea];
  CallRequest out;
  CallItemWalk item(request);
  while (item.Next()) {
    if (item.Is("AUTH_DATA")) {
      // The AES key is the user code's leading signed decimal number (KeyInteger), not its text.
      AES_Encrypt1(cipher, sizeof cipher, KeyInteger(key), item.value());
      out.Append(item.name()).Append(":").AppendAtMost(cipher, kCipherArea);
    } else {
      out.Append(item.item());
    }
    // Every item, the last one included, is followed by a comma.
    out.Append(",");
  }
  return Call(context, handle, "T0000104", out, answer);
}

namespace {

// The ticket library answers -300 to a verify made while another thread's first initialisation is
// still running, so the first initialisation is made under a lock and the others wait for it.
int InitialiseTicketLibrary() noexcept {
  static std::mutex mutex;
  static bool done = false;
  std::lock_guard<std::mutex> lock(mutex);
  if (done) return 0;
  // A relative name: the ticket library reads it from its own folder, on its first use only.
  const int rc = LYRSSO_Init("VerifySSO.ini");
  // Only a success is remembered, so after a failed initialisation the next caller tries again
  // under the lock.
  done = rc == 0;
  return rc;
}

}  // namespace

// Verifies a sign-on ticket locally through the ticket library, with no service call. On failure
// the code is returned and, if a message area is given, written there as "text(code)".
int CheckTicket(const char* request, char* message) noexcept {
  char user[33] = "", ticket[257] = "", application[2] = "";
  CallItemWalk item(request);
  while (item.Next()) {
    if (item.Is("USER_CODE")) {
      CopyCut(user, sizeof user, item.value(), 32);
    } else if (item.Is("USER_TICKET_INFO")) {
      CopyCut(ticket, sizeof ticket, item.value(), 256);
    } else if (item.Is("F_OP_SRC")) {
      // The source is one character; the two-byte area holds it and its terminator.
      CopyCut(application, sizeof application, item.value(), 1);
    }
  }
  auto fail = [message](const char* text, int rc) {
    if (message != nullptr) std::snprintf(message, kTicketMessageSize, "%s(%d)", text, rc);
    return rc;
  };
  int rc = InitialiseTicketLibrary();
  if (rc != 0) return fail(kInitFailedGbk, rc);
  int expiry = 0;
  rc = LYRSSO_Verify(application, user, ticket, &expiry);
  if (rc != 0) return fail(kVerifyFailedGbk, rc);
  return 0;
}

// Asks T0000267 for a random code. The user id and a fresh 16-byte secret go out RSA-encrypted
// under the context's key, and the answer's RNDCODE is decrypted with the secret's key number.
int CARandCode(Handle handle, const char* request, char* userCodeOut, char* randCodeOut,
               const CallContext& context) noexcept {
  if (userCodeOut == nullptr || randCodeOut == nullptr) return WARDEN_E_ARGUMENT;
  char secret[17] = "";
  char cipher[kCipherArea];
  platform::WipeOnExit<char[17]> wipe(secret);
  CallRequest out;
  StartRequest(out, context);
  CallItemWalk item(request);
  while (item.Next()) {
    // The user id is recognised by its text, exactly as written: "user_id:" is sent unchanged.
    if (std::strstr(item.item(), "USER_ID:") != nullptr) {
      // At most 16 bytes of the user id are encrypted.
      RSA_Encrypt1(cipher, sizeof cipher, context.publicKey, item.value(), 16);
      out.Append(",").Append(item.name()).Append(":").AppendAtMost(cipher, kCipherArea);
      // A new secret for each user id item; with several, the last one is the one that decrypts
      // the answer.
      RandomNo(secret, sizeof secret);
      RSA_Encrypt1(cipher, sizeof cipher, context.publicKey, secret, 16);
      out.Append(",SECRECY_CODE1:").AppendAtMost(cipher, kCipherArea);
    } else {
      out.Append(",").Append(item.item());
    }
  }
  char answer[SVCGATE_ANSWER_MAX + 1];
  const int rc = Call(context, handle, "T0000267", out, answer);
  // A refused or failed call returns its code and leaves both output areas untouched.
  if (rc != 0) return rc;
  char clear[kCipherArea];
  platform::WipeOnExit<char[kCipherArea]> wipeClear(clear);
  CallItemWalk reply(answer);
  while (reply.Next()) {
    if (reply.Is("RNDCODE")) {
      // The RC5 key is the leading decimal number of the same secret that was sent as
      // SECRECY_CODE1.
      RC5_Decrypt1(clear, sizeof clear, KeyInteger(secret), reply.value());
      CopyCut(randCodeOut, kCipherArea, clear, kCipherArea - 1);
    } else if (reply.Is("USER_CODE")) {
      CopyCut(userCodeOut, 511, reply.value(), 510);
    }
  }
  // Success even when the answer holds neither item; the outputs then keep what they held.
  return 0;
}

}  // namespace velt::warden
