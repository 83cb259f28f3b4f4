// The exported calls: argument checks, one bounded copy of the result, no exception past the C
// boundary.
#include "encrypt.h"

#include <openssl/err.h>

#include <cstring>
#include <new>
#include <string_view>

#include "rc5_cipher.h"
#include "text_ciphers.h"
#include "platform/secure_wipe.h"

namespace {

using velt::encrypt::Key16;
using velt::encrypt::TextResult;
using velt::platform::WipeOnExit;

// A null input becomes an empty view, so every operation sees a text that may be empty; a non-null
// pointer must be zero-terminated, since its length is measured here.
std::string_view Text(const char* s) { return s ? std::string_view(s) : std::string_view(); }

// An area counts only when it has room for at least the terminator. Every exported call checks
// this before writing out[0], so a null out or a size of zero or less gives ENCRYPT_E_ARGUMENT and
// no memory is touched.
bool Area(char* out, int size) { return out != nullptr && size >= 1; }

// Copies the result whole with its terminator, or leaves an empty text and says why.
int Deliver(char* out, int size, const TextResult& r) {
  // The area is emptied first, so every return below leaves either the whole result or an empty
  // text. Callers must have passed Area already.
  out[0] = '\0';
  if (r.code != ENCRYPT_OK) return r.code;
  // The result may take at most size - 1 bytes, so the terminator fits at out[size - 1]. With size
  // 17, a 16-character text fits and a 17-character one gives ENCRYPT_E_SPACE. Size is at least 1
  // here, so the cast keeps its value.
  if (r.text.size() >= static_cast<std::size_t>(size)) return ENCRYPT_E_SPACE;
  std::memcpy(out, r.text.data(), r.text.size());
  out[r.text.size()] = '\0';
  return ENCRYPT_OK;
}

// A failure OpenSSL met for want of memory (it reports where it could not allocate) is that, not a
// bad key or text. Empties the thread's OpenSSL error queue either way, so no call leaves errors
// behind for the caller's own OpenSSL use.
int MemoryOr(int code) {
  bool memory = false;
  // The loop reads every queued entry, not only the first, and that is what empties the queue. A
  // malloc-failure reason anywhere in it marks the call as short of memory.
  while (const unsigned long e = ERR_get_error())
    if (ERR_GET_REASON(e) == ERR_R_MALLOC_FAILURE) memory = true;
  // Only an operation's own failure is reclassified. Success stays success, and the argument and
  // space codes stand because they come from checks on the caller's values. For example,
  // ENCRYPT_E_KEY with a malloc failure queued becomes ENCRYPT_E_MEMORY.
  return memory && code != ENCRYPT_OK && code != ENCRYPT_E_ARGUMENT && code != ENCRYPT_E_SPACE ? ENCRYPT_E_MEMORY
                                                                                                 : code;
}

// Runs one operation for an exported call; allocation failure and anything else thrown map to codes.
template <typename Operation>
int Guarded(char* out, int size, Operation operation) {
  if (!Area(out, size)) return ENCRYPT_E_ARGUMENT;
  out[0] = '\0';
  // The queue is cleared before the operation runs, so errors left by the caller's earlier OpenSSL
  // use are not counted by MemoryOr as this call's.
  ERR_clear_error();
  try {
    const int code = MemoryOr(Deliver(out, size, operation()));
    if (code != ENCRYPT_OK) out[0] = '\0';
    return code;
  } catch (const std::bad_alloc&) {
    // An exception skips MemoryOr, so whatever OpenSSL queued is dropped here instead.
    ERR_clear_error();
    out[0] = '\0';
    return ENCRYPT_E_MEMORY;
  } catch (...) {
    ERR_clear_error();
    out[0] = '\0';
    return ENCRYPT_E_CRYPTO;
  }
}

// The mode must be the single CBC mode and keyLength must lie in 1..kMaxKeyBytes. The key pointer
// is tested as well, so a null key with a valid length is also an argument error.
bool Rc5Arguments(const unsigned char* key, int keyLength, int mode) {
  return mode == ENCRYPT_RC5_CBC && keyLength >= 1 &&
         keyLength <= static_cast<int>(velt::encrypt::Rc5Cipher::kMaxKeyBytes) && key != nullptr;
}

}  // namespace

