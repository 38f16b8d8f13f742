/*
 * Checks the exact text that editor_scripts produces for the page. Numbers always have six
 * decimals and no exponent, whatever the process locale. Payload calls carry base64 text with a
 * size argument equal to its length plus one, and calls longer than kMaxEditorScriptLength are cut
 * to that length.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <locale>
#include <string>
#include <string_view>
#include <vector>

#include "framework/base64.h"
#include "framework/editor_scripts.h"

namespace iplug {
namespace {

std::vector<uint8_t> Bytes(std::string_view text)
{
  return {text.begin(), text.end()};
}

TEST(EditorScripts, ValueCallsPrintSixDecimals)
{
  // log(2.5)/log(1000) is about 0.132647, the normalized position of 50 on a 20..20000 logarithmic
  // range.
  const double lowerLimitAt50Hz = std::log(50.0 / 20.0) / std::log(1000.0);
  const struct
  {
    std::string script;
    std::string_view expected;
  } cases[] = {
    {FormatSPVFD(5, 1.0 / 11.0), "SPVFD(5, 0.090909)"},
    {FormatSPVFD(1, lowerLimitAt50Hz), "SPVFD(1, 0.132647)"},
    {FormatSPVFD(0, 1.0), "SPVFD(0, 1.000000)"},
    {FormatSPVFD(25, 0.0), "SPVFD(25, 0.000000)"},
    {FormatSPVFD(3, 0.5), "SPVFD(3, 0.500000)"},
    {FormatSPVFD(7, 2.0 / 3.0), "SPVFD(7, 0.666667)"},  // rounded to nearest, like printf
    {FormatSPVFD(-1, -0.25), "SPVFD(-1, -0.250000)"},
    {FormatSPVFD(2, 1e20), "SPVFD(2, 100000000000000000000.000000)"},  // no exponent
    {FormatSCVFD(-2, 42.0), "SCVFD(-2, 42.000000)"},
    {FormatSMMFD(144, 60, 127), "SMMFD(144, 60, 127)"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.script, c.expected);
}

// A host may run with a locale whose decimal separator is a comma; the page
// must still get a JavaScript number.
TEST(EditorScripts, NumbersIgnoreTheProcessLocale)
{
  // Under this facet, locale-aware formatting of 1234.5 would print "1.234,5", which differs from
  // every expected string below.
  struct CommaPunct : std::numpunct<char>
  {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
  };
  // This locale has no name, so std::locale::global changes only the C++ global locale. The C
  // locale is switched separately below if a decimal-comma locale is installed.
  const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
  const std::string cLocale = std::setlocale(LC_ALL, nullptr);
  bool commaCLocale = false;
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "de_DE"})
    if (std::setlocale(LC_ALL, name) != nullptr)
    {
      commaCLocale = true;
      break;
    }

  const std::string spvfd = FormatSPVFD(12345, 0.5);
  const std::string scvfd = FormatSCVFD(1000, 1234.5);

  // Both locales are restored right after formatting and before the checks, so no later test runs
  // under the comma locale.
  std::setlocale(LC_ALL, cLocale.c_str());
  std::locale::global(previous);

  EXPECT_EQ(spvfd, "SPVFD(12345, 0.500000)");
  EXPECT_EQ(scvfd, "SCVFD(1000, 1234.500000)");
  // Machines without a decimal-comma C locale check the C++ global locale only.
  RecordProperty("comma_c_locale", commaCLocale ? "yes" : "no");
}

// The size argument is the base64 length plus one: empty data gives 1, the 5-byte "Empty" gives 8
// characters and 9, and 8 bytes give 12 characters and 13. A null pointer with size 0 is formatted
// the same as empty data.
TEST(EditorScripts, PayloadCallsCarryBase64AndItsSizePlusOne)
{
  const auto empty = Bytes("");
  const auto description = Bytes("{\"id\":0}");
  const auto name = Bytes("Empty");
  EXPECT_EQ(FormatSAMFD(90, nullptr, 0), "SAMFD(90, 1, \"\")");
  EXPECT_EQ(FormatSAMFD(90, empty.data(), 0), "SAMFD(90, 1, \"\")");
  EXPECT_EQ(FormatSAMFD(-2, name.data(), 5), "SAMFD(-2, 9, \"RW1wdHk=\")");
  EXPECT_EQ(FormatSCMFD(0, -1, description.data(), 8), "SCMFD(0, -1, 13, \"eyJpZCI6MH0=\")");
  EXPECT_EQ(FormatSCMFD(3, -1, nullptr, 0), "SCMFD(3, -1, 1, \"\")");
}

TEST(EditorScripts, SizeArgumentIsFourTimesGroupsPlusOne)
{
  std::vector<uint8_t> payload(400, 'x');
  for (int n = 0; n <= 400; ++n)
  {
    // Base64 of n bytes has 4 * ceil(n/3) characters; for n = 4 that is 8, so the size argument is
    // 9.
    const std::string expectedSize = std::to_string(4 * ((n + 2) / 3) + 1);
    const std::string base64 = Base64Encode(payload.data(), n);
    ASSERT_EQ(FormatSAMFD(200, payload.data(), n), "SAMFD(200, " + expectedSize + ", \"" + base64 + "\")");
    ASSERT_EQ(FormatSCMFD(n, -1, payload.data(), n),
              "SCMFD(" + std::to_string(n) + ", -1, " + expectedSize + ", \"" + base64 + "\")");
  }
}

// SAMFD(9000, <size>, "<base64>") is 24 characters plus the base64 text; 786,414
// bytes encode to 1,048,552 characters, exactly filling the limit.
TEST(EditorScripts, LongCallsAreCutAtTheLimit)
{
  static_assert(kMaxEditorScriptLength == 1048576);
  const struct
  {
    int payloadSize;
    bool cut;
  } cases[] = {{786411, false}, {786414, false}, {786415, true}, {786417, true}, {2000000, true}};
  for (const auto& c : cases)
  {
    std::vector<uint8_t> payload(static_cast<size_t>(c.payloadSize));
    for (size_t i = 0; i < payload.size(); ++i)
      payload[i] = static_cast<uint8_t>(i * 31 + i / 7);
    const std::string base64 = Base64Encode(payload.data(), c.payloadSize);
    const std::string full = "SAMFD(9000, " + std::to_string(base64.size() + 1) + ", \"" + base64 + "\")";

    const std::string script = FormatSAMFD(9000, payload.data(), c.payloadSize);
    if (c.cut)
    {
      ASSERT_GT(full.size(), static_cast<size_t>(kMaxEditorScriptLength));
      EXPECT_EQ(script.size(), static_cast<size_t>(kMaxEditorScriptLength)) << c.payloadSize;
    }
    else
    {
      ASSERT_LE(full.size(), static_cast<size_t>(kMaxEditorScriptLength));
    }
    // In both branches the script must equal the first kMaxEditorScriptLength characters of the
    // full text; a script that fits is the full text unchanged.
    EXPECT_TRUE(script == full.substr(0, static_cast<size_t>(kMaxEditorScriptLength))) << c.payloadSize;

    // For SCMFD only the bound and the opening arguments are checked.
    const std::string control = FormatSCMFD(0, -1, payload.data(), c.payloadSize);
    EXPECT_LE(control.size(), static_cast<size_t>(kMaxEditorScriptLength));
    const std::string controlStart = "SCMFD(0, -1, " + std::to_string(base64.size() + 1) + ", \"";
    EXPECT_EQ(control.substr(0, controlStart.size()), controlStart);
  }
}

}  // namespace
}  // namespace iplug
