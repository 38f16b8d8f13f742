/*
 * Checks how the plug-in saves and restores its state. A saved state is a 4-byte length followed
 * by compact JSON text whose keys are sorted and which lists every parameter by name. Restoring
 * matches entries by exact name, rounds stepped values and clamps every value. It refuses the
 * whole state, returning -1 with no change and no replay, when an entry has the wrong shape or the
 * text does not parse. A bare list of 26 doubles is also accepted, and every successful restore
 * replays all parameters into the engine and the Delta flag.
 */
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine_settings.h"
#include "plugin_test_support.h"

namespace {

using iplug::IByteChunk;

// PutStr writes a 4-byte length and then the text's bytes.
IByteChunk StateChunk(const std::string& text)
{
  IByteChunk chunk;
  chunk.PutStr(text);
  return chunk;
}

std::string StateText(const IByteChunk& chunk, int startPos = 0)
{
  std::string text;
  chunk.GetStr(text, startPos);
  return text;
}

// Writes the doubles' raw bytes one after another, with no length in front; 26 values make 208
// bytes.
IByteChunk PlainList(const std::vector<double>& values)
{
  IByteChunk chunk;
  for (const double v : values)
    chunk.Put(&v);
  return chunk;
}

class StateTest : public OpenedPluginTest
{
protected:
  double Value(int idx) { return mHost->GetParameterValue(idx); }
  void SetValue(int idx, double v) { Plug().GetParam(idx)->Set(v); }
  // Read through the host, so the values come back in the host's units, one per parameter in index
  // order.
  std::vector<double> Values()
  {
    std::vector<double> v;
    for (int i = 0; i < kNumParams; ++i)
      v.push_back(Value(i));
    return v;
  }
};

TEST_F(StateTest, DefaultStateIsCompactSortedJson)
{
  IByteChunk chunk;
  EXPECT_TRUE(Plug().SerializeState(chunk));
  const std::string text = StateText(chunk);
  int32_t length = 0;
  // The length word at offset 0 must match the text that GetStr read, and the chunk must hold
  // nothing after the text.
  chunk.Get(&length, 0);
  EXPECT_EQ(static_cast<std::size_t>(length), text.size());
  EXPECT_EQ(chunk.Size(), 4 + length);

  const std::string begin =
    R"({"params":[{"name":"Average num bins","value":10.0},{"name":"Lower limit","value":50.0})";
  const std::string end = R"({"name":"Delta","value":0.0}],"version":"1.1.0"})";
  EXPECT_EQ(text.substr(0, begin.size()), begin);
  EXPECT_EQ(text.substr(text.size() - end.size()), end);
  EXPECT_NE(text.find(R"({"name":"Filters Q","value":8.0},{"name":"Attack","value":100.0})"), std::string::npos);
  // Compact, keys sorted: the library's own dump of the parsed text gives it back unchanged.
  EXPECT_EQ(nlohmann::json::parse(text).dump(), text);
  EXPECT_EQ(nlohmann::json::parse(text)["params"].size(), 26u);
}

TEST_F(StateTest, RoundTripReturnsTheEndOfTheText)
{
  const double values[] = {33, 123.456, 7777.7, 42, 3.3, 555.5, 4321, 12, 1, -6.5, 50.000114, 0.999999, 0,
                           17.5, 200.120226, 4.9, 1, 0, 3000.005118, 0.5, 0, 18, 19999.9, 5, 1, 1};
  for (int i = 0; i < kNumParams; ++i)
    SetValue(i, values[i]);
  const std::vector<double> saved = Values();

  IByteChunk chunk;
  const uint8_t junk[3] = {1, 2, 3};
  chunk.PutBytes(junk, 3);
  Plug().SerializeState(chunk);
  // 3 junk bytes plus the 4-byte length are subtracted, so n is the length of the text.
  const int n = chunk.Size() - 7;

  auto other = MakeHost();
  // The restore starts after the junk and returns the position just past the text (3 + 4 + n), so
  // a caller can read whatever follows.
  EXPECT_EQ(PlugOf(*other).UnserializeState(chunk, 3), 3 + 4 + n);
  for (int i = 0; i < kNumParams; ++i)
    EXPECT_EQ(other->GetParameterValue(i), saved[static_cast<std::size_t>(i)]) << i;
  // The restore replays every value into the engine and the Delta flag.
  EXPECT_EQ(PlugOf(*other).GetEngine().GetAveragingBins(), 33);
  EXPECT_EQ(PlugOf(*other).GetEngine().GetPreEqFreq(0), 50);
  // Delta is the last parameter, and values[25] is 1.
  EXPECT_TRUE(PlugOf(*other).GetDelta());
}

struct EntryCase
{
  const char* what;
  std::string json;
  int idx;
  double expected;
};

TEST_F(StateTest, EntriesAreMatchedByNameSteppedAndClamped)
{
  // Attack 5 is clamped up to 10, and 10.4 bins is rounded to 10. Name matching counts case and
  // spaces, so "attack" and "Attack " leave the 500 marker in place, and the unknown entry's
  // string value is never checked. Between two Attack entries the later one wins. Extra keys,
  // another version and the order of keys do not matter. Gain -100 is clamped to -18. Upper limit
  // is not stepped, so it keeps 1234.56. A null root, an empty object or empty or null params
  // still count as a state.
  const EntryCase cases[] = {
    {"clamped", R"({"params":[{"name":"Attack","value":5}],"version":"1.1.0"})", kAttack, 10},
    {"stepped", R"({"params":[{"name":"Average num bins","value":10.4}]})", kAverageBins, 10},
    {"case counts", R"({"params":[{"name":"attack","value":100}]})", kAttack, 500},
    {"later wins", R"({"params":[{"name":"Attack","value":200},{"name":"Attack","value":300}]})", kAttack, 300},
    {"other version and keys", R"({"extra":[1,{}],"params":[{"name":"Attack","value":250}],"version":"0.1"})",
     kAttack, 250},
    {"integer", R"({"params":[{"value":-100,"name":"Pre Eq Band 2 Gain"}]})", kPreEqBand2Gain, -18},
    {"between steps", R"({"params":[{"name":"Upper limit","value":1234.56}]})", kUpperLimit, 1234.56},
    {"unknown names are not read", R"({"params":[{"name":"Attack ","value":"x"},{"name":"Release","value":222}]})",
     kRelease, 222},
    {"null root", "null", kAttack, 500},
    {"empty object", "{}", kAttack, 500},
    {"empty params", R"({"params":[]})", kAttack, 500},
    {"null params", R"({"params":null})", kAttack, 500},
    {"empty params object", R"({"params":{}})", kAttack, 500},
  };
  for (const EntryCase& c : cases)
  {
    SCOPED_TRACE(c.what);
    Plug().DefaultParamValues();
    // Every case starts from the defaults with Attack at 500, so an Attack of 500 afterwards means
    // no entry touched it.
    SetValue(kAttack, 500);
    const IByteChunk chunk = StateChunk(c.json);
    // Parsed JSON is never read as raw doubles: the end is always that of the text.
    EXPECT_EQ(Plug().UnserializeState(chunk, 0), chunk.Size());
    EXPECT_DOUBLE_EQ(Value(c.idx), c.expected);
    EXPECT_DOUBLE_EQ(Value(kAverageBins), 10);  // the first eight bytes were not taken as a value
  }
}

// We never write such a state: it is damaged, and applying part of it would
// leave a mix of two settings.
TEST_F(StateTest, StatesWithAnEntryOfTheWrongShapeOrTypeAreRefusedWhole)
{
  const char* const texts[] = {
    R"({"params":[{"name":"Release","value":222},{"name":"Attack","value":"100"}]})",
    R"({"params":[{"name":"Release","value":222},{"name":"Attack","value":true}]})",
    R"({"params":[{"name":"Release","value":222},{"name":"Attack","value":null}]})",
    R"({"params":[{"name":"Release","value":222},{"name":"Attack","value":[1]}]})",
    R"({"params":[{"name":"Release","value":222},{"name":"Attack"}]})",
    R"({"params":[{"name":"Release","value":222},{"value":3}]})",
    R"({"params":[{"name":"Release","value":222},{"name":5,"value":1}]})",
    R"({"params":[{"name":"Release","value":222},7]})",
    R"({"params":[{"name":"Release","value":222},null]})",
    R"({"params":[{"name":"Release","value":222},[]]})",
    R"({"params":{"name":"Release","value":222}})",
    R"({"params":3})",
    R"({"params":"Release"})",
    R"([{"name":"Release","value":222}])",
    "12",
    R"("text")",
  };
  for (const char* text : texts)
  {
    SCOPED_TRACE(text);
    Plug().DefaultParamValues();
    SetValue(kAttack, 500);
    SetValue(kNumFilters, 42);  // behind the engine's back: a replay would pass it on
    const std::vector<double> before = Values();
    // Each text has a known entry (Release 222) first; refusing the whole state means even that
    // entry is not applied.
    EXPECT_EQ(Plug().UnserializeState(StateChunk(text), 0), -1);
    EXPECT_EQ(Values(), before);
    // No replay took place, so the engine still has its own filter count rather than the 42 set
    // behind its back.
    EXPECT_NE(Plug().GetEngine().GetNumFilters(), 42);
  }
}

TEST_F(StateTest, EveryRestoreReplaysAllParameters)
{
  for (const char* json : {"null", "{}", R"({"params":[]})", R"({"params":[{"name":"x","value":1}]})"})
  {
    SCOPED_TRACE(json);
    // Values set behind the engine's back reach it only through the replay.
    SetValue(kNumFilters, 42);
    SetValue(kPreEqBand4Freq, 777.7);
    SetValue(kDelta, 1);
    // These states hold nothing that applies, yet the restore still succeeds and passes the stored
    // values on.
    EXPECT_GE(Plug().UnserializeState(StateChunk(json), 0), 1);
    EXPECT_EQ(Plug().GetEngine().GetNumFilters(), 42);
    EXPECT_EQ(Plug().GetEngine().GetPreEqFreq(3), 777);
    EXPECT_TRUE(Plug().GetDelta());
    // Reset after the checks so the next state starts from the defaults.
    Plug().DefaultParamValues();
  }
}

TEST_F(StateTest, TextThatDoesNotParseIsRefusedEvenWithRoomForAPlainList)
{
  // 1e999 lies beyond the range of a double. The list also covers trailing text, a comment and
  // bytes that are not UTF-8.
  const char* const texts[] = {"1e999", R"({"params":[{"name":"Attack","value":1e999}]})", "{not json",
                               R"({"params":[]} trailing)", "/* comment */ {}", "\xff\xfe{}", "{\"a\":\"\xc3\x28\"}"};
  for (const char* text : texts)
  {
    SCOPED_TRACE(text);
    Plug().DefaultParamValues();
    SetValue(kAttack, 321);
    const std::vector<double> before = Values();
    IByteChunk chunk = StateChunk(text);
    EXPECT_EQ(Plug().UnserializeState(chunk, 0), -1);
    // Room for 26 doubles behind the length: the text's bytes are still not read as numbers.
    chunk.Resize(208);
    // Padding to 208 bytes does not make the text readable as a bare list: a failed parse stays a
    // refusal.
    EXPECT_EQ(Plug().UnserializeState(chunk, 0), -1);
    EXPECT_EQ(Values(), before);
  }
}

TEST_F(StateTest, PlainListsAndTheirPositions)
{
  std::vector<double> values(kNumParams);
  for (int i = 0; i < kNumParams; ++i)
    values[static_cast<std::size_t>(i)] = Plug().GetParam(i)->GetMin();
  values[kAverageBins] = 7;
  values[kAttack] = Plug().GetParam(kAttack)->GetMax();
  // A bare list is stepped and clamped like JSON entries: each minimum stays as it is (Lower limit
  // 20, band gain -18), and the maximum Attack is kept.
  values[kNumFilters] = 10.4;  // between steps: rounded
  IByteChunk chunk;
  // The five bytes in front test a start position other than 0.
  chunk.PutBytes("abcde", 5);
  const IByteChunk plain = PlainList(values);
  chunk.PutChunk(&plain);
  const int32_t bypassWord = 1;
  chunk.Put(&bypassWord);  // something that follows, as in a VST3 stream

  // The restore takes exactly 26 doubles after the start and leaves the trailing int32 for the
  // caller.
  EXPECT_EQ(Plug().UnserializeState(chunk, 5), 5 + 208);
  EXPECT_EQ(Value(kAverageBins), 7);
  EXPECT_EQ(Value(kLowerLimit), 20);
  EXPECT_EQ(Value(kPreEqBand1Gain), -18);
  EXPECT_EQ(Value(kAttack), Plug().GetParam(kAttack)->GetMax());
  EXPECT_EQ(Value(kNumFilters), 10);
  EXPECT_EQ(Plug().GetEngine().GetAveragingBins(), 7);
}

TEST_F(StateTest, ChunksWithoutAStateFail)
{
  const IByteChunk empty;
  EXPECT_EQ(Plug().UnserializeState(empty, 0), -1);
  // Three bytes are too few for a length word.
  const IByteChunk three(reinterpret_cast<const uint8_t*>("abc"), 3);
  EXPECT_EQ(Plug().UnserializeState(three, 0), -1);
  IByteChunk state;
  Plug().SerializeState(state);
  // Starting two bytes before the end, or at a negative position, leaves no whole length word to
  // read.
  EXPECT_EQ(Plug().UnserializeState(state, state.Size() - 2), -1);
  EXPECT_EQ(Plug().UnserializeState(state, -4), -1);
  const IByteChunk zeros = PlainList({0.0});  // a length of 0 and four more bytes: no value to read
  const IByteChunk four(zeros.GetData(), 4);
  EXPECT_EQ(Plug().UnserializeState(four, 0), -1);
}

TEST_F(StateTest, StateCutShortIsRefusedWithoutAReplay)
{
  SetValue(kAttack, 432);
  IByteChunk full;
  Plug().SerializeState(full);
  // The state must be larger than 400 bytes, so every cut size below is a real truncation of the
  // text.
  ASSERT_GT(full.Size(), 400);
  // 300 bytes hold a whole plain list, which must not be read from the JSON bytes.
  for (const int size : {full.Size() - 1, 300, 208, 100, 5})
  {
    SCOPED_TRACE(size);
    Plug().DefaultParamValues();
    SetValue(kNumFilters, 42);  // behind the engine's back: a replay would pass it on
    const std::vector<double> before = Values();
    // Each cut holds less text than its length word promises. Sizes of 300 and 208 have room for a
    // bare list and are still refused.
    EXPECT_EQ(Plug().UnserializeState(IByteChunk(full.GetData(), size), 0), -1);
    EXPECT_EQ(Values(), before);
    EXPECT_NE(Plug().GetEngine().GetNumFilters(), 42);
  }
}

}  // namespace
