// Native methods of com.zelbrin.unifiedAuth.AuthClientJni over libwarden.so. Each method hands the
// request's modified UTF-8 bytes to one warden call and returns "iRetCode:<result>," followed by
// the answer, cut to the answer area's size minus one.
#include <jni.h>

#include <array>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/secure_wipe.h"
#include "result_text.h"
#include "warden.h"

namespace {

constexpr std::size_t kLoginArea = WARDEN_LOGIN_ANSWER_SIZE;  // 8193
constexpr std::size_t kOtherArea = 2049;                      // logout, checks, ticket message

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
constexpr const char* kUtf16 = "UTF-16BE";
constexpr const char kReplacementChar[] = "\xFF\xFD";
#else
constexpr const char* kUtf16 = "UTF-16LE";
constexpr const char kReplacementChar[] = "\xFD\xFF";
#endif

// GBK to a Java string through UTF-16; the work copies are wiped (answers carry tickets).
jstring GbkToJava(JNIEnv* env, const char* text, std::size_t length) {
  std::string utf16;
  const velt::platform::CodePageConverter convert("GBK", kUtf16);
  if (convert.Valid()) {
    convert.Convert(std::string_view(text, length), utf16, std::string_view(kReplacementChar, 2));
  }
  std::vector<jchar> chars(utf16.size() / sizeof(jchar) + 1, jchar{0});
  std::memcpy(chars.data(), utf16.data(), (chars.size() - 1) * sizeof(jchar));
  const jstring result = env->NewString(chars.data(), static_cast<jsize>(chars.size() - 1));
  velt::platform::SecureWipe(utf16.data(), utf16.size());
  velt::platform::SecureWipe(chars.data(), chars.size() * sizeof(jchar));
  return result;
}

// The JVM reads NewStringUTF's bytes as modified UTF-8 and misbehaves on anything else, yet warden
// answers in GBK where it has Chinese text to give (the ticket check's "验签失败!(-332)"). Text
// that is modified UTF-8 goes over unchanged; any other text is read as GBK, the platform's code
// page, an undecodable byte becoming U+FFFD.
jstring ResultToJava(JNIEnv* env, char* text, std::size_t length) noexcept {
  if (!velt::jni::IsModifiedUtf8(std::string_view(text, length))) {
    try {
      return GbkToJava(env, text, length);
    } catch (const std::bad_alloc&) {
      // No memory for the conversion: the code and the ASCII of the answer still reach Java.
      for (std::size_t i = 0; i < length; ++i) {
        if (static_cast<unsigned char>(text[i]) >= 0x80) text[i] = '?';
      }
    }
  }
  return env->NewStringUTF(text);
}

// One method: the answer and result areas zero-filled on the stack, the request's bytes held for
// the call only, both areas wiped before returning (they hold tickets and the answer's secrets).
// A null request is an empty one. Returns null only when the JVM could not give the request's
// bytes, with its OutOfMemoryError pending.
template <std::size_t Size, typename Call>
jstring CallWarden(JNIEnv* env, jstring request, Call call) noexcept {
  std::array<char, Size> answer{};
  std::array<char, Size> result{};
  int rc = 0;
  if (request != nullptr) {
    const char* bytes = env->GetStringUTFChars(request, nullptr);
    if (bytes == nullptr) return nullptr;
    rc = call(bytes, answer.data());
    env->ReleaseStringUTFChars(request, bytes);
  } else {
    rc = call("", answer.data());
  }
  const std::size_t length = velt::jni::FormatResult(rc, answer.data(), result.data(), result.size());
  const jstring text = ResultToJava(env, result.data(), length);
  velt::platform::SecureWipe(answer.data(), answer.size());
  velt::platform::SecureWipe(result.data(), result.size());
  return text;
}

// lunqcli's handles are small positive integers, so the Java int carries them whole.
WARDEN_HANDLE FromJava(jint handle) { return static_cast<WARDEN_HANDLE>(handle); }

}  // namespace

extern "C" {

JNIEXPORT jstring JNICALL Java_com_zelbrin_unifiedAuth_AuthClientJni_UserLogin(JNIEnv* env, jclass, jstring request,
                                                                               jint handle) {
  return CallWarden<kLoginArea>(env, request, [handle](const char* r, char* a) {
    return UserLogin(FromJava(handle), r, a);
  });
}

JNIEXPORT jstring JNICALL Java_com_zelbrin_unifiedAuth_AuthClientJni_UserLogout(JNIEnv* env, jclass, jstring request,
                                                                                jint handle) {
  return CallWarden<kOtherArea>(env, request, [handle](const char* r, char* a) {
    return UserLogout(FromJava(handle), r, a);
  });
}

JNIEXPORT jstring JNICALL Java_com_zelbrin_unifiedAuth_AuthClientJni_CheckUserAuthInfo(JNIEnv* env, jclass,
                                                                                       jstring request, jint handle) {
  return CallWarden<kOtherArea>(env, request, [handle](const char* r, char* a) {
    return CheckUserAuthInfo(FromJava(handle), r, a);
  });
}

JNIEXPORT jstring JNICALL Java_com_zelbrin_unifiedAuth_AuthClientJni_CheckUserTicket(JNIEnv* env, jclass,
                                                                                     jstring request) {
  return CallWarden<kOtherArea>(env, request, [](const char* r, char* m) { return CheckUserTicket(r, m); });
}

}  // extern "C"
