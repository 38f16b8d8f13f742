/*
 * Tests the readers that turn page messages into values the plug-in can use: text cut from a raw
 * payload buffer, a colour mode, an editor size, a UTF-8 check and stored user preset names. Each
 * reader answers with a value or an empty optional and does not throw. The case tables fix the
 * edges, such as clamping, truncation toward zero and refusal of trailing text. A last test
 * mutates seed payloads at random and requires that no reader throws on any of them.
 */
#include <climits>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "plugin/editor_requests.h"

namespace {

TEST(EditorRequests, PayloadTextStopsAtTheFirstZeroAndNeverPassesTheSize)
{
  const char unterminated[] = {'F', 'i', 'x', '!', '!'};
  const char padded[] = {'B', 'a', 's', 's', '\0', '\0'};
  const char inner[] = {'a', '\0', 'b'};
  // The buffer has no zero, so the size alone bounds the read: 4 gives "Fix!" and 5 gives all five
  // bytes.
  EXPECT_EQ(tl::PayloadText(4, unterminated), "Fix!");
  EXPECT_EQ(tl::PayloadText(5, unterminated), "Fix!!");
  EXPECT_EQ(tl::PayloadText(6, padded), "Bass");
  // Reading stops at the inner zero, so "b" is dropped even though the size covers it.
  EXPECT_EQ(tl::PayloadText(3, inner), "a");
  EXPECT_EQ(tl::PayloadText(0, unterminated), "");
  // A negative size, like a null pointer, gives an empty string and reads nothing.
  EXPECT_EQ(tl::PayloadText(-5, unterminated), "");
  EXPECT_EQ(tl::PayloadText(12, nullptr), "");
}

TEST(EditorRequests, ColourMode)
{
  // The cases show that a "dark" string is read like a C integer: leading whitespace is skipped, a
  // sign is allowed, trailing text is ignored, text with no digits gives 0, and overflow clamps to
  // INT_MAX or INT_MIN. Any other shape, or text that fails to parse, gives no value.
  const struct
  {
    const char* text;
    std::optional<int> mode;
  } cases[] = {
    {R"({"dark":"2"})", 2},
    {R"({"dark":"0"})", 0},
    {R"({"dark":"x"})", 0},
    {R"({"dark":""})", 0},
    {R"({"dark":"  -7abc"})", -7},
    {R"({"dark":"+12"})", 12},
    {R"({"dark":"\t\n 3"})", 3},
    {R"({"dark":"99999999999999999999"})", INT_MAX},
    {R"({"dark":"-99999999999999999999"})", INT_MIN},
    {R"({"dark":"2","other":1})", 2},
    // No string "dark": the mode stays as it is.
    {R"({"dark":2})", std::nullopt},
    {R"({"dark":null})", std::nullopt},
    {R"({"dark":["2"]})", std::nullopt},
    {R"({"mode":"2"})", std::nullopt},
    {R"(["dark","2"])", std::nullopt},
    {R"("2")", std::nullopt},
    {R"({"dark":"2")", std::nullopt},
    {R"({"dark":"2"} x)", std::nullopt},
    {"", std::nullopt},
    {"not json", std::nullopt},
    {"{\"dark\":\"\xFF\"}", std::nullopt},  // strings must be UTF-8 to parse
  };
  for (const auto& c : cases)
    EXPECT_EQ(tl::ParseColourModeRequest(c.text), c.mode) << c.text;
}

TEST(EditorRequests, ResizeSize)
{
  // The cases show that numbers are truncated toward zero (607.5 to 607, -1.9 to -1) and that
  // booleans count as 1 and 0. Both keys must be present in any order. Values outside int, such as
  // 2147483648, 1e300 or 1e999, are refused, as are strings, null, arrays, objects, non-objects
  // and trailing text.
  const struct
  {
    const char* text;
    std::optional<std::pair<int, int>> size;  // width, height
  } cases[] = {
    {R"({"x":1080,"y":607.5})", std::pair{1080, 607}},
    {R"({"y":720,"x":1080})", std::pair{1080, 720}},
    {R"({"x":-1.9,"y":true})", std::pair{-1, 1}},
    {R"({"x":false,"y":2e3})", std::pair{0, 2000}},
    {R"({"x":2147483647,"y":-2147483648})", std::pair{INT_MAX, INT_MIN}},
    {R"({"y":600})", std::nullopt},
    {R"({"x":600})", std::nullopt},
    {R"({"x":"1080","y":600})", std::nullopt},
    {R"({"x":null,"y":600})", std::nullopt},
    {R"({"x":[1],"y":600})", std::nullopt},
    {R"({"x":{},"y":600})", std::nullopt},
    {R"({"x":2147483648,"y":600})", std::nullopt},
    {R"({"x":1e300,"y":600})", std::nullopt},
    {R"({"x":-1e19,"y":600})", std::nullopt},
    {R"({"x":18446744073709551615,"y":600})", std::nullopt},
    {R"({"x":1e999,"y":600})", std::nullopt},
    {R"([1080,720])", std::nullopt},
    {"1080", std::nullopt},
    {"", std::nullopt},
    {R"({"x":1080,"y":720)", std::nullopt},
    {R"({"x":1080,"y":720} // size)", std::nullopt},
  };
  for (const auto& c : cases)
  {
    const std::optional<tl::EditorSize> size = tl::ParseResizeRequest(c.text);
    // ASSERT stops the case when the answers differ, so c.size is never dereferenced while it is
    // empty.
    ASSERT_EQ(size.has_value(), c.size.has_value()) << c.text;
    if (size)
    {
      EXPECT_EQ(size->width, c.size->first) << c.text;
      EXPECT_EQ(size->height, c.size->second) << c.text;
    }
  }
}

TEST(EditorRequests, Utf8Validity)
{
  // Overlong forms, surrogates, code points above U+10FFFF, lead bytes from F5 up, stray
  // continuation bytes and cut-short sequences are all invalid.
  const struct
  {
    const char* text;
    bool valid;
  } cases[] = {
    {"", true},
    {"Fix the kick", true},
    {"Caf\xC3\xA9", true},
    {"\xE2\x82\xAC", true},          // euro sign
    {"\xF0\x9F\x8E\xB8", true},      // U+1F3B8
    {"\xF4\x8F\xBF\xBF", true},      // U+10FFFF
    {"Caf\xE9", false},              // Latin-1
    {"\xC3", false},                 // cut short
    {"\xC0\xAF", false},             // overlong
    {"\xE0\x80\xAF", false},         // overlong
    {"\xED\xA0\x80", false},         // surrogate
    {"\xF4\x90\x80\x80", false},     // above U+10FFFF
    {"\xF5\x80\x80\x80", false},
    {"\x80", false},
    {"\xE2\x82", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(tl::IsValidUtf8(c.text), c.valid) << c.text;
}

// Names come from the page as UTF-8 and are kept; bytes that are not UTF-8
// are read as Latin-1 and stored as UTF-8.
TEST(EditorRequests, UserPresetNamesFromThePageAreStoredAsUtf8)
{
  // Valid UTF-8 is kept. Otherwise every byte is read as Latin-1: in "\xFF\xC3", FF becomes C3 BF
  // and C3 becomes C3 83, so a byte that could start a sequence is converted too.
  EXPECT_EQ(tl::UserPresetNameFromPage("Mine"), "Mine");
  EXPECT_EQ(tl::UserPresetNameFromPage("Caf\xC3\xA9"), "Caf\xC3\xA9");
  EXPECT_EQ(tl::UserPresetNameFromPage("Caf\xE9"), "Caf\xC3\xA9");
  EXPECT_EQ(tl::UserPresetNameFromPage("\xFF\xC3"), "\xC3\xBF\xC3\x83");
  EXPECT_EQ(tl::UserPresetNameFromPage(""), "");
}

}  // namespace

namespace {

// Random and mutated payloads: the readers answer or refuse, never throw or
// read out of bounds (this also runs under the sanitizers).
TEST(EditorRequests, RandomPayloadsNeverThrow)
{
  // The seeds cover a colour request, a resize request, a resize with a key missing, plain text
  // and fields with odd types.
  const std::string seeds[] = {R"({"dark":"2"})", R"({"x":1080,"y":607.5})", R"({"y":600})", "Fix the kick",
                               R"({"dark":"-12x","x":true,"y":false})"};
  // The alphabet holds an embedded zero byte and bytes that are not ASCII, so mutations also
  // produce cut text and invalid UTF-8.
  const char alphabet[] = "{}[]\":,.-+eE0123456789 xydarkntrufls\\\x00\xC3\xA9\xFF";
  // A fixed seed makes every run use the same payloads, so a failing round repeats.
  std::uint32_t state = 20240416u;
  const auto next = [&state]() {
    // A linear congruential step; the shift drops the low bits, which cycle with short periods.
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  };
  for (int round = 0; round < 20000; ++round)
  {
    std::string text = seeds[next() % std::size(seeds)];
    const int edits = 1 + static_cast<int>(next() % 4);
    for (int e = 0; e < edits; ++e)
    {
      // On empty text only an insert at 0 is valid, so the erase and replace branches check for
      // emptiness first.
      const std::size_t at = text.empty() ? 0 : next() % text.size();
      // sizeof minus one leaves out only the literal's closing zero and keeps the embedded one.
      const char c = alphabet[next() % (sizeof(alphabet) - 1)];
      switch (next() % 3)
      {
        case 0: text.insert(at, 1, c); break;
        case 1:
          if (!text.empty())
            text.erase(at, 1);
          break;
        default:
          if (!text.empty())
            text[at] = c;
          break;
      }
    }
    EXPECT_NO_THROW({
      (void)tl::ParseColourModeRequest(text);
      (void)tl::ParseResizeRequest(text);
      (void)tl::UserPresetNameFromPage(text);
      (void)tl::PayloadText(static_cast<int>(text.size()), text.data());
    }) << text;
  }
}

}  // namespace
