// The authentication services answering the real exchange: a lunqcli handle and SvcGate_Call
// against the in-process emulator, the client's encryption done here as the authentication
// client does it (RSA under the public key, RC5/AES under the integer secrets).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "auth_test_client.h"
#include "emulator_fixture.h"
#include "encrypt.h"
#include "lunqcli.h"
#include "lyrsso.h"
#include "svcgate.h"

namespace {

using veltemu::testing::AuthTestClient;
using veltemu::testing::Items;
using veltemu::testing::kFixedItems;

// Drives the emulator's authentication services through a real lunqcli handle and checks their
// answers, refusal codes and error messages. SetUp runs in a fixed order: load three users into
// the emulator, initialise the ticket library that both the services and the tests' LYRSSO_Verify
// read, connect the handle, then Attach it to the AuthTestClient helpers with the emulator's
// public key. Steps such as FirstStep, SecondStep, Login, Logout and Call go out on that handle.
// Each test gets a fresh fixture, while logins and serial numbers carry over between calls inside
// a test, so call order matters.
class AuthExchange : public velt::testing::EmulatorTest, public AuthTestClient {
 protected:
  void SetUp() override {
    EmulatorTest::SetUp();
    std::vector<veltemu::AuthUser> users;
    std::string error;
    // Only old has a 1 in the fourth field, and it is the user refused as locked; trader's line
    // carries two passwords, and both are required at login.
    ASSERT_TRUE(veltemu::ParseUserTable("demo 10001 1 0 TRD_PWD=demo123\n"
                                        "trader 10002 25 0 TRD_PWD=secret OTP_PWD=246810\n"
                                        "old 10003 1 1 TRD_PWD=gone\n",
                                        users, error))
        << error;
    emulator().Auth().SetUsers(users);
    // Must precede any login: the services issue tickets, and the tests verify them, under this
    // one configuration.
    LYRSSO_Init("VerifySSO.ini");   // the process's one ticket configuration, as the services read it
    ASSERT_EQ(LUNQCLI_Init(&handle_), 0);
    tagLUNQConnectOption e;
    std::memcpy(&e, &entry(), sizeof e);
    ASSERT_EQ(LUNQCLI_SetConnectOption(handle_, e), 0);
    ASSERT_EQ(LUNQCLI_ConnectServer(handle_, "main", "tester", "pw"), 0);
    // Every Rsa encryption in the tests defaults to this key, so it must be the emulator's.
    Attach(handle_, emulator().Auth().PublicKey());
  }
  void TearDown() override {
    // The handle is closed before the emulator it talks to is torn down.
    LUNQCLI_Exit(handle_);
    EmulatorTest::TearDown();
  }

