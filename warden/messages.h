// The texts CheckUserTicket writes, as the GBK bytes the system emits.
#pragma once

namespace velt::warden {

// "初始化失败!" — the ticket library could not be initialised.
inline constexpr char kInitFailedGbk[] = "\xB3\xF5\xCA\xBC\xBB\xAF\xCA\xA7\xB0\xDC!";
// "验签失败!" — the ticket did not verify.
inline constexpr char kVerifyFailedGbk[] = "\xD1\xE9\xC7\xA9\xCA\xA7\xB0\xDC!";

// The message area of CheckUserTicket: the longest text, "(", an int and ")" with the terminator fit.
inline constexpr int kTicketMessageSize = 25;

}  // namespace velt::warden
