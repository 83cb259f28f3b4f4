// Key pairs: made with libencrypt; the public key of a given private key derived with OpenSSL,
// which libencrypt does not offer.
#include "auth_keys.h"

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "encrypt.h"
#include "platform/base64.h"
#include "platform/private_file.h"
#include "platform/secure_wipe.h"

namespace veltemu {
namespace {

// Size of each area libencrypt writes a key text into: Base64 of the DER, which grows by a third,
// stays well inside it for keys of up to 4096 bits.
constexpr int kKeyTextArea = 4096;   // key texts of up to 4096 bits with room to spare

// Deleter for std::unique_ptr, so the parsed key is freed on every return path of
// AuthKeyPairFromPrivate.
struct PkeyFree {
  void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};

// The Base64 of a key file: "-----BEGIN/END" lines dropped, white space removed.
std::string KeyBody(const std::string& text) {
  std::istringstream in(text);
  std::string body;
  for (std::string line; std::getline(in, line);) {
    // A line counts as a marker when it starts with "-----", so a PEM block such as "-----BEGIN
    // RSA PRIVATE KEY-----", "MIIB...", "-----END RSA PRIVATE KEY-----" gives just "MIIB...";
    // removing '\r' also accepts files with CRLF line ends.
    if (line.rfind("-----", 0) == 0) continue;
    for (char c : line)
      if (c != ' ' && c != '\t' && c != '\r') body += c;
  }
  return body;
}

std::string Base64Of(const unsigned char* bytes, std::size_t n) {
  // The string is sized to the exact encoded length and the encoder writes into it in place.
  std::string out(velt::platform::Base64EncodedLength(n), '\0');
  velt::platform::Base64Encode(bytes, n, out.data());
  return out;
}

}  // namespace

bool MakeAuthKeyPair(AuthKeyPair& pair, std::string& error) {
  std::vector<char> pub(kKeyTextArea), priv(kKeyTextArea);
  const int rc = RSA_GenerateKey1(pub.data(), kKeyTextArea, priv.data(), kKeyTextArea, kAuthKeyBits);
  // `pair` is assigned only on success, so a failed call leaves it unchanged; the private area is
  // wiped on both paths, and the copy in `pair` is then the only one left.
  if (rc == ENCRYPT_OK) pair = AuthKeyPair{pub.data(), priv.data()};
  velt::platform::SecureWipe(priv.data(), priv.size());
  if (rc != ENCRYPT_OK) error = "no key pair could be made (encrypt code " + std::to_string(rc) + ")";
  return rc == ENCRYPT_OK;
}

bool AuthKeyPairFromPrivate(const std::string& privateKeyText, AuthKeyPair& pair, std::string& error) {
  const std::string body = KeyBody(privateKeyText);
  // One byte more than the decoded bound; a text marked foreign or decoding to nothing is never
  // handed to the parser.
  std::vector<unsigned char> der(velt::platform::Base64DecodedBound(body.size()) + 1);
  const auto decoded = velt::platform::Base64DecodeGrouped(body.data(), body.size(), der.data());
  const unsigned char* p = der.data();
  // d2i_PrivateKey with EVP_PKEY_RSA parses PKCS#1 RSAPrivateKey DER and advances `p`, which is
  // why a copy of der.data() is passed.
  std::unique_ptr<EVP_PKEY, PkeyFree> key(
      decoded.foreign || decoded.bytes == 0
          ? nullptr
          : d2i_PrivateKey(EVP_PKEY_RSA, nullptr, &p, static_cast<long>(decoded.bytes)));
  // The DER of the private key is wiped as soon as it is parsed, before any check can return.
  velt::platform::SecureWipe(der.data(), der.size());
  if (!key) {
    error = "not an RSA private key (PKCS#1 RSAPrivateKey, Base64 of the DER or a PEM block)";
    return false;
  }
  // A 512-bit key is refused here, while one of 384 bits or fewer passes.
  if (EVP_PKEY_get_bits(key.get()) > kAuthKeyBits) {
    error = "the key has " + std::to_string(EVP_PKEY_get_bits(key.get())) +
            " bits; the login's 64-character SECRECY_CODE1 needs at most 384";
    return false;
  }
  unsigned char* spki = nullptr;
  // With `spki` null, i2d_PUBKEY allocates the SubjectPublicKeyInfo DER itself; it is
  // Base64-encoded and then released with OPENSSL_free.
  const int length = i2d_PUBKEY(key.get(), &spki);
  if (length <= 0) {
    error = "the public key of the private key cannot be written";
    return false;
  }
  // The private key is kept as the input's own Base64 body rather than re-encoded, so a PEM input
  // yields its bare Base64 on one line.
  pair = AuthKeyPair{Base64Of(spki, static_cast<std::size_t>(length)), body};
  OPENSSL_free(spki);
  return true;
}

bool ReadOrCreateKeyFile(const std::string& path, AuthKeyPair& pair, std::string& error) {
  std::error_code ec;
  // When existence cannot be determined, `ec` is set and the path is treated as an unreadable
  // file, so no new key is written over it.
  if (std::filesystem::exists(path, ec) || ec) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    if (!in || ec) error = "cannot be read";
    else if (AuthKeyPairFromPrivate(text.str(), pair, error)) return true;
    // Both a read failure and the parser's own message get the path as a prefix.
    error = "key file '" + path + "': " + error;
    return false;
  }
  if (!MakeAuthKeyPair(pair, error)) return false;
  // The private key is written with a trailing newline, which KeyBody accepts on the next start; a
  // failed fclose also counts as not written, and `pair` then still holds the new keys.
  std::FILE* out = velt::platform::OpenPrivateForAppend(path.c_str());
  bool written = out != nullptr && std::fprintf(out, "%s\n", pair.privateKey.c_str()) > 0;
  if (out != nullptr && std::fclose(out) != 0) written = false;
  if (!written) error = "key file '" + path + "' cannot be written";
  return written;
}

// The 12-character header "[publickey]\n" comes first; the test strips exactly that prefix and the
// final newline.
std::string PublicKeyFileText(const std::string& publicKey) { return "[publickey]\n" + publicKey + "\n"; }

}  // namespace veltemu
