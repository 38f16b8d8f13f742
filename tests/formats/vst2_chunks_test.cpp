// Bank and program chunks: round trips onto fresh instances, the call orders
// real hosts use when they reopen a project, and chunks cut short or damaged.
#include <cstring>

#include "tests/formats/vst2_test_support.h"

namespace {

using tl_test::PlanarBuffer;
using tl_test::Vst2Instance;
using namespace vst2;

constexpr bool kBank = false;
constexpr bool kProgram = true;

class Vst2ChunksTest : public tl_test::Vst2ModuleTest
{
protected:
  // An instance a user has worked with: a factory program, then own changes.
  std::unique_ptr<Vst2Instance> EditedInstance(int program)
  {
    auto instance = OpenInstance();
    instance->SetProgram(program);
    instance->SetParameter(5, 0.3f);   // Attack
    instance->SetParameter(7, 0.9f);   // Gain Reduction
    instance->SetParameter(13, 0.7f);  // Pre Eq Band 2 Gain
    instance->SetParameter(25, 0.0f);  // Delta off
    return instance;
  }

  static std::vector<float> Parameters(Vst2Instance& instance)
  {
    std::vector<float> values;
    for (int i = 0; i < 26; ++i)
      values.push_back(instance.GetParameter(i));
    return values;
  }

