// The tickets the services sign follow the process's ticket configuration: a test (or program)
// that reads its own file before the first login sets the secret and validity for both sides.
// Its own program, since liblyrsso keeps one configuration per process.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>

#include "auth_test_client.h"
#include "emulator_fixture.h"
#include "lunqcli.h"
#include "lyrsso.h"
#include "testsupport/temp_folder.h"
#include "ticket.h"

namespace {

using veltemu::testing::AuthTestClient;
using veltemu::testing::Items;

class AuthTicketConfig : public velt::testing::EmulatorTest, public AuthTestClient {
 protected:
  void SetUp() override {
    folder_.Write("VerifySSO.ini", "[LYRSSO]\nValidTime=5\nSpecialString=desk-secret\n");
    LYRSSO_Init((folder_.path() / "VerifySSO.ini").c_str());
    EmulatorTest::SetUp();
    ASSERT_EQ(LUNQCLI_Init(&handle_), 0);
    tagLUNQConnectOption e;
    std::memcpy(&e, &entry(), sizeof e);
    ASSERT_EQ(LUNQCLI_SetConnectOption(handle_, e), 0);
    ASSERT_EQ(LUNQCLI_ConnectServer(handle_, "main", "tester", "pw"), 0);
    Attach(handle_, emulator().Auth().PublicKey());
  }
  void TearDown() override {
    LUNQCLI_Exit(handle_);
    EmulatorTest::TearDown();
  }

  velt::testsupport::TempFolder folder_;
  LUNQCLI_HANDLE handle_ = 0;
};

TEST_F(AuthTicketConfig, TicketsCarryTheConfiguredSecretAndValidity) {
  std::string ticket;
  Items first;
  const long long before = std::time(nullptr);
  ASSERT_EQ(Login("demo", {{"TRD_PWD", "demo123"}}, ticket, first, ",F_OP_SRC:Q"), 0) << ErrorMessage();
  int expiry = 0;
  ASSERT_EQ(LYRSSO_Verify("Q", "10001", ticket.c_str(), &expiry), 0);
  EXPECT_GE(expiry, before + 5);
  EXPECT_LE(expiry, std::time(nullptr) + 5);

  // A verifier with the default configuration (no secret) refuses it.
  const velt::lyrsso::TicketConfig defaults;
  EXPECT_EQ(velt::lyrsso::VerifyTicket(defaults, "Q", "10001", ticket.c_str(), nullptr, std::time(nullptr)),
            LYRSSO_ERR_VERIFY_MISMATCH);
  velt::lyrsso::TicketConfig same;
  std::strcpy(same.secret, "desk-secret");
  EXPECT_EQ(velt::lyrsso::VerifyTicket(same, "Q", "10001", ticket.c_str(), nullptr, expiry + 1),
            LYRSSO_ERR_VERIFY_EXPIRED);
}

}  // namespace
