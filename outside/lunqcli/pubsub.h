// Publish and subscribe for lunqcli handles, over the bus client's information-centre calls.
//
// A subscription gets a bus-client connection of its own (same server entry, user and password
// as the handle's last connect) with the bus client's receiver running on it, so publications
// are collected while the handle goes on with other calls. The receiver's callback copies each
// publication's text into the subscription's PublicationQueue; LUNQCLI_ReceivePublication takes
// them from there. Each subscription keeps its tagInfoControl; the caller's tagLUNQAsyncCall
// names it by szId (unsubscribe) or szMsgId (receive). Publisher registrations keep the user id
// a publication is sent under. Every function is thread-safe across handles and throws nothing.
#pragma once

#include "lunqcli.h"
#include "veltcli.h"

namespace velt::lunqcli {

// The text of a publication travels as this binary value of the publish request.
inline constexpr char kPublicationValue[] = "pubtext";
// Publications a subscription holds before its receiver waits for the caller.
inline constexpr int kQueueCapacity = 1024;

// Keeps the credentials of a successful connect: a subscription's connection uses them. False
// when there was no memory for them.
bool RememberConnect(LUNQCLI_HANDLE handle, const char* server, const char* user, const char* password) noexcept;
// Ends every subscription and registration of a handle being released, and its credentials.
void ForgetHandle(LUNQCLI_HANDLE handle) noexcept;

int Subscribe(LUNQCLI_HANDLE handle, VELTCLI_HANDLE client, tagLUNQAsyncCall* record, const char* user,
              const char* topic) noexcept;
int Unsubscribe(LUNQCLI_HANDLE handle, tagLUNQAsyncCall* record) noexcept;
int RegisterPublisher(LUNQCLI_HANDLE handle, VELTCLI_HANDLE client, tagLUNQAsyncCall* record,
                      const char* user) noexcept;
int DeregisterPublisher(LUNQCLI_HANDLE handle, tagLUNQAsyncCall* record) noexcept;
int Publish(LUNQCLI_HANDLE handle, VELTCLI_HANDLE client, tagLUNQAsyncCall* record, const char* topic,
            const char* data, int length) noexcept;
int ReceivePublication(LUNQCLI_HANDLE handle, tagLUNQAsyncCall* record, char* buffer, int size) noexcept;

}  // namespace velt::lunqcli
