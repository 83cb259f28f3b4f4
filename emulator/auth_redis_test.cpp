// velt-emulator as a program over a real Redis server: its authentication flags (user table, key
// file, the clients' PublicKey.dat, clock offset) and a login, ticket check and logout through
// lunqcli and svcgate, as a deployment runs them.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "auth_test_client.h"
#include "lunqcli.h"
#include "lyrsso.h"
#include "testsupport/redis_server.h"
#include "testsupport/temp_folder.h"

// posix_spawn gets this process's environment, so the spawned program sees the same variables.
extern char** environ;

namespace {

using veltemu::testing::AuthTestClient;
using veltemu::testing::Items;

// Reads the whole file; a missing file gives an empty text, which lets the polling below keep
// waiting.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The program with these flags; its pid, or -1.
pid_t Spawn(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  // argv points into the strings of `args`, which must outlive the call; posix_spawn does no PATH
  // search, so args[0] must be a path.
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  return posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0 ? pid : -1;
}

// Waits up to 10 s for `path` to hold a line after its first.
std::string AwaitPublicKeyFile(const std::string& path) {
  // 200 tries at 50 ms each make up the 10 s.
  for (int i = 0; i < 200; ++i) {
    const std::string text = Slurp(path);
    // The header "[publickey]\n" is 12 characters, so more than 13 means at least one key
    // character plus the final newline, and the trailing '\n' shows the whole file has been
    // written.
    if (text.size() > 13 && text.back() == '\n') return text;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return {};
}

TEST(AuthOverRedis, TheProgramServesALoginWithItsFlags) {
  VELT_REQUIRE_REDIS_SERVER();
  // Two accounts on the server: "emu" for the spawned program and "tester" for the client.
  velt::testsupport::RedisServer server(std::vector<velt::testsupport::RedisUser>{{"emu", "pw"}, {"tester", "pw"}});
  ASSERT_TRUE(server.Start()) << server.error();
  velt::testsupport::TempFolder folder;
  const std::string dir = folder.path().string() + "/";
  // A comment line is followed by one user whose code, role and TRD_PWD password the login below
  // expects.
  folder.Write("users.txt", "# the desk\nalice 20001 3 0 TRD_PWD=wonder\n");
  folder.Write("redis.password", "pw\n");

  // service.key does not exist yet, so the program has to create it; the 90-second clock offset is
  // checked against SYSTEM_TIME.
  const pid_t pid = Spawn({VELT_EMULATOR_PATH, "--address", server.host(), "--port", std::to_string(server.port()),
                           "--user", "emu", "--password-file", dir + "redis.password", "--request-queue", "REQ.auth",
                           "--users", dir + "users.txt", "--private-key", dir + "service.key",
                           "--write-public-key", dir + "PublicKey.dat", "--clock-offset", "90"});
  ASSERT_GT(pid, 0);
  const std::string publicKeyFile = AwaitPublicKeyFile(dir + "PublicKey.dat");
  ASSERT_EQ(publicKeyFile.rfind("[publickey]\n", 0), 0u) << publicKeyFile;
  // Drops the 12-character header and the final newline: a 14-character file yields a
  // one-character key.
  const std::string publicKey = publicKeyFile.substr(12, publicKeyFile.size() - 13);
  EXPECT_FALSE(Slurp(dir + "service.key").empty()) << "the missing key file was made";

  LUNQCLI_HANDLE h = 0;
  ASSERT_EQ(LUNQCLI_Init(&h), 0);
  tagLUNQConnectOption e;
  // The option is zeroed first so every field not set below is zero.
  std::memset(&e, 0, sizeof e);
  std::strncpy(e.szServerName, "auth", 32);
  std::strncpy(e.szAddress, server.host().c_str(), 32);
  e.nPort = server.port();
  std::strncpy(e.szSendQName, "REQ.auth", 32);
  std::strncpy(e.szReceiveQName, "ANS.auth", 32);
  ASSERT_EQ(LUNQCLI_SetConnectOption(h, e), 0);
  ASSERT_EQ(LUNQCLI_ConnectServer(h, "auth", "tester", "pw"), 0);
  AuthTestClient client;
  // The client needs the program's public key to encrypt its identity items.
  client.Attach(h, publicKey);

  std::string ticket;
  Items first, answer;
  // The extra ",F_OP_SRC:W" item makes "W" the ticket's application, which LYRSSO_Verify checks
  // below.
  ASSERT_EQ(client.Login("alice", {{"TRD_PWD", "wonder"}}, ticket, first, ",F_OP_SRC:W"), 0) << client.ErrorMessage();
  EXPECT_EQ(first["USER_CODE"], "20001");
  EXPECT_EQ(first["USER_ROLE"], "3");
  std::tm t{};
  ASSERT_EQ(std::sscanf(first["SYSTEM_TIME"].c_str(), "%4d-%2d-%2d-%2d.%2d.%2d", &t.tm_year, &t.tm_mon, &t.tm_mday,
                        &t.tm_hour, &t.tm_min, &t.tm_sec),
            6);
  // SYSTEM_TIME is local time, so mktime, with tm_isdst -1 to let it settle daylight saving, gives
  // comparable seconds; the difference must be 90 s within 2 s.
  t.tm_year -= 1900;
  t.tm_mon -= 1;
  t.tm_isdst = -1;
  EXPECT_NEAR(static_cast<double>(std::mktime(&t) - std::time(nullptr)), 90.0, 2.0) << first["SYSTEM_TIME"];
  // The program read VerifySSO.ini beside the same liblyrsso.so as this process: the same defaults.
  LYRSSO_Init("VerifySSO.ini");
  EXPECT_EQ(LYRSSO_Verify("W", "20001", ticket.c_str(), nullptr), 0);
  // A wrong password gives kAuthWrongPassword (10103); a user absent from the table gives
  // kAuthUnknownUser (10102).
  EXPECT_EQ(client.Login("alice", {{"TRD_PWD", "wrong"}}, ticket, answer), 10103);
  EXPECT_EQ(client.Login("demo", {{"TRD_PWD", "demo123"}}, ticket, answer), 10102) << "the table replaced the demo user";
  std::string again;
  // A fresh login supplies the ticket that the logout sends.
  ASSERT_EQ(client.Login("alice", {{"TRD_PWD", "wonder"}}, again, answer), 0);
  EXPECT_EQ(client.Logout(answer, again, answer), 0) << client.ErrorMessage();
  LUNQCLI_Exit(h);

  // SIGTERM must lead to a normal exit with status 0.
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
