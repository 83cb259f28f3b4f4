// The run-time text, the service time pattern and the offset against a local time of the test's
// choosing, and its publication in named memory.
#include "service_time.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/named_memory.h"

namespace velt::warden {
namespace {

// tm_year counts from 1900 and tm_mon from 0, which WriteRunTime and TimeOffset add back; the
// fields not set stay zero.
std::tm Local(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return t;
}

TEST(RunTime, TwentySixCharactersInAZeroFilledArea) {
  platform::LocalTime now;
  now.fields = Local(2026, 1, 2, 3, 4, 5);
  now.milliseconds = 6;
  char area[kRunTimeAreaSize];
  // The '#' fill lets the loop below show that every byte after the text is zeroed, not only the
  // terminator.
  std::memset(area, '#', sizeof area);
  WriteRunTime(now, area);
  // Milliseconds 6 print as "006", followed by the fixed "000".
  EXPECT_STREQ(area, "2026-01-02 03:04:05.006000");
  for (std::size_t i = 26; i < sizeof area; ++i) EXPECT_EQ(area[i], '\0');
}

TEST(ServiceTime, OffsetCases) {
  // Worked offsets: 10:22:00 against 10:20:30 gives 90; across midnight a day of -86400 plus 23 h
  // gives -3600; 2024-02-29 against 02-28 is one day, and its .999 does not count; 1900 is no leap
  // year, since it divides by 100 but not 400; and only the letter positions are read, so other
  // separators pass.
  struct Case {
    const char* text;
    std::tm local;
    std::int64_t offset;
  } cases[] = {
      {"2026-03-14-10.22.00.000", Local(2026, 3, 14, 10, 20, 30), 90},          // 90 s ahead
      {"2025-12-31-23.30.00.000", Local(2026, 1, 1, 0, 30, 0), -3600},         // an hour behind, across midnight
      {"2013-05-10-09.15.02.123456", Local(2013, 5, 10, 9, 15, 0), 2},         // extra digits ignored
      {"2024-02-29-00.00.00.999", Local(2024, 2, 28, 0, 0, 0), 86400},         // a leap day
      {"2000-02-29-00.00.00.000", Local(2000, 2, 29, 0, 0, 0), 0},             // divisible by 400
      {"2013-02-29-00.00.00.000", Local(2013, 2, 28, 0, 0, 0), kInvalidTimeOffset},
      {"1900-02-29-00.00.00.000", Local(1900, 2, 28, 0, 0, 0), kInvalidTimeOffset},
      {"2013-05-10-09.15.02.12", Local(2013, 5, 10, 9, 15, 0), kInvalidTimeOffset},    // 22 characters
      {"2013-13-10-09.15.02.123", Local(2013, 5, 10, 9, 15, 0), kInvalidTimeOffset},
      {"2013-05-10-24.00.00.000", Local(2013, 5, 10, 9, 15, 0), kInvalidTimeOffset},
      {"2013-05-10-09.60.00.000", Local(2013, 5, 10, 9, 15, 0), kInvalidTimeOffset},
      {"2013-05-00-09.15.02.123", Local(2013, 5, 10, 9, 15, 0), kInvalidTimeOffset},
      {"2013/05/10 09:15:02.123", Local(2013, 5, 10, 9, 15, 2), 0},   // separators are not examined
      {"", Local(2013, 5, 10, 9, 15, 2), kInvalidTimeOffset},
  };
  // Streams the text so that a failing case can be told apart.
  for (const Case& c : cases) EXPECT_EQ(TimeOffset(c.text, c.local), c.offset) << c.text;
  const auto t = ParseServiceTime("2013-05-10-09.15.02.123456");
  ASSERT_TRUE(t);
  // Only the three 'n' positions are read, so "123456" yields 123.
  EXPECT_EQ(t->millisecond, 123);
}

TEST(ServiceTime, PublishesTheOffsetAsDecimalText) {
  // The process id keeps concurrent test runs on separate names.
  const std::string name = "velt_warden_offset_" + std::to_string(::getpid());
  // Removing first keeps a leftover from an earlier run from affecting the reads.
  platform::RemoveNamedMemory(name);
  PublishTimeOffset(name.c_str(), -3600);
  // All 32 bytes are read: the text, then 27 zeros, so the area is zero-filled after it.
  EXPECT_EQ(*platform::ReadNamedMemory(name, 32), std::string("-3600") + std::string(27, '\0'));
  PublishTimeOffset(name.c_str(), kInvalidTimeOffset);
  // c_str() cuts at the first zero, comparing just the 19-digit decimal of INT64_MAX.
  EXPECT_EQ(platform::ReadNamedMemory(name, 32)->c_str(), std::string("9223372036854775807"));
  platform::RemoveNamedMemory(name);
}

}  // namespace
}  // namespace velt::warden
