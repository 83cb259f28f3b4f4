// Replacing a file's whole content so that a reader sees the old file or the new one, never a
// mixture, and a failure leaves the old one as it was.
#pragma once

#include <cstdio>
#include <string_view>

namespace velt::platform {

// Permission bits of an open file (the new content keeps them). False when they cannot be read.
bool FilePermissions(std::FILE* file, unsigned& permissions) noexcept;

// Where a replacement stopped: the caller reports the first part (its own data) and the rest apart.
enum class ReplaceResult { kDone, kNoTemporary, kFirstPartFailed, kRestFailed };

// Writes `first` then `rest` to a new file beside `path` (symbolic links followed) with
// `permissions`, flushes it to the disk and renames it over `path`. On any failure the new file is
// removed and `path` is untouched.
ReplaceResult ReplaceFileContents(const char* path, unsigned permissions, std::string_view first,
                                  std::string_view rest) noexcept;

}  // namespace velt::platform
