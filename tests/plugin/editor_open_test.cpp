/*
 * Opens the editor through the EditorTest fixture and checks the calls the plug-in makes on its
 * recording web view. The expected order is the page load, scrolling turned off, 26 parameter
 * descriptions, 26 values, the plug-in information and the user preset list. CheckOpening checks
 * that order and is reused by every test that reopens the editor. The other tests look into single
 * payloads: description JSON, value text, the information object and the analyser frame each timer
 * tick sends. Scripts are split by ParseCall, so each one's numbers can be checked against the
 * length of its base64 text.
 */
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "editor_test_support.h"
#include "plugin/editor_msg_tags.h"
#include "plugin/page_loader.h"

namespace {

using iplug::WebViewCall;

// The fourteen factory slot names, in the order the information's "factoryPresets" array must list
// them; the request tests load "Fix the kick" as program 1 and "Better bass" as program 2.
const char* const kFactoryPresets[] = {
  "Empty", "Fix the kick", "Better bass", "Snare opener", "Vocals focus", "Tom de-boxer", "Piano sweetener",
  "Wideband fixer", "Floor tom cleanup", "Overhead improve", "Room for improvement", "Acoustic guitar lovers",
  "Heavy guitar in the mix", "Master sweetener"};

// Checks the whole order of one opening and returns its plug-in information
// and user preset list.
struct Opening
{
  // The information as parsed; key order is lost here, which is why the raw text is kept beside
  // it.
  nlohmann::json info;
  // The information text exactly as sent, so two openings can be compared byte for byte.
  std::string infoText;
  // The raw payload of the SAMFD 200 call, such as "[]" or ["Mine"].
  std::string list;
};

Opening CheckOpening(const iplug::RecordingWebView& view)
{
  Opening opening;
  const auto& calls = view.Calls();
  // 2 + 26 + 26 + 2 = 56 calls: load and scroll, one description and one value per parameter, then
  // information and list.
  EXPECT_EQ(calls.size(), 2u + 26 + 26 + 2);
  // Returning early keeps the indexing of scripts[52] and scripts[53] below in range when the
  // count is wrong.
  if (calls.size() != 2u + 26 + 26 + 2)
    return opening;
  EXPECT_EQ(calls[0].kind, WebViewCall::Kind::kLoadHTML);
  // DecodePage leaves zeros behind the document, so data() read as a C string yields just the page
  // text.
  EXPECT_EQ(calls[0].text, std::string(tl::DecodePage(tl::EmbeddedPageText()).data()));
  EXPECT_EQ(calls[1].kind, WebViewCall::Kind::kEnableScroll);
  EXPECT_FALSE(calls[1].enable);

  std::vector<PageCall> scripts;
  for (std::size_t i = 2; i < calls.size(); ++i)
  {
    EXPECT_EQ(calls[i].kind, WebViewCall::Kind::kEvaluateJavaScript);
    scripts.push_back(ParseCall(calls[i].text));
  }
  for (int i = 0; i < 26; ++i)
  {
    const PageCall& description = scripts[static_cast<std::size_t>(i)];
    EXPECT_EQ(description.function, "SCMFD");
    // A description's numbers are its parameter index, -1 and the length of its base64 text plus
    // one; for parameter 0 that is 220 + 1 = 221.
    EXPECT_EQ(description.numbers, (std::vector<std::string>{std::to_string(i), "-1",
                                                              std::to_string(description.base64.size() + 1)}));
    const PageCall& value = scripts[static_cast<std::size_t>(26 + i)];
    EXPECT_EQ(value.function, "SPVFD");
    // Only the index is checked here; the value text is checked in DescriptionTextsAndValues.
    EXPECT_EQ(value.numbers.at(0), std::to_string(i));
  }
  const PageCall& info = scripts[52];
  const PageCall& list = scripts[53];
  EXPECT_EQ(info.function, "SAMFD");
  EXPECT_EQ(info.numbers, (std::vector<std::string>{"-2", std::to_string(info.base64.size() + 1)}));
  EXPECT_EQ(list.function, "SAMFD");
  // Tag 200 carries the user preset list and tag -2 above carries the information; both use the
  // same length-plus-one rule.
  EXPECT_EQ(list.numbers, (std::vector<std::string>{"200", std::to_string(list.base64.size() + 1)}));
  opening.infoText = info.payload.value_or("");
  opening.info = nlohmann::json::parse(opening.infoText);
  opening.list = list.payload.value_or("");
  return opening;
}

using EditorOpenTest = EditorTest;

TEST_F(EditorOpenTest, OpeningSendsDescriptionsValuesInformationAndUserPresetsInOrder)
{
  // The fixture's settings folder starts empty, so the first list is an empty JSON array.
  const Opening first = CheckOpening(*mView);
  EXPECT_EQ(first.list, "[]");

  // Reopening on a new web view repeats the whole sequence, with a fresh scan.
  mHost->CloseEditor();
  // The file's contents do not matter to the listing; only its name, without the .fxp extension,
  // appears in the list.
  std::ofstream(mHome.SettingsFolder() / "Mine.fxp") << "x";
  OpenEditor();
  const Opening second = CheckOpening(*mView);
  // Information is rebuilt on each opening, yet with nothing changed between the two openings it
  // must come out identical.
  EXPECT_EQ(second.infoText, first.infoText);
  EXPECT_EQ(second.list, R"(["Mine"])");
}

TEST_F(EditorOpenTest, ClosedEditorDropsScriptsAndTheTimerKeepsRunning)
{
  mHost->CloseEditor();
  // Clearing after the close means any call recorded below was made while the editor was closed.
  mView->Clear();
  for (int tick = 0; tick < 3; ++tick)
    mHost->TickTimer();
  PlugOf(*mHost).SendArbitraryMsgFromDelegate(kMsgTagUserPresetList, 2, "[]");
  mHost->SetParameterNormalized(kAttack, 0.5);
  mHost->TickTimer();
  // Ticks, a list message and a parameter change all reach no view once the editor is closed.
  EXPECT_TRUE(mView->Calls().empty());

  // The next opening gets frames again.
  OpenEditor();
  mView->Clear();
  mHost->TickTimer();
  ASSERT_EQ(mView->Scripts().size(), 1u);
  // A single tick after reopening yields exactly one script, the SAMFD 90 analyser frame.
  EXPECT_EQ(ParseCall(mView->Scripts()[0]).numbers.at(0), "90");
}

TEST_F(EditorOpenTest, DescriptionTextsAndValues)
{
  const std::vector<std::string> scripts = mView->Scripts();
  const PageCall first = ParseCall(scripts[0]);
  ASSERT_TRUE(first.payload);
  // 165 payload bytes take 4 × 55 = 220 base64 characters, so the third number is 221.
  EXPECT_EQ(first.payload->size(), 165u);
  EXPECT_EQ(first.numbers, (std::vector<std::string>{"0", "-1", "221"}));
  EXPECT_EQ(ParseCall(scripts[1]).payload,
            R"({"id":1, "name":"Lower limit", "type":"float", "min":20.000000, "max":20000.000000, )"
            R"("default":50.000000, "step":1.000000, "rate":"control","displayType":1,"label":"Hz"})");
  // scripts[26 + i] is the value of parameter i. Lower limit is shown logarithmically: 50 Hz in
  // 20…20000 gives ln(2.5) / ln(1000) = 0.132647. Attack is linear: (100 − 10) / 990 = 0.090909.
  // Values are written with six decimals.
  EXPECT_EQ(scripts[26 + kLowerLimit], "SPVFD(1, 0.132647)");
  EXPECT_EQ(scripts[26 + kAttack], "SPVFD(5, 0.090909)");
  EXPECT_EQ(scripts[26 + kBypass], "SPVFD(24, 0.000000)");

  struct Row
  {
    const char* type;
    double min, max, def, step;
    int displayType;
    const char* label;
  };
  // Rows for parameters 0 to 7, in index order; a row holds type, min, max, default, step,
  // displayType and label.
  const Row kTable[] = {
    {"int", 2, 50, 10, 1, 0, ""},         {"float", 20, 20000, 50, 1, 1, "Hz"},
    {"float", 20, 20000, 10000, 1, 1, "Hz"}, {"int", 5, 50, 20, 1, 0, ""},
    {"float", 1, 12, 8, 0.1, 0, ""},      {"float", 10, 1000, 100, 1, 0, "ms"},
    {"float", 100, 5000, 1000, 1, 0, "ms"}, {"float", 0, 100, 50, 1, 0, "%"},
  };
  const double kBandFreqs[] = {400, 1000, 3000, 6000};
  for (int i = 0; i < 26; ++i)
  {
    Row row{};
    // From index 8 the parameters come in bands of four (bypass, gain, frequency, Q), and indices
    // from kBypass on are switches. For example, i = 14 gives (14 − 8) % 4 = 2, a frequency, whose
    // default kBandFreqs[1] = 1000 Hz.
    if (i < 8)
      row = kTable[i];
    else if (i >= kBypass || (i - 8) % 4 == 0)
      row = {"bool", 0, 1, 0, 1, 0, ""};
    else if ((i - 8) % 4 == 1)
      row = {"float", -18, 18, 0, 0.5, 0, "dB"};
    else if ((i - 8) % 4 == 2)
      row = {"float", 20, 20000, kBandFreqs[(i - 8) / 4], 0.1, 1, "Hz"};
    else
      row = {"float", 0.5, 5, 1, 0.1, 0, ""};
    const auto description = nlohmann::json::parse(ParseCall(scripts[static_cast<std::size_t>(i)]).payload.value());
    EXPECT_EQ(description["id"], i);
    EXPECT_EQ(description["name"], mHost->GetParameterName(i));
    EXPECT_EQ(description["type"], row.type) << i;
    EXPECT_EQ(description["min"], row.min) << i;
    EXPECT_EQ(description["max"], row.max) << i;
    EXPECT_EQ(description["default"], row.def) << i;
    // Steps such as 0.1 do not round-trip exactly through the text, so they are compared with a
    // tolerance rather than for equality.
    EXPECT_NEAR(description["step"].get<double>(), row.step, 1e-12) << i;
    EXPECT_EQ(description["rate"], "control");
    EXPECT_EQ(description["displayType"], row.displayType) << i;
    EXPECT_EQ(description["label"], row.label) << i;
  }
  // The raw text is checked too, because parsing hides the six-decimal form and the ", "
  // separator.
  EXPECT_NE(ParseCall(scripts[kPreEqBand1Gain]).payload->find(R"("min":-18.000000, )"), std::string::npos);
  EXPECT_NE(ParseCall(scripts[kPreEqBand1Gain]).payload->find(R"("step":0.500000, )"), std::string::npos);

  // An empty payload: size 1 and an empty text.
  mView->Clear();
  PlugOf(*mHost).SendArbitraryMsgFromDelegate(kMsgTagUserPresetList, 0, nullptr);
  // A null payload with size 0 still produces a call: no base64 text, so the length field is 0 + 1
  // = 1.
  EXPECT_EQ(mView->Scripts(), std::vector<std::string>{R"(SAMFD(200, 1, ""))"});
}

TEST_F(EditorOpenTest, PlugInformation)
{
  const Opening opening = CheckOpening(*mView);
  std::vector<std::string> keys;
  // nlohmann::json objects iterate their keys in sorted order, so this list is alphabetical
  // whatever order the text used.
  for (const auto& [key, value] : opening.info.items())
    keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"buildDate", "copyright", "dark", "factoryPresets", "height",
                                            "manufacturer", "name", "trackname", "version", "width"}));
  // The text itself has the keys in that order, without white space.
  EXPECT_EQ(opening.infoText, opening.info.dump());
  // rfind with position 0 acts as a starts-with test.
  EXPECT_EQ(opening.infoText.rfind(R"({"buildDate":")", 0), 0u);
  // The compiler's date form: "Apr 16 2024", "Apr  6 2024".
  const std::string date = opening.info["buildDate"];
  // The month abbreviation, a space, a day padded with a space to two characters, a space and a
  // four-digit year make exactly 11 characters.
  ASSERT_EQ(date.size(), 11u);
  EXPECT_NE(std::string("JanFebMarAprMayJunJulAugSepOctNovDec").find(date.substr(0, 3)), std::string::npos);
  EXPECT_TRUE(date[3] == ' ' && date[6] == ' ' && (date[4] == ' ' || std::isdigit(date[4])) &&
              std::isdigit(date[5]) && std::isdigit(date[7]) && std::isdigit(date[10]))
    << date;
  EXPECT_NE(opening.info["copyright"].get<std::string>().find("Tavrik"), std::string::npos);
  EXPECT_EQ(opening.info["dark"], 0);
  EXPECT_EQ(opening.info["factoryPresets"], nlohmann::json(std::vector<std::string>(std::begin(kFactoryPresets),
                                                                                      std::end(kFactoryPresets))));
  EXPECT_EQ(opening.info["height"], 720);
  EXPECT_EQ(opening.info["manufacturer"], "Tavrik");
  EXPECT_EQ(opening.info["name"], "TavrikLumeq");
  EXPECT_EQ(opening.info["trackname"], "");
  EXPECT_EQ(opening.info["version"], "1.1.0");
  EXPECT_EQ(opening.info["width"], 1080);
}