extern "C" {

// The blockBytes range is checked inside RsaEncrypt, because it depends on the size of the key's
// modulus.
ENCRYPT_API int RSA_Encrypt1(char* out, int size, const char* publicKey, const char* clear, int blockBytes) {
  return Guarded(out, size, [&] { return velt::encrypt::RsaEncrypt(Text(publicKey), Text(clear), blockBytes); });
}

ENCRYPT_API int RSA_Decrypt1(char* out, int size, const char* privateKey, const char* encrypted) {
  return Guarded(out, size, [&] { return velt::encrypt::RsaDecrypt(Text(privateKey), Text(encrypted)); });
}

ENCRYPT_API int RSA_GenerateKey1(char* publicOut, int publicSize, char* privateOut, int privateSize, int bits) {
  // Both areas are checked before either is written; if either one is unusable, neither is
  // touched.
  if (!Area(publicOut, publicSize) || !Area(privateOut, privateSize)) return ENCRYPT_E_ARGUMENT;
  // The private area is emptied at the start, so a failure in the public step leaves both areas
  // empty.
  privateOut[0] = '\0';
  // This lives outside the lambda, so the operation run by Guarded fills both keys while Guarded
  // delivers only the public one.
  TextResult privateKey;
  const int code = Guarded(publicOut, publicSize, [&] {
    TextResult publicKey;
    velt::encrypt::RsaGenerate(bits, publicKey, privateKey);
    return publicKey;
  });
  if (code != ENCRYPT_OK) return code;
  // The private key is delivered outside Guarded. If it does not fit, the public text already
  // written is emptied again, so the pair is delivered whole or not at all.
  const int privateCode = Deliver(privateOut, privateSize, privateKey);
  if (privateCode != ENCRYPT_OK) publicOut[0] = '\0';
  return privateCode;
}

ENCRYPT_API int RandomNo(char* out, int size) {
  // A size below 17 ends in ENCRYPT_E_SPACE from Deliver, because the 16 digits and the terminator
  // do not fit.
  return Guarded(out, size, [] { return velt::encrypt::RandomNumber(); });
}

ENCRYPT_API int AES_Encrypt1(char* out, int size, long long key, const char* clear) {
  return Guarded(out, size, [&] {
    // The header's expansion applies here: the integer's eight little-endian bytes, then eight
    // zeros. Key 42 becomes 0x2A followed by fifteen zero bytes.
    Key16 k = velt::encrypt::IntegerKey(key);
    const WipeOnExit<Key16> wipe(k);
    return velt::encrypt::AesEncrypt(k, Text(clear));
  });
}

ENCRYPT_API int AES_Decrypt1(char* out, int size, long long key, const char* encrypted) {
  return Guarded(out, size, [&] {
    Key16 k = velt::encrypt::IntegerKey(key);
    const WipeOnExit<Key16> wipe(k);
    return velt::encrypt::AesDecrypt(k, Text(encrypted));
  });
}

ENCRYPT_API int RC5_Encrypt(char* out, int size, const unsigned char* key, int keyLength, int mode,
                            const char* clear) {
  // The RC5 arguments are checked only when the area is usable. With an unusable area, Guarded
  // returns ENCRYPT_E_ARGUMENT itself, so out is never written through a null pointer.
  if (Area(out, size) && !Rc5Arguments(key, keyLength, mode)) {
    out[0] = '\0';
    return ENCRYPT_E_ARGUMENT;
  }
  return Guarded(out, size, [&] {
    // keyLength is at least 1 here, so the cast to size_t keeps its value.
    return velt::encrypt::Rc5Encrypt(key, static_cast<std::size_t>(keyLength), Text(clear));
  });
}

ENCRYPT_API int RC5_Decrypt(char* out, int size, const unsigned char* key, int keyLength, int mode,
                            const char* encrypted) {
  // These are the same checks as in RC5_Encrypt, made before the key pointer is ever read.
  if (Area(out, size) && !Rc5Arguments(key, keyLength, mode)) {
    out[0] = '\0';
    return ENCRYPT_E_ARGUMENT;
  }
  return Guarded(out, size, [&] {
    return velt::encrypt::Rc5Decrypt(key, static_cast<std::size_t>(keyLength), Text(encrypted));
  });
}

ENCRYPT_API int RC5_Encrypt1(char* out, int size, long long key, const char* clear) {
  return Guarded(out, size, [&] {
    Key16 k = velt::encrypt::IntegerKey(key);
    const WipeOnExit<Key16> wipe(k);
    // The integer-key form passes the 16 expanded bytes to the same routine as RC5_Encrypt; this
    // is the RC5-32/12/16 case in the header.
    return velt::encrypt::Rc5Encrypt(k.data(), k.size(), Text(clear));
  });
}

ENCRYPT_API int RC5_Decrypt1(char* out, int size, long long key, const char* encrypted) {
  return Guarded(out, size, [&] {
    Key16 k = velt::encrypt::IntegerKey(key);
    const WipeOnExit<Key16> wipe(k);
    return velt::encrypt::Rc5Decrypt(k.data(), k.size(), Text(encrypted));
  });
}

}  // extern "C"
