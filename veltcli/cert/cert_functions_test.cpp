// Certificate and envelope functions against keys and certificates made by OpenSSL at test time.
#include <gtest/gtest.h>
#include <openssl/ec.h>
#include <openssl/pem.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include <cstdlib>
#include <string>
#include <vector>

#include "cert/cert_functions.h"
#include "cert/openssl_ptr.h"
#include "cert/test_pki.h"

using namespace velt::cert;
using velt::cert::testing::MakePki;
using velt::cert::testing::Pki;
using velt::cert::testing::ReadFile;
using velt::cert::testing::TempDir;

namespace {

const char kPassword[] = "old-secret";

class CertFunctions : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    pki1024_ = new Pki(MakePki(1024, kPassword));
    pki2048_ = new Pki(MakePki(2048, kPassword));
  }
  static void TearDownTestSuite() {
    delete pki1024_;
    delete pki2048_;
  }
  std::string KeyFile(const Pki& pki, bool withCert = true) {
    return dir_.File("key.pem", pki.keyPem + (withCert ? pki.certPem : ""));
  }

  static Pki* pki1024_;
  static Pki* pki2048_;
  TempDir dir_;
};
Pki* CertFunctions::pki1024_ = nullptr;
Pki* CertFunctions::pki2048_ = nullptr;

struct Block {
  char* data = nullptr;
  int length = -1;
  ~Block() { FreeBlock(data); }
};

std::vector<char> Bytes(int n) {
  std::vector<char> v(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) v[static_cast<std::size_t>(i)] = static_cast<char>(i * 7 + 1);
  return v;
}

}  // namespace

TEST_F(CertFunctions, EncryptBlockArithmeticAndRoundTrip) {
  struct Case { const Pki* pki; int length; int expected; } cases[] = {
      {pki1024_, 1, 128}, {pki1024_, 117, 128}, {pki1024_, 118, 256}, {pki1024_, 1000, 1152},
      {pki2048_, 245, 256}, {pki2048_, 246, 512}};
  for (const auto& c : cases) {
    const std::string key = KeyFile(*c.pki);
    const auto data = Bytes(c.length);
    Block enc;
    ASSERT_EQ(EncryptWithKey(key.c_str(), kPassword, data.data(), c.length, &enc.data, &enc.length), kCryptOk);
    EXPECT_EQ(enc.length, c.expected) << c.length;
    EXPECT_EQ(enc.data[enc.length], '\0');
    Block dec;
    ASSERT_EQ(DecryptWithKey(key.c_str(), kPassword, enc.data, enc.length, &dec.data, &dec.length), kCryptOk);
    ASSERT_EQ(dec.length, c.length);
    EXPECT_EQ(std::string(dec.data, static_cast<std::size_t>(dec.length)), std::string(data.begin(), data.end()));
    EXPECT_EQ(dec.data[dec.length], '\0');
  }
}

TEST_F(CertFunctions, EncryptDecryptFailures) {
  const std::string key = KeyFile(*pki1024_);
  const auto data = Bytes(256);
  Block b;
  b.data = reinterpret_cast<char*>(0x1);   // must be reset to null by every failing call
  auto reset = [&] { b.data = nullptr; b.length = -1; };
  EXPECT_EQ(EncryptWithKey(key.c_str(), "wrong", data.data(), 10, &b.data, &b.length), kCryptBadKey);
  EXPECT_EQ(b.data, nullptr);
  EXPECT_EQ(b.length, 0);
  reset();
  EXPECT_EQ(DecryptWithKey(key.c_str(), kPassword, data.data(), 255, &b.data, &b.length), kCryptBadLength);
  EXPECT_EQ(b.data, nullptr);
  EXPECT_EQ(DecryptWithKey(key.c_str(), kPassword, data.data(), 128, &b.data, &b.length), kCryptBlockFailed);
  EXPECT_EQ(b.data, nullptr);
  EXPECT_EQ(b.length, 0);
  EXPECT_EQ(EncryptWithKey(key.c_str(), kPassword, data.data(), 0, &b.data, &b.length), kCryptBadArgument);
  EXPECT_EQ(DecryptWithKey(key.c_str(), kPassword, data.data(), 0, &b.data, &b.length), kCryptBadArgument);
  EXPECT_EQ(EncryptWithKey(key.c_str(), kPassword, nullptr, 5, &b.data, &b.length), kCryptBadArgument);
  EXPECT_EQ(EncryptWithKey(key.c_str(), kPassword, data.data(), 5, nullptr, &b.length), kCryptBadArgument);
  EXPECT_EQ(EncryptWithKey((dir_.path() + "/none.pem").c_str(), kPassword, data.data(), 5, &b.data, &b.length),
            kCryptNoFile);
  EXPECT_EQ(DecryptWithKey(nullptr, kPassword, data.data(), 128, &b.data, &b.length), kCryptNoFile);
  EXPECT_EQ(EncryptWithKey(key.c_str(), nullptr, data.data(), 5, &b.data, &b.length), kCryptBadKey);
}