TEST_F(EditorOpenTest, InformationFollowsTheStateAtEachOpening)
{
  PostRequest(kMsgTagResizeEditor, R"({"x":1500,"y":1000})");
  // The resize reaches the view at once, yet the next opening's information still reports 1080 by
  // 720.
  ASSERT_EQ(mView->Width(), 1500);
  mHost->SetTrackName("Kick \xC3\xA9");
  mHost->CloseEditor();
  OpenEditor();
  const Opening opening = CheckOpening(*mView);
  EXPECT_EQ(opening.info["width"], 1080);
  EXPECT_EQ(opening.info["height"], 720);
  // The track name's UTF-8 bytes pass through the information text unchanged.
  EXPECT_EQ(opening.info["trackname"], "Kick \xC3\xA9");

  // A track name that is not UTF-8 neither throws nor stops the opening.
  mHost->SetTrackName("bad \xFF");
  mHost->CloseEditor();
  OpenEditor();
  // The one invalid byte is replaced by the three-byte sequence the test expects instead of
  // aborting the opening.
  EXPECT_EQ(CheckOpening(*mView).info["trackname"], "bad \xEF\xBF\xBD");
}

// Not a fixture test, because the preferences file must exist before the host is made and reads
// it.
TEST(EditorOpenColourMode, ColourModeIsSentAsHeld)
{
  ConfigHome home;
  std::filesystem::create_directories(home.SettingsFolder());
  std::ofstream(home.SettingsFolder() / "preferences.json") << R"({"dark":7})";
  auto host = MakeHost();
  iplug::RecordingWebView view;
  host->OpenEditor(view);
  host->EditorContentLoaded(true);
  // The stored mode of 7 is reported unchanged, with no clamping to the values the page sends.
  EXPECT_EQ(CheckOpening(view).info["dark"], 7);
  host->CloseEditor();
}

