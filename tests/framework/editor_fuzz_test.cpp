// Deterministic random-input tests of the readers of page input. Fixed seeds, so
// a failure reproduces; bounded sizes, so they stay quick under the sanitizers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "framework/base64.h"
#include "framework/page_message.h"

namespace iplug {
namespace {

// The standard base64 alphabet, where a character's index is its 6-bit value; both the text
// generator and ReferenceDecode use it.
constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Wraps mt19937_64 so that every generated sequence depends only on the seed passed in.
class Random
{
public:
  explicit Random(uint64_t seed) : mEngine(seed) {}

  // n must be positive. The modulo bias does not matter for these tests.
  int Below(int n) { return static_cast<int>(mEngine() % static_cast<uint64_t>(n)); }
  bool OneIn(int n) { return Below(n) == 0; }
  // Keeps the low 8 bits of the engine output, so any byte value, including zero, can appear.
  uint8_t Byte() { return static_cast<uint8_t>(mEngine()); }

  template <typename T, size_t N>
  const T& Pick(const T (&items)[N])
  {
    return items[Below(static_cast<int>(N))];
  }

  std::vector<uint8_t> Bytes(int maxSize)
  {
    // The size is drawn from 0 through maxSize inclusive, so empty vectors are produced too.
    std::vector<uint8_t> bytes(static_cast<size_t>(Below(maxSize + 1)));
    for (auto& b : bytes)
      b = Byte();
    return bytes;
  }