TEST_F(CertFunctions, NonRsaKeyRefused) {
  velt::cert::PkeyPtr ec(EVP_EC_gen("P-256"));
  velt::cert::BioPtr bio(BIO_new(BIO_s_mem()));
  ASSERT_EQ(PEM_write_bio_PrivateKey(bio.get(), ec.get(), EVP_aes_128_cbc(), nullptr, 0, nullptr,
                                     const_cast<char*>(kPassword)), 1);
  char* text = nullptr;
  const long n = BIO_get_mem_data(bio.get(), &text);
  const std::string key = dir_.File("ec.pem", std::string(text, static_cast<std::size_t>(n)));
  Block b;
  EXPECT_EQ(EncryptWithKey(key.c_str(), kPassword, "abc", 3, &b.data, &b.length), kCryptNotRsa);
  EXPECT_EQ(b.data, nullptr);
  EXPECT_EQ(VerifyKeyPassword(key.c_str(), kPassword), kVerifyOk);
}

TEST_F(CertFunctions, VerifyPassword) {
  const std::string key = KeyFile(*pki1024_);
  EXPECT_EQ(VerifyKeyPassword(key.c_str(), kPassword), kVerifyOk);
  EXPECT_EQ(VerifyKeyPassword(key.c_str(), "wrong"), kVerifyBadKey);
  EXPECT_EQ(VerifyKeyPassword(key.c_str(), nullptr), kVerifyBadKey);   // never a terminal prompt
  EXPECT_EQ(VerifyKeyPassword((dir_.path() + "/none.pem").c_str(), kPassword), kVerifyNoFile);
  EXPECT_EQ(VerifyKeyPassword(dir_.File("cert.pem", pki1024_->certPem).c_str(), kPassword), kVerifyBadKey);
}

TEST_F(CertFunctions, TwoPasswordChangesKeepTailModeAndTraditionalForm) {
  const std::string key = KeyFile(*pki1024_);
  ASSERT_EQ(chmod(key.c_str(), 0640), 0);
  ASSERT_EQ(ChangeKeyPassword(key.c_str(), kPassword, "second"), kModifyOk);
  ASSERT_EQ(ChangeKeyPassword(key.c_str(), "second", "third"), kModifyOk);
  EXPECT_EQ(VerifyKeyPassword(key.c_str(), kPassword), kVerifyBadKey);
  EXPECT_EQ(VerifyKeyPassword(key.c_str(), "second"), kVerifyBadKey);
  EXPECT_EQ(VerifyKeyPassword(key.c_str(), "third"), kVerifyOk);
  const std::string after = ReadFile(key);
  EXPECT_EQ(after.rfind("-----BEGIN RSA PRIVATE KEY-----\nProc-Type: 4,ENCRYPTED\nDEK-Info: DES-EDE3-CBC,", 0), 0u);
  const std::string endMarker = "-----END RSA PRIVATE KEY-----\n";
  EXPECT_EQ(after.substr(after.find(endMarker) + endMarker.size()), pki1024_->certPem);
  struct stat st{};
  ASSERT_EQ(stat(key.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  // the rewritten key still works for the envelope functions
  Block enc;
  EXPECT_EQ(EncryptWithKey(key.c_str(), "third", "abc", 3, &enc.data, &enc.length), kCryptOk);
}

TEST_F(CertFunctions, FailedPasswordChangesLeaveFileUntouched) {
  std::string crlf;
  for (char c : pki1024_->keyPem) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  struct Case { std::string contents; const char* oldPassword; const char* newPassword; int expected; } cases[] = {
      {crlf, kPassword, "new", kModifyNoEndMarker},
      {pki1024_->certPem, kPassword, "new", kModifyNoEndMarker},
      {pki1024_->keyPem + pki1024_->certPem, "wrong", "new", kModifyBadKey},
      {pki1024_->keyPem, kPassword, "", kModifyWriteKey},        // an empty password is refused
      {pki1024_->keyPem, kPassword, nullptr, kModifyWriteKey}};
  for (const auto& c : cases) {
    const std::string key = dir_.File("key.pem", c.contents);
    EXPECT_EQ(ChangeKeyPassword(key.c_str(), c.oldPassword, c.newPassword), c.expected);
    EXPECT_EQ(ReadFile(key), c.contents);
  }
  EXPECT_EQ(ChangeKeyPassword((dir_.path() + "/none.pem").c_str(), kPassword, "x"), kModifyOpen);
  EXPECT_EQ(ChangeKeyPassword(nullptr, kPassword, "x"), kModifyOpen);
}

TEST_F(CertFunctions, PasswordChangeThatCannotWriteLeavesFileUntouched) {
  // A file-size limit makes the write fail, for root too: below the key block it is the key's own
  // code, inside the text after the key the later one.
  const std::string tail(20000, 'T');
  const std::string key = KeyFile(*pki1024_);
  std::ofstream(key, std::ios::app) << tail;
  const std::string before = ReadFile(key);
  const std::string endMarker = "-----END RSA PRIVATE KEY-----";
  ASSERT_NE(before.find(endMarker), std::string::npos);
  const std::size_t keyBlock = before.find(endMarker) + endMarker.size();
  struct Case { std::size_t limit; int expected; };
  for (const Case& c : {Case{keyBlock / 2, kModifyWriteKey}, Case{keyBlock + tail.size() / 2, kModifyWriteTail}}) {
    struct rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = c.limit;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const int rc = ChangeKeyPassword(key.c_str(), kPassword, "new");
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_EQ(rc, c.expected) << c.limit;
    EXPECT_EQ(ReadFile(key), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 1);   // no temporary left
  }
}

class CertInfo : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    v3_ = new std::string(MakePki(1024, kPassword).certPem);
    velt::cert::testing::CertOptions v1;
    v1.version = 1;
    v1.serial = 1LL << 40;
    v1.notBefore = "20500101000000Z";   // GeneralizedTime
    v1.notAfter = "20510101000000Z";
    v1_ = new std::string(MakePki(1024, kPassword, v1).certPem);
  }
  static void TearDownTestSuite() {
    delete v3_;
    delete v1_;
  }
  std::string Info(const std::string& pem, int type, int nid = NID_commonName, int size = 256, int* rc = nullptr) {
    const std::string file = dir_.File("cert.pem", pem);
    std::vector<char> buf(static_cast<std::size_t>(size) + 8, 'z');
    const int r = CertificateInfo(file.c_str(), type, nid, buf.data(), size);
    if (rc) *rc = r;
    else EXPECT_EQ(r, kInfoOk) << type;
    EXPECT_LT(std::string(buf.data()).size(), static_cast<std::size_t>(size));
    return buf.data();
  }
  static std::string* v3_;
  static std::string* v1_;
  TempDir dir_;
};
std::string* CertInfo::v3_ = nullptr;
std::string* CertInfo::v1_ = nullptr;

