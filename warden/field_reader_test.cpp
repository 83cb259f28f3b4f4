// The field reader, the item walk, cut copies, key integers and the joined public-key lines.
#include "field_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "item_walk.h"
#include "public_key_text.h"

namespace velt::warden {
namespace {

// Each area starts as "=" then '#' fill, so an untouched area reads "=" and any write past the
// size the reader was given changes a '#'.
TEST(FieldReader, Table) {
  struct Case {
    const char* text;
    int k;
    char separator;
    std::size_t area;
    int rc;
    const char* field;   // the area after the call ("=" unchanged: it starts as "=")
  } cases[] = {
      {"A:1,B:2", 0, ',', 16, kFieldCopied, "A:1"},
      {"A:1,B:2", 1, ',', 16, kFieldCopied, "B:2"},
      {"A:1,B:2", 2, ',', 16, kFieldMissing, "="},
      {"A:1,B:2,", 2, ',', 16, kFieldCopied, ""},     // a trailing separator: one more, empty, field
      {"A:1,B:2,", 3, ',', 16, kFieldMissing, "="},
      {",,", 1, ',', 16, kFieldCopied, ""},
      {"", 0, ',', 16, kFieldMissing, "="},
      {nullptr, 0, ',', 16, kFieldMissing, "="},
      {"NAME:'abc'", 1, ':', 16, kFieldCopied, "abc"},
      {"NAME:'abc", 1, ':', 16, kFieldCopied, "abc"},
      {"NAME:abc'", 1, ':', 16, kFieldCopied, "abc"},
      {"NAME:'", 1, ':', 16, kFieldCopied, ""},
      {"NAME:''x''", 1, ':', 16, kFieldCopied, "'x'"},   // one quote off each end, no more
      {"NAME", 1, ':', 16, kFieldMissing, "="},          // no colon, no value
      {"abcd", 0, ',', 4, kFieldTooLong, "="},           // the length must stay below the area
      {"abc", 0, ',', 4, kFieldCopied, "abc"},
      {"abc", 0, ',', 0, kFieldArguments, "="},
      {"abc", -1, ',', 4, kFieldArguments, "="},
      {"abc", 0, '\0', 4, kFieldArguments, "="},
  };
  for (const Case& c : cases) {
    char area[32];
    std::memset(area, '#', sizeof area);
    std::strcpy(area, "=");
    EXPECT_EQ(ReadField(c.text, c.k, c.separator, area, c.area), c.rc) << (c.text ? c.text : "(null)") << " " << c.k;
    EXPECT_STREQ(area, c.field) << (c.text ? c.text : "(null)") << " " << c.k;
    // The bytes from the given area size on (from index 2 at least, past "=" and its terminator)
    // must stay '#'. Example: "abc" in an area of 4 writes indexes 0 to 3 only.
    for (std::size_t i = c.area > 2 ? c.area : 2; i < sizeof area; ++i) EXPECT_EQ(area[i], '#');
  }
}

// Items are cut at commas, and an empty item between two commas still counts, with empty() true.
TEST(ItemWalk, EmptiesNameAndValueForEachItemAndStopsAtAnItemTooLong) {
  ItemWalk<8, 4, 4> walk("A:1,B,,CC:xyz,LONGER:1,D:2");
  std::string seen;
  while (walk.Next()) seen += std::string("[") + walk.name() + "=" + walk.value() + (walk.empty() ? "!" : "") + "]";
  // B has no colon: its value is empty, not A's; LONGER does not fit the name area and ends the walk.
  EXPECT_EQ(seen, "[A=1][B=][=!][CC=xyz]");
  ItemWalk<4, 4, 4> shortItems("abcd,x:1");
  EXPECT_FALSE(shortItems.Next()) << "an item of the area's size ends the walk";
  // SameName ignores case, but the whole name must match: a longer or a shorter name fails.
  EXPECT_TRUE(SameName("trd_PWD", "TRD_PWD"));
  EXPECT_FALSE(SameName("TRD_PWD2", "TRD_PWD"));
  EXPECT_FALSE(SameName("TRD", "TRD_PWD"));
}

// With capacity 5, "abc" plus the first two of "defgh" fills it exactly, which is not an overflow.
// Only a character that does not fit sets the flag, the text keeps what fit, and Clear resets
// both.
TEST(FixedText, CutsAtItsCapacityAndSaysSo) {
  FixedText<5> text;
  text.Append("abc").AppendAtMost("defgh", 2);
  EXPECT_STREQ(text.c_str(), "abcde");
  EXPECT_FALSE(text.overflowed()) << "exactly full";
  text.Append("");
  EXPECT_FALSE(text.overflowed());
  text.Append("x");
  EXPECT_TRUE(text.overflowed());
  EXPECT_STREQ(text.c_str(), "abcde");
  text.Clear();
  EXPECT_STREQ(text.Append("z").c_str(), "z");
  EXPECT_FALSE(text.overflowed());
}

TEST(CopyCut, BoundedByTheLimitAndTheArea) {
  char area[4];
  // The copy stops at the smaller of the limit and the area less its terminator. Limit 2 gives
  // "ab", limit 10 in four bytes gives "abc", and a null source gives an empty text.
  CopyCut(area, sizeof area, "abcdef", 2);
  EXPECT_STREQ(area, "ab");
  CopyCut(area, sizeof area, "abcdef", 10);
  EXPECT_STREQ(area, "abc");
  CopyCut(area, sizeof area, nullptr, 10);
  EXPECT_STREQ(area, "");
}

// Leading blanks are skipped, one optional sign and the decimal digits after it are read, and
// values beyond 64 bits are clamped to the int64 range.
TEST(KeyInteger, DecimalPrefixWithSignClampedAtTheRange) {
  EXPECT_EQ(KeyInteger("  123abc"), 123);
  EXPECT_EQ(KeyInteger("-42"), -42);
  EXPECT_EQ(KeyInteger("+7"), 7);
  EXPECT_EQ(KeyInteger(""), 0);
  EXPECT_EQ(KeyInteger("x1"), 0);
  EXPECT_EQ(KeyInteger(nullptr), 0);
  EXPECT_EQ(KeyInteger("4242424242424242"), 4242424242424242LL);
  EXPECT_EQ(KeyInteger("99999999999999999999"), INT64_MAX);
  EXPECT_EQ(KeyInteger("-99999999999999999999"), INT64_MIN);
}

// Lines in the key area are separated by zero bytes, with a double zero after the last. Joining
// removes the separators and leaves one terminated text, so the area's last byte, filled with 'x'
// before, must read zero.
TEST(PublicKeyText, JoinsTheSectionLinesIntoOneText) {
  char area[kPublicKeyArea];
  std::memset(area, 'x', sizeof area);
  std::memcpy(area, "MEww\0DQYJ\0KoZI\0\0", 16);
  JoinSectionLines(area);
  EXPECT_STREQ(area, "MEwwDQYJKoZI");
  EXPECT_EQ(area[kPublicKeyArea - 1], '\0');
  // An area that starts with a double zero joins to the empty text.
  std::memcpy(area, "\0\0", 2);
  JoinSectionLines(area);
  EXPECT_STREQ(area, "");
}

}  // namespace
}  // namespace velt::warden
