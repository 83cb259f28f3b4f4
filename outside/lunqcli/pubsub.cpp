#include "pubsub.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "platform/secure_wipe.h"
#include "publication_queue.h"

namespace velt::lunqcli {
namespace {

struct Credentials {
  std::string server, user, password;
  ~Credentials() { platform::SecureWipe(password.data(), password.size()); }
};

struct Subscription {
  Subscription() : queue(kQueueCapacity) {}
  LUNQCLI_HANDLE owner = 0;
  VELTCLI_HANDLE session = nullptr;   // the subscription's own connection
  tagInfoControl control{};           // kept from subscribe to unsubscribe
  std::string user, topic;
  char id[sizeof(tagLUNQAsyncCall::szId)] = {};
  PublicationQueue queue;
};

struct Publisher {
  LUNQCLI_HANDLE owner = 0;
  std::string user, password;
  char id[sizeof(tagLUNQAsyncCall::szId)] = {};
  long long since = 0;
  ~Publisher() { platform::SecureWipe(password.data(), password.size()); }
};

// What the handles own, process-wide; the key of a subscription also travels in its control's
// nReserved (which the bus client neither reads nor writes), so the receiver's callback finds it.
struct Registry {
  std::mutex mutex;
  int nextKey = 1;
  std::map<LUNQCLI_HANDLE, Credentials> credentials;
  std::map<int, std::shared_ptr<Subscription>> subscriptions;
  std::map<int, std::shared_ptr<Publisher>> publishers;

