// The exported calls of libwarden.so: each forwards to its call with the library's own context
// (its public key, the wall clock, "DATE_TIME_DIFF") or works the lunqcli handle directly.
#include "call_context.h"
#include "connection_settings.h"
#include "library_files.h"
#include "lunqcli.h"
#include "platform/local_time.h"
#include "svcgate.h"
#include "warden.h"

namespace {

using velt::warden::CallContext;

velt::platform::LocalTime Now() noexcept { return velt::platform::LocalNow(); }

CallContext LibraryContext() noexcept {
  return {velt::warden::PublicKeyText(), &Now, "DATE_TIME_DIFF", &SvcGate_Call};
}

}  // namespace

extern "C" {

WARDEN_API int UserLogin(WARDEN_HANDLE handle, const char *request, char *answer) {
  return velt::warden::Login(handle, request, answer, LibraryContext());
}

WARDEN_API int UserLogout(WARDEN_HANDLE handle, const char *request, char *answer) {
  return velt::warden::Logout(handle, request, answer, LibraryContext());
}

WARDEN_API int CheckUserAuthInfo(WARDEN_HANDLE handle, const char *request, char *answer) {
  return velt::warden::CheckAuthInfo(handle, request, answer, LibraryContext());
}

WARDEN_API int CheckUserTicket(const char *request, char *message) {
  return velt::warden::CheckTicket(request, message);
}

WARDEN_API int GetCARandCode(WARDEN_HANDLE handle, const char *request, char *userCodeOut, char *randCodeOut) {
  return velt::warden::CARandCode(handle, request, userCodeOut, randCodeOut, LibraryContext());
}

WARDEN_API int Test(void) { return 1; }

WARDEN_API int Create_Auth_Handle(WARDEN_HANDLE *out) {
  if (out == nullptr) return WARDEN_E_CREATE;
  velt::warden::ConnectionSettings settings;
  std::string path;
  try {
    path = velt::warden::LibraryDirectory() + "warden.ini";
  } catch (...) {
    return WARDEN_E_CREATE;
  }
  velt::warden::ReadConnectionSettings(path, settings);
  if (LUNQCLI_Init(out) != 0) {
    *out = 0;
    return WARDEN_E_CREATE;
  }
  // A handle refused its options is released and forgotten: the caller cannot mistake it for one.
  if (LUNQCLI_SetConnectOption(*out, settings.entry) != 0 || LUNQCLI_SetCliTimeOut(*out, 30) != 0) {
    LUNQCLI_Exit(*out);
    *out = 0;
    return WARDEN_E_CREATE;
  }
  const int rc = LUNQCLI_SQLConnect(*out, settings.entry.szServerName, settings.user, settings.password);
  return rc == 0 ? WARDEN_OK : WARDEN_E_CREATE;
}

WARDEN_API int Destroy_Auth_Handle(WARDEN_HANDLE *inOut) {
  if (inOut == nullptr || *inOut == 0) return 0;
  LUNQCLI_SQLCloseCursor(*inOut);
  LUNQCLI_SQLDisconnect(*inOut);
  LUNQCLI_Exit(*inOut);
  *inOut = 0;
  return 0;
}

}  // extern "C"
