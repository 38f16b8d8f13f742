#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "load_target.h"

namespace {

using iplug::IByteChunk;

class HostChunksTest : public OpenedPluginTest
{
protected:
  // Every slot's name and the values its recall gives, then the current values.
  static std::vector<std::vector<double>> SlotValues(iplug::HostInterface& host)
  {
    std::vector<std::vector<double>> slots;
    const int current = host.GetProgram();
    const std::vector<double> now = Values(host);
    for (int i = 0; i < host.NPrograms(); ++i)
    {
      EXPECT_TRUE(host.SetProgram(i)) << i;
      slots.push_back(Values(host));
    }
    host.SetProgram(current);
    EXPECT_EQ(Values(host), now);
    return slots;
  }
  void Change(int idx, double value) { mHost->SetParameterNormalized(idx, mHost->Plug().GetParam(idx)->ToNormalized(value)); }
};

TEST_F(HostChunksTest, BankRoundTripKeepsEverySlotIncludingThePlainOnes)
{
  ASSERT_TRUE(mHost->SetProgram(5));
  Change(kAttack, 432);
  Change(kPreEqBand3Gain, -4.5);
  const std::vector<double> current = Values(*mHost);

  IByteChunk bank;
  ASSERT_TRUE(mHost->GetBankChunk(bank));

  auto fresh = MakeHost();
  fresh->Open();
  ASSERT_TRUE(fresh->SetBankChunk(bank));
  ASSERT_TRUE(fresh->SetProgram(5));  // the host restores its program number after the bank
  EXPECT_EQ(Values(*fresh), current);
  for (int i = 0; i < 14; ++i)
    EXPECT_EQ(fresh->GetProgramName(i), mHost->GetProgramName(i)) << i;
  EXPECT_EQ(SlotValues(*fresh), SlotValues(*mHost));
}

TEST_F(HostChunksTest, TruncatedBankChangesNothing)
{
  IByteChunk bank;
  ASSERT_TRUE(mHost->GetBankChunk(bank));
  auto fresh = MakeHost();
  fresh->Open();
  ASSERT_TRUE(fresh->SetProgram(2));
  const std::vector<double> before = Values(*fresh);
  for (const int cut : {bank.Size() - 1, bank.Size() - 100, bank.Size() / 2, 9})
  {
    const IByteChunk part(bank.GetData(), cut);
    EXPECT_FALSE(fresh->SetBankChunk(part)) << cut;
    EXPECT_EQ(Values(*fresh), before) << cut;
    EXPECT_EQ(fresh->GetProgramName(1), "Fix the kick");
  }
}

// How a host hands saved bytes back, and what it saved them as.
struct EntryPoint
{
  const char* what;
  bool (*load)(iplug::HostInterface& host, const IByteChunk& bytes);
  IByteChunk (*wrap)(const IByteChunk& state);  // the state inside what this entry point takes
  int optionalTail;                             // bytes after the state that may be missing
};

IByteChunk StateAlone(const IByteChunk& state) { return state; }

IByteChunk InProgramChunk(const IByteChunk& state)
{
  IByteChunk chunk;
  chunk.PutBytes("tffp\0\0\1\0", 8);
  chunk.PutChunk(&state);
  return chunk;
}

IByteChunk InVst3Stream(const IByteChunk& state)
{
  IByteChunk stream = state;
  const int32_t bypass = 1;
  stream.Put(&bypass);
  return stream;
}

const EntryPoint kStateEntryPoints[] = {
  {"state chunk", [](iplug::HostInterface& h, const IByteChunk& c) { return h.SetStateChunk(c); }, StateAlone, 0},
  {"VST2 program chunk", [](iplug::HostInterface& h, const IByteChunk& c) { return h.SetProgramChunk(c); },
   InProgramChunk, 0},
  {"VST3 stream", [](iplug::HostInterface& h, const IByteChunk& c) { return h.SetVST3State(c); }, InVst3Stream, 4},
};

// Cut at every length, the bytes are refused with nothing changed, unless
// what is left still holds the whole state, which then loads as saved, or is
// whole in an older form that lacks what follows (olderSize).
void ExpectEveryCutRefusedUnlessWhole(const EntryPoint& entry, const IByteChunk& bytes, int wholeSize,
                                      const std::vector<double>* savedValues, int olderSize = -1)
{
  auto target = std::make_unique<LoadTarget>();
  for (int cut = 0; cut <= bytes.Size(); ++cut)
  {
    SCOPED_TRACE(cut);
    const bool accepted = entry.load(target->Host(), IByteChunk(bytes.GetData(), cut));
    EXPECT_EQ(accepted, cut >= wholeSize || cut == olderSize);
    if (!accepted)
    {
      target->ExpectUnchanged();
      continue;
    }
    if (savedValues)
    {
      EXPECT_EQ(Values(target->Host()), *savedValues);
    }
    target = std::make_unique<LoadTarget>();
    if (::testing::Test::HasFailure())
      return;
  }
}

TEST_F(HostChunksTest, StatesCutShortAreRefusedAndChangeNothing)
{
  // A JSON state with values of its own, and a factory preset in the plain form.
  Change(kAttack, 432);
  Change(kPreEqBand1Gain, 7.5);
  IByteChunk json;
  ASSERT_TRUE(mHost->GetStateChunk(json));
  const std::vector<double> jsonValues = Values(*mHost);
  const IByteChunk plain = mHost->Plug().GetPreset(4)->mChunk;
  ASSERT_EQ(plain.Size(), 208);
  ASSERT_TRUE(mHost->SetProgram(4));
  const std::vector<double> plainValues = Values(*mHost);

  for (const EntryPoint& entry : kStateEntryPoints)
  {
    using Form = std::tuple<const char*, const IByteChunk*, const std::vector<double>*>;
    for (const auto& [form, state, values] : {Form{"JSON", &json, &jsonValues}, Form{"plain", &plain, &plainValues}})
    {
      SCOPED_TRACE(std::string(entry.what) + ", " + form);
      const IByteChunk bytes = entry.wrap(*state);
      ExpectEveryCutRefusedUnlessWhole(entry, bytes, bytes.Size() - entry.optionalTail, values);
    }
  }
}

TEST_F(HostChunksTest, BanksCutShortAreRefusedAndChangeNothing)
{
  Change(kAttack, 432);
  IByteChunk bank;
  ASSERT_TRUE(mHost->GetBankChunk(bank));
  const EntryPoint entry{"bank", [](iplug::HostInterface& h, const IByteChunk& c) { return h.SetBankChunk(c); },
                         StateAlone, 0};
  // Without the current program's number behind the last slot it is a bank
  // as older versions wrote it.
  ExpectEveryCutRefusedUnlessWhole(entry, bank, bank.Size(), nullptr, bank.Size() - 4);
}

TEST_F(HostChunksTest, ProgramChunkRoundTrip)
{
  ASSERT_TRUE(mHost->SetProgram(11));
  Change(kDelta, 1);
  IByteChunk program;
  ASSERT_TRUE(mHost->GetProgramChunk(program));

  auto fresh = MakeHost();
  fresh->Open();
  ASSERT_TRUE(fresh->SetProgramChunk(program));
  EXPECT_EQ(Values(*fresh), Values(*mHost));
  EXPECT_TRUE(PlugOf(*fresh).GetDelta());
}

TEST_F(HostChunksTest, Vst3StreamKeepsTheHostBypassAfterJsonAndPlainStates)
{
  ASSERT_TRUE(mHost->SetProgram(3));
  mHost->SetHostBypass(true);
  IByteChunk stream;
  ASSERT_TRUE(mHost->GetVST3State(stream));
  auto fresh = MakeHost();
  fresh->Open();
  ASSERT_TRUE(fresh->SetVST3State(stream));
  EXPECT_EQ(Values(*fresh), Values(*mHost));
  EXPECT_TRUE(fresh->GetHostBypass());

  // A state in the plain form followed by the bypass word.
  IByteChunk plainStream;
  plainStream.PutChunk(&mHost->Plug().GetPreset(7)->mChunk);
  const int32_t bypass = 1;
  plainStream.Put(&bypass);
  auto third = MakeHost();
  third->Open();
  ASSERT_TRUE(third->SetVST3State(plainStream));
  EXPECT_TRUE(third->GetHostBypass());
  ASSERT_TRUE(mHost->SetProgram(7));
  EXPECT_EQ(Values(*third), Values(*mHost));
}

}  // namespace