  int NewKey() {
    const int key = nextKey;
    nextKey = nextKey == INT32_MAX ? 1 : nextKey + 1;
    return key;
  }
};

// Never destroyed: a receiver of a handle the program did not release may still call in while
// the process's statics are being torn down.
Registry& Shared() {
  static Registry* const registry = new Registry;
  return *registry;
}

template <std::size_t N>
void CopyText(char (&field)[N], const char* text) {
  std::snprintf(field, N, "%s", text);
}

bool Empty(const char* text) { return text == nullptr || text[0] == '\0'; }

// The field's text, also when the caller filled it to the last byte; allocates nothing.
template <std::size_t N>
std::string_view FieldText(const char (&field)[N]) {
  return std::string_view(field, strnlen(field, N));
}

// The password of `user`: the handle's own when the user is the one it connected as.
std::string PasswordOf(const Credentials* c, const std::string& user) {
  return c != nullptr && c->user == user ? c->password : std::string();
}

// Copies a library field into a record field, cut to fit and terminated; allocates nothing.
template <std::size_t N, std::size_t M>
void CopyField(char (&to)[N], const char (&from)[M]) {
  const std::size_t n = strnlen(from, M < N ? M : N - 1);
  std::memcpy(to, from, n);
  std::memset(to + n, 0, N - n);
}

void WriteBack(tagLUNQAsyncCall* record, const Subscription& s) noexcept {
  CopyField(record->szId, s.id);
  CopyField(record->szMsgId, s.control.szMsgId);
  CopyField(record->szCorrId, s.control.szCorrId);
  record->tTimeStamp = s.control.tTimeStamp;
}

// Runs on a subscription's receiver thread with the receiver's copy of the control; the
// publication is the answer of the subscription's connection.
void OnPublication(tagInfoControl* copy) {
  std::shared_ptr<Subscription> s;
  {
    Registry& r = Shared();
    std::lock_guard<std::mutex> lock(r.mutex);
    const int key = copy->nReserved;   // a copy: the packed field cannot be bound to a reference
    const auto it = r.subscriptions.find(key);
    if (it != r.subscriptions.end()) s = it->second;
  }
  if (!s) return;
  unsigned char* data = nullptr;
  long length = 0;
  const int rc = VELTCLI_GetVal(s->session, kPublicationValue, &data, &length);
  try {
    if (rc == 0)
      s->queue.Push(std::string(reinterpret_cast<const char*>(data), static_cast<std::size_t>(length)));
    else if (rc == 13)   // published without a text by a bus-client publisher: still a publication
      s->queue.Push(std::string());
    else
      s->queue.NoteLost();
  } catch (const std::bad_alloc&) {
    s->queue.NoteLost();
  }
}

// Ends a subscription no longer in the registry: stops its receiver, unsubscribes, closes the
// connection. The unsubscribe's result.
int End(Subscription& s) {
  s.queue.Close();   // a receiver waiting for room lets go first
  VELTRecvPub_Stop(s.session);
  const int rc = VELTCLI_InfoUnsubscribe(s.session, &s.control);
  VELTRecvPub_Exit(s.session);
  s.session = nullptr;
  return rc;
}

// The subscription of `handle` named `name` (its message id or its id); null when none is.
std::shared_ptr<Subscription> FindSubscription(Registry& r, LUNQCLI_HANDLE handle, std::string_view name,
                                               bool byMessageId) {
  if (name.empty()) return nullptr;
  for (const auto& [key, s] : r.subscriptions) {
    if (s->owner != handle) continue;
    if (byMessageId ? FieldText(s->control.szMsgId) == name : FieldText(s->id) == name) return s;
  }
  return nullptr;
}

// A connection of its own for a new subscription, and the subscribe on it. 0 or the code.
int Open(Subscription& s, VELTCLI_HANDLE client, const Credentials& c, const tagLUNQAsyncCall& record) {
  tagVELTConnectOption entry{};
  int rc = VELTCLI_GetOption(client, VELTCLI_OPTION_CURRENT_ENTRY, &entry);
  if (rc != 0) return rc;
  std::vector<char> user(c.user.begin(), c.user.end()), password(c.password.begin(), c.password.end());
  user.push_back('\0');
  password.push_back('\0');
  rc = VELTRecvPub_Init(&s.session, entry, user.data(), password.data());
  platform::SecureWipe(password.data(), password.size());
  if (rc != 0) return rc;
  tagInfoControl& k = s.control;
  k.nSize = sizeof k;
  k.nExpiry = record.nExpiry;
  k.nFlags = record.nFlags;
  CopyText(k.szPassword, PasswordOf(&c, s.user).c_str());
  std::vector<char> subUser(s.user.begin(), s.user.end()), topic(s.topic.begin(), s.topic.end());
  subUser.push_back('\0');
  topic.push_back('\0');
  return VELTCLI_InfoSubscribe(s.session, &k, subUser.data(), topic.data(), 0);
}

int SubscribeOrThrow(LUNQCLI_HANDLE handle, VELTCLI_HANDLE client, tagLUNQAsyncCall* record, const char* user,
                     const char* topic) {
  if (record == nullptr) return LUNQCLI_E_RECORD;
  if (Empty(topic)) return -109;   // the bus client's codes for the same omissions
  if (Empty(user)) return -106;
  Registry& r = Shared();
  auto s = std::make_shared<Subscription>();
  s->owner = handle;
  s->user = user;
  s->topic = topic;
  Credentials c;
  {
    std::lock_guard<std::mutex> lock(r.mutex);
    // The same user and topic again: the platform knows one subscription, so does the handle.
    for (const auto& [key, existing] : r.subscriptions) {
      if (existing->owner == handle && existing->user == s->user && existing->topic == s->topic) {
        WriteBack(record, *existing);
        return 0;
      }
    }
    const auto it = r.credentials.find(handle);
    if (it == r.credentials.end()) return 105;   // the bus client's "no queue connection"
    c = it->second;
    const int next = r.NewKey();
    s->control.nReserved = next;
    // In the registry before anything is opened: taking it out again needs no memory, so a
    // failure below never leaves a connection without an owner.
    r.subscriptions[next] = s;
  }
  const int key = s->control.nReserved;
  std::snprintf(s->id, sizeof s->id, "S%d", key);
  const auto forget = [&] {
    std::lock_guard<std::mutex> lock(r.mutex);
    r.subscriptions.erase(key);
  };
  int rc = 1;
  try {
    rc = Open(*s, client, c, *record);
  } catch (const std::bad_alloc&) {   // rc stays 1
  }
  if (rc != 0) {
    forget();
    if (s->session != nullptr) VELTRecvPub_Exit(s->session);
    return rc;
  }
  s->control.pfnCallback = OnPublication;
  if (VELTRecvPub_Start(s->session, &s->control) != 0) {
    forget();
    End(*s);
    return 1;   // no thread for the receiver
  }
  WriteBack(record, *s);
  return 0;
}

}  // namespace

bool RememberConnect(LUNQCLI_HANDLE handle, const char* server, const char* user, const char* password) noexcept {
  try {
    Credentials c;
    c.server = server != nullptr ? server : "";
    c.user = user != nullptr ? user : "";
    c.password = password != nullptr ? password : "";
    Registry& r = Shared();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.credentials[handle] = c;
    return true;
  } catch (...) {
    return false;
  }
}

void ForgetHandle(LUNQCLI_HANDLE handle) noexcept {
  Registry& r = Shared();
  {
    std::lock_guard<std::mutex> lock(r.mutex);
    r.credentials.erase(handle);
    for (auto it = r.publishers.begin(); it != r.publishers.end();)
      it = it->second->owner == handle ? r.publishers.erase(it) : std::next(it);
  }
  // One at a time, each taken out under the lock and ended outside it: no memory is needed.
  for (;;) {
    std::shared_ptr<Subscription> s;
    {
      std::lock_guard<std::mutex> lock(r.mutex);
      for (auto it = r.subscriptions.begin(); it != r.subscriptions.end(); ++it) {
        if (it->second->owner == handle) {
          s = std::move(it->second);
          r.subscriptions.erase(it);
          break;
        }
      }
    }
    if (!s) return;
    End(*s);
  }
}

int Subscribe(LUNQCLI_HANDLE handle, VELTCLI_HANDLE client, tagLUNQAsyncCall* record, const char* user,
              const char* topic) noexcept {
  try {
    return SubscribeOrThrow(handle, client, record, user, topic);
  } catch (...) {
    return 1;
  }
}

int Unsubscribe(LUNQCLI_HANDLE handle, tagLUNQAsyncCall* record) noexcept {
  if (record == nullptr) return LUNQCLI_E_RECORD;
  try {
    std::shared_ptr<Subscription> s;
    {
      Registry& r = Shared();
      std::lock_guard<std::mutex> lock(r.mutex);
      s = FindSubscription(r, handle, FieldText(record->szId), false);
      if (!s) return LUNQCLI_E_RECORD;
      const int key = s->control.nReserved;
      r.subscriptions.erase(key);
    }
    WriteBack(record, *s);   // allocates nothing: the subscription, taken out, always ends
    return End(*s);
  } catch (...) {
    return 1;
  }
}

int RegisterPublisher(LUNQCLI_HANDLE handle, VELTCLI_HANDLE client, tagLUNQAsyncCall* record,
                      const char* user) noexcept {
  if (record == nullptr) return LUNQCLI_E_RECORD;
  if (Empty(user)) return -106;
  try {
    auto p = std::make_shared<Publisher>();
    p->owner = handle;
    p->user = user;
    p->since = static_cast<long long>(std::time(nullptr));
    tagVELTConnectOption entry{};
    VELTCLI_GetOption(client, VELTCLI_OPTION_CURRENT_ENTRY, &entry);
    Registry& r = Shared();
    {
      std::lock_guard<std::mutex> lock(r.mutex);
      const auto c = r.credentials.find(handle);
      p->password = PasswordOf(c == r.credentials.end() ? nullptr : &c->second, p->user);
      const int key = r.NewKey();
      std::snprintf(p->id, sizeof p->id, "P%d", key);
      r.publishers[key] = p;
    }
    CopyText(record->szId, p->id);
    CopyText(record->szMsgId, p->id);
    CopyField(record->szCorrId, entry.szServerName);
    record->tTimeStamp = p->since;
    return 0;
  } catch (...) {
    return 1;
  }
}

int DeregisterPublisher(LUNQCLI_HANDLE handle, tagLUNQAsyncCall* record) noexcept {
  if (record == nullptr) return LUNQCLI_E_RECORD;
  Registry& r = Shared();
  std::lock_guard<std::mutex> lock(r.mutex);
  const std::string_view id = FieldText(record->szId);
  for (auto it = r.publishers.begin(); it != r.publishers.end(); ++it) {
    if (it->second->owner == handle && id == FieldText(it->second->id)) {
      r.publishers.erase(it);
      return 0;
    }
  }
  return LUNQCLI_E_RECORD;
}

int Publish(LUNQCLI_HANDLE handle, VELTCLI_HANDLE client, tagLUNQAsyncCall* record, const char* topic,
            const char* data, int length) noexcept {
  if (record == nullptr) return LUNQCLI_E_RECORD;
  if (length < 0 || (data == nullptr && length > 0)) return LUNQCLI_E_ARGUMENT;
  try {
    tagInfoControl control{};
    control.nSize = sizeof control;
    control.nExpiry = record->nExpiry;
    const std::string_view from = FieldText(record->szMsgId);
    if (!from.empty()) {   // a registered publisher's user id goes with the publication
      Registry& r = Shared();
      std::lock_guard<std::mutex> lock(r.mutex);
      const Publisher* p = nullptr;
      for (const auto& [key, candidate] : r.publishers)
        if (candidate->owner == handle && from == FieldText(candidate->id)) p = candidate.get();
      if (p == nullptr) return LUNQCLI_E_RECORD;
      CopyText(control.szUserId, p->user.c_str());
      CopyText(control.szPassword, p->password.c_str());
    }
    platform::WipeOnExit<tagInfoControl> wipe(control);
    const std::string given = topic != nullptr ? topic : "";
    std::vector<char> name(given.begin(), given.end());
    name.push_back('\0');
    int rc = VELTCLI_BeginWrite(client);
    if (rc != 0) return rc;
    static const unsigned char kNothing = 0;
    rc = VELTCLI_SetVal(client, kPublicationValue,
                        length > 0 ? reinterpret_cast<const unsigned char*>(data) : &kNothing, length);
    if (rc != 0) return rc;
    long long number = 0;
    const int flagA = (record->nFlags & 0x10) != 0 ? 1 : 0;   // pubmode 0x10
    const int flagB = (record->nFlags & 0x01) != 0 ? 1 : 0;   // pubmode 0x01
    rc = VELTCLI_InfoPublish(client, &control, name.data(), &number, flagA, flagB);
    record->tTimeStamp = static_cast<long long>(std::time(nullptr));
    return rc;
  } catch (...) {
    return 1;
  }
}

int ReceivePublication(LUNQCLI_HANDLE handle, tagLUNQAsyncCall* record, char* buffer, int size) noexcept {
  if (record == nullptr) return LUNQCLI_E_RECORD;
  if (buffer == nullptr || size < 1) return LUNQCLI_E_ARGUMENT;
  try {
    std::shared_ptr<Subscription> s;
    {
      Registry& r = Shared();
      std::lock_guard<std::mutex> lock(r.mutex);
      s = FindSubscription(r, handle, FieldText(record->szMsgId), true);
    }
    if (!s) return LUNQCLI_E_RECORD;
    WriteBack(record, *s);
    return s->queue.Take(buffer, size, record->nExpiry);
  } catch (...) {
    return 1;
  }
}

}  // namespace velt::lunqcli
