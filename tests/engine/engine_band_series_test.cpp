// Bands run together in one pass over the samples (two, or up to sixteen side
// by side) must give, bit for bit, what running one band after the other
// gives, whatever each band is doing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/eq_band.h"

namespace {

// A pair of bands, set up and driven alike in both runs.
struct BandPair {
  eqBand first;
  eqBand second;
};

struct SeriesCase {
  const char* name;
  int channels;
  int secondType;
  Dsp::GlidePath path;
  // Called before block k on each band (0 or 1) of both runs.
  void (*change)(eqBand& band, int which, int k);
};

void GainEveryBlock(eqBand& band, int which, int k) { band.setGain(-1.5 * ((k + 3 * which) % 7)); }
void SameGainEveryBlock(eqBand& band, int, int) { band.setGain(-6.0); }
// Glides that start blocks apart: one band's glide ends mid-block while the
// other's runs on (either band first), then both hold their targets.
void StaggeredGains(eqBand& band, int which, int k) {
  if (k == 2 - 2 * which || k == 9 + which) band.setGain(-3.0 - 2.0 * which - 0.25 * k);
}
void FrequencyJumps(eqBand& band, int which, int k) {
  band.setFreq(500 + 300 * which + 40 * (k % 5));
  band.setGain(-4.0);
}
// A new width glides the bandwidth too: the full set-up per sample.
void QChanges(eqBand& band, int which, int k) {
  if (k % 4 == which) band.setQ(2.0 + 0.5 * k);
  band.setGain(-2.0 * which - 1.0);
}
void RateChanges(eqBand& band, int which, int k) {
  if (k == 6) band.setSampleRate(44100 + 4000 * which);
  band.setGain(-0.5 * k);
}
// Rebuilt on one channel, then two again: the second channel's objects keep
// their older state and settings, so the channels no longer share a glide.
void ChannelsPartRebuilt(eqBand& band, int which, int k) {
  if (k == 4 + which) {
    band.setChannels(1);
    band.setSampleRate(44100);
    band.setGain(-9.0);
    band.setChannels(2);
  }
  band.setGain(-0.75 * k);
}

const SeriesCase kCases[] = {
    {"GainEveryBlock", 2, kRbjBandShelf, Dsp::GlidePath::Fast, GainEveryBlock},
    {"SameGainEveryBlock", 2, kRbjBandShelf, Dsp::GlidePath::Fast, SameGainEveryBlock},
    {"StaggeredGains", 2, kRbjBandShelf, Dsp::GlidePath::Fast, StaggeredGains},
    {"FrequencyJumps", 2, kRbjBandShelf, Dsp::GlidePath::Fast, FrequencyJumps},
    {"QChanges", 2, kRbjBandShelf, Dsp::GlidePath::Fast, QChanges},
    {"RateChanges", 2, kRbjBandShelf, Dsp::GlidePath::Fast, RateChanges},
    {"ChannelsPartRebuilt", 2, kRbjBandShelf, Dsp::GlidePath::Fast, ChannelsPartRebuilt},
    {"Mono", 1, kRbjBandShelf, Dsp::GlidePath::Fast, GainEveryBlock},
    {"OtherType", 2, kRbjLowShelf, Dsp::GlidePath::Fast, GainEveryBlock},
    {"ExactPath", 2, kRbjBandShelf, Dsp::GlidePath::Exact, GainEveryBlock},
    {"LiteralPath", 2, kRbjBandShelf, Dsp::GlidePath::Literal, GainEveryBlock},
};

void Prepare(BandPair& pair, const SeriesCase& c) {
  eqBand* bands[2] = {&pair.first, &pair.second};
  for (int i = 0; i < 2; ++i) {
    eqBand& band = *bands[i];
    band.setChannels(c.channels);
    band.setSampleRate(48000);
    band.setGlidePath(c.path);
    band.setType(i == 0 ? kRbjBandShelf : c.secondType);
    band.setFreq(700 + 900 * i);
    band.setQ(8.0);
    band.setEnabled(true);
  }
  // Lets the width reach its target: from here on only what each case
  // changes glides.
  std::vector<double> scratch[2] = {std::vector<double>(2000, 0.1), std::vector<double>(2000, -0.1)};
  double* buffers[2] = {scratch[0].data(), scratch[1].data()};
  pair.first.process(buffers, 2000);
  pair.second.process(buffers, 2000);
}

class BandSeries : public testing::TestWithParam<SeriesCase> {};

TEST_P(BandSeries, MatchesOneBandAfterTheOther) {
  const SeriesCase& c = GetParam();
  BandPair series;
  BandPair reference;
  Prepare(series, c);
  Prepare(reference, c);
  // 48 kHz glides last 1440 samples: these lengths end glides mid-block.
  const int lengths[] = {512, 1, 700, 64, 1500, 3, 0, 333, 4096, 512, 100, 2000, 7, 512, 512, 1441};
  std::vector<double> seriesBuffers[2];
  std::vector<double> referenceBuffers[2];
  long long t = 0;
  int k = 0;
  for (const int n : lengths) {
    for (int ch = 0; ch < 2; ++ch) {
      seriesBuffers[ch].assign(static_cast<std::size_t>(n) + 1, 0.0);
      for (int i = 0; i < n; ++i) {
        const double x = static_cast<double>(t + i);
        seriesBuffers[ch][static_cast<std::size_t>(i)] =
            0.3 * std::sin(0.09 * x + ch) + 0.2 * std::sin(0.013 * x * (ch + 1)) + 0.05 * std::cos(1.7 * x);
      }
      referenceBuffers[ch] = seriesBuffers[ch];
    }
    t += n;
    c.change(series.first, 0, k);
    c.change(series.second, 1, k);
    c.change(reference.first, 0, k);
    c.change(reference.second, 1, k);
    double* s[2] = {seriesBuffers[0].data(), seriesBuffers[1].data()};
    double* r[2] = {referenceBuffers[0].data(), referenceBuffers[1].data()};
    eqBand::processSeries(series.first, series.second, s, n);
    reference.first.process(r, n);
    reference.second.process(r, n);
    for (int ch = 0; ch < 2; ++ch) {
      EXPECT_EQ(std::memcmp(seriesBuffers[ch].data(), referenceBuffers[ch].data(),
                            seriesBuffers[ch].size() * sizeof(double)),
                0)
          << "block " << k << " of " << n << " samples, channel " << ch;
    }
    ++k;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, BandSeries, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<SeriesCase>& p) { return p.param.name; });

// A chain of bands, as the engine runs its active ones: by pairs or up to
// sixteen side by side, against one band after the other.
class BandChain : public testing::TestWithParam<SeriesCase> {
 protected:
  static constexpr int kNumBands = 21;  // registers of sixteen or eight, then four, then one left over

