// Item lists as the authentication calls read them: item by item through the field reader, each
// item, its name and its value in fixed areas whose sizes each call states.
#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "field_reader.h"
#include "platform/secure_wipe.h"

namespace velt::warden {

// Names compare without regard to (ASCII) case.
bool SameName(const char* name, std::string_view wanted) noexcept;

// Walks the items of `list` (null counts as empty) in order. An item is read into an area of
// ItemSize bytes, its name (field 0 at ":") into NameSize and its value (field 1) into ValueSize.
// The walk ends at the end of the list or at the first item, name or value too long for its area,
// as if the list ended there. Name and value are emptied for every item, so an item without ":"
// has an empty value, never the one before it.
template <std::size_t ItemSize, std::size_t NameSize, std::size_t ValueSize>
class ItemWalk {
 public:
  explicit ItemWalk(const char* list) noexcept : list_(list) {}
  // Items carry clear passwords: the areas are wiped when the walk ends.
  ~ItemWalk() {
    platform::SecureWipe(item_.data(), ItemSize);
    platform::SecureWipe(value_.data(), ValueSize);
  }
  ItemWalk(const ItemWalk&) = delete;
  ItemWalk& operator=(const ItemWalk&) = delete;

  bool Next() noexcept {
    if (ReadField(list_, index_, ',', item_.data(), ItemSize) != kFieldCopied) return false;
    ++index_;
    name_[0] = '\0';
    value_[0] = '\0';
    if (item_[0] == '\0') return true;
    if (ReadField(item_.data(), 0, ':', name_.data(), NameSize) == kFieldTooLong) return false;
    if (ReadField(item_.data(), 1, ':', value_.data(), ValueSize) == kFieldTooLong) return false;
    return true;
  }

  bool empty() const noexcept { return item_[0] == '\0'; }
  const char* item() const noexcept { return item_.data(); }
  const char* name() const noexcept { return name_.data(); }
  const char* value() const noexcept { return value_.data(); }
  bool Is(std::string_view wanted) const noexcept { return SameName(name_.data(), wanted); }

 private:
  const char* list_;
  int index_ = 0;
  std::array<char, ItemSize> item_{};
  std::array<char, NameSize> name_{};
  std::array<char, ValueSize> value_{};
};

// Walk areas of the login (items up to 5119 characters, values up to 4094) and of the other calls.
using LoginItemWalk = ItemWalk<5120, 63, 4095>;
using CallItemWalk = ItemWalk<1024, 63, 511>;

// A text built in a fixed area of Capacity characters and a terminator. An append that does not
// fit writes what fits and marks the text as overflowed; callers refuse an overflowed text.
template <std::size_t Capacity>
class FixedText {
 public:
  FixedText() noexcept = default;
  FixedText(const FixedText&) = delete;
  FixedText& operator=(const FixedText&) = delete;

  FixedText& Append(std::string_view text) noexcept { return AppendAtMost(text, text.size()); }
  // Appends at most `limit` characters of `text`: the cuts the calls make on purpose.
  FixedText& AppendAtMost(std::string_view text, std::size_t limit) noexcept {
    std::size_t n = text.size() < limit ? text.size() : limit;
    if (n > Capacity - size_) {
      n = Capacity - size_;
      overflowed_ = true;
    }
    std::memcpy(area_.data() + size_, text.data(), n);
    size_ += n;
    area_[size_] = '\0';
    return *this;
  }

  void Clear() noexcept {
    size_ = 0;
    area_[0] = '\0';
    overflowed_ = false;
  }
  bool overflowed() const noexcept { return overflowed_; }
  const char* c_str() const noexcept { return area_.data(); }
  std::size_t size() const noexcept { return size_; }
  static constexpr std::size_t capacity() noexcept { return Capacity; }

 private:
  std::array<char, Capacity + 1> area_{};
  std::size_t size_ = 0;
  bool overflowed_ = false;
};

// Copies at most `limit` characters of `text` into `area` (areaSize bytes, terminator included).
void CopyCut(char* area, std::size_t areaSize, const char* text, std::size_t limit) noexcept;

// The 64-bit integer of a decimal key text: leading white space, an optional sign, digits up to
// the first non-digit; 0 for an empty or non-numeric text, clamped at the 64-bit range.
long long KeyInteger(const char* text) noexcept;

}  // namespace velt::warden
