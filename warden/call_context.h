// What the authentication calls take from their process: the service's public key, the local
// clock, the name under which the server time offset is published and the service call. The
// exported calls pass the library's own; tests pass their key, a clock of their choosing, a private
// name and a call that records each request text before it makes the real one.
#pragma once

#include <cstdint>

#include "platform/local_time.h"

namespace velt::warden {

// A business service call with the contract of SvcGate_Call (the answer area holds 2049 bytes).
using ServiceCall = int (*)(std::intptr_t handle, const char* service, const char* request, char* answer);

struct CallContext {
  const char* publicKey;                    // zero-terminated key text for RSA_Encrypt1
  platform::LocalTime (*clock)() noexcept;  // the local time, read when a call needs it
  const char* timeOffsetName;               // named memory of the offset ("DATE_TIME_DIFF")
  ServiceCall serviceCall;                  // SvcGate_Call; tests see the request texts through it
};

using Handle = std::intptr_t;   // the lunqcli handle the service calls go through

// The calls behind the exported functions (warden.h has their contracts).
int Login(Handle handle, const char* request, char* answer, const CallContext& context) noexcept;
int Logout(Handle handle, const char* request, char* answer, const CallContext& context) noexcept;
int CheckAuthInfo(Handle handle, const char* request, char* answer, const CallContext& context) noexcept;
int CheckTicket(const char* request, char* message) noexcept;
int CARandCode(Handle handle, const char* request, char* userCodeOut, char* randCodeOut,
               const CallContext& context) noexcept;

}  // namespace velt::warden
