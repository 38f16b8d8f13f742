// Damaged states at every entry point a host restores through: refused with
// every parameter, the engine, the programs and the host bypass as they were;
// every state we write and every factory preset still loads bit for bit.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "load_target.h"

namespace {

using iplug::HostInterface;
using iplug::IByteChunk;

// What a host hands back, and where the state lies inside it.
struct Wrapped
{
  IByteChunk bytes;
  // Byte offset at which the state's own bytes begin inside bytes, so damage can be aimed at them.
  int statePos = 0;
};

Wrapped StateAlone(const IByteChunk& state) { return {state, 0}; }

Wrapped InProgramChunk(const IByteChunk& state)
{
  Wrapped w;
  w.bytes.PutBytes("tffp\0\0\1\0", 8);
  // The state begins right after the 8-byte header.
  w.statePos = w.bytes.Size();
  w.bytes.PutChunk(&state);
  return w;
}

Wrapped InVst3Stream(const IByteChunk& state)
{
  Wrapped w{state, 0};
  // A zero bypass word is appended after the state, which still starts at offset 0.
  const int32_t bypass = 0;
  w.bytes.Put(&bypass);
  return w;
}

// The factory programs of a fresh instance with the state in program 4, the current one.
Wrapped InBank(const IByteChunk& state)
{
  // Program 4 holds the state and is also written as the current program, so loading the bank
  // makes its values the active ones.
  constexpr int kStateSlot = 4;
  const auto source = MakeHost();
  Wrapped w;
  w.bytes.PutBytes("tffp\0\0\1\0", 8);
  for (int i = 0; i < source->NPrograms(); ++i)
  {
    w.bytes.PutStr(source->GetProgramName(i));
    const uint8_t filled = 1;
    w.bytes.Put(&filled);
    // The offset is taken after the name and the filled byte, where program 4's chunk begins.
    if (i == kStateSlot)
      w.statePos = w.bytes.Size();
    const IByteChunk& chunk = i == kStateSlot ? state : source->Plug().GetPreset(i)->mChunk;
    w.bytes.PutChunk(&chunk);
  }
  // The current-program word follows the last program.
  const int32_t current = kStateSlot;
  w.bytes.Put(&current);
  return w;
}

struct EntryPoint
{
  const char* what;
  bool (*load)(HostInterface& host, const IByteChunk& bytes);
  // Each entry pairs a setter with the framing that setter expects; tests wrap a state, then load
  // it through the setter.
  Wrapped (*wrap)(const IByteChunk& state);
};

// Every test below loops over these four restore paths, so each damage case is tried at all of
// them.
const EntryPoint kEntryPoints[] = {
  {"state chunk", [](HostInterface& h, const IByteChunk& c) { return h.SetStateChunk(c); }, StateAlone},
  {"VST2 program chunk", [](HostInterface& h, const IByteChunk& c) { return h.SetProgramChunk(c); }, InProgramChunk},
  {"VST2 bank chunk", [](HostInterface& h, const IByteChunk& c) { return h.SetBankChunk(c); }, InBank},
  {"VST3 stream", [](HostInterface& h, const IByteChunk& c) { return h.SetVST3State(c); }, InVst3Stream},
};

class DamagedStateTest : public PluginTest
{
protected:
  void SetUp() override
  {
    // A user's own settings as we write them, and a factory program in the plain form.
    auto source = MakeHost();
    source->Open();
    source->SetProgram(4);
    // Attack is set to 432 through its normalised form, so the JSON holds that value written as
    // 432.0.
    source->SetParameterNormalized(kAttack, source->Plug().GetParam(kAttack)->ToNormalized(432));
    ASSERT_TRUE(source->GetStateChunk(mJson));
    mPlain = source->Plug().GetPreset(7)->mChunk;
    // 208 bytes is 26 doubles of 8 bytes each.
    ASSERT_EQ(mPlain.Size(), 208);
  }

  static std::string TextOf(const IByteChunk& state)
  {
    std::string text;
    // The JSON state is read as one string starting at offset 0.
    state.GetStr(text, 0);
    return text;
  }

  static void ExpectRefused(const EntryPoint& entry, const IByteChunk& bytes)
  {
    // A fresh target for each case, so every refusal is checked against an untouched instance.
    LoadTarget target;
    EXPECT_FALSE(entry.load(target.Host(), bytes));
    target.ExpectUnchanged();
  }

