/*
 * Checks a single-channel band shelf, and a few other designs, that glides its parameters linearly
 * over a fixed number of samples after each change. Most tests run one signal through two filters
 * or two code paths and demand identical output, so a change to glide arithmetic, block splitting
 * or path caching shows up as a mismatch. References come from filterWith, which runs the current
 * coefficients through a fresh CascadeState, or from glideCoefficients, which drives runGlide
 * directly and records the section used at each sample. Exact must match Literal bit for bit,
 * while Fast only has to stay within 1e-9.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/dsp/butterworth.h"
#include "engine/dsp/direct_form_ii.h"
#include "engine/dsp/rbj.h"
#include "engine/dsp/smoothed_filter_design.h"
#include "tests/engine/dsp_test_signals.h"

namespace {

using namespace Dsp;
using BandShelfFilter = SmoothedFilterDesign<RBJ::Design::BandShelf, 1, DirectFormII>;

// Every glide test loops over these three paths; Literal runs first where a test compares against
// it.
constexpr GlidePath kPaths[] = {GlidePath::Literal, GlidePath::Exact, GlidePath::Fast};

// Index 0 is the sample rate, 1 the frequency and 2 the gain, which the glide tests change through
// setParam(2, …); index 3 is the bandwidth.
Params bandShelfParams(double frequency, double gain) {
  Params p;
  p[0] = 44100;
  p[1] = frequency;
  p[2] = gain;
  p[3] = 1.142156429781392;
  return p;
}

// Feeds one channel starting at offset, so a long buffer can be processed in arbitrary block
// sizes; count goes through unchanged, so zero or negative counts reach process as they are.
void process(Filter& f, std::vector<double>& buffer, int offset, int count) {
  double* channels[] = {buffer.data() + offset};
  f.process(count, channels);
}

// Filters the whole buffer through fixed coefficients from a fresh state.
template <class Design>
std::vector<double> filterWith(const Design& design, std::vector<double> buffer) {
  // The state starts cleared and the coefficients never change, so the result is the filter with
  // no glide at all. The buffer is taken by value, so the caller's copy stays as input.
  CascadeState<DirectFormII, Design::kMaxSections> state;
  state.processRun(buffer.data(), static_cast<int>(buffer.size()), design.getSections(), design.getNumSections());
  return buffer;
}

// Each 512-sample block covers 512/1323 of the 6 dB span, which is 6*512/1323 ≈ 2.3220 dB. The
// gain therefore reads -8.3220 and then -10.6440, and remaining drops from 1323 to 811, 299 and 0.
TEST(SmoothedFilterDesign, GainGlideInBlocksOf512) {
  for (GlidePath path : kPaths) {
    BandShelfFilter blocks(1323);
    BandShelfFilter split(1323);
    blocks.setGlidePath(path);
    split.setGlidePath(path);
    for (BandShelfFilter* f : {&blocks, &split}) {
      f->setParams(bandShelfParams(1000, -6));
      f->setParam(2, -12);
      // setParam on a filter that is already set up starts a full 1323-sample transition.
      EXPECT_EQ(f->getRemainingSamples(), 1323);
    }
    std::vector<double> a = dsp_test::noise(1536);
    std::vector<double> b = a;
    const struct {
      double gain;
      int remaining;
    } expected[] = {{-8.3220, 811}, {-10.6440, 299}, {-12.0, 0}};
    for (int block = 0; block < 3; ++block) {
      process(blocks, a, 512 * block, 512);
      EXPECT_NEAR(blocks.getTransitionParams()[2], expected[block].gain, 5e-5);
      EXPECT_EQ(blocks.getRemainingSamples(), expected[block].remaining);
    }
    // At the end of a glide the target itself is taken rather than the accumulated sum, so the
    // gain equals -12.0 exactly.
    EXPECT_EQ(blocks.getTransitionParams()[2], -12.0);
    // The target is reached at the 299th sample of the third block; the rest
    // of that block runs on the target coefficients.
    process(split, b, 0, 512);
    process(split, b, 512, 512);
    // 299 samples end the glide exactly at a call boundary, and the last 213 samples (1536 - 1323)
    // run on fixed target coefficients. Matching a shows that a glide ending inside a block
    // behaves the same as one ending between calls.
    process(split, b, 1024, 299);
    EXPECT_EQ(split.getRemainingSamples(), 0);
    process(split, b, 1323, 213);
    EXPECT_EQ(a, b);
  }
}

// Remaining reads -1 before any setup; the first setParams applies the values at once with
// remaining 0.
TEST(SmoothedFilterDesign, FirstSetUpActsAtOnce) {
  BandShelfFilter f(1323);
  EXPECT_EQ(f.getRemainingSamples(), -1);
  const Params p = bandShelfParams(1000, -9);
  f.setParams(p);
  EXPECT_EQ(f.getRemainingSamples(), 0);
  EXPECT_EQ(f.getTransitionParams()[2], -9.0);
  std::vector<double> buffer = dsp_test::noise(700);
  const std::vector<double> expected = filterWith(f.getDesign(), buffer);
  process(f, buffer, 0, 700);
  EXPECT_EQ(buffer, expected);
}

// Index 1 gets no glide step (see glideCoefficients), so changing only the frequency still starts
// a 1323-sample transition. Yet every sample uses the new frequency's coefficients, and remaining
// falls to 1323 - 512 = 811.
TEST(SmoothedFilterDesign, NewFrequencyActsAtOnce) {
  for (GlidePath path : kPaths) {
    BandShelfFilter f(1323);
    f.setGlidePath(path);
    f.setParams(bandShelfParams(1000, -6));
    f.setParamById(idFrequency, 3000);
    EXPECT_EQ(f.getRemainingSamples(), 1323);
    std::vector<double> buffer = dsp_test::noise(512);
    const std::vector<double> expected = filterWith(f.getDesign(), buffer);
    process(f, buffer, 0, 512);
    EXPECT_EQ(buffer, expected);
    EXPECT_EQ(f.getRemainingSamples(), 811);
  }
}

// A new target mid-glide starts a full transition from the value already reached. After 441 of
// 1323 samples, one third of the way to -3 is covered, and 882 more samples land on it exactly.
TEST(SmoothedFilterDesign, NewTargetMidGlideRestartsFromTheValuesReached) {
  BandShelfFilter f(1323);
  f.setParams(bandShelfParams(1000, -6));
  f.setParam(2, -12);
  std::vector<double> buffer = dsp_test::noise(512 + 1323);
  process(f, buffer, 0, 512);
  const double reached = f.getTransitionParams()[2];
  f.setParam(2, -3);
  EXPECT_EQ(f.getRemainingSamples(), 1323);
  EXPECT_EQ(f.getTransitionParams()[2], reached);
  process(f, buffer, 512, 441);
  EXPECT_NEAR(f.getTransitionParams()[2], reached + (-3 - reached) / 3, 1e-12);
  process(f, buffer, 953, 882);
  EXPECT_EQ(f.getRemainingSamples(), 0);
  EXPECT_EQ(f.getTransitionParams()[2], -3.0);
}

// Entries past the design's parameter count do not glide, but the end of a
// transition copies all eight.
TEST(SmoothedFilterDesign, EndOfTransitionCopiesAllEightParameters) {
  // Only indices below the design's parameter count glide, so index 6 keeps 5.0 and index 7 its
  // zero default until the 100th and last sample copies every entry of the target.
  for (GlidePath path : kPaths) {
    BandShelfFilter f(100);
    f.setGlidePath(path);
    Params p = bandShelfParams(1000, -6);
    p[6] = 5.0;
    f.setParams(p);
    EXPECT_EQ(f.getTransitionParams()[6], 5.0);
    p[2] = -9;
    p[6] = 7.0;
    p[7] = -1.0;
    f.setParams(p);
    std::vector<double> buffer = dsp_test::noise(100);
    process(f, buffer, 0, 99);
    EXPECT_EQ(f.getTransitionParams()[6], 5.0);
    EXPECT_EQ(f.getTransitionParams()[7], 0.0);
    process(f, buffer, 99, 1);
    EXPECT_EQ(f.getRemainingSamples(), 0);
    for (int i = 0; i < kMaxParams; ++i) EXPECT_EQ(f.getTransitionParams()[i], p[i]) << i;
  }
}

// After 300 of 1323 samples remaining is 1023; reset keeps that glide position but clears the
// memory, so the loud-fed and the silent filter continue identically.
TEST(SmoothedFilterDesign, ResetClearsTheStateAndKeepsTheTransition) {
  BandShelfFilter fed(1323);
  BandShelfFilter silent(1323);
  for (BandShelfFilter* f : {&fed, &silent}) {
    f->setParams(bandShelfParams(1000, -6));
    f->setParam(2, -18);
  }
  std::vector<double> loud = dsp_test::noise(300);
  std::vector<double> quiet(300, 0.0);
  process(fed, loud, 0, 300);
  process(silent, quiet, 0, 300);
  fed.reset();
  silent.reset();
  EXPECT_EQ(fed.getRemainingSamples(), 1023);
  EXPECT_EQ(fed.getTransitionParams()[2], silent.getTransitionParams()[2]);
  std::vector<double> a = dsp_test::noise(600, 7);
  std::vector<double> b = a;
  process(fed, a, 0, 600);
  process(silent, b, 0, 600);
  EXPECT_EQ(a, b);
}

// A transition length of 0 makes every later change take effect immediately, with remaining 0.
TEST(SmoothedFilterDesign, ZeroTransitionLengthActsAtOnce) {
  BandShelfFilter f(0);
  f.setParams(bandShelfParams(1000, -6));
  f.setParam(2, -12);
  EXPECT_EQ(f.getRemainingSamples(), 0);
  std::vector<double> buffer = dsp_test::noise(256);
  const std::vector<double> expected = filterWith(f.getDesign(), buffer);
  process(f, buffer, 0, 256);
  EXPECT_EQ(buffer, expected);
}

// The ±1e-8 offset changes sign every sample, starting negative. Reset does not restart it, so the
// fourth sample overall comes out positive.
TEST(SmoothedFilterDesign, OffsetAlternatesFromTheFirstSampleAndSurvivesReset) {
  // At 0 dB the section passes its input, so silence shows the offset.
  BandShelfFilter f(1323);
  f.setParams(bandShelfParams(1000, 0));
  std::vector<double> silence(3, 0.0);
  process(f, silence, 0, 3);
  EXPECT_NEAR(silence[0], -1e-8, 1e-15);
  EXPECT_NEAR(silence[1], 1e-8, 1e-15);
  EXPECT_NEAR(silence[2], -1e-8, 1e-15);
  f.reset();
  std::vector<double> more(1, 0.0);
  process(f, more, 0, 1);
  EXPECT_NEAR(more[0], 1e-8, 1e-15);
}

// Before setup, processing leaves the buffer untouched; zero and negative counts neither change
// samples nor advance the glide.
TEST(SmoothedFilterDesign, NothingHappensBeforeTheFirstSetUpOrForEmptyBlocks) {
  BandShelfFilter f(1323);
  std::vector<double> buffer = dsp_test::noise(64);
  const std::vector<double> original = buffer;
  process(f, buffer, 0, 64);
  EXPECT_EQ(buffer, original);
  f.setParams(bandShelfParams(1000, -6));
  f.setParam(2, -12);
  process(f, buffer, 0, 0);
  process(f, buffer, 0, -5);
  EXPECT_EQ(buffer, original);
  EXPECT_EQ(f.getRemainingSamples(), 1323);
}

// For the Butterworth low-pass, index 1 is the order. 4.9 builds the same 2 sections as 4.0 and
// must filter identically through a cutoff glide.
TEST(SmoothedFilterDesign, ButterworthOrderIsTruncatedTowardZero) {
  using LowPass = SmoothedFilterDesign<Butterworth::Design::LowPass, 1, DirectFormII>;
  LowPass fractional(1323);
  LowPass whole(1323);
  fractional.setParams(Params{{44100, 4.9, 1000}});
  whole.setParams(Params{{44100, 4.0, 1000}});
  EXPECT_EQ(fractional.getDesign().getNumSections(), 2);
  fractional.setParam(2, 3000);
  whole.setParam(2, 3000);
  std::vector<double> a = dsp_test::noise(2000);
  std::vector<double> b = a;
  process(fractional, a, 0, 2000);
  process(whole, b, 0, 2000);
  EXPECT_EQ(a, b);
}

// Each 500-sample block retargets the gain, cycling through four values and restarting the glide;
// each float output must equal the double output rounded to float.
TEST(SmoothedFilterDesign, FloatChannelsMatchDoubleChannelsUpToTheConversion) {
  BandShelfFilter d(1323);
  BandShelfFilter f(1323);
  const std::vector<double> input = dsp_test::noise(3000);
  std::vector<double> doubles = input;
  std::vector<float> floats(input.begin(), input.end());
  const double gains[] = {-6, -14, -2, -9};
  int offset = 0;
  for (int block = 0; block < 6; ++block) {
    for (BandShelfFilter* x : {&d, &f}) x->setParams(bandShelfParams(1500, gains[block % 4]));
    double* dc[] = {doubles.data() + offset};
    float* fc[] = {floats.data() + offset};
    d.process(500, dc);
    f.process(500, fc);
    offset += 500;
  }
  for (std::size_t i = 0; i < input.size(); ++i) ASSERT_EQ(floats[i], static_cast<float>(doubles[i])) << i;
}

// processPair must equal two separate process calls for every block, including a zero-length
// block, unequal gains per side and a frequency jump. Remaining is compared after each block, and
// the block lengths add up to the 8000-sample buffer.
TEST(SmoothedFilterDesign, ProcessPairEqualsTwoSeparateCalls) {
  for (GlidePath path : kPaths) {
    BandShelfFilter pairLeft(1323);
    BandShelfFilter pairRight(1323);
    BandShelfFilter soloLeft(1323);
    BandShelfFilter soloRight(1323);
    for (BandShelfFilter* f : {&pairLeft, &pairRight, &soloLeft, &soloRight}) {
      f->setGlidePath(path);
      f->setParams(bandShelfParams(1000, 0));
    }
    const std::vector<double> left = dsp_test::noise(8000, 3);
    const std::vector<double> right = dsp_test::noise(8000, 4);
    std::vector<double> pl = left;
    std::vector<double> pr = right;
    std::vector<double> sl = left;
    std::vector<double> sr = right;
    // Block length, left gain, right gain (equal gains keep the states identical),
    // and a new frequency for both.
    const struct {
      int length;
      double leftGain;
      double rightGain;
      double frequency;
    } blocks[] = {{512, -6, -6, 1000}, {512, -7.5, -7.5, 1000}, {64, -7.5, -7.5, 2500}, {3, -1, -1, 2500},
                  {0, -1, -1, 2500},   {1500, -1, -1, 2500},   {700, -9, -4, 2500},   {2000, -4, -4, 2500},
                  {2709, -4, -4, 2500}};
    int offset = 0;
    for (const auto& b : blocks) {
      pairLeft.setParams(bandShelfParams(b.frequency, b.leftGain));
      soloLeft.setParams(bandShelfParams(b.frequency, b.leftGain));
      pairRight.setParams(bandShelfParams(b.frequency, b.rightGain));
      soloRight.setParams(bandShelfParams(b.frequency, b.rightGain));
      processPair(pairLeft, pairRight, b.length, pl.data() + offset, pr.data() + offset);
      process(soloLeft, sl, offset, b.length);
      process(soloRight, sr, offset, b.length);
      ASSERT_EQ(pairLeft.getRemainingSamples(), soloLeft.getRemainingSamples());
      ASSERT_EQ(pairRight.getRemainingSamples(), soloRight.getRemainingSamples());
      offset += b.length;
    }
    ASSERT_EQ(offset, 8000);
    EXPECT_EQ(pl, sl);
    EXPECT_EQ(pr, sr);
  }
}

// The per-sample coefficients that a glide hands to the filter.
std::vector<Biquad> glideCoefficients(GlidePath path, Params reached, const Params& target, int remaining,
                                      int count) {
  // The step for each gliding parameter is its distance divided by remaining. Index 1 gets none,
  // because it jumps rather than glides.
  double step[kMaxParams] = {};
  for (int i = 0; i < RBJ::Design::BandShelf::kNumParams; ++i) {
    if (i != 1) step[i] = (target[i] - reached[i]) * (1.0 / remaining);
  }
  RBJ::Design::BandShelf design;
  std::vector<Biquad> out;
  out.reserve(static_cast<std::size_t>(count));
  // The callback is assumed to run once per sample and keeps only the first section, so out holds
  // count biquads in order.
  runGlide(design, reached, target, step, count, path,
           [&](int, const Biquad* sections, int) { out.push_back(sections[0]); });
  return out;
}

// Takes the largest difference over the six coefficients, measured relative to the first operand's
// magnitude, or absolute when that magnitude is below 1 so near-zero coefficients do not inflate
// it.
double coefficientError(const Biquad& a, const Biquad& b) {
  double worst = 0.0;
  const double pairs[][2] = {{a.getA0(), b.getA0()}, {a.getA1(), b.getA1()}, {a.getA2(), b.getA2()},
                             {a.getB0(), b.getB0()}, {a.getB1(), b.getB1()}, {a.getB2(), b.getB2()}};
  for (const auto& p : pairs) worst = std::max(worst, std::fabs(p[0] - p[1]) / std::max(1.0, std::fabs(p[0])));
  return worst;
}

TEST(SmoothedFilterDesign, FastGlideStaysWithinTheToleranceOfTheLiteralGlide) {
  // The transition is 30 ms: 1323 samples at 44.1 kHz, 11520 at 384 kHz,
  // where the recurrence runs longest within one block.
  const struct {
    double sampleRate, frequency, bandwidth, fromGain, toGain;
    int samples;
  } cases[] = {{44100, 1000, 1.142156429781392, -6, -12, 1323},
               {44100, 60, 0.13251215537806119, 0, -30, 1323},
               {48000, 15000, 2.142156429781392, -30, 0, 1440},
               {96000, 40000, 1.142156429781392, -1e-3, -18, 2880},
               {22050, 8000, 1.142156429781392, 12, -24, 661},
               {384000, 21000, 0.13251215537806119, 18, -60, 11520},
               {44100, 22000, 0.13251215537806119, -60, 0, 1323}};
  for (const auto& c : cases) {
    Params from;
    from[0] = c.sampleRate;
    from[1] = c.frequency;
    from[2] = c.fromGain;
    from[3] = c.bandwidth;
    Params to = from;
    to[2] = c.toGain;
    const std::vector<Biquad> literal = glideCoefficients(GlidePath::Literal, from, to, c.samples, c.samples);
    const std::vector<Biquad> exact = glideCoefficients(GlidePath::Exact, from, to, c.samples, c.samples);
    const std::vector<Biquad> fast = glideCoefficients(GlidePath::Fast, from, to, c.samples, c.samples);
    double worst = 0.0;
    // Exact must be identical at every sample, while Fast is judged by its worst relative
    // coefficient error across the whole transition.
    for (std::size_t j = 0; j < literal.size(); ++j) {
      ASSERT_EQ(coefficientError(literal[j], exact[j]), 0.0) << j;
      worst = std::max(worst, coefficientError(literal[j], fast[j]));
    }
    EXPECT_LT(worst, 1e-9) << c.frequency << " Hz";
    ASSERT_EQ(fast.size(), literal.size());
  }
}

// When the bandwidth moves together with the gain, Exact and Fast must give exactly the literal
// coefficients, checked over the first 512 samples of a 900-sample glide.
TEST(SmoothedFilterDesign, GlidesOfMoreThanTheGainAreLiteralOnEveryPath) {
  Params from = bandShelfParams(1000, -6);
  Params to = from;
  to[2] = -12;
  to[3] = 0.5;
  const std::vector<Biquad> literal = glideCoefficients(GlidePath::Literal, from, to, 900, 512);
  for (GlidePath path : {GlidePath::Exact, GlidePath::Fast}) {
    const std::vector<Biquad> other = glideCoefficients(path, from, to, 900, 512);
    for (std::size_t j = 0; j < literal.size(); ++j) ASSERT_EQ(coefficientError(literal[j], other[j]), 0.0);
  }
}

// The engine retargets the gain every block, so a bandwidth glide never ends:
// it stops a few ulps short with a step too small to move it. From then on
// the cached glide paths must still match the literal one.
TEST(SmoothedFilterDesign, GainRetargetedEveryBlockAfterABandwidthChangeMatchesTheLiteralGlide) {
  std::vector<double> reference;
  // Literal runs first and stores the reference; Exact must match it bit for bit, and Fast within
  // 1e-9 per sample.
  for (GlidePath path : kPaths) {
    BandShelfFilter f(1323);
    f.setGlidePath(path);
    std::vector<double> buffer = dsp_test::noise(512 * 60, 3);
    Params p = bandShelfParams(1000, -3);
    f.setParams(p);
    // The bandwidth change starts a glide that each per-block setParams restarts before it ends,
    // since 512 is less than 1323.
    p[3] = 0.13251215537806119;
    f.setParams(p);
    for (int block = 0; block < 60; ++block) {
      p[2] = -3.0 - 0.25 * (block % 7);
      f.setParams(p);
      process(f, buffer, block * 512, 512);
    }
    if (path == GlidePath::Literal) {
      reference = buffer;
    } else if (path == GlidePath::Exact) {
      EXPECT_EQ(buffer, reference);
    } else {
      double worst = 0.0;
      for (std::size_t i = 0; i < buffer.size(); ++i) worst = std::max(worst, std::fabs(buffer[i] - reference[i]));
      EXPECT_LT(worst, 1e-9);
    }
  }
}

// Designs without a glide of their own filter bit for bit alike on every
// path, whether their parameters move or only index 1 jumps.
template <class Design>
void expectEveryPathLikeTheLiteral(const Params& start, int moving, double movedValue, double index1) {
  std::vector<double> reference;
  for (GlidePath path : kPaths) {
    // With 700-sample transitions, the moving parameter glides for 600 samples. The index-1 change
    // then restarts a 700-sample glide, which ends inside the final 1500-sample block.
    SmoothedFilterDesign<Design, 1, DirectFormII> f(700);
    f.setGlidePath(path);
    std::vector<double> buffer = dsp_test::noise(2400, 9);
    Params p = start;
    f.setParams(p);
    p[moving] = movedValue;
    f.setParams(p);
    process(f, buffer, 0, 600);
    p[1] = index1;
    f.setParams(p);  // restarts the glide; nothing but index 1 changes
    process(f, buffer, 600, 300);
    process(f, buffer, 900, 1500);
    if (path == GlidePath::Literal) {
      reference = buffer;
    } else {
      EXPECT_EQ(buffer, reference);
    }
  }
}

// The arguments are the start params, the index that moves, its new value and the new index-1
// value, which for the Butterworth designs is the order.
TEST(SmoothedFilterDesign, OtherDesignsFilterAlikeOnEveryGlidePath) {
  expectEveryPathLikeTheLiteral<RBJ::Design::LowShelf>(Params{{44100, 1000, -6, 1}}, 2, 4, 1500);
  expectEveryPathLikeTheLiteral<RBJ::Design::HighShelf>(Params{{44100, 1000, -6, 1}}, 3, 0.5, 1500);
  expectEveryPathLikeTheLiteral<RBJ::Design::BandPass2>(Params{{44100, 1000, 1}}, 2, 0.3, 1500);
  expectEveryPathLikeTheLiteral<RBJ::Design::BandStop>(Params{{44100, 1000, 1}}, 2, 0.3, 1500);
  expectEveryPathLikeTheLiteral<RBJ::Design::AllPass>(Params{{44100, 1000, 1}}, 2, 3, 1500);
  expectEveryPathLikeTheLiteral<RBJ::Design::BandShelf>(Params{{44100, 1000, -6, 1}}, 3, 0.5, 1500);
  expectEveryPathLikeTheLiteral<Butterworth::Design::LowPass>(Params{{44100, 4, 1000}}, 2, 3000, 2);
  expectEveryPathLikeTheLiteral<Butterworth::Design::BandShelf>(Params{{44100, 4, 1000, 700, -6}}, 4, -12, 5.5);
}

// Inputs that give non-finite coefficients must not crash anything.
template <class Design>
void runWithBadInputs(const Params& good) {
  // Each parameter in turn gets NaN, ±infinity, 0, -1 and ±1e300. One more case puts the frequency
  // at exactly half the sample rate, using index 2 when kParamIds[1] is not idFrequency.
  const double nan = std::nan("");
  const double inf = INFINITY;
  std::vector<Params> bad;
  for (int i = 0; i < Design::kNumParams; ++i) {
    for (double v : {nan, inf, -inf, 0.0, -1.0, 1e300, -1e300}) {
      Params p = good;
      p[i] = v;
      bad.push_back(p);
    }
  }
  Params nyquist = good;
  nyquist[Design::kParamIds[1] == idFrequency ? 1 : 2] = good[0] / 2;
  bad.push_back(nyquist);
  // Each bad set is applied as a glide from a good setup and processed as double and float, then a
  // good set is glided back to; nothing is checked beyond running to the end.
  for (const Params& p : bad) {
    SmoothedFilterDesign<Design, 1, DirectFormII> f(100);
    f.setParams(good);
    f.setParams(p);
    std::vector<double> d = dsp_test::noise(150);
    std::vector<float> s(d.begin(), d.end());
    double* dc[] = {d.data()};
    float* sc[] = {s.data()};
    f.process(150, dc);
    f.process(150, sc);
    f.setParams(good);
    f.process(150, dc);
    (void)f.response(0.1);
  }
}

TEST(SmoothedFilterDesign, BadInputsDoNotCrash) {
  runWithBadInputs<RBJ::Design::BandShelf>(bandShelfParams(1000, -6));
  runWithBadInputs<RBJ::Design::LowShelf>(Params{{44100, 1000, -6, 1}});
  runWithBadInputs<RBJ::Design::HighShelf>(Params{{44100, 1000, -6, 1}});
  runWithBadInputs<RBJ::Design::BandPass2>(Params{{44100, 1000, 1}});
  runWithBadInputs<RBJ::Design::BandStop>(Params{{44100, 1000, 1}});
  runWithBadInputs<RBJ::Design::AllPass>(Params{{44100, 1000, 1}});
  runWithBadInputs<Butterworth::Design::LowPass>(Params{{44100, 4, 1000}});
  runWithBadInputs<Butterworth::Design::HighPass>(Params{{44100, 4, 1000}});
  runWithBadInputs<Butterworth::Design::BandPass>(Params{{44100, 4, 1000, 700}});
  runWithBadInputs<Butterworth::Design::LowShelf>(Params{{44100, 4, 1000, -6}});
  runWithBadInputs<Butterworth::Design::HighShelf>(Params{{44100, 4, 1000, -6}});
  runWithBadInputs<Butterworth::Design::BandShelf>(Params{{44100, 4, 1000, 700, -6}});
}

// At fs/2 sinh of the bandwidth term overflows; the section is the flat gain
// of A^2 that the designs just below fs/2 tend to.
TEST(SmoothedFilterDesign, BandShelfAtHalfTheSampleRateIsAFlatGain) {
  RBJ::BandShelf design;
  design.setup(44100, 22050, -6, 1);
  const Dsp::Biquad& s = design[0];
  for (double v : {s.getA1(), s.getA2(), s.getB0(), s.getB1(), s.getB2()}) EXPECT_TRUE(std::isfinite(v));
  // The magnitude must be -6 dB within 1e-9 at each of these normalized frequencies up to 0.49.
  for (double f : {0.01, 0.1, 0.25, 0.4, 0.49})
    EXPECT_NEAR(20.0 * std::log10(std::abs(design.response(f))), -6.0, 1e-9) << f;
}

}  // namespace

namespace {

// A non-finite sample stays in the recursion; the state says so until reset.
TEST(SmoothedFilterDesign, NonFiniteSampleShowsInTheStateUntilReset) {
  // NaN, +inf and -inf each go into one sample. isStateFinite must then read false until reset,
  // after which fresh noise must come out finite.
  for (const double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
    BandShelfFilter f(100);
    f.setParams(bandShelfParams(1000, -6));
    std::vector<double> d = dsp_test::noise(64);
    double* dc[] = {d.data()};
    f.process(64, dc);
    EXPECT_TRUE(f.isStateFinite());
    d[10] = bad;
    f.process(64, dc);
    EXPECT_FALSE(f.isStateFinite()) << bad;
    f.reset();
    EXPECT_TRUE(f.isStateFinite());
    const std::vector<double> fresh = dsp_test::noise(64);
    std::copy(fresh.begin(), fresh.end(), d.begin());
    f.process(64, dc);
    for (const double v : d) EXPECT_TRUE(std::isfinite(v)) << bad;
  }
}

}  // namespace