TEST_F(CertInfo, EveryKind) {
  const std::string gbkName = "\xd5\xc5\xc8\xfd";   // "张三" in GBK
  EXPECT_EQ(Info(*v3_, 0), gbkName);
  EXPECT_EQ(Info(*v3_, 1), gbkName);
  EXPECT_EQ(Info(*v3_, 0, NID_organizationName), "Velt Test");
  EXPECT_EQ(Info(*v3_, 0, NID_organizationalUnitName), "");   // no such entry: success, empty
  EXPECT_EQ(Info(*v3_, 2), "2");
  EXPECT_EQ(Info(*v1_, 2), "0");
  EXPECT_EQ(Info(*v3_, 3), "4097");
  EXPECT_EQ(Info(*v1_, 3), "4294967295");   // wider than 32 bits
  EXPECT_EQ(Info(*v3_, 4).rfind("/O=Velt Test/CN=", 0), 0u);
  EXPECT_EQ(Info(*v3_, 5), Info(*v3_, 4));
  EXPECT_EQ(Info(*v3_, 6), "200101000000");
  EXPECT_EQ(Info(*v3_, 7), "301231235959");
  EXPECT_EQ(Info(*v1_, 6), "20500101000000");
  int rc = 0;
  EXPECT_EQ(Info(*v3_, 8, 0, 256, &rc), "Invalid parameter: nInfoType = 8");
  EXPECT_EQ(rc, kInfoBadType);
}

TEST_F(CertInfo, TextsCutToTheBuffer) {
  EXPECT_EQ(Info(*v3_, 4, 0, 5), "/O=V");
  EXPECT_EQ(Info(*v3_, 6, 0, 7), "200101");
  EXPECT_EQ(Info(*v3_, 0, NID_commonName, 2), "");           // a double-byte character is never split
  EXPECT_EQ(Info(*v3_, 0, NID_commonName, 3), "\xd5\xc5");
  int rc = 0;
  EXPECT_EQ(Info(*v3_, 8, 0, 10, &rc), "Invalid p");
}

TEST_F(CertInfo, FileErrorsAndArguments) {
  char buf[128];
  const std::string missing = dir_.path() + "/none.pem";
  EXPECT_EQ(CertificateInfo(missing.c_str(), 0, NID_commonName, buf, sizeof buf), kInfoNoFile);
  EXPECT_EQ(std::string(buf), "Open CA certificate file " + missing + " error");
  const std::string notCert = dir_.File("junk.pem", "not a certificate\n");
  EXPECT_EQ(CertificateInfo(notCert.c_str(), 0, NID_commonName, buf, sizeof buf), kInfoBadCert);
  EXPECT_EQ(std::string(buf), "Unable load certificate file " + notCert + " error");
  EXPECT_EQ(CertificateInfo(notCert.c_str(), 0, NID_commonName, nullptr, 10), kInfoNoBuffer);
  buf[0] = 'z';
  EXPECT_EQ(CertificateInfo(notCert.c_str(), 0, NID_commonName, buf, 0), kInfoNoBuffer);
  EXPECT_EQ(buf[0], 'z');
  FormatNullHandleMessage(buf, sizeof buf);
  EXPECT_STREQ(buf, "Invalid parameter hHandle = 0000000000000000");
  FormatNullHandleMessage(buf, 8);
  EXPECT_STREQ(buf, "Invalid");
}
