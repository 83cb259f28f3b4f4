// A small block of machine-wide named memory that programs of the workstation open by name (the
// authentication client's server time offset): a POSIX shared-memory object of a fixed size.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace velt::platform {

// Writes `bytes` at the start of the object `name` (without the leading "/") and zero-fills the
// rest of its `size` bytes; `bytes` longer than `size` are cut. Opens the object when it exists,
// creates it (readable by every user, writable by its owner) when it does not, and grows an
// existing object smaller than `size`. The object outlives the process, as other programs read it
// later. False when the system refuses (e.g. an object of that name belongs to another user).
bool WriteNamedMemory(const std::string& name, std::string_view bytes, std::size_t size) noexcept;

// The first `size` bytes of the object (fewer when it is smaller); nullopt when it does not exist
// or cannot be read.
std::optional<std::string> ReadNamedMemory(const std::string& name, std::size_t size);

// Removes the name; the memory goes when the last user unmaps it. False when there was none.
bool RemoveNamedMemory(const std::string& name) noexcept;

}  // namespace velt::platform