  static PlanarBuffer<float> Render(Vst2Instance& instance)
  {
    instance.Resume(48000.0, 512);
    auto in = tl_test::ResonantSignal<float>(2, 48000, 48000.0, 9);
    return tl_test::ProcessAll(instance, in, 512);
  }
};

TEST_F(Vst2ChunksTest, ChunkOnAFreshInstanceGivesTheSameBytesAndTheSameAudio)
{
  struct Case
  {
    bool program;
    int selectedProgram;
  };
  for (const Case c : {Case{kBank, 0}, Case{kBank, 6}, Case{kProgram, 0}, Case{kProgram, 11}})
  {
    SCOPED_TRACE(testing::Message() << (c.program ? "program" : "bank") << " chunk, program " << c.selectedProgram);
    auto original = EditedInstance(c.selectedProgram);
    const std::vector<uint8_t> saved = original->GetChunk(c.program);
    ASSERT_GT(saved.size(), 8u);

    // As a host reopens a project: the saved program first, then the chunk.
    auto restored = OpenInstance();
    restored->SetProgram(c.selectedProgram);
    ASSERT_TRUE(restored->SetChunk(c.program, saved));
    EXPECT_EQ(restored->GetChunk(c.program), saved);
    EXPECT_EQ(Parameters(*restored), Parameters(*original));
    EXPECT_EQ(restored->Program(), c.selectedProgram);

    const auto originalAudio = Render(*original);
    const auto restoredAudio = Render(*restored);
    EXPECT_EQ(restoredAudio.data, originalAudio.data);

    // Every program of a bank came across, not only the current one.
    for (int p = 0; !c.program && p < 14; ++p)
    {
      original->SetProgram(p);
      restored->SetProgram(p);
      EXPECT_EQ(restored->ProgramName(), original->ProgramName()) << p;
      EXPECT_EQ(Parameters(*restored), Parameters(*original)) << p;
    }
  }
}

TEST_F(Vst2ChunksTest, ProgramChunkHoldsTheStateBehindTheFrameworkHeader)
{
  auto instance = OpenInstance();
  const std::vector<uint8_t> chunk = instance->GetChunk(kProgram);
  ASSERT_GT(chunk.size(), 12u);
  int32_t magic = 0;
  int32_t version = 0;
  int32_t length = 0;
  std::memcpy(&magic, chunk.data(), 4);
  std::memcpy(&version, chunk.data() + 4, 4);
  std::memcpy(&length, chunk.data() + 8, 4);
  EXPECT_EQ(magic, 0x70666674);
  EXPECT_EQ(version, 0x00010000);
  ASSERT_EQ(static_cast<std::size_t>(length), chunk.size() - 12);
  const std::string text(chunk.begin() + 12, chunk.end());
  EXPECT_EQ(text.rfind("{\"params\":[{\"name\":\"Average num bins\",\"value\":10.0},", 0), 0u) << text;
}

TEST_F(Vst2ChunksTest, ArdourOrderProgramAndParametersBeforeTheChunk)
{
  for (const bool program : {kBank, kProgram})
  {
    SCOPED_TRACE(program ? "program chunk" : "bank chunk");
    auto original = EditedInstance(4);
    const std::vector<uint8_t> saved = original->GetChunk(program);

    auto restored = OpenInstance();
    restored->Resume(48000.0, 512);
    restored->SetProgram(4);
    for (int i = 0; i < 26; ++i)
      restored->SetParameter(i, 0.5f);
    ASSERT_TRUE(restored->SetChunk(program, saved));
    EXPECT_EQ(Parameters(*restored), Parameters(*original));
    EXPECT_EQ(restored->GetChunk(program), saved);
  }
}

TEST_F(Vst2ChunksTest, BankChunkKeepsRenamedAndEditedPrograms)
{
  auto original = OpenInstance();
  original->SetProgram(2);
  original->SetParameter(7, 0.1f);
  char name[kVstMaxProgNameLen] = "Bass, softer";
  original->Dispatch(effSetProgramName, 0, 0, name);
  original->SetProgram(9);
  const std::vector<uint8_t> bank = original->GetChunk(kBank);

  auto restored = OpenInstance();
  restored->SetProgram(9);
  ASSERT_TRUE(restored->SetChunk(kBank, bank));
  EXPECT_EQ(restored->ProgramNameIndexed(2), "Bass, softer");
  restored->SetProgram(2);
  EXPECT_FLOAT_EQ(restored->GetParameter(7), 0.1f);  // renaming stored the edit in the slot
}

TEST_F(Vst2ChunksTest, ChunkCutAtEveryLengthIsRefusedWithNothingChanged)
{
  for (const bool program : {kBank, kProgram})
  {
    SCOPED_TRACE(program ? "program chunk" : "bank chunk");
    auto source = EditedInstance(7);
    const std::vector<uint8_t> whole = source->GetChunk(program);

    auto target = OpenInstance();
    target->SetProgram(3);
    target->SetParameter(6, 0.42f);
    const std::vector<uint8_t> bankBefore = target->GetChunk(kBank);
    const std::vector<float> valuesBefore = Parameters(*target);
    for (std::size_t length = 0; length < whole.size(); ++length)
    {
      // Without the current program's number behind the last slot, a bank
      // as older versions wrote it: it loads (below).
      if (!program && length == whole.size() - 4)
        continue;
      ASSERT_FALSE(target->SetChunk(program, whole, length)) << length;
      ASSERT_EQ(Parameters(*target), valuesBefore) << length;
      ASSERT_EQ(target->Program(), 3) << length;
    }
    EXPECT_EQ(target->GetChunk(kBank), bankBefore);
    // The whole chunk is still taken afterwards.
    EXPECT_TRUE(target->SetChunk(program, whole));
  }
}

TEST_F(Vst2ChunksTest, ChunkPointerStaysValidUntilTheNextCall)
{
  auto instance = OpenInstance();
  void* data = nullptr;
  const intptr_t size = instance->Dispatch(effGetChunk, 0, 0, &data);
  ASSERT_GT(size, 0);
  const std::vector<uint8_t> copy(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
  instance->SetParameter(3, 0.9f);  // a change between the get and the host's read
  EXPECT_EQ(std::memcmp(data, copy.data(), copy.size()), 0);
}

TEST_F(Vst2ChunksTest, BankAloneReopensTheProgramWithItsValuesAndSound)
{
  auto original = EditedInstance(4);
  const std::vector<uint8_t> bank = original->GetChunk(kBank);

  auto restored = OpenInstance();
  ASSERT_TRUE(restored->SetChunk(kBank, bank));
  EXPECT_EQ(restored->Program(), 4);
  EXPECT_EQ(restored->ProgramName(), "Vocals focus");
  EXPECT_EQ(Parameters(*restored), Parameters(*original));
  EXPECT_EQ(Render(*restored).data, Render(*original).data);
}

TEST_F(Vst2ChunksTest, OlderBankWithoutTheProgramLoadsAsBefore)
{
  auto original = EditedInstance(4);
  std::vector<uint8_t> bank = original->GetChunk(kBank);
  bank.resize(bank.size() - 4);  // as written before the program number followed the last slot

  auto restored = OpenInstance();
  ASSERT_TRUE(restored->SetChunk(kBank, bank));
  EXPECT_EQ(restored->Program(), 0);
  original->SetProgram(0);
  EXPECT_EQ(Parameters(*restored), Parameters(*original));
  // The edited program came across all the same.
  restored->SetProgram(4);
  original->SetProgram(4);
  EXPECT_EQ(Parameters(*restored), Parameters(*original));
}

TEST_F(Vst2ChunksTest, ProgramChunkWithADamagedStateIsRefused)
{
  const std::vector<uint8_t> saved = EditedInstance(7)->GetChunk(kProgram);
  ASSERT_EQ(saved[12], '{');  // the state text begins behind the header and its length

  auto target = EditedInstance(2);
  const std::vector<float> before = Parameters(*target);
  const std::vector<uint8_t> bankBefore = target->GetChunk(kBank);
  for (const std::size_t pos : {std::size_t{12}, saved.size() / 2, saved.size() - 1})
  {
    SCOPED_TRACE(pos);
    std::vector<uint8_t> damaged = saved;
    damaged[pos] = '\x01';
    EXPECT_FALSE(target->SetChunk(kProgram, damaged));
    EXPECT_EQ(Parameters(*target), before);
    EXPECT_EQ(target->Program(), 2);
  }
  EXPECT_EQ(target->GetChunk(kBank), bankBefore);
}

}  // namespace