  // Mostly alphabet characters, sometimes padding or any byte.
  std::string Base64ishText(int maxSize)
  {
    std::string text(static_cast<size_t>(Below(maxSize + 1)), 'A');
    for (auto& c : text)
    {
      const int roll = Below(100);
      // Roughly 90% alphabet characters, 5% '=' and 5% any byte, which can be '\0' or a character
      // outside the alphabet.
      c = roll < 90 ? kAlphabet[static_cast<size_t>(Below(64))] : roll < 95 ? '=' : static_cast<char>(Byte());
    }
    return text;
  }

private:
  std::mt19937_64 mEngine;
};

// Plain reference: collect every 8 bits up to the first non-alphabet byte.
std::vector<uint8_t> ReferenceDecode(std::string_view text, int outSize)
{
  // Decodes the way Base64DecodeInto is expected to: it stops at the first character that does not
  // decode, writes no partial byte, and truncates to outSize.
  std::vector<uint8_t> out;
  uint32_t bits = 0;
  int count = 0;
  for (const char c : text)
  {
    const size_t value = kAlphabet.find(c);
    // '=' is not in kAlphabet, so padding ends decoding just as any other foreign character does.
    if (c == '\0' || value == std::string_view::npos)
      break;
    // Masking to 24 bits is enough, because fewer than 8 bits are pending before each 6-bit shift.
    bits = ((bits << 6) | static_cast<uint32_t>(value)) & 0xFFFFFF;
    count += 6;
    if (count >= 8)
    {
      count -= 8;
      // After count -= 8, the low count bits are still pending and the byte is the 8 bits above
      // them. For example, "YWJj" gives 24 bits and 3 bytes, while a lone "A" gives 6 bits and no
      // byte.
      out.push_back(static_cast<uint8_t>(bits >> count));
    }
  }
  // A negative outSize gives an empty result, because the size is clamped at 0.
  if (static_cast<int>(out.size()) > outSize)
    out.resize(static_cast<size_t>(std::max(outSize, 0)));
  return out;
}

TEST(EditorFuzz, Base64DecodeMatchesReferenceAndStaysInBounds)
{
  Random random(0x5eed'ba5e'64ull);
  constexpr uint8_t kGuard = 0xA5;
  constexpr size_t kGuardBytes = 16;
  for (int i = 0; i < 100000; ++i)
  {
    const std::string text = random.Base64ishText(80);
    // One case in four uses Base64DecodedSize, the normal buffer size. Otherwise outSize is drawn
    // from -5..64, which tests negative sizes and buffers too small for the text.
    const int outSize = random.OneIn(4) ? Base64DecodedSize(static_cast<int>(text.size())) : random.Below(70) - 5;
    // The 16 trailing guard bytes detect any write past outSize.
    std::vector<uint8_t> buffer(static_cast<size_t>(std::max(outSize, 0)) + kGuardBytes, kGuard);

    const int written = Base64DecodeInto(text, buffer.data(), outSize);

    const std::vector<uint8_t> expected = ReferenceDecode(text, outSize);
    ASSERT_EQ(written, static_cast<int>(expected.size())) << "case " << i;
    ASSERT_TRUE(std::equal(expected.begin(), expected.end(), buffer.begin())) << "case " << i;
    // Every byte from written to the end of the buffer must still hold the guard value, which
    // catches stray writes inside outSize as well as past it.
    for (size_t b = static_cast<size_t>(written); b < buffer.size(); ++b)
      ASSERT_EQ(buffer[b], kGuard) << "case " << i << " wrote byte " << b;
  }
}

// Encoding then decoding must return exactly the original byte count, not the padded buffer size,
// because decoding stops at the first '='.
TEST(EditorFuzz, Base64RoundTripsRandomBytes)
{
  Random random(42);
  for (int i = 0; i < 20000; ++i)
  {
    const std::vector<uint8_t> bytes = random.Bytes(100);
    const std::string text = Base64Encode(bytes.data(), static_cast<int>(bytes.size()));
    std::vector<uint8_t> out(static_cast<size_t>(Base64DecodedSize(static_cast<int>(text.size()))), 0);
    ASSERT_EQ(Base64DecodeInto(text, out.data(), static_cast<int>(out.size())), static_cast<int>(bytes.size()));
    ASSERT_TRUE(std::equal(bytes.begin(), bytes.end(), out.begin())) << "case " << i;
  }
}

// Valid messages used as starting points for Mutate.
const std::string kSeeds[] = {
  R"({"msg":"SPVFUI","paramIdx":13,"value":0.75})",
  R"({"msg":"BPCFUI","paramIdx":4})",
  R"({"msg":"EPCFUI","paramIdx":4})",
  R"({"msg":"SAMFUI","msgTag":102,"ctrlTag":-1,"data":"QmV0dGVyIGJhc3M="})",
  R"({"msg":"SAMFUI","msgTag":999,"ctrlTag":-1,"data":"eyJkYXJrIjoiMiJ9"})",
  R"({"msg":"SMMFUI","statusByte":144,"dataByte1":60,"dataByte2":0})",
  "{\n  \"msg\" : \"SAMFUI\",\n  \"msgTag\" : -99,\n  \"data\" : \"eyJ4Ijo4MDAsInkiOjYwMH0=\"\n}",
};

// Fragments likely to confuse a JSON reader: bare punctuation, escapes (including a lone
// surrogate), numbers outside the double and integer ranges, non-JSON words, invalid or multi-byte
// UTF-8, and comment openers.
const std::string kTokens[] = {
  "{", "}", "[", "]", ",", ":", "\"", "\\", "\\u0000", "\\ud800", "null", "true", "false", "0", "-1", "1e400",
  "-1e400", "2147483648", "18446744073709551616", "0.5", "NaN", "\"msg\"", "\"SAMFUI\"", "\"data\"", "\xff", "\0",
  "\xc3\xa9", "/*", " ", "\n", "=",
};

std::string Mutate(Random& random, std::string text)
{
  // Applies one to four edits. A position may equal the length, so edits can also append at the
  // end.
  const int mutations = 1 + random.Below(4);
  for (int m = 0; m < mutations; ++m)
  {
    const size_t at = text.empty() ? 0 : static_cast<size_t>(random.Below(static_cast<int>(text.size()) + 1));
    switch (random.Below(5))
    {
      case 0:
        // Overwrites a byte only when the position is inside the text.
        if (at < text.size())
          text[at] = static_cast<char>(random.Byte());
        break;
      case 1:
        text.insert(at, random.Pick(kTokens));
        break;
      case 2:
        // Erases up to 7 characters; std::string::erase stops at the end of the text.
        text.erase(at, static_cast<size_t>(random.Below(8)));
        break;
      case 3:
        text.resize(at);
        break;
      default:
        // Duplicates up to 15 characters in place, which makes repeated keys and doubled
        // structure.
        text.insert(at, text.substr(at, static_cast<size_t>(random.Below(16))));
        break;
    }
  }
  return text;
}

std::string RandomValue(Random& random)
{
  static const std::string kValues[] = {
    "0", "1", "-1", "13", "2.5", "-2.5", "1e2", "1e300", "-1e300", "2147483647", "2147483648", "-2147483649",
    "255", "256", "9223372036854775807", "18446744073709551615", "99999999999999999999999", "0.0000001",
    "true", "false", "null", "\"\"", "\"YWJj\"", "\"RW1wdHk=\"", "\"!!!\"", "\"12\"", "[]", "[1]", "{}",
    "{\"a\":[1,2,{}]}", "\"\\u0000YWJj\"",
  };
  // One value in four is a quoted base64-like string that may hold padding or raw bytes; the rest
  // come from a fixed list of integer limits, huge numbers, non-numbers and nested containers.
  if (random.OneIn(4))
  {
    std::string text(1, '"');
    text += random.Base64ishText(40);
    text += '"';
    return text;
  }
  return random.Pick(kValues);
}

// Mostly the keys the named message needs, with plausible or hostile values.
std::string RandomMessage(Random& random)
{
  struct Shape
  {
    const char* name;
    std::vector<std::string> keys;
  };
  // Includes SSMFUI and the lowercase spvfui, which the parser tests expect to be dropped.
  static const Shape kShapes[] = {
    {"SPVFUI", {"paramIdx", "value"}},
    {"BPCFUI", {"paramIdx"}},
    {"EPCFUI", {"paramIdx"}},
    {"SAMFUI", {"msgTag", "ctrlTag", "data"}},
    {"SMMFUI", {"statusByte", "dataByte1", "dataByte2"}},
    {"SSMFUI", {"data"}},
    {"spvfui", {"paramIdx", "value"}},
  };
  static const std::string kPlausible[] = {"0", "1", "13", "-1", "0.5", "100", "255", "\"YWJj\"", "\"RW1wdHk=\"", "\"\""};
  static const std::string kOtherKeys[] = {"paramIdx", "value", "data", "msg", "other"};

  const Shape& shape = random.Pick(kShapes);
  std::string text = "{\"msg\":\"";
  text += shape.name;
  text += '"';
  // Each required key is left out one time in eight, and one value in three is drawn from the
  // hostile list.
  for (const std::string& key : shape.keys)
    if (!random.OneIn(8))
      text += ",\"" + key + "\":" + (random.OneIn(3) ? RandomValue(random) : random.Pick(kPlausible));
  // Sometimes adds one more key, which may repeat msg or a key already present.
  if (random.OneIn(4))
    text += ",\"" + random.Pick(kOtherKeys) + "\":" + RandomValue(random);
  return text + "}";
}

// Checks only the properties that must hold for any accepted message, whatever its input: a finite
// value, and decoded data no larger than the input.
void CheckInvariants(const std::optional<PageMessage>& message, size_t inputSize)
{
  if (!message)
    return;
  if (const auto* value = std::get_if<SPVFUIMsg>(&*message))
  {
    ASSERT_TRUE(std::isfinite(value->value));
  }
  if (const auto* arbitrary = std::get_if<SAMFUIMsg>(&*message))
  {
    // A payload of L characters decodes to at most 3L/4 bytes, so its size can never exceed the
    // input length.
    ASSERT_LE(arbitrary->data.size(), inputSize);
  }
}

TEST(EditorFuzz, PageMessagesNeverThrowOrCrash)
{
  Random random(20240611);
  for (int i = 0; i < 120000; ++i)
  {
    std::string input;
    // Cycles through mutated seeds, generated messages (mutated half the time) and pure random
    // bytes.
    switch (i % 3)
    {
      case 0: input = Mutate(random, random.Pick(kSeeds)); break;
      case 1: input = random.OneIn(2) ? RandomMessage(random) : Mutate(random, RandomMessage(random)); break;
      default:
      {
        const std::vector<uint8_t> bytes = random.Bytes(60);
        input.assign(bytes.begin(), bytes.end());
        break;
      }
    }
    try
    {
      const std::optional<PageMessage> message = ParsePageMessage(input);
      CheckInvariants(message, input.size());
    }
    catch (...)
    {
      // Reports the failing input, which the fixed seed lets a rerun reproduce.
      FAIL() << "exception escaped for case " << i << ": " << input;
    }
  }
}

// Valid SAMFUI messages with random payloads arrive with exactly the decoding rule.
TEST(EditorFuzz, ArbitraryMessagesCarryTheirPayload)
{
  Random random(7);
  for (int i = 0; i < 5000; ++i)
  {
    const std::vector<uint8_t> payload = random.Bytes(90);
    const std::string data = Base64Encode(payload.data(), static_cast<int>(payload.size()));
    const int msgTag = random.Below(2000) - 1000;
    const std::string json =
      "{\"msg\":\"SAMFUI\",\"msgTag\":" + std::to_string(msgTag) + ",\"ctrlTag\":-1,\"data\":\"" + data + "\"}";

    const auto message = ParsePageMessage(json);
    ASSERT_TRUE(message && std::holds_alternative<SAMFUIMsg>(*message)) << json;
    const auto& arbitrary = std::get<SAMFUIMsg>(*message);
    EXPECT_EQ(arbitrary.msgTag, msgTag);
    EXPECT_EQ(arbitrary.ctrlTag, -1);
    std::vector<uint8_t> expected = payload;
    // The parser sizes data as floor(3L/4) bytes for L characters and leaves undecoded positions
    // at zero. For example, 5 bytes encode to 8 characters, which give 6 bytes ending in a zero.
    expected.resize(data.size() * 3 / 4, 0);
    ASSERT_EQ(arbitrary.data, expected) << json;
  }
}

}  // namespace
}  // namespace iplug
