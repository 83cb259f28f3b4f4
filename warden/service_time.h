// Time texts of the authentication exchange: the run-time text every request carries, the service
// clock read from "SYSTEM_TIME", and the offset between the two that the login publishes.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string_view>

#include "platform/local_time.h"

namespace velt::warden {

// Written when the service time cannot be read.
constexpr std::int64_t kInvalidTimeOffset = INT64_MAX;
constexpr std::size_t kRunTimeAreaSize = 33;
constexpr std::size_t kTimeOffsetAreaSize = 32;

// "%04d-%02d-%02d %02d:%02d:%02d.%03d000" of `now` (26 characters) into a zero-filled 33-byte area.
void WriteRunTime(const platform::LocalTime& now, char (&area)[kRunTimeAreaSize]) noexcept;

struct ServiceTime {
  int year, month, day, hour, minute, second, millisecond;
};

// Reads `text` against "CCYY-MM-DD-hh.mm.ss.nnn": at least 23 characters (more are ignored), each
// letter's characters a decimal field, the date a real Gregorian one and the clock in range.
std::optional<ServiceTime> ParseServiceTime(std::string_view text) noexcept;

// Seconds by which the service clock `text` is ahead of the local time `local` (milliseconds do not
// count); kInvalidTimeOffset when the text is no valid time.
std::int64_t TimeOffset(std::string_view text, const std::tm& local) noexcept;

// Writes the offset as decimal text into the 32-byte named memory `name`; failures are ignored,
// since the offset is a service to other programs, not part of the login.
void PublishTimeOffset(const char* name, std::int64_t offset) noexcept;

}  // namespace velt::warden
