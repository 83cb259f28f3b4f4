// The text every AuthClientJni method returns: "iRetCode:<result>," followed by warden's answer,
// built in an area the size of the answer area, so it holds at most that size minus one
// characters (8192 for the login, 2048 for the others) and the answer is cut where it does not fit.
#pragma once

#include <cstddef>
#include <string_view>

namespace velt::jni {

// Writes the result text into area[size] (size > 0), always terminated; returns its length.
std::size_t FormatResult(int result, const char* answer, char* area, std::size_t size) noexcept;

// True when `text` is modified UTF-8 as the JVM's NewStringUTF reads it (no zero bytes: the text
// ends at its terminator).
bool IsModifiedUtf8(std::string_view text) noexcept;

}  // namespace velt::jni
