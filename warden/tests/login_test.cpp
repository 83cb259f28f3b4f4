// UserLogin against scripted services: both requests item by item, the session secret and the
// ticket, the stops and failures, the time offset, and the request area filled to its edge.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "auth_fixture.h"
#include "item_walk.h"
#include "warden.h"

namespace velt::warden::testing {
namespace {

// The session secret that the first-step script returns, encrypted under the client secret.
// Password items are decrypted with its key.
constexpr const char* kSessionSecret = "4242424242424242";
// The clear ticket. The second-step script sends it RC5-encrypted under the session secret's key,
// and the login answer must show it in clear.
constexpr const char* kTicket = "TicketTicketTicketTicketTicket12";
// The fixture clock as the requests carry it in F_RUNTIME.
constexpr const char* kRunTime = "2026-03-14 10:20:30.456000";

class Login : public AuthTest {
 protected:
  void SetUp() override {
    AuthTest::SetUp();
    // Role "12" lets a test see the role cut to one character. This service time lies 89.544 s
    // after the fixture clock, and the first test expects "90" to be published.
    ScriptFirstStep("10001", "12", "2026-03-14-10.22.00.000");
    Script("T0000102", [](const Items&, int&) {
      return Items{{"USER_CODE", "10001"}, {"USER_TICKET", Rc5Encrypt(KeyInteger(kSessionSecret), kTicket)},
                   {"USER_TICKET_SN", "1"}};
    });
  }

  // The first step answers the session secret under the last client secret it was sent.
  void ScriptFirstStep(std::string userCode, std::string role, std::string systemTime) {
    // Captures `this` for RsaDecrypt. When the request carries several SECRECY_CODE1 values, the
    // last one decides the key.
    Script("T0000101", [this, userCode, role, systemTime](const Items& request, int&) {
      std::string secret;
      for (const auto& [name, value] : request)
        if (name == "SECRECY_CODE1") secret = RsaDecrypt(value);
      Items answer{{"USER_CODE", userCode}, {"USER_ROLE", role}, {"USER_TICKET_SN", "7"},
                   {"SECRECY_CODE2", Rc5Encrypt(KeyInteger(secret.c_str()), kSessionSecret)}};
      // An empty systemTime leaves SYSTEM_TIME out, so no offset gets published.
      if (!systemTime.empty()) answer.emplace_back("SYSTEM_TIME", systemTime);
      return answer;
    });
  }

