// Named memory over shm_open and mmap.
#include "platform/named_memory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace velt::platform {

bool WriteNamedMemory(const std::string& name, std::string_view bytes, std::size_t size) noexcept {
  if (size == 0) return false;
  std::string path;
  try {
    path = "/" + name;
  } catch (...) {
    return false;
  }
  // Readable by every program of the machine, as the value is published for them.
  const int fd = shm_open(path.c_str(), O_RDWR | O_CREAT, 0644);
  if (fd < 0) return false;
  struct stat st;
  bool ok = fstat(fd, &st) == 0;
  if (ok && st.st_size < static_cast<off_t>(size)) ok = ftruncate(fd, static_cast<off_t>(size)) == 0;
  void* at = ok ? mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0) : MAP_FAILED;
  close(fd);
  if (at == MAP_FAILED) return false;
  const std::size_t n = bytes.size() < size ? bytes.size() : size;
  std::memcpy(at, bytes.data(), n);
  std::memset(static_cast<char*>(at) + n, 0, size - n);
  munmap(at, size);
  return true;
}

std::optional<std::string> ReadNamedMemory(const std::string& name, std::size_t size) {
  const std::string path = "/" + name;
  const int fd = shm_open(path.c_str(), O_RDONLY, 0);
  if (fd < 0) return std::nullopt;
  struct stat st;
  if (fstat(fd, &st) != 0) {
    close(fd);
    return std::nullopt;
  }
  const std::size_t n = static_cast<std::size_t>(st.st_size) < size ? static_cast<std::size_t>(st.st_size) : size;
  std::string bytes(n, '\0');
  void* at = n ? mmap(nullptr, n, PROT_READ, MAP_SHARED, fd, 0) : nullptr;
  close(fd);
  if (at == MAP_FAILED) return std::nullopt;
  if (n) {
    std::memcpy(bytes.data(), at, n);
    munmap(at, n);
  }
  return bytes;
}

bool RemoveNamedMemory(const std::string& name) noexcept {
  try {
    return shm_unlink(("/" + name).c_str()) == 0;
  } catch (...) {
    return false;
  }
}

}  // namespace velt::platform