  IByteChunk mJson;
  IByteChunk mPlain;
};

IByteChunk StateChunk(const std::string& text)
{
  IByteChunk chunk;
  chunk.PutStr(text);
  return chunk;
}

IByteChunk WithDouble(const IByteChunk& plain, int idx, double value)
{
  IByteChunk chunk = plain;
  // Parameter idx sits at byte 8 * idx of the plain list. For example, idx 3 occupies bytes 24 to
  // 31.
  std::memcpy(chunk.GetData() + 8 * idx, &value, 8);
  return chunk;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
  const std::size_t at = text.find(from);
  // Fails if the fragment is absent, so a case cannot quietly test the undamaged text.
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos)
    text.replace(at, from.size(), to);
  return text;
}

TEST_F(DamagedStateTest, JsonThatDoesNotParseOrReadsWrongIsRefused)
{
  const std::string text = TextOf(mJson);
  // The edited value must appear in exactly this form for the replacements below to find it.
  ASSERT_NE(text.find(R"({"name":"Attack","value":432.0})"), std::string::npos);
  const auto replaceByte = [&text](std::size_t pos, char to) {
    std::string damaged = text;
    damaged[pos] = to;
    return damaged;
  };
  const struct
  {
    const char* what;
    std::string text;
  } cases[] = {
    {"opening brace", replaceByte(0, ' ')},
    {"closing brace", replaceByte(text.size() - 1, ']')},
    {"a colon", replaceByte(text.find(':'), '=')},
    {"a quote", replaceByte(text.find('"'), '\'')},
    {"a comma", replaceByte(text.find(','), ';')},
    {"a bracket", replaceByte(text.find('['), '{')},
    {"a value as text", Replaced(text, R"("value":432.0)", R"("value":"432")")},
    {"a value true", Replaced(text, R"("value":432.0)", R"("value":true)")},
    {"an entry without its value", Replaced(text, R"(,"value":432.0)", "")},
    {"an entry without its name", Replaced(text, R"("name":"Attack",)", "")},
  };
  for (const EntryPoint& entry : kEntryPoints)
    for (const auto& c : cases)
    {
      SCOPED_TRACE(std::string(entry.what) + ": " + c.what);
      ExpectRefused(entry, entry.wrap(StateChunk(c.text)).bytes);
    }
}

TEST_F(DamagedStateTest, PlainListsWithValuesOutsideTheirRangesAreRefused)
{
  const double inf = std::numeric_limits<double>::infinity();
  const struct
  {
    const char* what;
    int idx;
    double value;
  } cases[] = {
    {"NaN", kAttack, std::numeric_limits<double>::quiet_NaN()},
    {"infinity", kRelease, inf},
    {"minus infinity", kFiltersQ, -inf},
    {"just above the maximum", kUpperLimit, std::nextafter(20000.0, inf)},
    {"just below the minimum", kPreEqBand4Gain, std::nextafter(-18.0, -inf)},
    {"Q of 0", kPreEqBand1Q, 0.0},
    {"switch at -1", kBypass, -1.0},
    {"switch at 2", kDelta, 2.0},
    {"whole number below the minimum", kAverageBins, 1.0},
  };
  for (const EntryPoint& entry : kEntryPoints)
    for (const auto& c : cases)
    {
      SCOPED_TRACE(std::string(entry.what) + ": " + c.what);
      ExpectRefused(entry, entry.wrap(WithDouble(mPlain, c.idx, c.value)).bytes);
    }
}

// Whether a plain list holds a value for every parameter that it can take.
bool IsValidPlainList(const IByteChunk& bytes, int pos, const iplug::IPluginBase& plug)
{
  for (int i = 0; i < kNumParams; ++i, pos += 8)
  {
    double value = 0;
    // Get returns a negative position when the chunk ends before the value.
    if (bytes.Get(&value, pos) < 0)
      return false;
    // Written as a negated range check so that NaN, which fails every comparison, counts as
    // invalid.
    if (!(value >= plug.GetParam(i)->GetMin() && value <= plug.GetParam(i)->GetMax()))
      return false;
  }
  return true;
}

