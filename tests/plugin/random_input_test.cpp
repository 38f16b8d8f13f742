// Random, mostly well-shaped outside bytes for every reader of the plug-in's
// state: no crash, no sanitizer report, and the parameters always stay valid.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "framework/program_file.h"
#include "plugin_test_support.h"

namespace {

using iplug::IByteChunk;
using Bytes = std::vector<uint8_t>;

// A source of every random choice in the test, drawn from one mt19937 stream. A fixed seed with
// the same order of calls replays the same inputs.
class RandomInputs
{
public:
  explicit RandomInputs(unsigned seed) : mRandom(seed) {}

  // Both bounds are inclusive: Int(0, 3) yields 0, 1, 2 or 3.
  int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(mRandom); }
  bool Chance(double p) { return std::uniform_real_distribution<double>(0.0, 1.0)(mRandom) < p; }

  // Half the draws are ordinary values within ±30000; each of the four other cases has a
  // one-in-eight chance. Case 2 reaches the edges of the double range: ldexp(1, -1070) is
  // subnormal, ldexp(1000, 1020) overflows to infinity, and a drawn integer of 0 gives zero.
  double Number()
  {
    switch (Int(0, 7))
    {
      case 0: return std::numeric_limits<double>::quiet_NaN();
      case 1: return Chance(0.5) ? HUGE_VAL : -HUGE_VAL;
      case 2: return std::ldexp(static_cast<double>(Int(-1000, 1000)), Int(-1070, 1020));
      case 3: return static_cast<double>(Int(-5, 60));
      default: return std::uniform_real_distribution<double>(-30000.0, 30000.0)(mRandom);
    }
  }

  std::string JsonValue()
  {
    static const char* const kTokens[] = {"null", "true", "false", "\"100\"", "[]", "{}", "1e999", "-0",
                                          "12", "0.5", "1e308", "-1e-320", "\"\\u0000\"", "18446744073709551616"};
    if (Chance(0.6))
    {
      const double v = Number();
      // to_string prints six decimals, so 0.5 becomes "0.500000" and tiny values print as zero.
      // NaN and infinities can't appear in JSON and become 1e999, which lies beyond double range.
      return std::isfinite(v) ? std::to_string(v) : "1e999";
    }
    return kTokens[Int(0, static_cast<int>(std::size(kTokens)) - 1)];
  }

  // Builds text shaped like a saved state with 0 to 30 entries. About 5% of entries are a bare
  // value, and 5% of objects have no name. A drawn index of -1 puts a random JSON value in the
  // name; any other index uses a real parameter name, so that entry's value is applied.
  std::string StateJson(const iplug::IEditorDelegate& plug)
  {
    std::string text = "{\"params\":[";
    const int entries = Int(0, 30);
    for (int e = 0; e < entries; ++e)
    {
      if (e)
        text += ',';
      if (Chance(0.05))
      {
        text += JsonValue();
        continue;
      }
      text += '{';
      if (!Chance(0.05))
      {
        const int idx = Int(-1, plug.NParams() - 1);
        text += "\"name\":";
        if (idx < 0)
        {
          text += JsonValue();
        }
        else
        {
          text += '"';
          text += plug.GetParam(idx)->GetName();
          text += '"';
        }
        text += ',';
      }
      text += "\"value\":";
      text += JsonValue();
      text += '}';
    }
    text += "],\"version\":";
    text += JsonValue();
    text += '}';
    return text;
  }

  // Makes 0 to 4 edits. The size is read again before each edit, since earlier edits change it.
  void Mutate(Bytes& bytes)
  {
    const int edits = Int(0, 4);
    for (int e = 0; e < edits; ++e)
    {
      const int size = static_cast<int>(bytes.size());
      switch (Int(0, 4))
      {
        case 0:
          if (size)
            bytes[static_cast<std::size_t>(Int(0, size - 1))] = static_cast<uint8_t>(Int(0, 255));
          break;
        // Can cut the bytes to nothing, or keep them whole when Int returns size.
        case 1: bytes.resize(static_cast<std::size_t>(Int(0, size))); break;
        case 2:
          bytes.insert(bytes.begin() + Int(0, size), static_cast<uint8_t>(Int(0, 255)));
          break;
        case 3:
          if (size >= 4)
          {
            // A length or count field gets an odd value.
            const int32_t values[] = {0, -1, 1, 0x7FFFFFFF, static_cast<int32_t>(0x80000000), size, size + 1};
            const int32_t v = values[Int(0, 6)];
            // The offset stops at size - 4, so the 4-byte write stays inside the buffer at any
            // alignment.
            std::memcpy(bytes.data() + Int(0, size - 4), &v, 4);
          }
          break;
        default:
          if (size)
            bytes.erase(bytes.begin() + Int(0, size - 1));
          break;
      }
    }
  }

private:
  std::mt19937 mRandom;
};

