// The user table format and the key files of the authentication services, and their flags.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "auth_keys.h"
#include "auth_services.h"
#include "command_line.h"
#include "encrypt.h"
#include "user_table.h"

namespace veltemu {
namespace {

std::string TempPath(const std::string& name) {
  return ::testing::TempDir() + "auth_tables_" + std::to_string(::getpid()) + "_" + name;
}

TEST(UserTable, ReadsUsersWithTheirPasswordsSkippingCommentsAndBlankLines) {
  std::vector<AuthUser> users;
  std::string error;
  ASSERT_TRUE(ParseUserTable("# id code role locked passwords\n\n"
                             "demo\t10001 1 0 TRD_PWD=demo123\r\n"
                             "  trader 10002 2 0 trd_pwd=secret OTP_PWD=246810\n"
                             "old 10003 1 1 TRD_PWD=gone\n",
                             users, error))
      << error;
  ASSERT_EQ(users.size(), 3u);
  EXPECT_EQ(users[0].id, "demo");
  EXPECT_EQ(users[0].passwords, (std::vector<std::pair<std::string, std::string>>{{"TRD_PWD", "demo123"}}))
      << "the line end's \\r is not part of the password";
  EXPECT_EQ(users[1].role, "2");
  EXPECT_EQ(users[1].passwords,
            (std::vector<std::pair<std::string, std::string>>{{"TRD_PWD", "secret"}, {"OTP_PWD", "246810"}}))
      << "names are kept upper case, values as written";
  EXPECT_FALSE(users[1].locked);
  EXPECT_TRUE(users[2].locked);
}

TEST(UserTable, RefusesBadLinesNamingTheLine) {
  struct Case {
    const char* text;
    const char* says;
  };
  const Case cases[] = {
      {"demo 10001 1 0\n", "line 1: needs"},
      {"ok 1 1 0 TRD_PWD=a\ndemo 0 1 0 TRD_PWD=x\n", "line 2: USER_CODE '0'"},
      {"demo 12345678901234567 1 0 TRD_PWD=x\n", "at most 16 digits"},
      {"demo 1x 1 0 TRD_PWD=x\n", "USER_CODE '1x'"},
      {"demo 1 1 yes TRD_PWD=x\n", "LOCKED must be 0 or 1"},
      {"demo 1 1 0 PIN=x\n", "'PIN=x' is not NAME=VALUE"},
      {"demo 1 1 0 secret\n", "'secret' is not NAME=VALUE"},
      {"demo 1 1 0 TRD_PWD=a:b\n", "holds ',' or ':'"},
      {"de,mo 1 1 0 TRD_PWD=a\n", "holds ',' or ':'"},
      {"a 1 1 0 TRD_PWD=x\na 2 1 0 TRD_PWD=y\n", "line 2: USER_ID 'a' given twice"},
      {"a 1 1 0 TRD_PWD=x\nb 1 1 0 TRD_PWD=y\n", "line 2: USER_CODE '1' given twice"},
      {"# nobody\n", "no user"},
  };
  for (const Case& c : cases) {
    std::vector<AuthUser> users = DefaultUsers();
    std::string error;
    EXPECT_FALSE(ParseUserTable(c.text, users, error)) << c.text;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.text << " -> " << error;
    EXPECT_EQ(users.size(), 1u) << "a refused table leaves the users as they were";
  }
}

TEST(UserTable, TheDefaultIsTheDocumentedDemoUser) {
  const std::vector<AuthUser> users = DefaultUsers();
  ASSERT_EQ(users.size(), 1u);
  EXPECT_EQ(users[0].id + " " + users[0].code + " " + users[0].role, "demo 10001 1");
  EXPECT_EQ(users[0].passwords.at(0).second, "demo123");
}

// A private key read back gives the public key made with it, in either text form.
TEST(AuthKeys, APrivateKeyGivesThePublicKeyItWasMadeWith) {
  AuthKeyPair made, read;
  std::string error;
  ASSERT_TRUE(MakeAuthKeyPair(made, error)) << error;
  ASSERT_TRUE(AuthKeyPairFromPrivate(made.privateKey, read, error)) << error;
  EXPECT_EQ(read.publicKey, made.publicKey);
  std::string pem = "-----BEGIN RSA PRIVATE KEY-----\n";
  for (std::size_t i = 0; i < made.privateKey.size(); i += 64) pem += made.privateKey.substr(i, 64) + "\r\n";
  pem += "-----END RSA PRIVATE KEY-----\n";
  ASSERT_TRUE(AuthKeyPairFromPrivate(pem, read, error)) << error;
  EXPECT_EQ(read.publicKey, made.publicKey);
  EXPECT_EQ(read.privateKey, made.privateKey);

  // One piece of a 16-digit secret is the 64 characters the login keeps.
  char text[1024], clear[1024];
  ASSERT_EQ(RSA_Encrypt1(text, sizeof text, read.publicKey.c_str(), "1234567890123456", 16), ENCRYPT_OK);
  EXPECT_EQ(std::string(text).size(), 64u);
  ASSERT_EQ(RSA_Decrypt1(clear, sizeof clear, made.privateKey.c_str(), text), ENCRYPT_OK);
  EXPECT_STREQ(clear, "1234567890123456");
}

TEST(AuthKeys, RefusesWhatIsNoKeyAndKeysTheLoginCannotUse) {
  AuthKeyPair pair;
  std::string error;
  for (const char* text : {"", "not base64!", "QUJDRA=="}) {
    EXPECT_FALSE(AuthKeyPairFromPrivate(text, pair, error)) << text;
    EXPECT_NE(error.find("not an RSA private key"), std::string::npos) << error;
  }
  char pub[4096], priv[4096];
  ASSERT_EQ(RSA_GenerateKey1(pub, sizeof pub, priv, sizeof priv, 512), ENCRYPT_OK);
  EXPECT_FALSE(AuthKeyPairFromPrivate(priv, pair, error));
  EXPECT_NE(error.find("512 bits"), std::string::npos) << error;
  EXPECT_THROW(AuthServices(AuthConfig{{}, priv, 0, "VerifySSO.ini"}), std::invalid_argument);
}

TEST(AuthKeys, AMissingKeyFileIsMadeOwnerOnlyAndReadTheNextTime) {
  const std::string path = TempPath("key");
  std::remove(path.c_str());
  AuthKeyPair first, second;
  std::string error;
  ASSERT_TRUE(ReadOrCreateKeyFile(path, first, error)) << error;
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_TRUE(ReadOrCreateKeyFile(path, second, error)) << error;
  EXPECT_EQ(second.publicKey, first.publicKey);
  { std::ofstream(path) << "garbage\n"; }
  EXPECT_FALSE(ReadOrCreateKeyFile(path, second, error));
  EXPECT_NE(error.find("key file '" + path + "'"), std::string::npos) << error;
  std::remove(path.c_str());
}

TEST(AuthKeys, ThePublicKeyFileIsOneSectionWithTheKeyOnOneLine) {
  EXPECT_EQ(PublicKeyFileText("MEwwDQ=="), "[publickey]\nMEwwDQ==\n");
}

CommandLineResult Parse(std::vector<const char*> args, EmulatorConfig& config, std::string& error) {
  args.insert(args.begin(), {"velt-emulator", "--address", "inproc", "--request-queue", "Q"});
  return ParseCommandLine(static_cast<int>(args.size()), args.data(), config, error);
}

TEST(AuthFlags, ReadTheirFilesAndSayWhatIsWrongWithThem) {
  const std::string users = TempPath("users"), key = TempPath("flagkey");
  std::remove(key.c_str());
  { std::ofstream(users) << "alice 20001 3 0 TRD_PWD=pw\n"; }
  EmulatorConfig config;
  std::string error;
  ASSERT_EQ(Parse({"--users", users.c_str(), "--private-key", key.c_str(), "--clock-offset", "-3600",
                   "--write-public-key", "/tmp/pk.dat", "--sso-ini", "sso.ini"},
                  config, error),
            CommandLineResult::kRun)
      << error;
  ASSERT_EQ(config.auth.users.size(), 1u);
  EXPECT_EQ(config.auth.users[0].code, "20001");
  EXPECT_FALSE(config.auth.privateKey.empty());
  EXPECT_EQ(config.auth.clockOffsetSeconds, -3600);
  EXPECT_EQ(config.publicKeyFile, "/tmp/pk.dat");
  EXPECT_EQ(config.auth.ticketIni.front(), '/') << "a relative name means the working folder";
  EXPECT_NE(config.auth.ticketIni.find("/sso.ini"), std::string::npos);

  { std::ofstream(users) << "alice 20001 3 0\n"; }
  EmulatorConfig bad;
  EXPECT_EQ(Parse({"--users", users.c_str()}, bad, error), CommandLineResult::kError);
  EXPECT_NE(error.find("--users: user table '" + users + "' line 1: needs"), std::string::npos) << error;
  error.clear();
  EXPECT_EQ(Parse({"--clock-offset", "1e3"}, bad, error), CommandLineResult::kError);
  EXPECT_EQ(error, "bad value '1e3' for --clock-offset");
  error.clear();
  EXPECT_EQ(Parse({"--clock-offset", "400000000"}, bad, error), CommandLineResult::kError)
      << "more than ten years";
  std::remove(users.c_str());
  std::remove(key.c_str());
}

}  // namespace
}  // namespace veltemu