TEST_F(DamagedStateTest, RandomSingleByteDamageIsRefusedUnlessTheStateStillReads)
{
  std::mt19937 random(23u);
  const auto reference = MakeHost();
  for (const EntryPoint& entry : kEntryPoints)
    for (const bool json : {true, false})
    {
      SCOPED_TRACE(std::string(entry.what) + (json ? ", JSON" : ", plain"));
      const Wrapped saved = entry.wrap(json ? mJson : mPlain);
      // The bytes that hold the values: the text behind the length, or the list.
      const int begin = saved.statePos + (json ? 4 : 0);
      const int end = saved.statePos + (json ? mJson.Size() : mPlain.Size());
      auto target = std::make_unique<LoadTarget>();
      for (int n = 0; n < 250; ++n)
      {
        // Three in four in the values' bytes, the others anywhere.
        const int pos = n % 4 ? std::uniform_int_distribution<int>(begin, end - 1)(random)
                              : std::uniform_int_distribution<int>(0, saved.bytes.Size() - 1)(random);
        IByteChunk damaged = saved.bytes;
        // XOR with 1 to 255, so the chosen byte always changes.
        damaged.GetData()[pos] ^= static_cast<uint8_t>(std::uniform_int_distribution<int>(1, 255)(random));
        SCOPED_TRACE(testing::Message() << "byte " << pos << " -> " << int{damaged.GetData()[pos]});

        // A refusal must leave the target unchanged. An acceptance passes only if the loaded bytes
        // still read as a valid state.
        if (!entry.load(target->Host(), damaged))
        {
          target->ExpectUnchanged();
          continue;
        }
        // Damage outside the values' bytes, such as the header, names or current-program word, may
        // be accepted without further checks.
        if (pos >= begin && pos < end)
        {
          std::string text;
          damaged.GetStr(text, saved.statePos);
          if (json)
            EXPECT_TRUE(nlohmann::json::accept(text)) << text;
          else
            EXPECT_TRUE(IsValidPlainList(damaged, saved.statePos, reference->Plug()));
        }
        // An accepted load changed the target, so the next case needs a fresh one.
        target = std::make_unique<LoadTarget>();
        // Stops at the first failure instead of repeating it for the remaining cases.
        if (HasFailure())
          return;
      }
    }
}

TEST_F(DamagedStateTest, RandomBuffersAreRefused)
{
  std::mt19937 random(4096u);
  for (const EntryPoint& entry : kEntryPoints)
  {
    SCOPED_TRACE(entry.what);
    LoadTarget target;
    for (int n = 0; n < 40; ++n)
    {
      IByteChunk buffer;
      for (int i = 0; i < 4096; ++i)
      {
        const auto byte = static_cast<uint8_t>(random());
        buffer.Put(&byte);
      }
      // Handed over as they are, and framed as the entry point frames a state.
      EXPECT_FALSE(entry.load(target.Host(), buffer)) << n;
      // Wrapping puts the random bytes where a state goes, so the frame is well formed and only
      // the state is at fault.
      EXPECT_FALSE(entry.load(target.Host(), entry.wrap(buffer).bytes)) << n;
      target.ExpectUnchanged();
      if (HasFailure())
        return;
    }
  }
}

// Random settings as a user leaves them, whole-number parameters on whole numbers.
std::vector<double> RandomSettings(std::mt19937& random, const iplug::IPluginBase& plug)
{
  std::vector<double> values;
  for (int i = 0; i < kNumParams; ++i)
  {
    const iplug::IParam& p = *plug.GetParam(i);
    // Drawn from -0.1 to 1.1 and then clamped, so the end values 0 and 1 each turn up about one
    // time in twelve.
    const double normalized = std::uniform_real_distribution<double>(-0.1, 1.1)(random);
    values.push_back(p.Constrain(p.FromNormalized(std::fmin(std::fmax(normalized, 0.0), 1.0))));
  }
  return values;
}

TEST_F(DamagedStateTest, EveryStateWeWriteAndEveryFactoryPresetLoadsBitForBit)
{
  std::mt19937 random(105u);
  auto writer = MakeHost();
  std::vector<std::pair<IByteChunk, std::vector<double>>> states;
  for (int n = 0; n < 20; ++n)
  {
    const std::vector<double> values = RandomSettings(random, writer->Plug());
    // Values are set on the parameters directly before the state is written.
    for (int i = 0; i < kNumParams; ++i)
      writer->Plug().GetParam(i)->Set(values[static_cast<std::size_t>(i)]);
    IByteChunk state;
    writer->GetStateChunk(state);
    states.emplace_back(state, Values(*writer));
  }
  // Every factory program too, as its stored chunk and the values it sets.
  for (int slot = 0; slot < writer->NPrograms(); ++slot)
  {
    ASSERT_TRUE(writer->SetProgram(slot));
    states.emplace_back(writer->Plug().GetPreset(slot)->mChunk, Values(*writer));
  }

  for (const EntryPoint& entry : kEntryPoints)
    for (std::size_t n = 0; n < states.size(); ++n)
    {
      SCOPED_TRACE(testing::Message() << entry.what << ", state " << n);
      LoadTarget target;
      ASSERT_TRUE(entry.load(target.Host(), entry.wrap(states[n].first).bytes));
      // Exact equality of every value: loading must reproduce the written numbers bit for bit.
      EXPECT_EQ(Values(target.Host()), states[n].second);
    }
}

}  // namespace