Bytes ToBytes(const IByteChunk& chunk) { return Bytes(chunk.GetData(), chunk.GetData() + chunk.Size()); }
IByteChunk ToChunk(const Bytes& bytes) { return IByteChunk(bytes.data(), static_cast<int>(bytes.size())); }

// An ASSERT in this void helper returns from the helper only, not from the test.
void ExpectValidParameters(const iplug::IEditorDelegate& plug)
{
  for (int i = 0; i < plug.NParams(); ++i)
  {
    const iplug::IParam& p = *plug.GetParam(i);
    const double v = p.Value();
    ASSERT_TRUE(v >= p.GetMin() && v <= p.GetMax()) << p.GetName() << " " << v;
    if (p.GetStepped())
    {
      ASSERT_EQ(v, std::round(v)) << p.GetName();
    }
  }
}

TEST_F(OpenedPluginTest, RandomStatesBanksAndProgramFilesAreReadSafely)
{
  RandomInputs random(20240611u);
  TavrikLumeq& plug = Plug();

  IByteChunk bankChunk;
  mHost->GetBankChunk(bankChunk);
  const Bytes bank = ToBytes(bankChunk);
  IByteChunk state;
  plug.SerializeState(state);
  IByteChunk programChunk;
  mHost->GetProgramChunk(programChunk);
  const Bytes program = iplug::BuildProgramFile(plug.GetUniqueID(), 10100, kNumParams, "Fix the kick",
                                                programChunk.GetData(), static_cast<std::size_t>(programChunk.Size()));

  constexpr int kInputs = 100000;
  for (int i = 0; i < kInputs; ++i)
  {
    // Of every 40 inputs, 34 go to the state reader, 2 to bank chunks, 1 to program chunks and 3
    // to program files.
    const int kind = i % 40;
    if (kind < 34)
    {
      Bytes bytes;
      switch (random.Int(0, 3))
      {
        case 0: bytes = ToBytes(state); break;
        case 1: bytes = ToBytes(plug.GetPreset(random.Int(1, 13))->mChunk); break;
        case 2:
        {
          IByteChunk chunk;
          chunk.PutStr(random.StateJson(plug));
          bytes = ToBytes(chunk);
          break;
        }
        default:
          // 0 to 40 raw doubles (up to 320 bytes), shaped like a bare list of values.
          for (int n = random.Int(0, 40); n > 0; --n)
          {
            const double v = random.Number();
            const auto* p = reinterpret_cast<const uint8_t*>(&v);
            bytes.insert(bytes.end(), p, p + 8);
          }
          break;
      }
      random.Mutate(bytes);
      const IByteChunk chunk = ToChunk(bytes);
      // Nine times in ten the read starts at 0; otherwise it starts anywhere from 3 before the
      // start to 3 past the end.
      const int start = random.Chance(0.9) ? 0 : random.Int(-3, static_cast<int>(bytes.size()) + 3);
      plug.UnserializeState(chunk, start);
    }
    else if (kind < 36)
    {
      Bytes bytes = bank;
      random.Mutate(bytes);
      mHost->SetBankChunk(ToChunk(bytes));
    }
    else if (kind < 37)
    {
      Bytes bytes = ToBytes(programChunk);
      random.Mutate(bytes);
      mHost->SetProgramChunk(ToChunk(bytes));
    }
    else
    {
      Bytes bytes = program;
      random.Mutate(bytes);
      plug.LoadPresetFromFXPData(bytes.data(), bytes.size());
    }
    ExpectValidParameters(plug);
    // The helper's failed ASSERT returns only from the helper, so the loop stops here and reports
    // which input broke it.
    if (HasFatalFailure())
      FAIL() << "input " << i;
  }
  // Still a working plug-in afterwards.
  EXPECT_TRUE(mHost->SetBankChunk(bankChunk));
  // After all the damaged input, the preset can still be restored and gives its own Average num
  // bins of 5.
  EXPECT_TRUE(plug.RestorePreset("Fix the kick"));
  EXPECT_EQ(mHost->GetParameterValue(kAverageBins), 5);
}

}  // namespace
