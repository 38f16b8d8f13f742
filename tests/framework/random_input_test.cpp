/*
 * Feeds three state readers (the program-file loader, the bank-chunk setter and the parameter
 * unserializer) with valid inputs that Damage has randomly corrupted. After each input it checks
 * that every parameter still lies between its minimum and maximum. SetUp builds a host around a
 * TestPlug with the default preset and two named ones, so the bank and program bytes carry real
 * data. The test captures the valid bytes once, then each round damages a fresh copy of each.
 * Because the generator has a fixed seed, every run sees the same damaged inputs, so a failure can
 * be reproduced.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "framework/host_interface.h"
#include "framework/program_file.h"
#include "test_plug.h"

using iplug::HostInterface;
using iplug::IByteChunk;

namespace {

// Valid inputs with random damage: flipped bytes, overwritten words, cuts and
// extensions. Every reader must refuse or accept without crashing and leave
// every parameter inside its range.
class RandomInputTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    host = HostInterface::Create<TestPlug>("Fuzz Host");
    Plug().MakeDefaultPreset();
    Plug().MakePreset("Fix the kick", 6.5, 50.000114, 5, 1, 10.9, 25.0, 0.999999);
    Plug().MakePreset("Better bass", -3.0, 30.0, 30, 0, 300.0, 50.0, 6.0);
  }

  // The host owns the plug; the cast holds because SetUp created the host with Create<TestPlug>.
  TestPlug& Plug() { return static_cast<TestPlug&>(host->Plug()); }

  std::vector<uint8_t> Damage(std::vector<uint8_t> bytes)
  {
    std::uniform_int_distribution<int> kind(0, 5);
    std::uniform_int_distribution<int> byte(0, 255);
    // The edit count is one to three, drawn from the kind distribution. For example, a draw of 4
    // gives 1 + 4 % 3 = 2 edits.
    const int edits = 1 + kind(rng) % 3;
    for (int e = 0; e < edits; ++e)
    {
      const auto size = bytes.size();
      // With an empty vector the range collapses to 0..0, so the distribution stays valid; each
      // case that indexes checks size itself.
      std::uniform_int_distribution<std::size_t> at(0, size ? size - 1 : 0);
      switch (kind(rng))
      {
        case 0:
          if (size)
            bytes[at(rng)] = static_cast<uint8_t>(byte(rng));
          break;
        case 1:
          // Cuts to a random length below the current size, so at least one byte goes; an empty
          // input stays empty.
          bytes.resize(size ? at(rng) : 0);
          break;
        case 2:
          bytes.push_back(static_cast<uint8_t>(byte(rng)));
          break;
        case 3:  // a length-like word
          if (size >= 4)
          {
            // Rounds the position down to a multiple of four so the word is four-byte aligned. For
            // example, 13 becomes 12.
            const std::size_t pos = at(rng) & ~std::size_t{3};
            // The candidate values are zero, the signed and unsigned 32-bit extremes, the buffer's
            // own size and one random word.
            const uint32_t values[] = {0u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu, static_cast<uint32_t>(size),
                                       static_cast<uint32_t>(rng())};
            const uint32_t v = values[rng() % 6];
            // Writes the word lowest byte first; near the end it is written only as far as the
            // buffer goes.
            for (std::size_t i = 0; i < 4 && pos + i < size; ++i)
              bytes[pos + i] = static_cast<uint8_t>(v >> (8 * i));
          }
          break;
        case 4:
          if (size)
            bytes[at(rng)] ^= static_cast<uint8_t>(1u << (rng() % 8));
          break;
        default:  // wholly random bytes
          // Replaces the whole input with 0 to 127 random bytes.
          bytes.assign(rng() % 128, 0);
          for (auto& b : bytes)
            b = static_cast<uint8_t>(byte(rng));
      }
    }
    return bytes;
  }

  void ExpectValuesInRange()
  {
    for (int i = 0; i < Plug().NParams(); ++i)
    {
      const iplug::IParam& param = *Plug().GetParam(i);
      // An ASSERT here only leaves this helper; the test checks HasFatalFailure to stop the loop
      // at the first out-of-range value.
      ASSERT_TRUE(param.Value() >= param.GetMin() && param.Value() <= param.GetMax()) << param.GetName();
    }
  }

  // Fixed seed: each run damages the inputs in the same way.
  std::mt19937 rng{20240416u};
  std::unique_ptr<HostInterface> host;
};

TEST_F(RandomInputTest, ReadersSurviveDamagedInput)
{
  IByteChunk state;
  Plug().SerializeState(state);
  IByteChunk bank;
  host->GetBankChunk(bank);
  const std::vector<uint8_t> validBank(bank.GetData(), bank.GetData() + bank.Size());
  const std::vector<uint8_t> validState(state.GetData(), state.GetData() + state.Size());
  IByteChunk programChunk;
  host->GetProgramChunk(programChunk);
  // Wraps the current program chunk into a program file with the plug's unique ID and parameter
  // count, in the form LoadPresetFromFXPData reads.
  const std::vector<uint8_t> validProgram = iplug::BuildProgramFile(
    TestPlug::kUniqueID, 10203, TestPlug::kNumParams, "Fuzz", programChunk.GetData(),
    static_cast<std::size_t>(programChunk.Size()));

  constexpr int kRounds = 40000;  // three readers each: 120,000 inputs
  int programsAccepted = 0;
  int banksAccepted = 0;
  for (int round = 0; round < kRounds; ++round)
  {
    const std::vector<uint8_t> program = Damage(validProgram);
    // The return value counts as one acceptance whenever it is nonzero.
    programsAccepted += Plug().LoadPresetFromFXPData(program.data(), program.size());
    ExpectValuesInRange();

    const std::vector<uint8_t> bankBytes = Damage(validBank);
    banksAccepted += host->SetBankChunk(IByteChunk(bankBytes.data(), static_cast<int>(bankBytes.size())));
    ExpectValuesInRange();

    const std::vector<uint8_t> params = Damage(validState);
    const IByteChunk chunk(params.data(), static_cast<int>(params.size()));
    // The start offset runs from -8 to 71, so negative offsets and offsets past short chunks are
    // tried too.
    const int start = static_cast<int>(rng() % 80) - 8;
    const int end = Plug().UnserializeParams(chunk, start);
    // The reader either consumes nothing (end == start) or consumes whole 8-byte values that stay
    // within the chunk. For example, start 16 plus seven doubles read gives an end of 72.
    ASSERT_TRUE(end == start || (end > start && end <= chunk.Size() && (end - start) % 8 == 0));
    ExpectValuesInRange();
    // Ends the test at the first failure instead of repeating it for every remaining round.
    if (HasFatalFailure())
      return;
  }
  // The damage leaves some inputs intact enough to be accepted.
  EXPECT_GT(programsAccepted, 0);
  EXPECT_GT(banksAccepted, 0);
}

}  // namespace
