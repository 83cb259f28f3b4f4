// The RSA key pair of the authentication services, as the key texts of libencrypt (Base64 of the
// DER forms): made at start-up or read from a key file, and the "PublicKey.dat" the clients read.
#pragma once

#include <string>

namespace veltemu {

// The largest modulus the login can use: it keeps only 64 characters of "SECRECY_CODE1".
inline constexpr int kAuthKeyBits = 384;

struct AuthKeyPair {
  std::string publicKey;    // SubjectPublicKeyInfo, Base64 on one line
  std::string privateKey;   // PKCS#1 RSAPrivateKey, Base64 on one line
};

// A new pair of kAuthKeyBits bits; false with `error` when the generator fails.
bool MakeAuthKeyPair(AuthKeyPair& pair, std::string& error);
// The pair of a private key text (a PEM block or its bare Base64; "-----" lines and white space
// are skipped). Refuses what is no RSA private key or has more than kAuthKeyBits bits.
bool AuthKeyPairFromPrivate(const std::string& privateKeyText, AuthKeyPair& pair, std::string& error);
// Reads the private key from `path`, or, when there is no such file, makes a pair and writes its
// private key there (readable by its owner only).
bool ReadOrCreateKeyFile(const std::string& path, AuthKeyPair& pair, std::string& error);

// The whole "PublicKey.dat": section [publickey] with the key text on one line.
std::string PublicKeyFileText(const std::string& publicKey);

}  // namespace veltemu
