// The authentication client end to end: velt-emulator over Redis serving the authentication
// services, and a copy of libwarden.so in a folder of its own with the "PublicKey.dat" the
// emulator wrote and a "warden.ini" naming the Redis server. Login, ticket check, logout, and the
// refusals, through the library's exported calls only.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/named_memory.h"
#include "testsupport/redis_server.h"
#include "testsupport/temp_folder.h"

namespace {

namespace fs = std::filesystem;

using LoginFn = int (*)(intptr_t, const char*, char*);
using TicketFn = int (*)(const char*, char*);
using HandleFn = int (*)(intptr_t*);

std::string Item(const std::string& list, const std::string& name) {
  std::stringstream items(list);
  std::string item;
  while (std::getline(items, item, ','))
    if (item.rfind(name + ":", 0) == 0) return item.substr(name.size() + 1);
  return "(absent)";
}

class WardenEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    VELT_REQUIRE_REDIS_SERVER();
    ASSERT_TRUE(redis_.Start()) << redis_.error();
    const fs::path dir = folder_.path();
    folder_.Write("users.txt",
                  "trader 10002 2 0 TRD_PWD=secret OTP_PWD=246810\n"
                  "old    10003 1 1 TRD_PWD=gone\n");
    StartEmulator(dir);
    // The client side: the library in a folder of its own, with the files it reads from there.
    fs::copy_file(WARDEN_LIBRARY_PATH, dir / "libwarden.so");
    folder_.Write("warden.ini", "[QMgr1]\nRIMQ_IP=127.0.0.1\nRIMQ_PORT=" + std::to_string(redis_.port()) +
                                    "\nRIMQ_USERNAME=client\nRIMQ_PWD=client-pw\nSEND=WARDEN.E2E\n"
                                    "RECV=WARDEN.E2E.ANSWERS\nSERVERNAME=auth\n");
    library_ = dlopen((dir / "libwarden.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library_, nullptr) << dlerror();
    login_ = reinterpret_cast<LoginFn>(dlsym(library_, "UserLogin"));
    logout_ = reinterpret_cast<LoginFn>(dlsym(library_, "UserLogout"));
    check_ = reinterpret_cast<TicketFn>(dlsym(library_, "CheckUserTicket"));
    create_ = reinterpret_cast<HandleFn>(dlsym(library_, "Create_Auth_Handle"));
    destroy_ = reinterpret_cast<HandleFn>(dlsym(library_, "Destroy_Auth_Handle"));
    ASSERT_TRUE(login_ && logout_ && check_ && create_ && destroy_);
    ASSERT_EQ(create_(&handle_), 0);
  }

  void TearDown() override {
    if (destroy_) destroy_(&handle_);
    if (library_) dlclose(library_);
    if (emulator_ > 0) {
      kill(emulator_, SIGTERM);
      int status = 0;
      waitpid(emulator_, &status, 0);
    }
  }

  void StartEmulator(const fs::path& dir) {
    const std::string port = std::to_string(redis_.port());
    const std::string users = (dir / "users.txt").string(), key = (dir / "PublicKey.dat").string();
    const std::string log = (dir / "emulator.log").string();
    emulator_ = fork();
    ASSERT_GE(emulator_, 0);
    if (emulator_ == 0) {
      setenv("VELT_EMULATOR_PASSWORD", "emu-pw", 1);
      freopen(log.c_str(), "w", stderr);
      execl(VELT_EMULATOR_PATH, VELT_EMULATOR_PATH, "--address", "127.0.0.1", "--port", port.c_str(),
            "--user", "emu", "--request-queue", "WARDEN.E2E", "--workers", "2", "--users", users.c_str(),
            "--write-public-key", key.c_str(), "--clock-offset", "90", "-v", static_cast<char*>(nullptr));
      _exit(127);
    }
    // Serving, and the public key written for the clients.
    for (int i = 0; i < 200; ++i) {
      std::ifstream in(log);
      const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (text.find("serving") != std::string::npos && fs::exists(key) && fs::file_size(key) > 0) return;
      int status = 0;
      ASSERT_EQ(waitpid(emulator_, &status, WNOHANG), 0) << "velt-emulator ended: " << text;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    FAIL() << "velt-emulator did not start";
  }

  int Login(const std::string& request, std::string& answer) {
    char area[8193 + 16];
    std::memset(area, '#', sizeof area);
    const int rc = login_(handle_, request.c_str(), area);
    for (std::size_t i = 8193; i < sizeof area; ++i) EXPECT_EQ(area[i], '#');
    answer = area;
    return rc;
  }

  velt::testsupport::RedisServer redis_{{{"emu", "emu-pw"}, {"client", "client-pw"}}};
  velt::testsupport::TempFolder folder_;
  pid_t emulator_ = -1;
  void* library_ = nullptr;
  LoginFn login_ = nullptr, logout_ = nullptr;
  TicketFn check_ = nullptr;
  HandleFn create_ = nullptr, destroy_ = nullptr;
  intptr_t handle_ = 0;
};

TEST_F(WardenEndToEnd, LoginTicketCheckAndLogout) {
  std::string answer;
  ASSERT_EQ(Login("USER_ID:trader,USER_ID_TYPE:0,trd_pwd:secret,OTP_PWD:246810,F_OP_SRC:WEB", answer), 0) << answer;
  const std::string ticket = Item(answer, "USER_TICKET_INFO");
  EXPECT_EQ(ticket.size(), 32u) << answer;
  EXPECT_EQ(Item(answer, "USER_CODE"), "10002");
  EXPECT_EQ(answer.back(), ',') << "a comma after every item";
  // The service clock runs 90 s ahead; the two clocks may straddle a second.
  const auto offset = velt::platform::ReadNamedMemory("DATE_TIME_DIFF", 32);
  ASSERT_TRUE(offset);
  const long published = std::strtol(offset->c_str(), nullptr, 10);
  EXPECT_TRUE(published >= 89 && published <= 91) << *offset;

  char message[25] = "";
  EXPECT_EQ(check_(("F_OP_SRC:W,USER_CODE:10002,USER_TICKET_INFO:" + ticket).c_str(), message), 0) << message;
  EXPECT_EQ(check_(("F_OP_SRC:X,USER_CODE:10002,USER_TICKET_INFO:" + ticket).c_str(), message), -332);

  const std::string logout = "USER_CODE:10002,USER_ROLE:" + Item(answer, "USER_ROLE") +
                             ",USER_TICKET_SN:" + Item(answer, "USER_TICKET_SN") + ",USER_TICKET_INFO:" + ticket;
  char reply[2049];
  EXPECT_EQ(logout_(handle_, logout.c_str(), reply), 0);
  EXPECT_EQ(Item(reply, "USER_CODE"), "10002");
  EXPECT_EQ(logout_(handle_, logout.c_str(), reply), 10105) << "the login has ended";
}

TEST_F(WardenEndToEnd, WrongPasswordUnknownAndLockedUsersAreRefused) {
  std::string answer;
  EXPECT_EQ(Login("USER_ID:trader,TRD_PWD:wrong,OTP_PWD:246810", answer), 10103);
  EXPECT_EQ(answer.find("USER_TICKET_INFO"), std::string::npos);
  EXPECT_EQ(Login("USER_ID:trader,TRD_PWD:secret", answer), 10103) << "every password of the user is needed";
  EXPECT_EQ(Login("USER_ID:nobody,TRD_PWD:x", answer), 10102);
  EXPECT_EQ(Login("USER_ID:old,TRD_PWD:gone", answer), 10104);
  ASSERT_EQ(Login("USER_ID:trader,TRD_PWD:secret,OTP_PWD:246810", answer), 0) << "refusals leave no trace";
}

}  // namespace