  int Run(const std::string& request, std::string& answer) {
    // 64 guard bytes of '#' sit after the answer area. Any other byte there means the login wrote
    // past its area.
    std::vector<char> area(WARDEN_LOGIN_ANSWER_SIZE + 64, '#');
    const int rc = velt::warden::Login(handle(), request.c_str(), area.data(), context());
    for (std::size_t i = WARDEN_LOGIN_ANSWER_SIZE; i < area.size(); ++i)
      EXPECT_EQ(area[i], '#') << "written past the answer area at " << i;
    // Reads the answer as a C string, so the login's terminating zero must lie inside the area.
    answer = area.data();
    return rc;
  }
};

// The five items that the first request carries when the caller gives no user id.
const std::vector<std::string> kFixedNames = {"F_OP_ROLE", "F_OP_SITE", "F_CHANNEL", "F_FUNCTION", "F_RUNTIME"};

TEST_F(Login, SendsTheTwoRequestsItemByItemAndDecryptsTheTicket) {
  std::string answer;
  // The empty item between the two commas is dropped. As the expected name lists show, the user id
  // items go to the first request, and the password and other items go to the second.
  ASSERT_EQ(Run("USER_ID:alice,TRD_PWD:pw1,,trd_pwd:'pw2',OTHER:o,user_id_type:1,USER_ROLE:9", answer), 0);
  const auto calls = Calls();
  ASSERT_EQ(calls.size(), 2u);

  const Items& first = calls[0].values;
  EXPECT_EQ(calls[0].service, "T0000101");
  EXPECT_EQ(NamesOf(first), (std::vector<std::string>{"F_OP_ROLE", "F_OP_SITE", "F_CHANNEL", "F_FUNCTION",
                                                       "F_RUNTIME", "USER_ID", "SECRECY_CODE1", "user_id_type",
                                                       "USER_ROLE"}));
  EXPECT_EQ(ValueOf(first, "F_OP_ROLE"), "2");
  EXPECT_EQ(ValueOf(first, "F_RUNTIME"), kRunTime);
  EXPECT_EQ(RsaDecrypt(ValueOf(first, "USER_ID")), "alice");
  const std::string sealedSecret = ValueOf(first, "SECRECY_CODE1");
  // The sealed client secret must be 64 characters long and 16 once decrypted.
  EXPECT_EQ(sealedSecret.size(), 64u);
  EXPECT_EQ(RsaDecrypt(sealedSecret).size(), 16u);
  EXPECT_EQ(ValueOf(first, "user_id_type"), "1") << "names are sent as written";
  EXPECT_EQ(ValueOf(first, "USER_ROLE"), "9");

  const Items& second = calls[1].values;
  EXPECT_EQ(calls[1].service, "T0000102");
  EXPECT_EQ(NamesOf(second), (std::vector<std::string>{"F_OP_USER", "F_OP_ROLE", "F_OP_SITE", "F_CHANNEL",
                                                        "F_FUNCTION", "F_RUNTIME", "USER_CODE", "USER_ROLE",
                                                        "USER_TICKET_SN", "TRD_PWD", "trd_pwd", "OTHER"}));
  EXPECT_EQ(ValueOf(second, "F_OP_USER"), "10001");
  EXPECT_EQ(ValueOf(second, "F_OP_ROLE"), "1") << "the role is cut to one character";
  EXPECT_EQ(ValueOf(second, "USER_ROLE"), "1");
  EXPECT_EQ(ValueOf(second, "USER_TICKET_SN"), "7");
  EXPECT_EQ(ValueOf(second, "F_RUNTIME"), kRunTime) << "the same run time as the first request";
  // Password values travel AES-encrypted under the session secret's key.
  EXPECT_EQ(AesDecrypt(KeyInteger(kSessionSecret), ValueOf(second, "TRD_PWD")), "pw1");
  EXPECT_EQ(AesDecrypt(KeyInteger(kSessionSecret), ValueOf(second, "trd_pwd")), "pw2") << "quotes removed";
  EXPECT_EQ(ValueOf(second, "OTHER"), "o");

  // Each item of the answer ends with a comma, and USER_TICKET has come back as USER_TICKET_INFO
  // carrying the clear ticket.
  EXPECT_EQ(answer, std::string("USER_CODE:10001,USER_TICKET_INFO:") + kTicket + ",USER_TICKET_SN:1,");
  EXPECT_EQ(PublishedOffset(), "90") << "the service clock is 90 s ahead";
}

TEST_F(Login, TheLastOfTwoUserIdsBringsTheSecretThatIsKept) {
  std::string answer;
  ASSERT_EQ(Run("USER_ID:alice,USER_ID:bob,TRD_PWD:pw", answer), 0);
  const auto calls = Calls();
  ASSERT_EQ(calls.size(), 2u);
  // Named values of one name replace each other on the way to the service: read the text sent.
  std::vector<std::string> ids, secrets;
  // Recorded values would hold only one USER_ID, so the raw request text is split instead.
  for (const auto& [name, value] : ItemsOf(calls[0].text)) {
    if (name == "USER_ID") ids.push_back(RsaDecrypt(value));
    if (name == "SECRECY_CODE1") secrets.push_back(RsaDecrypt(value));
  }
  EXPECT_EQ(ids, (std::vector<std::string>{"alice", "bob"}));
  ASSERT_EQ(secrets.size(), 2u);
  // Each user id brings its own fresh client secret.
  EXPECT_NE(secrets[0], secrets[1]);
  // The service encrypted the session secret under the later secret; the ticket proves it was read.
  EXPECT_NE(answer.find(std::string("USER_TICKET_INFO:") + kTicket + ","), std::string::npos) << answer;
  int userCodes = 0;
  // The bool adds 0 or 1, so this counts the USER_CODE items.
  for (const auto& item : ItemsOf(calls[1].text)) userCodes += item.first == "USER_CODE";
  EXPECT_EQ(userCodes, 2) << "each user id becomes the user's code, role and serial number";
}

TEST_F(Login, WithoutAUserIdTheSecretIsEmptyAndItsKeyZero) {
  std::string answer;
  ASSERT_EQ(Run("TRD_PWD:pw,OTHER:o", answer), 0);
  const auto calls = Calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(NamesOf(calls[0].values), kFixedNames) << "no user id, no client secret";
  EXPECT_EQ(ValueOf(calls[1].values, "USER_CODE"), "(absent)");
  // Even without a user id, the password is encrypted under the session secret that the script
  // returned.
  EXPECT_EQ(AesDecrypt(KeyInteger(kSessionSecret), ValueOf(calls[1].values, "TRD_PWD")), "pw");
  EXPECT_EQ(answer, std::string("USER_CODE:10001,USER_TICKET_INFO:") + kTicket + ",USER_TICKET_SN:1,");
}

TEST_F(Login, StopsAfterTheFirstCallWithoutAPositiveUserCode) {
  // "abc" checks that a non-numeric code is not taken as positive.
  for (const char* code : {"0", "-5", "abc"}) {
    // Replaces the T0000101 handler. SetUp cleared the records once, so Calls() keeps growing
    // across the loop, and `before` is read anew each round.
    ScriptFirstStep(code, "1", "");
    std::string answer;
    const std::size_t before = Calls().size();
    ASSERT_EQ(Run("USER_ID:alice,TRD_PWD:pw", answer), 0) << code;
    EXPECT_EQ(Calls().size(), before + 1) << code;
    EXPECT_EQ(answer.find("USER_TICKET_INFO"), std::string::npos);
    // rfind at position 0 is a starts-with test; the encrypted SECRECY_CODE2 value after the
    // prefix differs from run to run.
    EXPECT_EQ(answer.rfind(std::string("USER_CODE:") + code + ",USER_ROLE:1,USER_TICKET_SN:7,SECRECY_CODE2:", 0), 0u)
        << "the first answer as the service call wrote it: " << answer;
  }
  EXPECT_EQ(PublishedOffset(), "") << "no SYSTEM_TIME, nothing published";
}

TEST_F(Login, PassesServiceFailuresThroughUnchanged) {
  Script("T0000101", [](const Items&, int& status) {
    // The login must return this refusal status as it is.
    status = 10102;
    return Items{};
  });
  std::string answer;
  EXPECT_EQ(Run("USER_ID:nobody", answer), 10102);
  EXPECT_EQ(Calls().size(), 1u);

  // The first step now succeeds and the second refuses, so the records grow from 1 to 3.
  ScriptFirstStep("10001", "1", "");
  Script("T0000102", [](const Items&, int& status) {
    status = 10103;
    return Items{};
  });
  EXPECT_EQ(Run("USER_ID:alice,TRD_PWD:wrong", answer), 10103);
  EXPECT_EQ(Calls().size(), 3u);
  EXPECT_EQ(answer, "");
}

TEST_F(Login, PublishesTheLargestOffsetForAnImpossibleServiceTime) {
  ScriptFirstStep("10001", "1", "2013-02-29-00.00.00.000");
  std::string answer;
  ASSERT_EQ(Run("USER_ID:alice", answer), 0);
  // The service time names a day that does not exist. The test expects the largest value a signed
  // 64-bit integer holds.
  EXPECT_EQ(PublishedOffset(), "9223372036854775807");
}

TEST_F(Login, RefusesARequestThatWouldPassItsAreaAndSendsOneThatFillsIt) {
  // The second request: the fixed part, then "," and each other item.
  const std::string fixed = std::string("F_OP_USER:10001,F_OP_ROLE:1,F_OP_SITE:0,F_CHANNEL:0,F_FUNCTION:0,F_RUNTIME:") + kRunTime;
  // Builds items that make the second request exactly `total` characters: the fixed part, then a
  // comma and each item. Values stop at 4000 characters, and the last item takes what is left. The
  // text has no USER_ID, so the second request holds only the fixed part and these items.
  auto requestOf = [&](std::size_t total) {
    std::string request;
    std::size_t length = fixed.size(), n = 0;
    while (length < total) {
      const std::size_t room = total - length - 1;   // the comma
      const std::string name = "X" + std::to_string(n++) + ":";
      // Room minus the name is the largest value that still ends exactly on `total`.
      const std::size_t value = std::min<std::size_t>(4000, room - name.size());
      const std::string item = name + std::string(value, 'v');
      // There is no leading comma; the login adds the one after the fixed part.
      request += (request.empty() ? "" : ",") + item;
      length += 1 + item.size();
    }
    return request;
  };
  std::string answer;
  // A second request of exactly 20480 characters, the UserLogin limit, is still sent.
  ASSERT_EQ(Run(requestOf(20480), answer), 0);
  auto calls = Calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].text.size(), 20480u);

  // One character more is refused after the first call and before the second is sent.
  EXPECT_EQ(Run(requestOf(20481), answer), WARDEN_E_REQUEST_SIZE);
  calls = Calls();
  EXPECT_EQ(calls.size(), 3u) << "the first call ran, the second was not sent";
  EXPECT_EQ(answer, "");

  // The first request fills with user ids: each brings an encrypted id and a client secret.
  std::string ids;
  // Twenty ids of 240 letters each, a different letter per id. With their encrypted ids and
  // secrets, the first request passes its area, so nothing at all is sent.
  for (int i = 0; i < 20; ++i) ids += (i ? "," : "") + std::string("USER_ID:") + std::string(240, 'a' + i);
  EXPECT_EQ(Run(ids, answer), WARDEN_E_REQUEST_SIZE);
  EXPECT_EQ(Calls().size(), 3u) << "nothing sent";
}

}  // namespace
}  // namespace velt::warden::testing
