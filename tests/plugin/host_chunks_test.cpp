#include <vector>

#include "plugin_test_support.h"

namespace {

using iplug::IByteChunk;

class HostChunksTest : public OpenedPluginTest
{
protected:
  static std::vector<double> Values(iplug::HostInterface& host)
  {
    std::vector<double> v;
    for (int i = 0; i < kNumParams; ++i)
      v.push_back(host.GetParameterValue(i));
    return v;
  }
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
