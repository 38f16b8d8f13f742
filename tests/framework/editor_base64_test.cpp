/*
 * Tests the framework's Base64 helpers: encoding against standard vectors, the decoded-size
 * formula, and decoding into a caller's buffer. Decoding stops at the first character outside the
 * standard alphabet and never writes beyond the size it is given. Null pointers and negative
 * lengths give an empty string or zero bytes written.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "framework/base64.h"

namespace iplug {
namespace {

std::vector<uint8_t> Bytes(std::string_view text)
{
  // Copies the text byte for byte, including embedded NULs and high bytes.
  return {text.begin(), text.end()};
}

TEST(Base64Encode, StandardVectors)
{
  const struct
  {
    std::string_view plain;
    std::string_view encoded;
  } cases[] = {
    {"", ""},
    {"f", "Zg=="},
    {"fo", "Zm8="},
    {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="},
    {"fooba", "Zm9vYmE="},
    {"foobar", "Zm9vYmFy"},
    {"Empty", "RW1wdHk="},
    {"\xff\xfe\xfd", "//79"},
    {"\xfb\xff", "+/8="},
  };
  for (const auto& c : cases)
  {
    const auto bytes = Bytes(c.plain);
    EXPECT_EQ(Base64Encode(bytes.data(), static_cast<int>(bytes.size())), c.encoded) << c.plain;
  }
  // A null pointer or a negative length encodes to an empty string.
  EXPECT_EQ(Base64Encode(nullptr, 5), "");
  const uint8_t one = 1;
  EXPECT_EQ(Base64Encode(&one, -1), "");
}

TEST(Base64DecodedSize, IsThreeQuartersRoundedDown)
{
  const struct
  {
    int length;
    int size;
  } cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 2}, {4, 3}, {8, 6}, {16, 12}, {-4, 0}, {INT_MAX, 1610612735}};
  // The expected size is length * 3 / 4 rounded down, and 0 for negative lengths. INT_MAX expects
  // 1610612735 exactly, even though 3 * INT_MAX does not fit in an int.
  for (const auto& c : cases)
    EXPECT_EQ(Base64DecodedSize(c.length), c.size) << c.length;
}

// Decoding as the framework does: a zero-filled buffer of 3/4 of the text
// length; the pad characters leave trailing zeros.
TEST(Base64DecodeInto, RoundTripLeavesOneZeroPerPadCharacter)
{
  std::vector<uint8_t> plain;
  for (int n = 0; n <= 300; ++n)
  {
    // plain holds exactly n bytes here, because the next byte is pushed only at the end of the
    // loop.
    const std::string text = Base64Encode(plain.data(), n);
    // Each group of 3 bytes, or a partial group, encodes as 4 characters; for example, 4 bytes
    // give 8 characters.
    ASSERT_EQ(text.size(), static_cast<size_t>((n + 2) / 3 * 4));
    const int size = Base64DecodedSize(static_cast<int>(text.size()));
    std::vector<uint8_t> out(static_cast<size_t>(size), 0);
    const int written = Base64DecodeInto(text, out.data(), size);

    ASSERT_EQ(written, n);
    // For example, n = 4 gives padding 2, text 8 and size 6, leaving two trailing zeros.
    const int padding = (3 - n % 3) % 3;
    ASSERT_EQ(size, n + padding);
    EXPECT_TRUE(std::equal(plain.begin(), plain.end(), out.begin())) << n;
    for (int i = n; i < size; ++i)
      EXPECT_EQ(out[static_cast<size_t>(i)], 0) << n;

    // The next byte is appended after the checks, so each round tests an input one byte longer.
    plain.push_back(static_cast<uint8_t>(n * 97 + 13));
  }
}

TEST(Base64DecodeInto, StopsAtFirstByteOutsideAlphabet)
{
  using namespace std::string_view_literals;
  const struct
  {
    std::string_view text;
    std::string_view expected;
  } cases[] = {
    {"YWJj", "abc"},
    {"YWJj!YWJj", "abc"},
    {"YWJjYW=Jj", "abca"},  // "=" inside the text stops as well
    {"YWJj\0YWJj"sv, "abc"},  // so does an embedded NUL
    {"YWJj YWJj", "abc"},
    {"YWJj\nYWJj", "abc"},
    {"YWJj-_", "abc"},      // URL-safe characters are not in the alphabet
    {"YWJj\xc3\xa9", "abc"},
    {"!YWJj", ""},
    {"Y", ""},              // six bits make no byte
    {"YW", "a"},
  };
  for (const auto& c : cases)
  {
    std::vector<uint8_t> out(64, 0);
    // out holds 64 zeros, far more than any case needs.
    const int written = Base64DecodeInto(c.text, out.data(), static_cast<int>(out.size()));
    EXPECT_EQ(std::string(out.begin(), out.begin() + written), c.expected) << c.text;
  }
}

TEST(Base64DecodeInto, NeverWritesPastOutSize)
{
  // 16 characters with no padding decode to 12 bytes.
  const std::string_view text = "Rml4IHRoZSBraWNr";  // "Fix the kick"
  for (int outSize = 0; outSize <= 14; ++outSize)
  {
    // The buffer is filled with 0xAA so that any write beyond written shows up.
    std::vector<uint8_t> out(20, 0xAA);
    const int written = Base64DecodeInto(text, out.data(), outSize);
    // Output is capped at outSize; from 12 upward, the text itself is the limit.
    EXPECT_EQ(written, std::min(outSize, 12));
    EXPECT_EQ(std::string(out.begin(), out.begin() + written), std::string("Fix the kick").substr(0, static_cast<size_t>(written)));
    for (size_t i = static_cast<size_t>(written); i < out.size(); ++i)
      ASSERT_EQ(out[i], 0xAA) << "outSize " << outSize << " byte " << i;
  }
  // A null buffer or a negative size writes nothing and returns 0.
  EXPECT_EQ(Base64DecodeInto(text, nullptr, 10), 0);
  uint8_t byte = 0xAA;
  EXPECT_EQ(Base64DecodeInto(text, &byte, -3), 0);
  EXPECT_EQ(byte, 0xAA);
}

}  // namespace
}  // namespace iplug
