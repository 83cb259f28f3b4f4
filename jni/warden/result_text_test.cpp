// The result text of AuthClientJni: the code prefix, the cut at the area's size minus one, and
// which texts the JVM may read as modified UTF-8.
#include "result_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using velt::jni::FormatResult;
using velt::jni::IsModifiedUtf8;

// Formats into an area of `size` bytes followed by guard bytes that must stay untouched.
std::string Format(int rc, const std::string& answer, std::size_t size) {
  std::vector<char> area(size + 16, '#');
  const std::size_t n = FormatResult(rc, answer.c_str(), area.data(), size);
  for (std::size_t i = size; i < area.size(); ++i) EXPECT_EQ(area[i], '#') << "byte " << i;
  EXPECT_EQ(area[n], '\0');
  return std::string(area.data(), n);
}

TEST(WardenJniResult, CodeThenAnswer) {
  EXPECT_EQ(Format(0, "USER_CODE:10001,", 2049), "iRetCode:0,USER_CODE:10001,");
  EXPECT_EQ(Format(-340, "", 2049), "iRetCode:-340,");
  EXPECT_EQ(Format(-2147483647 - 1, "x", 2049), "iRetCode:-2147483648,x");
}

TEST(WardenJniResult, CutAtTheAreaSizeMinusOne) {
  // The login's area (8193) and the others' (2049): an answer that fits exactly, one a character
  // over, and one that fills the whole answer area.
  for (const std::size_t size : {std::size_t{8193}, std::size_t{2049}}) {
    const std::string prefix = "iRetCode:0,";
    const std::string exact(size - 1 - prefix.size(), 'a');
    EXPECT_EQ(Format(0, exact, size), prefix + exact) << size;
    EXPECT_EQ(Format(0, exact + "b", size), prefix + exact) << size;
    const std::string full(size - 1, 'c');
    const std::string cut = Format(10103, full, size);
    EXPECT_EQ(cut.size(), size - 1) << size;
    EXPECT_EQ(cut, "iRetCode:10103," + full.substr(0, size - 1 - 15)) << size;
  }
}

TEST(WardenJniResult, AreasTooSmallForThePrefixStillEndInATerminator) {
  EXPECT_EQ(Format(-4002, "USER_CODE:1", 6), "iRetC");
  EXPECT_EQ(Format(0, "x", 1), "");
}

TEST(WardenJniResult, ModifiedUtf8) {
  struct Case {
    std::string text;
    bool valid;
  } cases[] = {
      {"iRetCode:0,USER_CODE:10001,", true},
      {"\xE9\xAA\x8C\xE7\xAD\xBE", true},                    // 验签 in UTF-8
      {"\xC0\x80", true},                                    // the JVM's own form of U+0000
      {"iRetCode:-332,\xD1\xE9\xC7\xA9\xCA\xA7\xB0\xDC", false},  // 验签失败 in GBK
      {"\xE9\xAA", false},                                   // a sequence cut by the area
      {"\xF0\x9F\x98\x80", false},                           // four-byte UTF-8 is not modified UTF-8
      {std::string("a\0b", 3), false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsModifiedUtf8(c.text), c.valid) << c.text;
}

}  // namespace
