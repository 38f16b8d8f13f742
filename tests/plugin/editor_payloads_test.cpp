/*
 * Checks the JSON text the plug-in writes for its editor page: the info object, the user preset
 * list and the analyser frame. Tests that compare whole strings fix the exact bytes, so key order,
 * compact spacing, how doubles print and null for non-finite values are all part of the contract.
 * Other tests parse the text back with nlohmann::json and check single fields. The sampled-frame
 * test ties the frequency axis to a log scale from 20 Hz to 20 kHz.
 */
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/resonance_suppressor.h"
#include "plugin/editor_payloads.h"

namespace {

// Sets every field, and gives the track name inner quotes so that the writer's escaping shows in
// the expected text.
tl::PlugInfo SampleInfo()
{
  tl::PlugInfo info;
  info.buildDate = "Apr 16 2024";
  info.copyright = "Copyright Tavrik";
  info.dark = 2;
  info.factoryPresets = {"Empty", "Fix the kick"};
  info.height = 720;
  info.manufacturer = "Tavrik";
  info.name = "TavrikLumeq";
  info.trackname = "Kick \"In\"";
  info.version = "1.1.0";
  info.width = 1080;
  return info;
}

TEST(EditorPayloads, PlugInfoIsCompactWithSortedKeys)
{
  // Keys come out in alphabetical order with no spaces, and the quotes in the track name are
  // escaped as \".
  EXPECT_EQ(tl::WritePlugInfo(SampleInfo()),
            R"({"buildDate":"Apr 16 2024","copyright":"Copyright Tavrik","dark":2,)"
            R"("factoryPresets":["Empty","Fix the kick"],"height":720,"manufacturer":"Tavrik",)"
            R"("name":"TavrikLumeq","trackname":"Kick \"In\"","version":"1.1.0","width":1080})");
}

TEST(EditorPayloads, ColourModeIsWrittenAsHeld)
{
  // Zero, a large value and a negative value all come back unchanged, so the writer does not clamp
  // the colour mode.
  for (const int dark : {0, 7, -3})
  {
    tl::PlugInfo info = SampleInfo();
    info.dark = dark;
    EXPECT_EQ(nlohmann::json::parse(tl::WritePlugInfo(info))["dark"], dark);
  }
}

// A slot, track or file name with bytes that are not UTF-8 must not make the
// writer throw; the bad bytes become U+FFFD and everything else stays.
TEST(EditorPayloads, NamesThatAreNotUtf8AreReplacedNotThrown)
{
  tl::PlugInfo info = SampleInfo();
  // A Latin-1 é byte with no valid continuation after it.
  info.factoryPresets[1] = "Caf\xE9";
  info.trackname = "\xC3";  // cut multi-byte sequence
  std::string text;
  ASSERT_NO_THROW(text = tl::WritePlugInfo(info));
  const auto parsed = nlohmann::json::parse(text);
  // Each bad sequence becomes the three bytes EF BF BD, the UTF-8 form of U+FFFD, and the valid
  // prefix "Caf" is kept.
  EXPECT_EQ(parsed["factoryPresets"][1], "Caf\xEF\xBF\xBD");
  EXPECT_EQ(parsed["trackname"], "\xEF\xBF\xBD");

  // The preset list writer follows the same rule, and an already valid two-byte sequence passes
  // through untouched.
  ASSERT_NO_THROW(text = tl::WriteUserPresetList({"ok", "bad\xFF", "Caf\xC3\xA9"}));
  EXPECT_EQ(text, "[\"ok\",\"bad\xEF\xBF\xBD\",\"Caf\xC3\xA9\"]");
}

TEST(EditorPayloads, UserPresetList)
{
  EXPECT_EQ(tl::WriteUserPresetList({}), "[]");
  // An empty name stays an empty string, and a backslash is written escaped as two.
  EXPECT_EQ(tl::WriteUserPresetList({"Mine", "", "a\\b"}), R"(["Mine","","a\\b"])");
}

TEST(EditorPayloads, FrameKeepsKeyOrderAndWritesDoublesAsTheLibraryDoes)
{
  tl::AnalyserFrame frame;
  frame.eq = {0.0, 1.5};
  frame.filters = {-120.0, -0.25};
  frame.freqs = {20.0, 20000.0};
  // NaN and negative infinity are not valid JSON numbers, so both are expected as null.
  frame.raw = {std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::infinity()};
  frame.smooth = {0.1, 1e-300};
  // Whole doubles keep a trailing ".0", and 1e-300 stays in exponent form.
  EXPECT_EQ(tl::WriteAnalyserFrame(frame),
            R"({"eq":[0.0,1.5],"filters":[-120.0,-0.25],"freqs":[20.0,20000.0],)"
            R"("raw":[null,null],"smooth":[0.1,1e-300]})");
}

TEST(EditorPayloads, SampledFrameHas256PointsPerCurveOnTheLogScale)
{
  ResonanceSuppressor engine;
  engine.SetFftSize(8192);
  const tl::AnalyserFrame frame = tl::SampleAnalyserFrame(engine);
  for (const auto* curve : {&frame.eq, &frame.filters, &frame.freqs, &frame.raw, &frame.smooth})
    EXPECT_EQ(curve->size(), 256u);
  // 85 points per decade: index 85 is 20 × 10 = 200 Hz, 170 is 2000 Hz and 255 is 20 kHz, so 256
  // points span exactly three decades.
  const std::pair<int, double> anchors[] = {{0, 20.0}, {85, 200.0}, {170, 2000.0}, {255, 20000.0}};
  for (const auto& [index, hz] : anchors)
    EXPECT_NEAR(frame.freqs[static_cast<std::size_t>(index)], hz, hz * 1e-9) << index;
  // Each step multiplies by 10^(1/85), about 1.0275, so every pair of neighbouring points has the
  // same ratio.
  for (std::size_t i = 1; i < frame.freqs.size(); ++i)
    EXPECT_NEAR(frame.freqs[i] / frame.freqs[i - 1], std::pow(10.0, 1.0 / 85.0), 1e-12);

  // Serialising keeps all 256 entries of every curve.
  const auto parsed = nlohmann::json::parse(tl::WriteAnalyserFrame(frame));
  for (const char* key : {"eq", "filters", "freqs", "raw", "smooth"})
    EXPECT_EQ(parsed[key].size(), 256u) << key;
}

}  // namespace
