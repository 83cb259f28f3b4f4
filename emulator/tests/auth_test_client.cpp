// The client side of the authentication exchange for the emulator's tests.
#include "auth_test_client.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "encrypt.h"
#include "svcgate.h"

namespace veltemu::testing {
namespace {

const unsigned char kLogoutKey[16] = {'W', 'h', 'a', 'r', 'f'};

long long Key(const std::string& text) { return std::strtoll(text.c_str(), nullptr, 10); }

std::string Random() {
  char text[17];
  EXPECT_EQ(RandomNo(text, sizeof text), ENCRYPT_OK);
  return text;
}

}  // namespace

const char* const kFixedItems =
    "F_OP_ROLE:2,F_OP_SITE:0,F_CHANNEL:0,F_FUNCTION:0,F_RUNTIME:2026-12-11 17:00:00.000000";

Items SplitItems(const std::string& list) {
  Items items;
  std::size_t start = 0;
  while (start <= list.size() && !list.empty()) {
    std::size_t end = list.find(',', start);
    if (end == std::string::npos) end = list.size();
    const std::string item = list.substr(start, end - start);
    const std::size_t colon = item.find(':');
    items[item.substr(0, colon)] = colon == std::string::npos ? "" : item.substr(colon + 1);
    start = end + 1;
  }
  return items;
}

int AuthTestClient::Call(const char* service, const std::string& request, Items& answer) {
  char area[SVCGATE_ANSWER_MAX + 1];
  const int rc = SvcGate_Call(h_, service, request.c_str(), area);
  answer = SplitItems(area);
  return rc;
}

std::string AuthTestClient::ErrorMessage() {
  std::vector<char> message(32000, '\0');   // the message area the bus client fills
  LUNQCLI_GetErrorMsg(h_, message.data());
  return message.data();
}

std::string AuthTestClient::Rsa(const std::string& clear, const std::string& key) {
  char text[1024];
  EXPECT_EQ(RSA_Encrypt1(text, sizeof text, key.empty() ? publicKey_.c_str() : key.c_str(), clear.c_str(), 16),
            ENCRYPT_OK);
  return text;
}

std::string AuthTestClient::Aes(const std::string& key, const std::string& clear) {
  char text[1024];
  EXPECT_EQ(AES_Encrypt1(text, sizeof text, Key(key), clear.c_str()), ENCRYPT_OK);
  return text;
}

std::string AuthTestClient::OpenRc5(const std::string& key, const std::string& text) {
  char clear[1024];
  return RC5_Decrypt1(clear, sizeof clear, Key(key), text.c_str()) == ENCRYPT_OK ? clear : "(undecryptable)";
}

std::string AuthTestClient::Identity(const std::string& userId, std::string& secret) {
  secret = Random();
  return ",USER_ID:" + Rsa(userId) + ",SECRECY_CODE1:" + Rsa(secret).substr(0, 64);
}


int AuthTestClient::FirstStep(const std::string& userId, Items& answer, std::string& sessionSecret) {
  std::string s;
  const int rc = Call("T0000101", std::string(kFixedItems) + Identity(userId, s) + ",USER_ROLE:1", answer);
  if (rc == 0) sessionSecret = OpenRc5(s, answer["SECRECY_CODE2"]).substr(0, 16);
  return rc;
}

int AuthTestClient::SecondStep(const Items& first, const std::string& k, const Items& passwords,
                               Items& answer, const std::string& others) {
  const std::string u = first.at("USER_CODE"), role = first.at("USER_ROLE").substr(0, 1);
  std::string request = "F_OP_USER:" + u + ",F_OP_ROLE:" + role + ",F_OP_SITE:0,F_CHANNEL:0,F_FUNCTION:0" +
                        ",F_RUNTIME:2026-12-11 17:00:00.000000,USER_CODE:" + u + ",USER_ROLE:" + role +
                        ",USER_TICKET_SN:" + first.at("USER_TICKET_SN");
  for (const auto& [name, clear] : passwords) request += "," + name + ":" + Aes(k, clear);
  return Call("T0000102", request + others, answer);
}

int AuthTestClient::Login(const std::string& userId, const Items& passwords, std::string& ticket, Items& first,
                          const std::string& others) {
  std::string k;
  if (const int rc = FirstStep(userId, first, k); rc != 0) return rc;
  Items second;
  const int rc = SecondStep(first, k, passwords, second, others);
  if (rc == 0) ticket = OpenRc5(k, second["USER_TICKET"]);
  return rc;
}

int AuthTestClient::Logout(const Items& first, const std::string& ticket, Items& answer) {
  char text[257];
  EXPECT_EQ(RC5_Encrypt(text, sizeof text, kLogoutKey, 16, ENCRYPT_RC5_CBC, ticket.c_str()), ENCRYPT_OK);
  const std::string u = first.at("USER_CODE");
  return Call("T0000105", "F_OP_USER:" + u + ",F_OP_ROLE:1,F_OP_SITE:0,F_CHANNEL:0,F_FUNCTION:0,USER_CODE:" + u +
                              ",USER_ROLE:1,USER_TICKET_SN:" + first.at("USER_TICKET_SN") + ",USER_TICKET:" + text,
              answer);
}


}  // namespace veltemu::testing
