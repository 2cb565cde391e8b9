/*
 * Checks the text-to-integer and integer-to-text conversions against fixed tables. Each valid text
 * must give the same value from StrToInt and TryStrToInt. Each invalid one must make StrToInt
 * throw EConvertError with a quoted message, and must leave TryStrToInt's output untouched.
 * IntToHex is checked on its own and by round trip through StrToInt.
 */
#include "platform/services/Conversions.h"
#include "platform/services/Exceptions.h"

#include <gtest/gtest.h>

#include <climits>

using namespace platform;

namespace {

struct GoodCase {
  const char* text;
  std::int32_t value;
};

// "$" texts are read as 32-bit patterns, so "$80000000" gives INT32_MIN, while decimal texts must
// fit the signed range.
const GoodCase kGood[] = {
    {"$3fFf", 16383},
    {"$0", 0},
    {"$FF", 255},
    {"$00FF", 255},
    {"$7FFFFFFF", INT32_MAX},
    {"$80000000", INT32_MIN},  // hexadecimal is a 32-bit pattern
    {"$FFFFFFFF", -1},
    {"$00000000FFFFFFFF", -1},  // leading zeros do not count towards the width
    {"-$10", -16},
    {"+$10", 16},
    {"0", 0},
    {"42", 42},
    {"-42", -42},
    {"+7", 7},
    {"007", 7},
    {"2147483647", INT32_MAX},
    {"-2147483648", INT32_MIN},
    {" 12", 12},  // leading blanks are skipped
    {"\t$1A", 26},
};

// Each text must fail both parsers: empty or sign-only texts, stray characters, misplaced blanks,
// and values beyond 32 bits.
const char* const kBad[] = {
    "",           "$",           "-",
    "-$",         "$00_0",       "$__",
    "$G1",
    "12 ",   // trailing blanks are not skipped
    "$ 12",  // no blank after "$"
    "$-10",       "0x10",        "1e3",
    "12abc",
    "$100000000",  // beyond 32 bits
    "2147483648", "-2147483649", "99999999999999999999999999",
    "-$80000000",  // its negation does not fit
};

}  // namespace

TEST(StrToInt, ConvertsValidTexts) {
  for (const auto& c : kGood) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(StrToInt(c.text), c.value);
    std::int32_t v = 0;
    EXPECT_TRUE(TryStrToInt(c.text, v));
    EXPECT_EQ(v, c.value);
  }
}

TEST(StrToInt, RejectsInvalidTextsWithTheRunTimeMessage) {
  for (const char* text : kBad) {
    SCOPED_TRACE(text);
    try {
      StrToInt(text);
      ADD_FAILURE() << "no exception";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), std::string("\"") + text + "\" is an invalid integer");
      EXPECT_STREQ(e.what(), e.Message().c_str());
    }
    // 1234 marks whether a failed TryStrToInt wrote to v.
    std::int32_t v = 1234;
    EXPECT_FALSE(TryStrToInt(text, v));
    EXPECT_EQ(v, 1234) << "value must stay untouched";
  }
}

TEST(StrToInt, MaskedFieldBlankGivesTheExactMessage) {
  try {
    StrToInt("$00_0");
    FAIL() << "no exception";
  } catch (const std::exception& e) {  // the exception report sees only std::exception
    EXPECT_STREQ(e.what(), "\"$00_0\" is an invalid integer");
  }
}

TEST(IntToHex, FixedWidthUpperCase) {
  struct Case {
    std::int64_t value;
    int digits;
    const char* text;
  };
  // The width is a minimum, so wider values keep all their digits. A negative value shows as a
  // 32-bit pattern unless it needs more digits: -1 gives "FFFFFFFF", while -0x100000000 gives 16
  // digits.
  const Case cases[] = {
      {0, 2, "00"},
      {0x0A, 2, "0A"},
      {0xff, 2, "FF"},
      {0x3FFF, 4, "3FFF"},
      {0x0FFF, 4, "0FFF"},
      {0x2100, 4, "2100"},
      {0, 4, "0000"},
      {0xABC, 1, "ABC"},
      {0x1FFFF, 4, "1FFFF"},  // wider: all digits
      {0, 0, "0"},
      {5, -3, "5"},
      {-1, 2, "FFFFFFFF"},
      {-2, 8, "FFFFFFFE"},
      {INT64_C(0x123456789), 4, "123456789"},
      {INT64_C(-0x100000000), 1, "FFFFFFFF00000000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(IntToHex(c.value, c.digits), c.text);
  }
}

TEST(IntToHex, RoundTripsThroughStrToInt) {
  // Each value fits in four digits, so 0x7F gives "$007F", which parses back to 127.
  for (std::int64_t v : {0, 1, 0x7F, 0xFF, 0x3FFF, 0xFFFF}) {
    EXPECT_EQ(StrToInt("$" + IntToHex(v, 4)), v);
  }
}

TEST(IntToStr, Decimal) {
  EXPECT_EQ(IntToStr(0), "0");
  EXPECT_EQ(IntToStr(520), "520");
  EXPECT_EQ(IntToStr(-7), "-7");
  // INT32_MIN is the one value whose negation does not fit in 32 bits.
  EXPECT_EQ(IntToStr(INT32_MIN), "-2147483648");
}