  LUNQCLI_HANDLE handle_ = 0;
};

TEST_F(AuthExchange, ALoginAnswersItsItemsAndAVerifiableTicket) {
  Items first, second;
  std::string k;
  ASSERT_EQ(FirstStep("demo", first, k), 0) << ErrorMessage();
  EXPECT_EQ(first["USER_CODE"], "10001");
  EXPECT_EQ(first["USER_ROLE"], "1");
  EXPECT_FALSE(first["USER_TICKET_SN"].empty());
  // ServiceLead below reads the first six numeric fields of these 23 characters.
  EXPECT_EQ(first["SYSTEM_TIME"].size(), 23u) << first["SYSTEM_TIME"];
  ASSERT_EQ(k.size(), 16u) << "K opens under the client secret";
  EXPECT_NE(k, "(undecryptable)");

  // Names as the caller wrote them; F_OP_SRC's first character is the ticket's application.
  ASSERT_EQ(SecondStep(first, k, {{"trd_pwd", "demo123"}}, second, ",F_OP_SRC:AB,CUSTOM:x"), 0) << ErrorMessage();
  EXPECT_EQ(second["USER_CODE"], "10001");
  EXPECT_EQ(second["USER_TICKET_SN"], first["USER_TICKET_SN"]);
  // The ticket comes back RC5-encrypted under K; it opens to 32 characters.
  const std::string ticket = OpenRc5(k, second["USER_TICKET"]);
  ASSERT_EQ(ticket.size(), 32u) << ticket;
  int expiry = 0;
  // The application "A" is the first character of F_OP_SRC:AB, so a different application or user
  // code must fail verification.
  EXPECT_EQ(LYRSSO_Verify("A", "10001", ticket.c_str(), &expiry), 0);
  EXPECT_GE(expiry, static_cast<int>(std::time(nullptr)));
  EXPECT_EQ(LYRSSO_Verify("0", "10001", ticket.c_str(), nullptr), LYRSSO_ERR_VERIFY_MISMATCH);
  EXPECT_EQ(LYRSSO_Verify("A", "10002", ticket.c_str(), nullptr), LYRSSO_ERR_VERIFY_MISMATCH);

  // Without F_OP_SRC the application is "0"; every login gets its own serial number.
  std::string other;
  Items again;
  // Login runs both steps, and the ticket it returns is already opened.
  ASSERT_EQ(Login("demo", {{"TRD_PWD", "demo123"}}, other, again), 0) << ErrorMessage();
  EXPECT_EQ(LYRSSO_Verify("0", "10001", other.c_str(), nullptr), 0);
  EXPECT_NE(again["USER_TICKET_SN"], first["USER_TICKET_SN"]);
}

TEST_F(AuthExchange, RefusalsHaveDistinctCodesAndMessages) {
  struct Case {
    const char* user;
    Items passwords;
    int status;
    const char* message;
  };
  const Case cases[] = {
      {"nobody", {{"TRD_PWD", "demo123"}}, 10102, "unknown user"},
      {"old", {{"TRD_PWD", "gone"}}, 10104, "user locked"},
      {"demo", {{"TRD_PWD", "demo124"}}, 10103, "wrong password"},
      {"demo", {{"OTP_PWD", "demo123"}}, 10103, "wrong password"},          // the one it needs is missing
      {"trader", {{"TRD_PWD", "secret"}}, 10103, "wrong password"},         // both are needed
      {"trader", {{"TRD_PWD", "secret"}, {"OTP_PWD", "246811"}}, 10103, "wrong password"},
      {"trader", {{"TRD_PWD", "secret"}, {"otp_pwd", "246810"}, {"MAC_INFO", "x"}}, 0, ""},
  };
  // The set counts the success status 0 too, so four means three distinct refusal codes (10102,
  // 10104, 10103) plus success.
  std::set<int> codes;
  for (const Case& c : cases) {
    std::string ticket;
    Items first;
    EXPECT_EQ(Login(c.user, c.passwords, ticket, first), c.status) << c.user;
    if (c.status != 0) {
      EXPECT_EQ(ErrorMessage(), c.message) << c.user;
    }
    codes.insert(c.status);
  }
  EXPECT_EQ(codes.size(), 4u);
}

TEST_F(AuthExchange, ASecondStepNeedsItsOwnFirstStepAndGetsOneAttempt) {
  Items first, second;
  std::string k;
  ASSERT_EQ(FirstStep("demo", first, k), 0);
  ASSERT_EQ(SecondStep(first, k, {{"TRD_PWD", "wrong"}}, second), 10103);
  // The refused attempt removed the pending login, so even the right password now finds no login.
  EXPECT_EQ(SecondStep(first, k, {{"TRD_PWD", "demo123"}}, second), 10105) << "the failed attempt ended the login";
  EXPECT_EQ(ErrorMessage(), "no such login");

  ASSERT_EQ(FirstStep("demo", first, k), 0);
  Items forged = first;
  forged["USER_TICKET_SN"] = "999999";
  EXPECT_EQ(SecondStep(forged, k, {{"TRD_PWD", "demo123"}}, second), 10105);
  forged = first;
  forged["USER_CODE"] = "10002";
  EXPECT_EQ(SecondStep(forged, k, {{"TRD_PWD", "secret"}}, second), 10105) << "another user's code, this serial";
  // Under a wrong K the login still exists, so the password fails as wrong (10103), and that
  // attempt ends the login; a new first step is needed.
  EXPECT_EQ(SecondStep(first, "1234", {{"TRD_PWD", "demo123"}}, second), 10103) << "encrypted under a wrong K";
  ASSERT_EQ(FirstStep("demo", first, k), 0);
  ASSERT_EQ(SecondStep(first, k, {{"TRD_PWD", "demo123"}}, second), 0);
  EXPECT_EQ(SecondStep(first, k, {{"TRD_PWD", "demo123"}}, second), 10105) << "a completed login is not redone";
}

TEST_F(AuthExchange, TheFirstStepNeedsReadableSecretsAndKeepsTheLastOne) {
  Items answer;
  std::string s1, s2;
  // Without a USER_ID item the service names the first missing item in its message.
  EXPECT_EQ(Call("T0000101", std::string(kFixedItems) + ",USER_ROLE:1", answer), 10101);
  EXPECT_EQ(ErrorMessage(), "item missing or unreadable: USER_ID");
  EXPECT_EQ(Call("T0000101", std::string(kFixedItems) + ",USER_ID:" + Rsa("demo"), answer), 10101);
  EXPECT_EQ(ErrorMessage(), "item missing or unreadable: SECRECY_CODE1");

  // Encrypted under another key pair: the service's private key cannot open it.
  char otherPublic[4096], otherPrivate[4096];
  // A second, 384-bit key pair whose public half the service's private key cannot match.
  ASSERT_EQ(RSA_GenerateKey1(otherPublic, sizeof otherPublic, otherPrivate, sizeof otherPrivate, 384), ENCRYPT_OK);
  EXPECT_EQ(Call("T0000101", std::string(kFixedItems) + ",USER_ID:" + Rsa("demo", otherPublic) +
                                 ",SECRECY_CODE1:" + Rsa("1234567890123456"),
                 answer),
            10101);

  // Two user ids: two secrets go out, the client keeps the later one, and so does the service.
  const std::string request = std::string(kFixedItems) + Identity("demo", s1) + Identity("demo", s2);
  ASSERT_EQ(Call("T0000101", request, answer), 0) << ErrorMessage();
  EXPECT_EQ(OpenRc5(s2, answer["SECRECY_CODE2"]).size(), 16u);
  // The answer opens only under the later secret, s2.
  EXPECT_EQ(OpenRc5(s1, answer["SECRECY_CODE2"]), "(undecryptable)");
}

// SYSTEM_TIME read back as the client reads it, against this machine's clock.
long long ServiceLead(const std::string& text) {
  std::tm t{};
  if (text.size() != 23 || std::sscanf(text.c_str(), "%4d-%2d-%2d-%2d.%2d.%2d", &t.tm_year, &t.tm_mon, &t.tm_mday,
                                       &t.tm_hour, &t.tm_min, &t.tm_sec) != 6)
    return 1LL << 40;
  t.tm_year -= 1900;
  t.tm_mon -= 1;
  // A negative tm_isdst lets mktime decide whether daylight saving applies, so the local time
  // converts back correctly.
  t.tm_isdst = -1;
  return static_cast<long long>(std::mktime(&t)) - static_cast<long long>(std::time(nullptr));
}

TEST_F(AuthExchange, TheClockOffsetShowsInTheSystemTime) {
  // The last offset is 34,560,000 seconds, more than a year ahead, so the year field must change
  // too.
  for (const long long offset : {0LL, 90LL, -3600LL, 86400LL * 400}) {
    emulator().Auth().SetClockOffset(offset);
    Items first;
    std::string k;
    ASSERT_EQ(FirstStep("demo", first, k), 0);
    const std::string& time = first["SYSTEM_TIME"];
    // Separators are dashes and dots only: dashes at positions 4, 7 and 10, dots at 13, 16 and 19.
    EXPECT_EQ(time.find(':'), std::string::npos);
    EXPECT_TRUE(time[4] == '-' && time[7] == '-' && time[10] == '-' && time[13] == '.' && time[16] == '.' &&
                time[19] == '.')
        << time;
    EXPECT_NEAR(ServiceLead(time), offset, 2) << time;
  }
  // The tickets keep the machine's clock: an hour behind does not expire them.
  emulator().Auth().SetClockOffset(-3600);
  std::string ticket;
  Items first;
  ASSERT_EQ(Login("demo", {{"TRD_PWD", "demo123"}}, ticket, first), 0);
  EXPECT_EQ(LYRSSO_Verify("0", "10001", ticket.c_str(), nullptr), 0);
}

TEST_F(AuthExchange, LogoutEndsTheLoginOnlyWithItsOwnTicket) {
  // Tickets are a function of application, user and expiry second, so another user's ticket is
  // the one that differs for sure.
  std::string ticket, otherTicket;
  Items first, other, answer;
  ASSERT_EQ(Login("demo", {{"TRD_PWD", "demo123"}}, ticket, first), 0);
  ASSERT_EQ(Login("trader", {{"TRD_PWD", "secret"}, {"OTP_PWD", "246810"}}, otherTicket, other), 0);

  // Unlike a failed second step, a refused logout leaves the login in place, as the successful
  // logout further down shows.
  EXPECT_EQ(Logout(first, otherTicket, answer), 10106) << "another user's ticket";
  EXPECT_EQ(ErrorMessage(), "ticket does not match the login");
  EXPECT_EQ(Logout(first, "", answer), 10106) << "an empty ticket";
  const std::string u = first["USER_CODE"];
  EXPECT_EQ(Call("T0000105", "USER_CODE:" + u + ",USER_TICKET_SN:" + first["USER_TICKET_SN"] + ",USER_TICKET:" +
                                 Aes("1", ticket),
                 answer),
            10106)
      << "not under the logout key";
  ASSERT_EQ(Logout(first, ticket, answer), 0) << "the login stayed after the refusals: " << ErrorMessage();
  EXPECT_EQ(answer["USER_CODE"], "10001");
  EXPECT_EQ(answer["USER_TICKET_SN"], first["USER_TICKET_SN"]);
  EXPECT_EQ(Logout(first, ticket, answer), 10105) << "ended";
  EXPECT_EQ(Logout(other, otherTicket, answer), 0) << "the other login was untouched";

  Items pending;
  std::string k;
  ASSERT_EQ(FirstStep("demo", pending, k), 0);
  // A login left after its first step has no ticket and counts as no login at all.
  EXPECT_EQ(Logout(pending, ticket, answer), 10105) << "a login that never completed";
  Items stranger = first;
  stranger["USER_CODE"] = "55555";
  // An unknown user code is refused as an unknown user before any ticket check.
  EXPECT_EQ(Logout(stranger, ticket, answer), 10102);
  // Without the serial number and the ticket the request is refused as missing items.
  EXPECT_EQ(Call("T0000105", "USER_CODE:10001", answer), 10101);
}

TEST_F(AuthExchange, TheAuthenticationDataAreCheckedUnderTheUserCode) {
  struct Case {
    std::string request;
    int status;
  };
  // Item names match in any case (auth_data), and extra items such as OTHER are ignored.
  const Case cases[] = {
      {"USER_CODE:10001,auth_data:" + Aes("10001", "demo123") + ",OTHER:y,", 0},
      {"USER_CODE:10002,AUTH_TYPE:OTP_PWD,AUTH_DATA:" + Aes("10002", "246810") + ",", 0},
      {"USER_CODE:10002,AUTH_DATA:" + Aes("10002", "secret") + ",", 0},   // the first password of the line
      {"USER_CODE:10002,AUTH_TYPE:OTP_PWD,AUTH_DATA:" + Aes("10002", "secret") + ",", 10107},
      {"USER_CODE:10002,AUTH_TYPE:DYN_PWD,AUTH_DATA:" + Aes("10002", "secret") + ",", 10107},
      {"USER_CODE:10001,AUTH_DATA:" + Aes("10001", "demo124") + ",", 10107},
      {"USER_CODE:10001,AUTH_DATA:" + Aes("10002", "demo123") + ",", 10107},   // under another key
      {"USER_CODE:10003,AUTH_DATA:" + Aes("10003", "gone") + ",", 10104},
      {"USER_CODE:77777,AUTH_DATA:" + Aes("77777", "x") + ",", 10102},
      {"USER_CODE:10001,,AUTH_DATA:,", 10101},
  };
  for (const Case& c : cases) {
    Items answer;
    EXPECT_EQ(Call("T0000104", c.request, answer), c.status) << c.request << " " << ErrorMessage();
    if (c.status == 0) {
      // The five characters after the 10-character "USER_CODE:" are the code sent, e.g.
      // "USER_CODE:10001,..." gives "10001".
      EXPECT_EQ(answer["USER_CODE"], c.request.substr(10, 5)) << c.request;
    }
  }
}

TEST_F(AuthExchange, TheRandomCodeOpensUnderTheClientSecret) {
  std::set<std::string> codes;
  for (int i = 0; i < 3; ++i) {
    std::string s;
    Items answer;
    ASSERT_EQ(Call("T0000267", std::string(kFixedItems) + ",USER_ID_TYPE:1" + Identity("trader", s), answer), 0)
        << ErrorMessage();
    EXPECT_EQ(answer["USER_CODE"], "10002");
    // The random code is RC5-encrypted under the secret that Identity sent, so only that secret
    // opens it.
    const std::string code = OpenRc5(s, answer["RNDCODE"]);
    EXPECT_EQ(code.size(), 16u) << code;
    EXPECT_EQ(code.find_first_not_of("0123456789"), std::string::npos) << code;
    codes.insert(code);
  }
  // Three calls must give three different codes.
  EXPECT_EQ(codes.size(), 3u) << "a fresh code each time";
  std::string s;
  Items answer;
  EXPECT_EQ(Call("T0000267", std::string(kFixedItems) + Identity("old", s), answer), 10104);
  EXPECT_EQ(Call("T0000267", std::string(kFixedItems) + Identity("ghost", s), answer), 10102);
  // A plain-text user_id cannot be decrypted and is refused as an unreadable item.
  EXPECT_EQ(Call("T0000267", std::string(kFixedItems) + ",user_id:7", answer), 10101) << "sent in the clear";
}

TEST_F(AuthExchange, AScriptedProgramReplacesABuiltInService) {
  // A registered program takes the code over from the built-in service.
  emulator().Register("T0000101", [](const veltemu::Request&, veltemu::Answer& a) { a.SetValue("USER_CODE", "0"); });
  Items answer;
  std::string k;
  ASSERT_EQ(Call("T0000101", std::string(kFixedItems) + Identity("demo", k), answer), 0);
  // Only the scripted item comes back: none of the built-in login items appear.
  EXPECT_EQ(answer, (Items{{"USER_CODE", "0"}}));
}

}  // namespace
