// velt-warden-demo: a front end's sign-on through the authentication client against a running
// velt-emulator: a user logs in, the ticket is checked, the user logs out, and a wrong password is
// refused. libwarden.so finds "warden.ini" and "PublicKey.dat" beside itself (scripts/demo.sh
// writes them into the installed SDK's lib/ folder).
//   velt-warden-demo [USER_ID PASSWORD [APPLICATION]]      (defaults: demo demo123 D)
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "lunqcli.h"
#include "platform/named_memory.h"
#include "svcgate.h"
#include "warden.h"

namespace {

int g_surprises = 0;

bool Expect(const char* what, int rc, int expected) {
  std::printf("  %-46s -> %d%s\n", what, rc, rc == expected ? "" : "   (unexpected!)");
  if (rc != expected) ++g_surprises;
  return rc == expected;
}

// The value of item `name` in an item list ("" when absent).
std::string Item(const std::string& list, const std::string& name) {
  std::size_t start = 0;
  while (start < list.size()) {
    std::size_t end = list.find(',', start);
    if (end == std::string::npos) end = list.size();
    const std::string item = list.substr(start, end - start);
    if (item.rfind(name + ":", 0) == 0) return item.substr(name.size() + 1);
    start = end + 1;
  }
  return "";
}

void PrintItems(const std::string& list) {
  std::size_t start = 0;
  while (start < list.size()) {
    std::size_t end = list.find(',', start);
    if (end == std::string::npos) end = list.size();
    if (end > start) std::printf("    %s\n", list.substr(start, end - start).c_str());
    start = end + 1;
  }
}

// The service's "_ERRMSG" of the last call on the handle (the bus client wants a 32000-byte area).
std::string ServiceMessage(WARDEN_HANDLE h) {
  std::vector<char> message(32000, '\0');
  LUNQCLI_GetErrorMsg(h, message.data());
  return message.data();
}

}  // namespace

int main(int argc, char** argv) {
  const std::string user = argc > 1 ? argv[1] : "demo";
  const std::string password = argc > 2 ? argv[2] : "demo123";
  const std::string application = argc > 3 ? argv[3] : "D";

  std::printf("\n== Connect the authentication handle (warden.ini beside libwarden.so)\n");
  WARDEN_HANDLE h = 0;
  if (!Expect("Create_Auth_Handle", Create_Auth_Handle(&h), 0)) {
    std::printf("  is velt-emulator running on the queue manager warden.ini names?\n");
    Destroy_Auth_Handle(&h);
    return 1;
  }

  std::printf("\n== %s logs in (the user id and a fresh secret RSA-encrypted, the password AES-encrypted)\n",
              user.c_str());
  std::string request = "USER_ID:" + user + ",USER_ID_TYPE:0,TRD_PWD:" + password + ",F_OP_SRC:" + application;
  std::printf("  request: USER_ID:%s,USER_ID_TYPE:0,TRD_PWD:(%zu characters),F_OP_SRC:%s\n", user.c_str(),
              password.size(), application.c_str());
  char answer[WARDEN_LOGIN_ANSWER_SIZE];
  const int login = UserLogin(h, request.c_str(), answer);
  if (!Expect("UserLogin", login, 0)) {
    std::printf("  the service says: %s\n", ServiceMessage(h).c_str());
    Destroy_Auth_Handle(&h);
    return 1;
  }
  std::printf("  answer:\n");
  PrintItems(answer);
  const std::string code = Item(answer, "USER_CODE"), ticket = Item(answer, "USER_TICKET_INFO");
  const std::string serial = Item(answer, "USER_TICKET_SN"), role = Item(answer, "USER_ROLE");
  if (auto offset = velt::platform::ReadNamedMemory("DATE_TIME_DIFF", 32))
    std::printf("  the service clock is %s s ahead of this machine (named memory DATE_TIME_DIFF)\n", offset->c_str());

  std::printf("\n== The ticket is checked locally with the ticket library\n");
  const std::string check = "F_OP_SRC:" + application + ",USER_CODE:" + code + ",USER_TICKET_INFO:" + ticket;
  char message[32] = "";
  Expect(("CheckUserTicket for user code " + code).c_str(), CheckUserTicket(check.c_str(), message), 0);
  const std::string other = "F_OP_SRC:" + application + ",USER_CODE:99999,USER_TICKET_INFO:" + ticket;
  Expect("CheckUserTicket for another user code", CheckUserTicket(other.c_str(), message), -332);
  std::printf("  its message (GBK bytes):");
  for (const char* p = message; *p; ++p) std::printf(" %02X", static_cast<unsigned char>(*p));
  std::printf("\n");

  std::printf("\n== %s logs out (the ticket travels RC5-encrypted)\n", user.c_str());
  const std::string logout = "USER_CODE:" + code + ",USER_ROLE:" + role + ",USER_TICKET_SN:" + serial +
                             ",USER_TICKET_INFO:" + ticket;
  char reply[SVCGATE_ANSWER_MAX + 1];
  if (Expect("UserLogout", UserLogout(h, logout.c_str(), reply), 0)) PrintItems(reply);
  const int again = UserLogout(h, logout.c_str(), reply);
  Expect("UserLogout a second time (the login has ended)", again, 10105);
  if (again != 0) std::printf("  the service says: %s\n", ServiceMessage(h).c_str());

  std::printf("\n== A wrong password is refused\n");
  request = "USER_ID:" + user + ",TRD_PWD:not-" + password + ",F_OP_SRC:" + application;
  const int wrong = UserLogin(h, request.c_str(), answer);
  Expect("UserLogin with a wrong password", wrong, 10103);
  if (wrong != 0) std::printf("  the service says: %s\n", ServiceMessage(h).c_str());

  Destroy_Auth_Handle(&h);
  std::printf("\n%s\n", g_surprises == 0 ? "sign-on demo finished" : "sign-on demo finished with surprises");
  return g_surprises == 0 ? 0 : 1;
}
