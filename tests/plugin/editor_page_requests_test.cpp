/*
 * Sends page requests through the EditorTest fixture and checks what the plug-in does with them.
 * The requests load factory and user presets by name, save user presets as .fxp files in the
 * settings folder, set the colour mode and resize the editor. Each test starts after the opening's
 * calls are cleared, so the view holds only the scripts its own requests produce. Helpers pick the
 * user preset list answers and the value updates out of those scripts, and list the settings
 * folder. The last tests send malformed messages and bad tags and check that values, files, mode,
 * program and editor size all stay as they were.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "editor_test_support.h"
#include "engine/resonance_suppressor.h"
#include "plugin/editor_msg_tags.h"

namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Clears the opening's scripts and the received messages in SetUp, so counts and answers cover
// only the test's own requests.
class EditorRequestTest : public EditorTest
{
protected:
  void SetUp() override
  {
    EditorTest::SetUp();
    mView->Clear();
    received.clear();
  }

  // The user preset list answers among the recorded scripts.
  std::vector<std::string> ListAnswers() const
  {
    std::vector<std::string> lists;
    for (const PageCall& call : Calls())
      if (call.function == "SAMFD" && call.numbers.at(0) == "200")
        lists.push_back(call.payload.value_or("?"));
    return lists;
  }

  int CountValueCalls() const
  {
    int count = 0;
    for (const PageCall& call : Calls())
      count += call.function == "SPVFD" ? 1 : 0;
    return count;
  }

  std::vector<std::string> FilesInSettingsFolder() const
  {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(mHome.SettingsFolder()))
      names.push_back(tl_test::Utf8Of(entry.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
  }
};

// The page sends one byte per character; the framework decodes three bytes per
// four base64 characters, so a payload may carry trailing zeros or none.
TEST_F(EditorRequestTest, PayloadsArriveAsTheFrameworkDecodesThem)
{
  PostRequest(kMsgTagLoadFactoryPreset, "Fix the kick");
  PostRequest(kMsgTagLoadFactoryPreset, "Better bass");
  PostRequest(kMsgTagSetPreferences, R"({"dark":"2"})");
  PostRequest(kMsgTagSaveUserPreset, "");
  ASSERT_EQ(received.size(), 4u);
  // "Fix the kick" is 12 bytes, a whole number of three-byte groups, so it arrives with no
  // terminator; the array's std::end minus one drops the literal's own zero.
  EXPECT_EQ(received[0].data, std::vector<uint8_t>(std::begin("Fix the kick"), std::end("Fix the kick") - 1));
  // "Better bass" is 11 bytes, which pads to 12 when decoded, so the whole literal including its
  // zero is expected.
  EXPECT_EQ(received[1].data, std::vector<uint8_t>(std::begin("Better bass"), std::end("Better bass")));
  EXPECT_EQ(received[2].data.size(), 12u);
  EXPECT_EQ(received[3].data.size(), 0u);

  // Each one was understood: the unterminated name, the padded one, the
  // preference and the save under an empty name.
  EXPECT_EQ(mHost->GetProgram(), 2);
  EXPECT_EQ(PlugOf(*mHost).GetDarkMode(), 2);
  EXPECT_TRUE(fs::exists(mHome.SettingsFolder() / ".fxp"));
}

TEST_F(EditorRequestTest, FactoryPresetByName)
{
  PostRequest(kMsgTagLoadFactoryPreset, "Fix the kick");
  EXPECT_EQ(mHost->GetProgram(), 1);
  EXPECT_EQ(mHost->GetParameterValue(kAverageBins), 5);
  EXPECT_EQ(mHost->GetParameterValue(kLowerLimit), 30);
  EXPECT_EQ(mHost->GetParameterValue(kUpperLimit), 4000);
  EXPECT_EQ(mHost->GetParameterValue(kRelease), 500);
  EXPECT_DOUBLE_EQ(mHost->GetParameterValue(kPreEqBand1Freq), 50.000114);
  EXPECT_EQ(mHost->GetParameterValue(kPreEqBand2Gain), 12);
  EXPECT_EQ(PlugOf(*mHost).GetEngine().GetNumFilters(), 10);
  // A factory load sends one value update for each of the 26 parameters.
  EXPECT_EQ(CountValueCalls(), 26);

  // Not a slot name: nothing changes and nothing is sent.
  const std::vector<double> before = Values();
  // Matching is exact: case, surrounding spaces and the empty name all fail, and a failed name
  // sends no scripts.
  for (const char* name : {"empty", "Empty ", "fix the kick", "Fix the kick ", "", "Nope"})
  {
    mView->Clear();
    PostRequest(kMsgTagLoadFactoryPreset, name);
    EXPECT_EQ(Values(), before) << name;
    EXPECT_EQ(mHost->GetProgram(), 1) << name;
    EXPECT_TRUE(mView->Calls().empty()) << name;
  }
}

TEST_F(EditorRequestTest, EmptyResetsEveryParameterAndKeepsTheCurrentSlot)
{
  PostRequest(kMsgTagLoadFactoryPreset, "Better bass");
  // Delta and bypass are set by hand so the reset is shown to reach parameters that no factory
  // slot sets.
  mHost->SetParameterNormalized(kDelta, 1.0);
  mHost->SetParameterNormalized(kBypass, 1.0);
  ASSERT_TRUE(PlugOf(*mHost).GetDelta());
  mView->Clear();

  PostRequest(kMsgTagLoadFactoryPreset, "Empty");
  for (int i = 0; i < kNumParams; ++i)
    EXPECT_EQ(mHost->GetParameterValue(i), PlugOf(*mHost).GetParam(i)->GetDefault()) << i;
  EXPECT_FALSE(PlugOf(*mHost).GetDelta());
  // The engine follows the defaults: 20 filters and 10 averaging bins.
  EXPECT_EQ(PlugOf(*mHost).GetEngine().GetNumFilters(), 20);
  EXPECT_EQ(PlugOf(*mHost).GetEngine().GetAveragingBins(), 10);
  // "Empty" resets values but keeps program 2 from "Better bass".
  EXPECT_EQ(mHost->GetProgram(), 2);
  const std::vector<PageCall> calls = Calls();
  ASSERT_EQ(calls.size(), 26u);
  for (int i = 0; i < 26; ++i)
    EXPECT_EQ(calls[static_cast<std::size_t>(i)].numbers.at(0), std::to_string(i));
  // The same attack text as at opening, (100 − 10) / 990, shows the reset value is written like
  // the opening values.
  EXPECT_EQ(mView->Scripts()[kAttack], "SPVFD(5, 0.090909)");
}

TEST_F(EditorRequestTest, SaveWritesTheFileAndAnswersTheList)
{
  PostRequest(kMsgTagLoadFactoryPreset, "Fix the kick");
  mView->Clear();
  PostRequest(kMsgTagSaveUserPreset, "Mine");
  EXPECT_TRUE(fs::is_regular_file(mHome.SettingsFolder() / "Mine.fxp"));
  // A save answers the new list exactly once.
  EXPECT_EQ(ListAnswers(), std::vector<std::string>{R"(["Mine"])"});

  // Overwriting answers the same list; the file holds the new state.
  const std::string first = ReadText(mHome.SettingsFolder() / "Mine.fxp");
  mHost->SetParameterNormalized(kAttack, 0.75);
  mHost->TickTimer();
  mView->Clear();
  PostRequest(kMsgTagSaveUserPreset, "Mine");
  EXPECT_EQ(ListAnswers(), std::vector<std::string>{R"(["Mine"])"});
  // A raised attack must change the file's bytes, so the overwrite really wrote the new state.
  EXPECT_NE(ReadText(mHome.SettingsFolder() / "Mine.fxp"), first);

  // An empty name is the file ".fxp", listed as "".
  mView->Clear();
  PostRequest(kMsgTagSaveUserPreset, "");
  EXPECT_TRUE(fs::is_regular_file(mHome.SettingsFolder() / ".fxp"));
  ASSERT_EQ(ListAnswers().size(), 1u);
  const auto list = nlohmann::json::parse(ListAnswers()[0]);
  // The list now holds "Mine" and the empty name, two entries in an order not checked here.
  EXPECT_EQ(list.size(), 2u);
  EXPECT_NE(std::find(list.begin(), list.end(), ""), list.end());
}

TEST_F(EditorRequestTest, UserPresetRoundTrip)
{
  PostRequest(kMsgTagLoadFactoryPreset, "Fix the kick");
  PostRequest(kMsgTagSaveUserPreset, "Kick");
  PostRequest(kMsgTagLoadFactoryPreset, "Empty");
  // 1000 ms is the release default; "Fix the kick" sets 500, so the load below has to change it
  // back.
  ASSERT_EQ(mHost->GetParameterValue(kRelease), 1000);
  mView->Clear();

  PostRequest(kMsgTagLoadUserPreset, "Kick");
  EXPECT_EQ(mHost->GetParameterValue(kRelease), 500);
  EXPECT_EQ(mHost->GetParameterValue(kAverageBins), 5);
  // A user load may send more than one full set of updates; only whole sets of 26 are required.
  EXPECT_EQ(CountValueCalls() % 26, 0);
  EXPECT_GT(CountValueCalls(), 0);

  // A missing file changes nothing.
  const std::vector<double> before = Values();
  mView->Clear();
  PostRequest(kMsgTagLoadUserPreset, "Missing");
  EXPECT_EQ(Values(), before);
  // A load that finds no file sends nothing and changes no value.
  EXPECT_TRUE(mView->Calls().empty());
}

// Names are used as file names inside the settings folder only. A refused
// save writes nothing and still answers with the list.
TEST_F(EditorRequestTest, UserPresetNamesThatWouldLeaveTheFolderAreRefused)
{
  // The file a save of "../evil" would make if the name were allowed to leave the settings folder.
  const fs::path outside = mHome.Path() / "evil.fxp";
  // Parent and current folder names, both separators and control characters are each refused.
  for (const char* name : {"../evil", "..", ".", "a/b", "a\\b", "tab\there", "\x7F"})
  {
    mView->Clear();
    PostRequest(kMsgTagSaveUserPreset, name);
    // Each refused save still answers once with the unchanged empty list.
    EXPECT_EQ(ListAnswers(), std::vector<std::string>{"[]"}) << name;
  }
  EXPECT_FALSE(fs::exists(outside));
  EXPECT_TRUE(FilesInSettingsFolder().empty());

  // Loading through such a name reads nothing outside the folder.
  PostRequest(kMsgTagLoadFactoryPreset, "Fix the kick");
  PostRequest(kMsgTagSaveUserPreset, "Kick");
  // A real preset is placed at the outside path, so a load that left the folder would change
  // values.
  fs::copy_file(mHome.SettingsFolder() / "Kick.fxp", outside);
  PostRequest(kMsgTagLoadFactoryPreset, "Empty");
  const std::vector<double> before = Values();
  PostRequest(kMsgTagLoadUserPreset, "../evil");
  EXPECT_EQ(Values(), before);
}

// Names travel as UTF-8 both ways: a typed name becomes a file of exactly its
// bytes, the list carries it back unchanged, and choosing it loads that file;
// a file the user named in UTF-8 is listed and loads too.
TEST_F(EditorRequestTest, NamesBeyondAsciiAreSavedListedAndLoadedAsUtf8)
{
  const struct
  {
    std::string name;
    double attackMs;
  } presets[] = {
    {"Caf\xC3\xA9", 200},                                 // Café
    {"Gr\xC3\xBCn", 300},                                 // Grün
    {"Stra\xC3\x9F" "e", 400},                            // Straße
    {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", 500},      // 日本語
  };
  for (const auto& preset : presets)
  {
    // Normalised attack for a time in ms, for example (200 − 10) / 990 for 200 ms.
    mHost->SetParameterNormalized(kAttack, (preset.attackMs - 10.0) / 990.0);
    PostRequest(kMsgTagSaveUserPreset, preset.name);
  }
  const std::string userNamed = "Se\xC3\xB1" "al \xF0\x9F\x8E\xB8";  // Señal 🎸, named by hand
  // A copy of the first preset's file, so loading the hand-named file must give its 200 ms attack.
  fs::copy_file(mHome.SettingsFolder() / tl_test::PathOf("Caf\xC3\xA9.fxp"),
                mHome.SettingsFolder() / tl_test::PathOf(userNamed + ".fxp"));

  std::vector<std::string> names = {userNamed};
  for (const auto& preset : presets)
    names.push_back(preset.name);
  std::vector<std::string> files;
  for (const std::string& name : names)
    files.push_back(name + ".fxp");
  std::sort(files.begin(), files.end());
  EXPECT_EQ(FilesInSettingsFolder(), files);

  mHost->CloseEditor();
  // Reopening makes the plug-in scan the folder again; that scan is the only list answer.
  OpenEditor();
  ASSERT_EQ(ListAnswers().size(), 1u);
  std::vector<std::string> listed = nlohmann::json::parse(ListAnswers()[0]).get<std::vector<std::string>>();
  // The list order is not part of the contract, so both sides are sorted before comparing.
  std::sort(listed.begin(), listed.end());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(listed, names);

  // Loading "Empty" before each load sets attack back to 100 ms, so a load that read nothing would
  // show.
  PostRequest(kMsgTagLoadFactoryPreset, "Empty");
  PostRequest(kMsgTagLoadUserPreset, userNamed);
  EXPECT_EQ(mHost->GetParameterValue(kAttack), 200);
  for (const auto& preset : presets)
  {
    PostRequest(kMsgTagLoadFactoryPreset, "Empty");
    PostRequest(kMsgTagLoadUserPreset, preset.name);
    EXPECT_DOUBLE_EQ(mHost->GetParameterValue(kAttack), preset.attackMs) << preset.name;
  }
}

// No page of ours sends bytes that are not UTF-8; should such a name arrive it
// is read as Latin-1, so the file name is still UTF-8 and the page can list it
// and choose it.
TEST_F(EditorRequestTest, NamesThatAreNotUtf8AreReadAsLatin1)
{
  PostRequest(kMsgTagLoadFactoryPreset, "Fix the kick");
  mView->Clear();
  PostRequest(kMsgTagSaveUserPreset, "Caf\xE9");
  // The single Latin-1 byte becomes its two-byte UTF-8 form in the file name.
  EXPECT_TRUE(fs::is_regular_file(mHome.SettingsFolder() / tl_test::PathOf("Caf\xC3\xA9.fxp")));
  EXPECT_EQ(ListAnswers(), std::vector<std::string>{"[\"Caf\xC3\xA9\"]"});

  PostRequest(kMsgTagLoadFactoryPreset, "Empty");
  PostRequest(kMsgTagLoadUserPreset, "Caf\xC3\xA9");
  // Loading by the UTF-8 form of the name reads the file saved from the Latin-1 request.
  EXPECT_EQ(mHost->GetParameterValue(kRelease), 500);
}

TEST_F(EditorRequestTest, ColourMode)
{
  const fs::path file = mHome.SettingsFolder() / "preferences.json";
  PostRequest(kMsgTagSetPreferences, R"({"dark":"2"})");
  EXPECT_EQ(PlugOf(*mHost).GetDarkMode(), 2);
  // The string "2" is stored as the number 2.
  EXPECT_EQ(ReadText(file), R"({"dark":2})");

  PostRequest(kMsgTagSetPreferences, R"({"dark":"x"})");
  // A string that is not a number gives mode 0, and that mode is written too.
  EXPECT_EQ(PlugOf(*mHost).GetDarkMode(), 0);
  EXPECT_EQ(ReadText(file), R"({"dark":0})");

  // No string "dark": the mode stays and the file is not written.
  PostRequest(kMsgTagSetPreferences, R"({"dark":"1"})");
  // A numeric, missing, null or non-object "dark" and texts that are not JSON all leave mode 1 and
  // the file as they were.
  for (const char* text : {R"({"dark":2})", R"({"mode":"2"})", "[]", "not json", "", R"({"dark":null})"})
  {
    PostRequest(kMsgTagSetPreferences, text);
    EXPECT_EQ(PlugOf(*mHost).GetDarkMode(), 1) << text;
    EXPECT_EQ(ReadText(file), R"({"dark":1})") << text;
  }
  // Preference requests never send scripts back to the page.
  EXPECT_TRUE(mView->Calls().empty());
}

TEST_F(EditorRequestTest, Resize)
{
  PostRequest(kMsgTagResizeEditor, R"({"x":1080,"y":607.5})");
  EXPECT_EQ(mView->Width(), 1080);
  // A fractional size is truncated: 607.5 becomes 607.
  EXPECT_EQ(mView->Height(), 607);
  EXPECT_EQ(PlugOf(*mHost).GetEditorWidth(), 1080);
  EXPECT_EQ(PlugOf(*mHost).GetEditorHeight(), 607);

  mView->Clear();
  // A missing x, a string x, an oversized number, an array and text that is not JSON are each
  // ignored.
  for (const char* text : {R"({"y":600})", R"({"x":"900","y":600})", R"({"x":1e300,"y":600})", "[900,600]", "x"})
    PostRequest(kMsgTagResizeEditor, text);
  EXPECT_TRUE(mView->Calls().empty());
  EXPECT_EQ(mView->Width(), 1080);
  EXPECT_EQ(mView->Height(), 607);
}

TEST_F(EditorRequestTest, OtherTagsDoNothingAndEveryRequestAnswersTrue)
{
  TavrikLumeq& plug = PlugOf(*mHost);
  const std::vector<double> before = Values();
  // OnMessage returns true for every tag, size and data, including null data and a negative size.
  EXPECT_TRUE(plug.OnMessage(5, -1, 3, "abc"));
  EXPECT_TRUE(plug.OnMessage(0, 7, 0, nullptr));
  EXPECT_TRUE(plug.OnMessage(-2, -1, 2, "[]"));
  EXPECT_TRUE(plug.OnMessage(kMsgTagLoadFactoryPreset, 12345, 5, "Nope!"));
  EXPECT_TRUE(plug.OnMessage(kMsgTagLoadUserPreset, -1, 0, nullptr));
  EXPECT_TRUE(plug.OnMessage(kMsgTagResizeEditor, -1, -4, "{}"));
  EXPECT_TRUE(plug.OnMessage(kMsgTagSetPreferences, -1, 1, "{"));
  EXPECT_EQ(Values(), before);
  EXPECT_TRUE(mView->Calls().empty());
  EXPECT_TRUE(FilesInSettingsFolder().empty());

  // The control tag has no effect anywhere.
  EXPECT_TRUE(plug.OnMessage(kMsgTagLoadFactoryPreset, 99, 12, "Fix the kick"));
  EXPECT_EQ(mHost->GetProgram(), 1);
}

// Messages the page never sends: each is dropped without effect, and none can
// end the process (this test also runs under the address sanitizer).
TEST_F(EditorRequestTest, MalformedPageMessagesHaveNoEffect)
{
  // Nesting 100000 levels deep, sent both as a whole message and inside preference and resize
  // payloads.
  const std::string nested = std::string(100000, '[') + std::string(100000, ']');
  const std::string cases[] = {
    "",
    "not json",
    "{",
    "null",
    "[]",
    "42",
    R"("SPVFUI")",
    "{}",
    R"({"msg":5})",
    R"({"msg":"NOPE"})",
    R"({"msg":"SSMFUI","data":"x"})",
    R"({"msg":"SPVFUI"})",
    R"({"msg":"SPVFUI","paramIdx":1})",
    R"({"msg":"SPVFUI","value":0.5})",
    R"({"msg":"SPVFUI","paramIdx":"1","value":0.5})",
    R"({"msg":"SPVFUI","paramIdx":1,"value":"0.5"})",
    R"({"msg":"SPVFUI","paramIdx":1,"value":null})",
    R"({"msg":"SPVFUI","paramIdx":1,"value":1e999})",
    R"({"msg":"SPVFUI","paramIdx":26,"value":0.5})",
    R"({"msg":"SPVFUI","paramIdx":-1,"value":0.5})",
    R"({"msg":"SPVFUI","paramIdx":1e300,"value":0.5})",
    R"({"msg":"SPVFUI","paramIdx":-9223372036854775809,"value":0.5})",
    R"({"msg":"SPVFUI","paramIdx":18446744073709551616,"value":0.5})",
    R"({"msg":"BPCFUI","paramIdx":99})",
    R"({"msg":"EPCFUI","paramIdx":-5})",
    R"({"msg":"BPCFUI","paramIdx":[1]})",
    R"({"msg":"SMMFUI","statusByte":999,"dataByte1":0,"dataByte2":0})",
    R"({"msg":"SAMFUI","msgTag":100})",
    R"({"msg":"SAMFUI","msgTag":100,"data":5})",
    R"({"msg":"SAMFUI","msgTag":100,"data":null})",
    R"({"msg":"SAMFUI","msgTag":100,"data":["RW1wdHk="]})",
    R"({"msg":"SAMFUI","msgTag":"100","data":"RW1wdHk="})",
    R"({"msg":"SAMFUI","data":"RW1wdHk="})",
    R"({"msg":"SAMFUI","msgTag":1e300,"data":"RW1wdHk="})",
    R"({"msg":"SAMFUI","msgTag":100,"ctrlTag":"x","data":"RW1wdHk="})",
    R"({"msg":"SAMFUI","msgTag":100,"data":"!!!!"})",
    SamfuiJSON(kMsgTagLoadFactoryPreset, std::string("Emp\0ty", 6)),
    SamfuiJSON(kMsgTagLoadUserPreset, "../../../../etc/passwd"),
    SamfuiJSON(kMsgTagLoadUserPreset, std::string(5000, 'a')),
    SamfuiJSON(kMsgTagSetPreferences, "not json"),
    SamfuiJSON(kMsgTagSetPreferences, R"({"dark":2})"),
    SamfuiJSON(kMsgTagSetPreferences, R"({"dark":["2"]})"),
    SamfuiJSON(kMsgTagSetPreferences, "{\"dark\":\"\xFF\"}"),
    SamfuiJSON(kMsgTagSetPreferences, nested),
    SamfuiJSON(kMsgTagResizeEditor, R"({"x":1e300,"y":600})"),
    SamfuiJSON(kMsgTagResizeEditor, R"({"x":-1e300,"y":-1e300})"),
    SamfuiJSON(kMsgTagResizeEditor, R"({"x":18446744073709551615,"y":600})"),
    SamfuiJSON(kMsgTagResizeEditor, R"({"x":"800","y":600})"),
    SamfuiJSON(kMsgTagResizeEditor, R"({"x":null,"y":600})"),
    SamfuiJSON(kMsgTagResizeEditor, R"({"x":800})"),
    SamfuiJSON(kMsgTagResizeEditor, nested),
    SamfuiJSON(5, "anything"),
    nested,
    "{\"msg\":\"SPVFUI\",\"paramIdx\":1,\"value\":0.5,\"x\":\"\xC3\"}",
  };
  const std::vector<double> before = Values();
  const int darkBefore = PlugOf(*mHost).GetDarkMode();
  const int programBefore = mHost->GetProgram();
  for (const std::string& json : cases)
  {
    Post(json);
    // Only the first 120 characters are printed, so a failure on the nested case stays readable.
    EXPECT_EQ(Values(), before) << json.substr(0, 120);
    EXPECT_TRUE(mView->Calls().empty()) << json.substr(0, 120);
  }
  // A timer tick after the cases shows that no dropped message left work queued.
  mHost->TickTimer();
  EXPECT_EQ(Values(), before);
  EXPECT_EQ(PlugOf(*mHost).GetDarkMode(), darkBefore);
  EXPECT_EQ(mHost->GetProgram(), programBefore);
  // The editor keeps its 1080 by 720 size.
  EXPECT_EQ(PlugOf(*mHost).GetEditorWidth(), 1080);
  EXPECT_EQ(PlugOf(*mHost).GetEditorHeight(), 720);
  EXPECT_TRUE(FilesInSettingsFolder().empty());
  // The path-walking load name created no folder above the settings folder.
  EXPECT_FALSE(fs::exists(mHome.Path() / "etc"));
}

}  // namespace
