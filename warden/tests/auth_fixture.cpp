// The authentication test fixture: keys, handle, clock and the recording service call.
#include "auth_fixture.h"

#include <cstring>

#include "encrypt.h"
#include "lunqcli.h"
#include "platform/named_memory.h"
#include "svcgate.h"
#include <unistd.h>

namespace velt::warden::testing {

namespace {
// Guards g_calls, which RecordingCall appends to on the client side and the scripted emulator
// handlers fill in on the service side.
std::mutex g_mutex;
std::vector<Captured> g_calls;   // one test at a time uses the recording call
}  // namespace

// Static so that the plain function Clock can return it. SetUp resets it before each test, and a
// test may set another time afterwards.
platform::LocalTime AuthTest::now;

void AuthTest::SetUp() {
  EmulatorTest::SetUp();
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    // Drops the records left by an earlier test, so Calls() returns only this test's calls.
    g_calls.clear();
  }
  now = {};
  // tm_year counts from 1900 and tm_mon counts from 0, so 2 is the third month.
  now.fields.tm_year = 2026 - 1900;
  now.fields.tm_mon = 2;
  now.fields.tm_mday = 14;
  now.fields.tm_hour = 10;
  now.fields.tm_min = 20;
  now.fields.tm_sec = 30;
  now.milliseconds = 456;
  char pub[1024], priv[2048];
  // A fresh 384-bit pair for each test. The public text goes into the context, and the private
  // text is kept for RsaDecrypt.
  ASSERT_EQ(RSA_GenerateKey1(pub, sizeof pub, priv, sizeof priv, 384), 0);
  publicKey_ = pub;
  privateKey_ = priv;
  // The process id keeps concurrent test processes apart. Removing the name drops a leftover from
  // an earlier run, so PublishedOffset reads "" until a login publishes.
  offsetName_ = "velt_warden_test_" + std::to_string(::getpid());
  platform::RemoveNamedMemory(offsetName_);
  // The context holds c_str pointers into the members, so those strings must not change while the
  // context is used.
  context_ = {publicKey_.c_str(), &Clock, offsetName_.c_str(), &RecordingCall};

  ASSERT_EQ(LUNQCLI_Init(&handle_), 0);
  tagLUNQConnectOption e;
  // Copies the emulator's connection entry byte for byte into the option type that lunqcli takes.
  std::memcpy(&e, &entry(), sizeof e);
  ASSERT_EQ(LUNQCLI_SetConnectOption(handle_, e), 0);
  ASSERT_EQ(LUNQCLI_ConnectServer(handle_, "main", "tester", "pw"), 0);
}

void AuthTest::TearDown() {
  LUNQCLI_Exit(handle_);
  platform::RemoveNamedMemory(offsetName_);
  EmulatorTest::TearDown();
}

int AuthTest::RecordingCall(std::intptr_t handle, const char* service, const char* request, char* answer) {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    // Values stay empty here; the scripted handler fills them in when the request reaches the
    // emulator.
    g_calls.push_back({service, request, {}});
  }
  return SvcGate_Call(handle, service, request, answer);
}

void AuthTest::Script(const std::string& service, Responder respond) {
  // Names that are empty or start with "_" are left out, both from the record and from what
  // respond sees.
  emulator().Register(service, [service, respond](const veltemu::Request& r, veltemu::Answer& a) {
    Items values;
    for (const auto& v : r.values())
      if (!v.name.empty() && v.name[0] != '_') values.emplace_back(v.name, v.value);
    {
      std::lock_guard<std::mutex> lock(g_mutex);
      // Walks newest first, so the record filled is the latest call of this service whose values
      // are still empty.
      for (auto it = g_calls.rbegin(); it != g_calls.rend(); ++it) {
        if (it->service == service && it->values.empty()) {
          it->values = values;
          break;
        }
      }
    }
    int status = 0;
    const Items answer = respond(values, status);
    // A nonzero status sets the error on the answer and returns no values at all.
    if (status != 0) {
      a.SetError(status, "refused by the test");
      return;
    }
    for (const auto& [name, value] : answer) a.SetValue(name, value);
  });
}

std::vector<Captured> AuthTest::Calls() {
  std::lock_guard<std::mutex> lock(g_mutex);
  // Returns a copy, so the test can read it while later calls keep recording.
  return g_calls;
}

std::string AuthTest::RsaDecrypt(const std::string& text) const {
  char out[1024];
  // On failure returns "(undecryptable)", which no expected text matches, so the assertion fails
  // visibly.
  return RSA_Decrypt1(out, sizeof out, privateKey_.c_str(), text.c_str()) == 0 ? out : "(undecryptable)";
}

std::string AuthTest::PublishedOffset() const {
  const auto bytes = platform::ReadNamedMemory(offsetName_, 32);
  // Only the text before the first zero byte of the 32 bytes read counts. When the named memory is
  // absent, the result is "".
  return bytes ? std::string(bytes->c_str()) : "";
}

std::string ValueOf(const Items& items, const std::string& name) {
  for (const auto& [n, v] : items)
    if (n == name) return v;
  return "(absent)";
}

std::vector<std::string> NamesOf(const Items& items) {
  std::vector<std::string> names;
  for (const auto& item : items) names.push_back(item.first);
  return names;
}

Items ItemsOf(const std::string& text) {
  Items items;
  std::size_t start = 0;
  // Using `<=` turns an empty text into one empty item and a trailing comma into one more empty
  // item. For example, "A:1,B" gives {"A","1"} and {"B",""}.
  while (start <= text.size()) {
    std::size_t end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    const std::string item = text.substr(start, end - start);
    const std::size_t colon = item.find(':');
    // Splits at the first colon only, so "T:10:22" gives the name "T" and the value "10:22".
    items.emplace_back(item.substr(0, colon), colon == std::string::npos ? "" : item.substr(colon + 1));
    start = end + 1;
  }
  return items;
}

std::string Rc5Encrypt(long long key, const std::string& clear) {
  char out[1024];
  // An encryption failure gives "", while the decrypt helpers give "(undecryptable)".
  return RC5_Encrypt1(out, sizeof out, key, clear.c_str()) == 0 ? out : "";
}

std::string Rc5Decrypt(long long key, const std::string& text) {
  char out[1024];
  return RC5_Decrypt1(out, sizeof out, key, text.c_str()) == 0 ? out : "(undecryptable)";
}

std::string AesDecrypt(long long key, const std::string& text) {
  char out[1024];
  return AES_Decrypt1(out, sizeof out, key, text.c_str()) == 0 ? out : "(undecryptable)";
}

}  // namespace velt::warden::testing
