// "warden.ini": defaults, values cut to their areas, the port's leading digits.
#include "connection_settings.h"

#include <gtest/gtest.h>

#include <string>

#include "testsupport/temp_folder.h"

namespace velt::warden {
namespace {

// A path that cannot exist gives every key its default. nProtocal and szReserved show the zero
// fill.
TEST(ConnectionSettings, DefaultsWithoutAFile) {
  ConnectionSettings s;
  ReadConnectionSettings("/nonexistent/warden.ini", s);
  EXPECT_STREQ(s.entry.szServerName, "LUNQ01");
  EXPECT_STREQ(s.entry.szAddress, "127.0.0.1");
  EXPECT_EQ(int{s.entry.nPort}, 21000);
  EXPECT_EQ(int{s.entry.nProtocal}, 0);
  EXPECT_STREQ(s.entry.szSendQName, "req_ulmo_sql01");
  EXPECT_STREQ(s.entry.szReceiveQName, "ans_ulmo_sql01");
  EXPECT_STREQ(s.entry.szReserved, "");
  EXPECT_STREQ(s.user, "RIMQ00");
  EXPECT_STREQ(s.password, "462017");
}

TEST(ConnectionSettings, ValuesCutToTheirAreasAndThePortsLeadingDigits) {
  velt::testsupport::TempFolder folder;
  const std::string q40(40, 'q');
  // Section and key names are written in another case to show that the lookup ignores case. The
  // 40-character queue and the 70-character user are longer than their areas.
  folder.Write("warden.ini", "[qmgr1]\nrimq_ip=10.1.2.3\nRIMQ_PORT=6379x\nSEND=" + q40 + "\nRIMQ_USERNAME=" +
                                 std::string(70, 'u') + "\n[Other]\nRIMQ_PWD=not-this\n");
  const std::string path = (folder.path() / "warden.ini").string();
  ConnectionSettings s;
  ReadConnectionSettings(path, s);
  EXPECT_STREQ(s.entry.szAddress, "10.1.2.3");
  EXPECT_EQ(int{s.entry.nPort}, 6379);
  // The send queue keeps its first 32 characters, the area less its terminator.
  EXPECT_EQ(std::string(s.entry.szSendQName), q40.substr(0, 32));
  // The 64-byte user area keeps 63 characters and its terminator.
  EXPECT_EQ(std::string(s.user), std::string(63, 'u'));
  EXPECT_STREQ(s.password, "462017") << "another section's key is not ours";
  // The same settings are read again, so each case must overwrite the earlier 6379: no digits, an
  // empty value and a negative one all give 0.
  for (const char* port : {"abc", "", "-5"}) {
    folder.Write("warden.ini", std::string("[QMgr1]\nRIMQ_PORT=") + port + "\n");
    ReadConnectionSettings(path, s);
    EXPECT_EQ(int{s.entry.nPort}, 0) << port;
  }
}

}  // namespace
}  // namespace velt::warden
