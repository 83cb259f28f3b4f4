// The run-time text, the service-time pattern, Julian day numbers and the published offset.
#include "service_time.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/named_memory.h"

namespace velt::warden {

namespace {

constexpr std::string_view kPattern = "CCYY-MM-DD-hh.mm.ss.nnn";
constexpr std::string_view kLetters = "CYMDhmsn";

// Days from a fixed origin, exact for every Gregorian date of years 0..9999.
std::int64_t JulianDay(std::int64_t year, std::int64_t month, std::int64_t day) noexcept {
  const std::int64_t a = (14 - month) / 12;
  const std::int64_t y = year + 4800 - a;
  const std::int64_t m = month + 12 * a - 3;
  return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

bool LeapYear(int year) noexcept { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) noexcept {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && LeapYear(year) ? 29 : kDays[month - 1];
}

// The leading decimal integer of a field (optional sign; 0 when it has no digits).
int FieldValue(const std::string& digits) noexcept {
  std::size_t i = 0;
  bool negative = false;
  if (i < digits.size() && (digits[i] == '+' || digits[i] == '-')) negative = digits[i++] == '-';
  int value = 0;
  for (; i < digits.size() && digits[i] >= '0' && digits[i] <= '9'; ++i) value = value * 10 + (digits[i] - '0');
  return negative ? -value : value;
}

}  // namespace

void WriteRunTime(const platform::LocalTime& now, char (&area)[kRunTimeAreaSize]) noexcept {
  std::memset(area, 0, sizeof area);
  const std::tm& t = now.fields;
  // Formatted apart, so that a field out of its usual range can never pass the area.
  char text[96];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d000", t.tm_year + 1900, t.tm_mon + 1,
                t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, now.milliseconds);
  const std::size_t n = std::strlen(text);
  std::memcpy(area, text, n < sizeof area - 1 ? n : sizeof area - 1);
}

std::optional<ServiceTime> ParseServiceTime(std::string_view text) noexcept {
  if (text.size() < kPattern.size()) return std::nullopt;
  // Fields are at most three characters, so the strings stay in their small buffers: no allocation.
  std::string fields[8];
  bool seen[8] = {};
  char previous = '\0';
  for (std::size_t i = 0; i < kPattern.size(); ++i) {
    const char letter = kPattern[i];
    const std::size_t f = kLetters.find(letter);
    if (f != std::string_view::npos) {
      // A letter that comes back after another one would be two fields in one.
      if (seen[f] && previous != letter) return std::nullopt;
      seen[f] = true;
      fields[f].push_back(text[i]);
    }
    previous = letter;
  }
  ServiceTime t{};
  t.year = 100 * FieldValue(fields[0]) + FieldValue(fields[1]);
  t.month = FieldValue(fields[2]);
  t.day = FieldValue(fields[3]);
  t.hour = FieldValue(fields[4]);
  t.minute = FieldValue(fields[5]);
  t.second = FieldValue(fields[6]);
  t.millisecond = FieldValue(fields[7]);
  if (t.year < 0 || t.year > 9999 || t.month < 1 || t.month > 12) return std::nullopt;
  if (t.day < 1 || t.day > DaysInMonth(t.year, t.month)) return std::nullopt;
  if (t.hour < 0 || t.hour > 23 || t.minute < 0 || t.minute > 59 || t.second < 0 || t.second > 59) return std::nullopt;
  if (t.millisecond < 0 || t.millisecond > 999) return std::nullopt;
  return t;
}

std::int64_t TimeOffset(std::string_view text, const std::tm& local) noexcept {
  const std::optional<ServiceTime> service = ParseServiceTime(text);
  if (!service) return kInvalidTimeOffset;
  const std::int64_t days =
      JulianDay(service->year, service->month, service->day) - JulianDay(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  return days * 86400 + std::int64_t{service->hour - local.tm_hour} * 3600 +
         std::int64_t{service->minute - local.tm_min} * 60 + (service->second - local.tm_sec);
}

void PublishTimeOffset(const char* name, std::int64_t offset) noexcept {
  char text[kTimeOffsetAreaSize];
  const int n = std::snprintf(text, sizeof text, "%lld", static_cast<long long>(offset));
  if (n <= 0) return;
  try {
    platform::WriteNamedMemory(name, std::string_view(text, static_cast<std::size_t>(n)), kTimeOffsetAreaSize);
  } catch (...) {
    // the name could not be held: nothing is published
  }
}

}  // namespace velt::warden