  static void Prepare(std::vector<std::unique_ptr<eqBand>>& chain, const SeriesCase& c) {
    for (int i = 0; i < kNumBands; ++i) {
      chain.push_back(std::make_unique<eqBand>());
      eqBand& band = *chain.back();
      band.setChannels(c.channels);
      band.setSampleRate(48000);
      band.setGlidePath(c.path);
      band.setType(i == 5 ? c.secondType : kRbjBandShelf);
      band.setFreq(200 + 430 * i);
      band.setQ(8.0);
      band.setEnabled(true);
    }
    std::vector<double> scratch[2] = {std::vector<double>(2000, 0.1), std::vector<double>(2000, -0.1)};
    double* buffers[2] = {scratch[0].data(), scratch[1].data()};
    for (auto& band : chain) band->process(buffers, 2000);
  }
};

TEST_P(BandChain, EveryWidthMatchesOneBandAfterTheOther) {
  const SeriesCase& c = GetParam();
  for (const Dsp::SeriesLanes lanes : {Dsp::SeriesLanes::Two, Dsp::SeriesLanes::Four, Dsp::SeriesLanes::Eight}) {
    if (!Dsp::supportsSeriesLanes(lanes)) continue;
    std::vector<std::unique_ptr<eqBand>> wide, reference;
    Prepare(wide, c);
    Prepare(reference, c);
    std::vector<eqBand*> widePointers, referencePointers;
    for (int i = 0; i < kNumBands; ++i) {
      widePointers.push_back(wide[static_cast<std::size_t>(i)].get());
      referencePointers.push_back(reference[static_cast<std::size_t>(i)].get());
    }
    const int lengths[] = {512, 1, 700, 64, 1500, 3, 0, 333, 512, 100, 2000, 7, 512, 512, 1441};
    long long t = 0;
    int k = 0;
    for (const int n : lengths) {
      std::vector<double> wideBuffers[2];
      for (int ch = 0; ch < 2; ++ch) {
        wideBuffers[ch].assign(static_cast<std::size_t>(n) + 1, 0.0);
        for (int i = 0; i < n; ++i) {
          const double x = static_cast<double>(t + i);
          wideBuffers[ch][static_cast<std::size_t>(i)] = 0.3 * std::sin(0.09 * x + ch) + 0.05 * std::cos(1.7 * x);
        }
      }
      std::vector<double> referenceBuffers[2] = {wideBuffers[0], wideBuffers[1]};
      t += n;
      for (int i = 0; i < kNumBands; ++i) {
        c.change(*widePointers[static_cast<std::size_t>(i)], i, k);
        c.change(*referencePointers[static_cast<std::size_t>(i)], i, k);
      }
      double* w[2] = {wideBuffers[0].data(), wideBuffers[1].data()};
      double* r[2] = {referenceBuffers[0].data(), referenceBuffers[1].data()};
      eqBand::processSeries(widePointers.data(), kNumBands, w, n, lanes);
      eqBand::processSeries(referencePointers.data(), kNumBands, r, n, Dsp::SeriesLanes::Scalar);
      for (int ch = 0; ch < 2; ++ch) {
        EXPECT_EQ(std::memcmp(wideBuffers[ch].data(), referenceBuffers[ch].data(),
                              wideBuffers[ch].size() * sizeof(double)),
                  0)
            << Dsp::seriesWidth(lanes) << " lanes, block " << k << " of " << n
            << " samples, channel " << ch;
      }
      ++k;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, BandChain, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<SeriesCase>& p) { return p.param.name; });

}  // namespace
