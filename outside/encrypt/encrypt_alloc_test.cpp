// Memory exhaustion in every encrypt call: first each allocation of the library's own (operator
// new) is failed in turn, then each allocation OpenSSL makes for it. A call either succeeds with a
// result that is right (it decrypts back, or it is the same clear text) or fails with the
// documented memory code and an empty area; no exception leaves a call. The ASan build checks
// that nothing leaks on those paths.
#include <gtest/gtest.h>
#include <openssl/crypto.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "encrypt.h"
#include "failing_new.h"

namespace {

// OpenSSL's allocations of the calling thread, failed like operator new's.
thread_local int t_sslCountdown = 0;
thread_local bool t_sslFailed = false;

bool RefuseSsl() {
  if (t_sslCountdown <= 0 || --t_sslCountdown > 0) return false;
  t_sslFailed = true;
  return true;
}
void* SslMalloc(std::size_t n, const char*, int) { return RefuseSsl() ? nullptr : std::malloc(n); }
void* SslRealloc(void* p, std::size_t n, const char*, int) { return RefuseSsl() ? nullptr : std::realloc(p, n); }
void SslFree(void* p, const char*, int) { std::free(p); }

// Must run before OpenSSL allocates anything in this process.
const bool g_sslHooked = CRYPTO_set_mem_functions(&SslMalloc, &SslRealloc, &SslFree) == 1;

struct Keys {
  char publicKey[1024];
  char privateKey[2048];
};

const Keys& TestKeys() {
  static Keys keys = [] {
    Keys k{};
    EXPECT_EQ(RSA_GenerateKey1(k.publicKey, sizeof k.publicKey, k.privateKey, sizeof k.privateKey, 384), 0);
    return k;
  }();
  return keys;
}

// One call into `out`; `check` says whether a successful result is right.
struct Call {
  const char* name;
  std::function<int(char* out, int size)> run;
  std::function<bool(const std::string& result)> check;
};

std::vector<Call> Calls() {
  const Keys& k = TestKeys();
  const std::string clear = "a secret of the exchange";
  const auto decrypts = [clear](int (*decrypt)(char*, int, long long, const char*), long long key) {
    return [=](const std::string& text) {
      char back[256];
      return decrypt(back, sizeof back, key, text.c_str()) == 0 && back == clear;
    };
  };
  static const unsigned char rc5Key[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  char aesText[256], rc5Text[256], rsaText[512], rc5BytesText[256];
  EXPECT_EQ(AES_Encrypt1(aesText, sizeof aesText, 42, clear.c_str()), 0);
  EXPECT_EQ(RC5_Encrypt1(rc5Text, sizeof rc5Text, 42, clear.c_str()), 0);
  EXPECT_EQ(RSA_Encrypt1(rsaText, sizeof rsaText, k.publicKey, clear.c_str(), 16), 0);
  EXPECT_EQ(RC5_Encrypt(rc5BytesText, sizeof rc5BytesText, rc5Key, 16, ENCRYPT_RC5_CBC, clear.c_str()), 0);
  const auto same = [clear](const std::string& t) { return t == clear; };
  const std::string aes = aesText, rc5 = rc5Text, rsa = rsaText, rc5b = rc5BytesText;
  return {
      {"AES_Encrypt1", [=](char* o, int n) { return AES_Encrypt1(o, n, 42, clear.c_str()); }, decrypts(&AES_Decrypt1, 42)},
      {"AES_Decrypt1", [=](char* o, int n) { return AES_Decrypt1(o, n, 42, aes.c_str()); }, same},
      {"RC5_Encrypt1", [=](char* o, int n) { return RC5_Encrypt1(o, n, 42, clear.c_str()); }, decrypts(&RC5_Decrypt1, 42)},
      {"RC5_Decrypt1", [=](char* o, int n) { return RC5_Decrypt1(o, n, 42, rc5.c_str()); }, same},
      {"RC5_Decrypt", [=](char* o, int n) { return RC5_Decrypt(o, n, rc5Key, 16, ENCRYPT_RC5_CBC, rc5b.c_str()); },
       same},
      {"RSA_Encrypt1", [=, &k](char* o, int n) { return RSA_Encrypt1(o, n, k.publicKey, clear.c_str(), 16); },
       [&k, clear](const std::string& t) {
         char back[256];
         return RSA_Decrypt1(back, sizeof back, k.privateKey, t.c_str()) == 0 && back == clear;
       }},
      {"RSA_Decrypt1", [=, &k](char* o, int n) { return RSA_Decrypt1(o, n, k.privateKey, rsa.c_str()); }, same},
      {"RandomNo", [](char* o, int n) { return RandomNo(o, n); },
       [](const std::string& t) { return t.size() == ENCRYPT_RANDOM_DIGITS && t[0] != '0'; }},
  };
}

using Arm = void (*)(int n);
using Disarm = bool (*)();

// Fails each allocation of every call in turn through one allocator; the codes seen, per call.
std::map<std::string, std::map<int, int>> FailEachAllocation(Arm arm, Disarm disarm) {
  std::map<std::string, std::map<int, int>> seen;
  for (const Call& call : Calls()) {
    SCOPED_TRACE(call.name);
    for (int n = 1; n < 10000; ++n) {
      char out[512];
      std::memset(out, '#', sizeof out);
      arm(n);
      const int rc = call.run(out, sizeof out);
      const bool refused = disarm();
      if (!refused) {
        EXPECT_EQ(rc, 0) << call.name;
        break;
      }
      if (rc == 0) {
        EXPECT_TRUE(call.check(out)) << call.name << ": a success despite refusal " << n << " must be right";
      } else {
        EXPECT_EQ(out[0], '\0') << call.name;
        ++seen[call.name][rc];
      }
    }
  }
  return seen;
}

void Print(const char* what, const std::map<std::string, std::map<int, int>>& seen) {
  std::printf("%s:\n", what);
  for (const auto& [name, codes] : seen) {
    std::printf("  %s", name.c_str());
    for (const auto& [code, count] : codes) std::printf(" %d x%d", code, count);
    std::printf("\n");
  }
}

TEST(EncryptAllocation, TheLibrarysOwnRefusalsAnswerTheMemoryCode) {
  const auto seen = FailEachAllocation(&velt::testing::FailNthAllocation, &velt::testing::DisarmAllocation);
  Print("operator new refused", seen);
  for (const auto& [name, codes] : seen)
    for (const auto& [code, count] : codes) EXPECT_EQ(code, ENCRYPT_E_MEMORY) << name << " x" << count;
  EXPECT_GE(seen.size(), 6u) << "most calls allocate on their own";
}

// OpenSSL reports most of its refused allocations, and those answer the memory code. Some of its
// paths (the key decoders, fetching a cipher) fail without saying why; there the call answers
// the code of the step that failed (a key it could not read, a refused operation) — still a
// failure with an empty area, never a crash or a wrong result.
TEST(EncryptAllocation, OpenSslRefusalsFailCleanlyMostlyWithTheMemoryCode) {
  ASSERT_TRUE(g_sslHooked) << "OpenSSL allocated before the test could take its allocator";
  const auto seen = FailEachAllocation([](int n) { t_sslFailed = false; t_sslCountdown = n; },
                                       [] { t_sslCountdown = 0; return t_sslFailed; });
  Print("OpenSSL allocation refused", seen);
  int memory = 0, other = 0;
  for (const auto& [name, codes] : seen) {
    for (const auto& [code, count] : codes) {
      EXPECT_TRUE(code == ENCRYPT_E_MEMORY || code == ENCRYPT_E_CRYPTO || code == ENCRYPT_E_KEY ||
                  code == ENCRYPT_E_INPUT)
          << name << " code " << code;
      (code == ENCRYPT_E_MEMORY ? memory : other) += count;
    }
  }
  EXPECT_GT(memory, other) << "OpenSSL's reported refusals must answer the memory code";
  EXPECT_GE(seen.size(), 4u);
}

}  // namespace