TEST_F(EditorOpenTest, UserPresetFileNamesThatAreNotUtf8DoNotStopTheOpening)
{
  // Where file names are UTF-16 a single Latin-1 byte cannot be written as a name, so the test has
  // nothing to check there.
  if (!tl_test::kFileNamesAreBytes)
    GTEST_SKIP() << "file names are UTF-16 here";
  std::ofstream(mHome.SettingsFolder() / "Caf\xE9.fxp") << "x";
  mHost->CloseEditor();
  OpenEditor();
  EXPECT_EQ(CheckOpening(*mView).list, "[\"Caf\xEF\xBF\xBD\"]");
}

TEST_F(EditorOpenTest, AnalyserFrame)
{
  mView->Clear();
  mHost->TickTimer();
  ASSERT_EQ(mView->Scripts().size(), 1u);
  const PageCall frameCall = ParseCall(mView->Scripts()[0]);
  EXPECT_EQ(frameCall.function, "SAMFD");
  // The frame uses tag 90 with the same length-plus-one rule as the opening's messages.
  EXPECT_EQ(frameCall.numbers, (std::vector<std::string>{"90", std::to_string(frameCall.base64.size() + 1)}));
  const std::string text = frameCall.payload.value();
  const auto frame = nlohmann::json::parse(text);
  // Comparing the dump with the received text proves the frame is sent compact and with its keys
  // sorted.
  EXPECT_EQ(frame.dump(), text);

  std::vector<std::string> keys;
  for (const auto& [key, value] : frame.items())
  {
    keys.push_back(key);
    EXPECT_EQ(value.size(), 256u) << key;
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"eq", "filters", "freqs", "raw", "smooth"}));
  // The grid spans three decades over 255 steps, so each decade takes 85 points: index 85 falls on
  // 200 Hz and index 170 on 2000 Hz.
  const std::pair<int, double> anchors[] = {{0, 20.0}, {85, 200.0}, {170, 2000.0}, {255, 20000.0}};
  for (const auto& [index, hz] : anchors)
    EXPECT_NEAR(frame["freqs"][static_cast<std::size_t>(index)].get<double>(), hz, hz * 1e-9) << index;
  // Nothing analysed yet: the spectra sit at their floor, written as a double.
  EXPECT_EQ(frame["raw"][0], -120.0);
  // nlohmann::json writes a whole double with ".0", so this text shows the floor goes out as a
  // double and not as an integer.
  EXPECT_NE(text.find("\"raw\":[-120.0,-120.0,"), std::string::npos);

  // The frequency list is the same on every tick.
  mView->Clear();
  mHost->TickTimer();
  const auto again = nlohmann::json::parse(ParseCall(mView->Scripts().at(0)).payload.value());
  // Only "freqs" is required to stay the same between ticks; the spectra may change.
  EXPECT_EQ(again["freqs"], frame["freqs"]);
}

}  // namespace
