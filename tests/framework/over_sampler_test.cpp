/*
 * Covers OverSampler when it does no oversampling, and the parsing of channel-I/O text into
 * input/output pairs.
 */
#include <gtest/gtest.h>

#include <vector>

#include "framework/channel_io.h"
#include "framework/over_sampler.h"

namespace {

TEST(OverSamplerTest, FactorNoneCallsBackOnceWithTheSameBuffers)
{
  // With no oversampling the rate is 1, the block size defaults to 512, and ProcessBlock calls
  // back once with the caller's own arrays and frame count.
  iplug::OverSampler<double> overSampler(iplug::kNone, true, 2, 2);
  EXPECT_EQ(overSampler.GetRate(), 1);
  EXPECT_EQ(overSampler.GetBlockSize(), 512);
  double a[4] = {};
  double b[4] = {};
  double* inputs[] = {a, b};
  int calls = 0;
  const iplug::OverSampler<double>::BlockProcessFunc func = [&](double** in, double** out, int n) {
    ++calls;
    EXPECT_EQ(in, inputs);
    EXPECT_EQ(out, inputs);
    EXPECT_EQ(n, 4);
  };
  overSampler.ProcessBlock(inputs, inputs, 4, 2, 2, func);
  EXPECT_EQ(calls, 1);
}

TEST(OverSamplerTest, ResetAndFactorChanges)
{
  iplug::OverSampler<double> overSampler;
  overSampler.Reset(64);
  EXPECT_EQ(overSampler.GetBlockSize(), 64);
  overSampler.SetOverSampling(iplug::kNone);  // unchanged factor: no reset
  EXPECT_EQ(overSampler.GetBlockSize(), 64);
}

TEST(ChannelIOTest, ParsesPairs)
{
  const struct
  {
    const char* text;
    std::vector<std::pair<int, int>> expected;
  } cases[] = {
    {"1-1 2-2", {{1, 1}, {2, 2}}},
    {"  0-2\t2-2 ", {{0, 2}, {2, 2}}},
    {"1-1 x-2 3- -4 2-2-2 2-2", {{1, 1}, {2, 2}}},
    {"", {}},
  };
  for (const auto& c : cases)
  {
    std::vector<std::pair<int, int>> got;
    // Tokens not of the form number-number, such as x-2, 3-, -4 or 2-2-2, are skipped while the
    // valid pairs around them are kept.
    for (const iplug::IOConfig& io : iplug::ParseChannelIO(c.text))
      got.emplace_back(io.nInputs, io.nOutputs);
    EXPECT_EQ(got, c.expected) << c.text;
  }
}

}  // namespace
