// libwarden.so itself: exactly the table's exports, and the handle calls with and without the
// "warden.ini" beside the library.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include "emulator_fixture.h"
#include "lunqcli.h"
#include "platform/paths.h"
#include "warden.h"

namespace {

// One row of the export table; only the names are compared here.
struct ExportRow {
  int ordinal;
  const char* name;
};
const ExportRow kExports[] = {
#include "export_table.inc"
};

TEST(WardenLibrary, ExportsExactlyTheTable) {
  std::set<std::string> exported, expected;
  // Lists the library's defined dynamic symbols. The deleter pclose closes the pipe when the
  // pointer goes out of scope.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen("nm -D --defined-only " WARDEN_LIBRARY_PATH, "r"), &pclose);
  ASSERT_TRUE(pipe);
  char line[512];
  while (std::fgets(line, sizeof line, pipe.get()) != nullptr) {
    char address[64], type[8], name[400];
    // Only lines with an address, a type and a name count as exports.
    if (std::sscanf(line, "%63s %7s %399s", address, type, name) == 3) exported.insert(name);
  }
  for (const ExportRow& row : kExports) expected.insert(row.name);
  EXPECT_EQ(exported, expected);
  // Eight rows, matching ordinals 1 to 8 in warden.h.
  EXPECT_EQ(sizeof kExports / sizeof kExports[0], 8u);
  EXPECT_EQ(::Test(), 1);
}

class AuthHandle : public velt::testing::EmulatorTest {
 protected:
  void SetUp() override {
    EmulatorTest::SetUp();
    // The directory libwarden.so was loaded from, found through the address of one of its calls.
    // Create_Auth_Handle reads warden.ini from that directory.
    ini_ = velt::platform::ModuleDirectory(reinterpret_cast<const void*>(&Create_Auth_Handle)) + "warden.ini";
    // The file is removed before and after each test, so one test's file never reaches another
    // test.
    std::remove(ini_.c_str());
  }
  void TearDown() override {
    std::remove(ini_.c_str());
    EmulatorTest::TearDown();
  }
  void WriteIni(const std::string& port) {
    // Points the settings at the emulator's address and queues; the port is whatever text the test
    // passes in.
    std::ofstream(ini_) << "[QMgr1]\nRIMQ_IP=" << entry().szAddress << "\nRIMQ_PORT=" << port
                        << "\nSEND=" << entry().szSendQName << "\nRECV=" << entry().szReceiveQName
                        << "\nSERVERNAME=main\nRIMQ_USERNAME=warden\n";
  }
  std::string ini_;
};

TEST_F(AuthHandle, ConnectsWithTheSettingsBesideTheLibraryAndReleasesOnce) {
  // Passes a port with no digits to see how such a port is read.
  WriteIni("abc");
  WARDEN_HANDLE h = 0;
  ASSERT_EQ(Create_Auth_Handle(&h), 0);
  ASSERT_NE(h, 0);
  tagLUNQConnectOption e;
  ASSERT_EQ(LUNQCLI_GetConnectOption(h, &e), 0);
  EXPECT_STREQ(e.szServerName, "main");
  EXPECT_STREQ(e.szSendQName, entry().szSendQName);
  EXPECT_EQ(int{e.nPort}, 0) << "a port without digits is 0";
  // The handle works: a service call over it reaches the emulator.
  ASSERT_EQ(LUNQCLI_BeginWrite(h), 0);
  // A single call through the handle shows the connection is live.
  EXPECT_EQ(LUNQCLI_CallProgramAndCommit(h, "echo"), 0);

  // Destroy resets h to 0, which makes the second Destroy a no-op that still returns 0.
  EXPECT_EQ(Destroy_Auth_Handle(&h), 0);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(Destroy_Auth_Handle(&h), 0) << "the second call sees 0";
  EXPECT_EQ(Destroy_Auth_Handle(nullptr), 0);
  // A null out pointer is refused with WARDEN_E_CREATE.
  EXPECT_EQ(Create_Auth_Handle(nullptr), -1);
}

TEST_F(AuthHandle, WithoutTheFileTriesTheDefaultServerAndKeepsTheHandle) {
  WARDEN_HANDLE h = 0;
  // Without warden.ini the handle gets the built-in defaults. The connect fails, but the handle
  // stays set so that Destroy_Auth_Handle can release it.
  EXPECT_EQ(Create_Auth_Handle(&h), -1) << "nothing serves 127.0.0.1:21000 here";
  ASSERT_NE(h, 0) << "a failed connect leaves the handle to be released";
  tagLUNQConnectOption e;
  ASSERT_EQ(LUNQCLI_GetConnectOption(h, &e), 0);
  EXPECT_STREQ(e.szServerName, "LUNQ01");
  EXPECT_STREQ(e.szAddress, "127.0.0.1");
  EXPECT_EQ(int{e.nPort}, 21000);
  EXPECT_STREQ(e.szSendQName, "req_ulmo_sql01");
  EXPECT_STREQ(e.szReceiveQName, "ans_ulmo_sql01");
  EXPECT_EQ(Destroy_Auth_Handle(&h), 0);
  EXPECT_EQ(h, 0);
}

}  // namespace
