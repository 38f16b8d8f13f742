// The bank chunk carries the program in use: a host that restores the bank
// alone, without setting the program itself, gets the same program and
// values back; banks without it load as they always did.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "load_target.h"

namespace {

using iplug::HostInterface;
using iplug::IByteChunk;

std::unique_ptr<HostInterface> OpenedHost()
{
  auto host = MakeHost();
  host->Open();
  return host;
}

// A bank of the source's programs, as the writer lays it out: header, then
// per program its name, a filled byte and its chunk; then what follows the
// last program.
IByteChunk Bank(const HostInterface& source, std::optional<int32_t> current, int unfilled = -1,
                int extraBytes = 0)
{
  IByteChunk bank;
  bank.PutBytes("tffp\0\0\1\0", 8);
  for (int i = 0; i < source.NPrograms(); ++i)
  {
    bank.PutStr(source.GetProgramName(i));
    const uint8_t filled = i == unfilled ? 0 : 1;
    bank.Put(&filled);
    if (filled)
      bank.PutChunk(&source.Plug().GetPreset(i)->mChunk);
  }
  if (current)
    bank.Put(&*current);
  for (int i = 0; i < extraBytes; ++i)
  {
    const uint8_t byte = 0xA5;
    bank.Put(&byte);
  }
  return bank;
}

class BankProgramTest : public PluginTest
{
protected:
  // A user's project: a program chosen, then edited.
  std::unique_ptr<HostInterface> EditedSource(int program)
  {
    auto source = OpenedHost();
    EXPECT_TRUE(source->SetProgram(program));
    source->SetParameterNormalized(kAttack, 0.3);
    source->SetParameterNormalized(kGainReduction, 0.9);
    source->SetParameterNormalized(kPreEqBand2Gain, 0.7);
    return source;
  }
};

TEST_F(BankProgramTest, BankEndsWithTheProgramInUse)
{
  auto source = EditedSource(4);
  IByteChunk bank;
  ASSERT_TRUE(source->GetBankChunk(bank));
  // The writer has stored the edits in program 4 first.
  EXPECT_TRUE(bank.IsEqual(Bank(*source, 4)));
  int32_t current = -1;
  ASSERT_EQ(bank.Get(&current, bank.Size() - 4), bank.Size());
  EXPECT_EQ(current, 4);
}

TEST_F(BankProgramTest, BankAloneBringsBackItsProgramAndValues)
{
  for (const int program : {0, 4, 13})
  {
    SCOPED_TRACE(program);
    auto source = EditedSource(program);
    IByteChunk bank;
    ASSERT_TRUE(source->GetBankChunk(bank));

    auto restored = OpenedHost();
    ASSERT_TRUE(restored->SetBankChunk(bank));
    EXPECT_EQ(restored->GetProgram(), program);
    EXPECT_EQ(Values(*restored), Values(*source));
    EXPECT_TRUE(EngineSettings::Of(PlugOf(*restored).GetEngine()) == EngineSettings::Of(PlugOf(*source).GetEngine()));
    // Taken again, the bank is the same bytes.
    IByteChunk again;
    ASSERT_TRUE(restored->GetBankChunk(again));
    EXPECT_TRUE(again.IsEqual(bank));
  }
}

TEST_F(BankProgramTest, BanksThatNameNoFilledProgramKeepTheInstancesProgram)
{
  auto source = EditedSource(4);
  IByteChunk written;
  ASSERT_TRUE(source->GetBankChunk(written));
  const struct
  {
    const char* what;
    IByteChunk bank;
  } cases[] = {
    {"older bank, nothing after the last program", Bank(*source, std::nullopt)},
    {"program past the last", Bank(*source, 14)},
    {"negative program", Bank(*source, -1)},
    {"largest number", Bank(*source, 0x7FFFFFFF)},
    {"program not filled", Bank(*source, 6, 6)},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    auto restored = OpenedHost();
    ASSERT_TRUE(restored->SetProgram(2));
    ASSERT_TRUE(restored->SetBankChunk(c.bank));
    EXPECT_EQ(restored->GetProgram(), 2);
    // Program 2 as the bank holds it.
    auto expected = OpenedHost();
    ASSERT_TRUE(expected->SetBankChunk(written));
    ASSERT_TRUE(expected->SetProgram(2));
    EXPECT_EQ(Values(*restored), Values(*expected));
  }
}

TEST_F(BankProgramTest, BytesAfterTheProgramNumberAreLeftUnread)
{
  auto source = EditedSource(11);
  source->Plug().ModifyCurrentPreset();  // as the bank writer does
  auto restored = OpenedHost();
  ASSERT_TRUE(restored->SetBankChunk(Bank(*source, 11, -1, 9)));
  EXPECT_EQ(restored->GetProgram(), 11);
  EXPECT_EQ(Values(*restored), Values(*source));
}

TEST_F(BankProgramTest, ProgramNumberCutShortIsRefusedWithNothingChanged)
{
  auto source = EditedSource(4);
  const IByteChunk whole = Bank(*source, 4);
  for (const int missing : {1, 2, 3})
  {
    SCOPED_TRACE(missing);
    auto target = OpenedHost();
    ASSERT_TRUE(target->SetProgram(9));
    const std::vector<double> before = Values(*target);
    EXPECT_FALSE(target->SetBankChunk(IByteChunk(whole.GetData(), whole.Size() - missing)));
    EXPECT_EQ(target->GetProgram(), 9);
    EXPECT_EQ(Values(*target), before);
    EXPECT_EQ(target->GetProgramName(4), "Vocals focus");
  }
}

}  // namespace
