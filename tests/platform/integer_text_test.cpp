/*
 * Checks lv::text::ReadInteger, which reads a whole string as one signed integer. It returns
 * std::nullopt unless the number fits between the given inclusive bounds. The IntegerForm argument
 * decides which prefixes are allowed: decimal only, decimal or 0x hex, or those two or $ hex.
 */
#include "platform/text/integer_text.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>

namespace {

using lv::text::IntegerForm;
using lv::text::ReadInteger;

struct Case {
  const char* text;
  IntegerForm form;
  std::optional<std::int64_t> want;
};

TEST(IntegerText, OneSignDigitsAndNothingElseWithinTheRange) {
  constexpr auto kDec = IntegerForm::kDecimal;
  constexpr auto k0x = IntegerForm::kDecimalOr0x;
  constexpr auto kAll = IntegerForm::kDecimalOr0xOrDollar;
  // The accepted shape is one optional sign, then the prefix, then digits, with nothing before or
  // after. A sign after 0x or $, a second sign, blanks, or a bare prefix all fail.
  // -0x8000000000000000 is INT64_MIN, while the same magnitude without the minus overflows.
  const Case cases[] = {
      {"0", kDec, 0},
      {"+15", kDec, 15},
      {"-15", kDec, -15},
      {"007", kDec, 7},
      {"9223372036854775807", kDec, INT64_MAX},
      {"-9223372036854775808", kDec, INT64_MIN},
      {"9223372036854775808", kDec, std::nullopt},
      {"-9223372036854775809", kDec, std::nullopt},
      {"--9223372036854775808", kDec, std::nullopt},
      {"--5", kDec, std::nullopt},
      {"+-5", kDec, std::nullopt},
      {"-", kDec, std::nullopt},
      {"", kDec, std::nullopt},
      {" 5", kDec, std::nullopt},
      {"5 ", kDec, std::nullopt},
      {"5x", kDec, std::nullopt},
      {"0x10", kDec, std::nullopt},
      {"0x10", k0x, 16},
      {"0XfF", k0x, 255},
      {"-0x10", k0x, -16},
      {"0x-10", k0x, std::nullopt},
      {"0x+10", k0x, std::nullopt},
      {"0x", k0x, std::nullopt},
      {"0x8000000000000000", k0x, std::nullopt},
      {"-0x8000000000000000", k0x, INT64_MIN},
      {"$1f", k0x, std::nullopt},
      {"$1f", kAll, 31},
      {"-$1f", kAll, -31},
      {"$", kAll, std::nullopt},
      {"$-1", kAll, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadInteger(c.text, INT64_MIN, INT64_MAX, c.form), c.want) << "\"" << c.text << "\"";
  }
}

TEST(IntegerText, RangeIsChecked) {
  // Bounds are inclusive: 65535 passes a 0..65535 range, while 65536 and -1 do not. 2147483648 is
  // one past INT32_MAX.
  EXPECT_EQ(ReadInteger("65535", 0, 65535), 65535);
  EXPECT_EQ(ReadInteger("65536", 0, 65535), std::nullopt);
  EXPECT_EQ(ReadInteger("-1", 0, 65535), std::nullopt);
  EXPECT_EQ(ReadInteger("-2147483648", INT32_MIN, INT32_MAX), INT32_MIN);
  EXPECT_EQ(ReadInteger("2147483648", INT32_MIN, INT32_MAX), std::nullopt);
}

}  // namespace
