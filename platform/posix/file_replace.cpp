#include "platform/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace velt::platform {
namespace {

bool WriteAll(int fd, std::string_view data) noexcept {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

bool FilePermissions(std::FILE* file, unsigned& permissions) noexcept {
  struct stat st{};
  if (file == nullptr || fstat(fileno(file), &st) != 0) return false;
  permissions = st.st_mode & 07777;
  return true;
}

ReplaceResult ReplaceFileContents(const char* path, unsigned permissions, std::string_view first,
                                  std::string_view rest) noexcept {
  try {
    std::unique_ptr<char, decltype(&std::free)> real(realpath(path, nullptr), &std::free);
    const std::string target = real ? real.get() : path;   // the rename replaces the link's target
    std::string temp = target + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) return ReplaceResult::kNoTemporary;
    ReplaceResult result = ReplaceResult::kDone;
    if (fchmod(fd, static_cast<mode_t>(permissions)) != 0 || !WriteAll(fd, first)) result = ReplaceResult::kFirstPartFailed;
    else if (!WriteAll(fd, rest) || fsync(fd) != 0) result = ReplaceResult::kRestFailed;
    const bool closed = ::close(fd) == 0;
    if (result == ReplaceResult::kDone && (!closed || std::rename(temp.c_str(), target.c_str()) != 0)) {
      result = ReplaceResult::kRestFailed;
    }
    if (result != ReplaceResult::kDone) ::unlink(temp.c_str());
    return result;
  } catch (...) {   // the two path texts ran out of memory: nothing was created
    return ReplaceResult::kNoTemporary;
  }
}

}  // namespace velt::platform
