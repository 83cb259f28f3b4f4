// Logout, the authentication-data check, the ticket check and the certificate random code: the
// request texts and values that reach the service, the cuts, the messages and the area edges.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "auth_fixture.h"
#include "encrypt.h"
#include "item_walk.h"
#include "lyrsso.h"
#include "messages.h"
#include "platform/codepage.h"
#include "platform/paths.h"
#include "ticket.h"
#include "ticket_config.h"
#include "warden.h"

namespace velt::warden::testing {
namespace {

// Every request is expected to carry this as F_RUNTIME, so the context's clock must yield it.
constexpr const char* kRunTime = "2026-03-14 10:20:30.456000";
// 2048 characters and a terminator; Guarded checks that nothing is written past it.
constexpr std::size_t kAnswerArea = 2049;

class AuthChecks : public AuthTest {
 protected:
  void SetUp() override {
    AuthTest::SetUp();
    // Both services answer USER_CODE:10001, which the tests expect back unchanged as the answer.
    for (const char* service : {"T0000104", "T0000105"})
      Script(service, [](const Items&, int&) { return Items{{"USER_CODE", "10001"}}; });
  }
  // Runs a call into a 2049-byte area followed by guard bytes.
  template <typename F>
  int Guarded(F call, std::string& answer) {
    // 32 '#' guard bytes follow the area.
    std::vector<char> area(kAnswerArea + 32, '#');
    const int rc = call(area.data());
    for (std::size_t i = kAnswerArea; i < area.size(); ++i) EXPECT_EQ(area[i], '#') << "past the area at " << i;
    answer = area.data();
    return rc;
  }
  int Logout(const std::string& request, std::string& answer) {
    // The request is captured by reference, so it lives only as long as the call.
    return Guarded([&](char* a) { return velt::warden::Logout(handle(), request.c_str(), a, context()); }, answer);
  }
  int AuthInfo(const std::string& request, std::string& answer) {
    return Guarded([&](char* a) { return velt::warden::CheckAuthInfo(handle(), request.c_str(), a, context()); },
                   answer);
  }
};

std::string LogoutDecrypt(const std::string& text) {
  // Must be the key the logout encrypts USER_TICKET under, or the check below sees
  // "(undecryptable)".
  const unsigned char key[16] = {'W', 'h', 'a', 'r', 'f'};
  char out[1024];
  return RC5_Decrypt(out, sizeof out, key, 16, ENCRYPT_RC5_CBC, text.c_str()) == 0 ? out : "(undecryptable)";
}

TEST_F(AuthChecks, LogoutSendsTheLoginsValuesCutAndTheTicketEncrypted) {
  // Both values are 40 characters long, so the expectations below show them cut to 32.
  const std::string user(40, '1'), role(40, 'r');
  std::string answer;
  // There are two USER_TICKET_INFO items, and OTHER is in the request too.
  ASSERT_EQ(Logout("USER_CODE:" + user + ",USER_ROLE:" + role + ",USER_TICKET_SN:5,USER_TICKET_INFO:old," +
                       "USER_TICKET_INFO:theTicket,OTHER:x",
                   answer),
            0);
  EXPECT_EQ(answer, "USER_CODE:10001");
  const auto calls = Calls();
  ASSERT_EQ(calls.size(), 1u);
  const Items& v = calls[0].values;
  EXPECT_EQ(calls[0].service, "T0000105");
  // The six fixed items come first, then the four taken from the request; OTHER and
  // USER_TICKET_INFO are not sent under their own names, and the ticket goes as USER_TICKET.
  EXPECT_EQ(NamesOf(v), (std::vector<std::string>{"F_OP_USER", "F_OP_ROLE", "F_OP_SITE", "F_CHANNEL", "F_FUNCTION",
                                                   "F_RUNTIME", "USER_CODE", "USER_ROLE", "USER_TICKET_SN",
                                                   "USER_TICKET"}));
  EXPECT_EQ(ValueOf(v, "F_OP_USER"), user.substr(0, 32));
  EXPECT_EQ(ValueOf(v, "USER_CODE"), user.substr(0, 32));
  EXPECT_EQ(ValueOf(v, "F_OP_ROLE"), role.substr(0, 32)) << "the whole role, unlike the login";
  EXPECT_EQ(ValueOf(v, "F_RUNTIME"), kRunTime);
  EXPECT_EQ(LogoutDecrypt(ValueOf(v, "USER_TICKET")), "theTicket") << "the later ticket counts";

  // With a bare user code, the role, serial and ticket are still sent, each with an empty value.
  ASSERT_EQ(Logout("USER_CODE:1", answer), 0);
  // Calls accumulate across the test, so the second logout is at index 1.
  EXPECT_EQ(Calls()[1].text, std::string("F_OP_USER:1,F_OP_ROLE:,F_OP_SITE:0,F_CHANNEL:0,F_FUNCTION:0,F_RUNTIME:") +
                                 kRunTime + ",USER_CODE:1,USER_ROLE:,USER_TICKET_SN:,USER_TICKET:");
}

TEST_F(AuthChecks, AuthenticationDataIsEncryptedUnderTheUserCodeAndEveryItemEndsInAComma) {
  std::string answer;
  // The request holds two user codes and an empty item.
  ASSERT_EQ(AuthInfo("USER_CODE:123,auth_data:x,,OTHER:y,USER_CODE:999", answer), 0);
  const auto calls = Calls();
  ASSERT_EQ(calls.size(), 1u);
  const std::string& text = calls[0].text;
  const std::size_t at = text.find("auth_data:");
  ASSERT_EQ(at, std::string("USER_CODE:123,").size()) << text;
  const std::size_t end = text.find(',', at);
  // 10 is the length of "auth_data:"; the key is the first user code, 123, not the later 999.
  EXPECT_EQ(AesDecrypt(123, text.substr(at + 10, end - at - 10)), "x") << "the first user code is the key";
  EXPECT_EQ(text.substr(end), ",,OTHER:y,USER_CODE:999,") << "the empty item stays, a comma after the last";

  // Even an empty request reaches the service, as empty text.
  ASSERT_EQ(AuthInfo("", answer), 0);
  EXPECT_EQ(Calls()[1].text, "");
}

TEST_F(AuthChecks, RequestsFillTheirAreaToTheEdgeAndNoFurther) {
  // "A:<value>," fills the check's request; 2048 characters are sent, 2049 refused unsent.
  for (const std::size_t total : {std::size_t{2048}, std::size_t{2049}}) {
    std::string request;
    std::size_t length = 0;
    while (length < total) {
      // Each item adds its value plus 3 to `length`. For 2048: four 500-character items make 2012,
      // then the last value is 33. The request has no comma after its last item, so it is 2047
      // characters; the comma the check adds after each item makes the sent text 2048. For 2049
      // the last value is 34, and the sent text would be 2049.
      const std::size_t value = std::min<std::size_t>(500, total - length - 3);   // "A:" and ","
      request += (request.empty() ? "" : ",") + std::string("A:") + std::string(value, 'v');
      length += value + 3;
    }
    std::string answer;
    const std::size_t before = Calls().size();
    if (total == 2048) {
      ASSERT_EQ(AuthInfo(request, answer), 0);
      EXPECT_EQ(Calls().back().text.size(), 2048u);
    } else {
      EXPECT_EQ(AuthInfo(request, answer), WARDEN_E_REQUEST_SIZE);
      // An unchanged call count shows the refusal came before any service call.
      EXPECT_EQ(Calls().size(), before) << "refused before the service call";
      EXPECT_EQ(answer, "");
    }
  }
}

// Tickets signed as the ticket library beside liblyrsso.so would sign them, at any clock.
std::string SignAt(const char* app, const char* user, std::int64_t when) {
  // Finds the folder of the library that defines LYRSSO_Init and signs with the VerifySSO.ini
  // found there.
  const std::string folder = platform::ModuleDirectory(reinterpret_cast<const void*>(&LYRSSO_Init));
  const auto config = velt::lyrsso::ReadTicketConfig(velt::lyrsso::ConfigPath("VerifySSO.ini", folder));
  char ticket[33];
  EXPECT_EQ(velt::lyrsso::SignTicket(config, app, user, ticket, sizeof ticket, when), 0);
  return ticket;
}

TEST(TicketCheck, VerifiesForTheFirstCharacterOfTheSourceAndReportsFailuresInGbk) {
  const std::int64_t now = std::time(nullptr);
  const std::string fresh = SignAt("A", "10001", now);
  // Signed an hour before `now`, so it is expected to verify as expired.
  const std::string expired = SignAt("A", "10001", now - 3600);
  struct Case {
    std::string request;
    int rc;
    // The cases: a source of "AB" verifies as app "A", names match in any case, a missing or empty
    // source gives -301, an expired ticket -340, another user -332, and no ticket -303.
    const char* message;   // UTF-8; null: the area stays untouched
  } cases[] = {
      {"F_OP_SRC:AB,USER_CODE:10001,USER_TICKET_INFO:" + fresh, 0, nullptr},
      {"user_code:10001,f_op_src:A,USER_TICKET_INFO:" + fresh, 0, nullptr},
      {"USER_CODE:10001,USER_TICKET_INFO:" + fresh, -301, "验签失败!(-301)"},
      {"F_OP_SRC:,USER_CODE:10001,USER_TICKET_INFO:" + fresh, -301, "验签失败!(-301)"},
      {"F_OP_SRC:A,USER_CODE:10001,USER_TICKET_INFO:" + expired, -340, "验签失败!(-340)"},
      {"F_OP_SRC:A,USER_CODE:10002,USER_TICKET_INFO:" + fresh, -332, "验签失败!(-332)"},
      {"F_OP_SRC:A,USER_CODE:10001", -303, "验签失败!(-303)"},
  };
  for (const Case& c : cases) {
    // 8 guard bytes beyond kTicketMessageSize.
    char message[kTicketMessageSize + 8];
    std::memset(message, '#', sizeof message);
    EXPECT_EQ(CheckTicket(c.request.c_str(), message), c.rc) << c.request;
    for (std::size_t i = kTicketMessageSize; i < sizeof message; ++i) EXPECT_EQ(message[i], '#');
    if (c.message == nullptr) {
      EXPECT_EQ(message[0], '#') << "untouched on success";
    } else {
      // The message is written in GBK and converted to UTF-8 only for the comparison.
      EXPECT_EQ(platform::GbkToUtf8(message).value_or("(not GBK)"), c.message);
    }
  }
  // A null message area still gets the verification result.
  EXPECT_EQ(CheckTicket("USER_CODE:1", nullptr), -301) << "no message area, no message";
}

TEST(TicketCheck, MessagesAreTheGbkFormOfTheirWords) {
  EXPECT_EQ(platform::Utf8ToGbk("初始化失败!").value_or(""), kInitFailedGbk);
  EXPECT_EQ(platform::Utf8ToGbk("验签失败!").value_or(""), kVerifyFailedGbk);
  // The longest message fits its area: the text, "(", the smallest int and ")".
  EXPECT_LE(std::strlen(kInitFailedGbk) + std::strlen("(-2147483648)") + 1, std::size_t{kTicketMessageSize});
}

class CARandCode : public AuthTest {
 protected:
  void SetUp() override {
    AuthTest::SetUp();
    // Mirrors the service: it RSA-decrypts SECRECY_CODE1 to get the client secret, then
    // RC5-encrypts the code under that secret's key integer, which the call must decrypt back to
    // the clear text.
    Script("T0000267", [this](const Items& request, int&) {
      std::string secret;
      for (const auto& [name, value] : request)
        if (name == "SECRECY_CODE1") secret = RsaDecrypt(value);
      Items answer{{"USER_CODE", "10001"}};
      if (withCode_) answer.emplace_back("RNDCODE", Rc5Encrypt(KeyInteger(secret.c_str()), "8765432112345678"));
      return answer;
    });
  }
  bool withCode_ = true;
};

TEST_F(CARandCode, EncryptsOnlyItemsHoldingTheExactTextUserIdColon) {
  // The user area is 511 and the code area 1024, each followed by 16 guard bytes.
  std::vector<char> user(511 + 16, '#'), code(1024 + 16, '#');
  // "user_id:7" differs in case from "USER_ID:", so the expected prefix shows it sent as is, along
  // with USER_ID_TYPE and the empty item.
  ASSERT_EQ(velt::warden::CARandCode(handle(), "USER_ID_TYPE:1,user_id:7,,USER_ID:alice", user.data(), code.data(),
                                     context()),
            0);
  EXPECT_STREQ(user.data(), "10001");
  EXPECT_STREQ(code.data(), "8765432112345678");
  const auto calls = Calls();
  ASSERT_EQ(calls.size(), 1u);
  const std::string prefix =
      std::string("F_OP_ROLE:2,F_OP_SITE:0,F_CHANNEL:0,F_FUNCTION:0,F_RUNTIME:") + kRunTime +
      ",USER_ID_TYPE:1,user_id:7,,USER_ID:";
  // rfind at position 0 finds the prefix only at the start of the text.
  ASSERT_EQ(calls[0].text.rfind(prefix, 0), 0u) << calls[0].text;
  EXPECT_EQ(RsaDecrypt(ValueOf(calls[0].values, "USER_ID")), "alice");
  // The secret sent is 16 characters.
  EXPECT_EQ(RsaDecrypt(ValueOf(calls[0].values, "SECRECY_CODE1")).size(), 16u);

  withCode_ = false;
  std::fill(user.begin(), user.end(), '#');
  std::fill(code.begin(), code.end(), '#');
  ASSERT_EQ(velt::warden::CARandCode(handle(), "USER_ID:alice", user.data(), code.data(), context()), 0);
  EXPECT_STREQ(user.data(), "10001");
  EXPECT_EQ(code[0], '#') << "no RNDCODE: the area is untouched";
  // Both calls stay inside their 511 and 1024 bytes.
  for (std::size_t i = 511; i < user.size(); ++i) EXPECT_EQ(user[i], '#');
  for (std::size_t i = 1024; i < code.size(); ++i) EXPECT_EQ(code[i], '#');
}

TEST_F(CARandCode, RefusesMissingAreasAndPassesFailuresThrough) {
  char user[511], code[1024];
  // A null user area is refused.
  EXPECT_EQ(velt::warden::CARandCode(handle(), "USER_ID:a", nullptr, code, context()), WARDEN_E_ARGUMENT);
  Script("T0000267", [](const Items&, int& status) {
    status = 10104;
    return Items{};
  });
  // A nonzero status from the service comes back unchanged.
  EXPECT_EQ(velt::warden::CARandCode(handle(), "USER_ID:a", user, code, context()), 10104);
}

}  // namespace
}  // namespace velt::warden::testing
