/*
 * Checks how HostInterface saves and loads plug-in state as program, bank, plain-state and
 * GetVST3State chunks. SetUp makes one TestPlug instance and fills three preset slots. The tests
 * write chunks from that instance and load them into it or into a fresh one, then compare slot
 * names, the current slot and parameter values. Damaged or truncated input must be refused and
 * must leave the loading instance unchanged, which ExpectRefusedByAnotherInstance and the
 * cut-length loop verify.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/host_interface.h"
#include "test_plug.h"

using iplug::HostInterface;
using iplug::IByteChunk;

namespace {

// Searched for in the raw bank bytes to find where slot 1's name is stored.
constexpr const char* kSecondName = "Fix the kick";

class HostChunksTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // Slot 0 gets the default preset and slots 1 and 2 the two named ones, and later tests depend
    // on this order and these names.
    host = HostInterface::Create<TestPlug>("Test Host");
    Plug().MakeDefaultPreset();
    Plug().MakePreset(kSecondName, 6.5, 50.000114, 5, 1, 10.9, 25.0, 0.999999);
    Plug().MakePreset("Better bass", -3.0, 30.0, 30, 0, 300.0, 50.0, 6.0);
  }

  TestPlug& Plug() { return static_cast<TestPlug&>(host->Plug()); }
  double Value(int idx) const { return host->GetParameterValue(idx); }

  // A bank the reader refuses leaves another instance's slots and values as they were.
  static void ExpectRefusedByAnotherInstance(const IByteChunk& bank)
  {
    // Only slot 0 is named and kQ is moved to 3.0, so any partial load would show up as a renamed
    // slot 0, a named slot 1 or a different kQ.
    auto other = HostInterface::Create<TestPlug>("Test Host");
    other->Plug().MakeDefaultPreset("Kept");
    other->Plug().GetParam(TestPlug::kQ)->Set(3.0);
    EXPECT_FALSE(other->SetBankChunk(bank));
    EXPECT_EQ(other->GetProgramName(0), "Kept");
    EXPECT_EQ(other->GetProgramName(1), "");
    EXPECT_EQ(other->GetParameterValue(TestPlug::kQ), 3.0);
  }

  std::unique_ptr<HostInterface> host;
};

TEST_F(HostChunksTest, ProgramChunkHasTheHeaderThenTheState)
{
  Plug().GetParam(TestPlug::kQ)->Set(2.5);
  IByteChunk chunk;
  ASSERT_TRUE(host->GetProgramChunk(chunk));
  // An 8-byte header followed by one 8-byte double per parameter.
  ASSERT_EQ(chunk.Size(), 8 + 8 * TestPlug::kNumParams);
  EXPECT_EQ(std::memcmp(chunk.GetData(), "tffp\0\0\1\0", 8), 0);

  Plug().GetParam(TestPlug::kQ)->Set(9.0);
  ASSERT_TRUE(host->SetProgramChunk(chunk));
  EXPECT_EQ(Value(TestPlug::kQ), 2.5);
  // The current slot keeps what was set.
  Plug().RestorePreset(1);
  Plug().RestorePreset(0);
  EXPECT_EQ(Value(TestPlug::kQ), 2.5);
}

TEST_F(HostChunksTest, ProgramNameGoesToTheCurrentSlotWithItsSettings)
{
  Plug().RestorePreset(2);
  Plug().GetParam(TestPlug::kQ)->Set(4.5);
  host->SetProgramName("Loaded");
  EXPECT_EQ(host->GetProgramName(2), "Loaded");
  EXPECT_EQ(host->GetProgramName(1), kSecondName);
  Plug().RestorePreset(1);
  Plug().RestorePreset(2);
  EXPECT_EQ(Value(TestPlug::kQ), 4.5);
}

TEST_F(HostChunksTest, ChunkWithoutHeaderIsReadFromTheStart)
{
  IByteChunk state;
  Plug().GetParam(TestPlug::kAmount)->Set(10.0);
  host->GetStateChunk(state);
  Plug().GetParam(TestPlug::kAmount)->Set(90.0);
  // A plain state chunk has no program header, so SetProgramChunk must recognise that and read the
  // parameters from offset 0.
  ASSERT_TRUE(host->SetProgramChunk(state));
  EXPECT_EQ(Value(TestPlug::kAmount), 10.0);
}

TEST_F(HostChunksTest, BankRoundTrip)
{
  Plug().RestorePreset(2);
  Plug().GetParam(TestPlug::kGain)->Set(-1.5);  // stored in slot 2 by the bank writer
  IByteChunk bank;
  ASSERT_TRUE(host->GetBankChunk(bank));
  EXPECT_EQ(std::memcmp(bank.GetData(), "tffp\0\0\1\0", 8), 0);
  std::string name;
  // GetStr returns the position after the string, and 17 is the 8 header bytes plus the 4-byte
  // length plus the five characters of "Empty".
  EXPECT_EQ(bank.GetStr(name, 8), 8 + 4 + 5);
  EXPECT_EQ(name, "Empty");

  auto other = HostInterface::Create<TestPlug>("Test Host");
  ASSERT_TRUE(other->SetBankChunk(bank));
  EXPECT_EQ(other->GetProgramName(0), "Empty");
  EXPECT_EQ(other->GetProgramName(1), "Fix the kick");
  EXPECT_EQ(other->GetProgramName(2), "Better bass");
  // SetUp never made slot 3, and it stays uninitialised after the load.
  EXPECT_FALSE(other->Plug().GetPreset(3)->mInitialized);
  // The bank's current slot comes back as the current one, with its values.
  EXPECT_EQ(other->GetProgram(), 2);
  EXPECT_EQ(other->GetParameterValue(TestPlug::kGain), -1.5);
  ASSERT_TRUE(other->SetProgram(0));
  // Each program switch restores that slot's own stored values: slot 0 holds its default gain, and
  // slot 2 holds the -1.5 captured in the bank.
  EXPECT_EQ(other->GetParameterValue(TestPlug::kGain), 0.0);
  ASSERT_TRUE(other->SetProgram(2));
  EXPECT_EQ(other->GetParameterValue(TestPlug::kGain), -1.5);
  ASSERT_TRUE(other->SetProgram(1));
  // The awkward value 50.000114 survives the bank round trip exactly.
  EXPECT_EQ(other->GetParameterValue(TestPlug::kLowerLimit), 50.000114);
}

TEST_F(HostChunksTest, BrokenBankChangesNothing)
{
  IByteChunk bank;
  host->GetBankChunk(bank);
  // Dropping the last three bytes leaves the final slot incomplete.
  IByteChunk cut(bank.GetData(), bank.Size() - 3);

  ExpectRefusedByAnotherInstance(cut);
}

TEST_F(HostChunksTest, BankWithANegativeNameLengthChangesNothing)
{
  IByteChunk bank;
  host->GetBankChunk(bank);
  // Slot 1's name length points back at slot 0's filled byte: each later slot
  // would read slot 0's state again, land on this length again, and the bank
  // would end inside its bytes.
  const auto* begin = reinterpret_cast<const char*>(bank.GetData());
  const char* found = std::search(begin, begin + bank.Size(), kSecondName, kSecondName + std::strlen(kSecondName));
  ASSERT_NE(found, begin + bank.Size());
  // Offset of the 4-byte length stored just before slot 1's name.
  const auto lengthPos = static_cast<int>(found - begin) - 4;
  std::string slot0Name;
  const int slot0Filled = bank.GetStr(slot0Name, 8);
  // Negative: counted from the end of the length field, it jumps back to slot0Filled. For example,
  // with slot0Filled 17 and lengthPos 100 it is 17 - 104 = -87.
  const int32_t backToSlot0 = slot0Filled - (lengthPos + 4);
  IByteChunk broken(bank.GetData(), lengthPos);
  broken.Put(&backToSlot0);
  // The rest is copied unchanged, so the broken bank differs only in this length and keeps the
  // original size.
  broken.PutBytes(bank.GetData() + lengthPos + 4, bank.Size() - lengthPos - 4);
  ASSERT_EQ(broken.Size(), bank.Size());

  ExpectRefusedByAnotherInstance(broken);
}

TEST_F(HostChunksTest, BankWithAnOldHeaderVersionIsReadAsAProgram)
{
  IByteChunk chunk;
  const int32_t magic = 0x70666674;
  // This is not the version the writer puts in its header, so SetBankChunk should load the chunk
  // as one program: kAttack becomes 500 while the other slots keep their names.
  const int32_t version = 0xFFFF;
  chunk.Put(&magic);
  chunk.Put(&version);
  for (int i = 0; i < TestPlug::kNumParams; ++i)
  {
    const double value = i == TestPlug::kAttack ? 500.0 : 0.0;
    chunk.Put(&value);
  }
  ASSERT_TRUE(host->SetBankChunk(chunk));
  EXPECT_EQ(Value(TestPlug::kAttack), 500.0);
  EXPECT_EQ(host->GetProgramName(1), "Fix the kick");
}

TEST_F(HostChunksTest, PlainStatesCutShortAreRefusedAndChangeNothing)
{
  Plug().GetParam(TestPlug::kQ)->Set(2.5);
  IByteChunk program;
  host->GetProgramChunk(program);
  IByteChunk stream;
  host->GetVST3State(stream);
  IByteChunk state;
  host->GetStateChunk(state);
  const struct
  {
    const char* what;
    const IByteChunk& bytes;
    int wholeSize;  // the VST3 stream may lack its bypass word
    bool (HostInterface::*load)(const IByteChunk&);
  } entries[] = {
    {"state chunk", state, state.Size(), &HostInterface::SetStateChunk},
    {"program chunk", program, program.Size(), &HostInterface::SetProgramChunk},
    {"VST3 stream", stream, stream.Size() - 4, &HostInterface::SetVST3State},
  };
  for (const auto& entry : entries)
  {
    // Every prefix length from 0 to the full size is loaded into a fresh instance, and only
    // prefixes at least wholeSize long may be accepted. For example, a GetVST3State stream of 8 *
    // kNumParams + 4 bytes is accepted from 8 * kNumParams bytes upward.
    for (int cut = 0; cut <= entry.bytes.Size(); ++cut)
    {
      SCOPED_TRACE(std::string(entry.what) + " cut to " + std::to_string(cut));
      auto other = HostInterface::Create<TestPlug>("Test Host");
      auto& otherPlug = static_cast<TestPlug&>(other->Plug());
      const bool accepted = (other.get()->*entry.load)(IByteChunk(entry.bytes.GetData(), cut));
      EXPECT_EQ(accepted, cut >= entry.wholeSize);
      // 8.0 is kQ in a fresh TestPlug, so a refused load must leave that value and must not have
      // sent any parameter notification.
      EXPECT_EQ(other->GetParameterValue(TestPlug::kQ), accepted ? 2.5 : 8.0);
      if (!accepted)
      {
        EXPECT_TRUE(otherPlug.paramCalls.empty());
      }
    }
  }
}

TEST_F(HostChunksTest, VST3StreamCarriesTheHostBypassWord)
{
  IByteChunk stream;
  host->SetHostBypass(true);
  ASSERT_TRUE(host->GetVST3State(stream));
  // One 8-byte double per parameter, then the 4-byte bypass word.
  ASSERT_EQ(stream.Size(), 8 * TestPlug::kNumParams + 4);
  int32_t word = 0;
  stream.Get(&word, 8 * TestPlug::kNumParams);
  EXPECT_EQ(word, 1);

  auto other = HostInterface::Create<TestPlug>("Test Host");
  ASSERT_TRUE(other->SetVST3State(stream));
  EXPECT_TRUE(other->GetHostBypass());

  // Without the word the bypass stays as it was.
  IByteChunk state;
  host->GetStateChunk(state);
  ASSERT_TRUE(other->SetVST3State(state));
  EXPECT_TRUE(other->GetHostBypass());
  word = 0;
  // Appending a zero word turns the state into a full stream, and that word clears the bypass.
  state.Put(&word);
  ASSERT_TRUE(other->SetVST3State(state));
  EXPECT_FALSE(other->GetHostBypass());
}

}  // namespace
