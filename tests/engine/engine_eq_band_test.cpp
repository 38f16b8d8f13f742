/*
 * Tests eqBand, which keeps one filter object per filter type and channel and passes its
 * frequency, Q, gain, order and rate on to them. The tests read the filters' parameter arrays
 * directly, by id or by index, to see which setter reaches which design. Q becomes bandwidth in
 * octaves, slope, Q or hertz, depending on the design. The tests also check the 30 ms glide length
 * each rate gives, and that magnitude() reports the target response, or unity while disabled.
 * Processing tests compare stereo with mono, show a second channel catching up after a mono
 * stretch, and show zero-frame calls leaving the glide untouched.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/band_response.h"
#include "engine/dsp/butterworth.h"
#include "engine/dsp/direct_form_ii.h"
#include "engine/dsp/rbj.h"
#include "engine/dsp/smoothed_filter_design.h"
#include "engine/eq_band.h"
#include "engine_test_support.h"

namespace {

using BandShelfFilter = Dsp::SmoothedFilterDesign<Dsp::RBJ::Design::BandShelf, 1, Dsp::DirectFormII>;

// Looks up a parameter by its id on the given type and channel. A missing id fails the test and
// yields NaN.
double ParamById(const eqBand& band, int type, int channel, int id) {
  const Dsp::Filter* f = band.getFilter(type, channel);
  const int index = f->findParamId(id);
  EXPECT_GE(index, 0) << "type " << type << " lacks id " << id;
  return index >= 0 ? f->getParams()[index] : NAN;
}

TEST(EqBand, ConstructorDefaults) {
  eqBand band;
  EXPECT_EQ(band.getSampleRate(), 44100);
  EXPECT_EQ(band.getChannels(), 2);
  EXPECT_EQ(band.getFreq(), 1000);
  EXPECT_EQ(band.getOrder(), 4);
  EXPECT_EQ(band.getGain(), 0.0);
  EXPECT_EQ(band.getQ(), 0.707);
  EXPECT_EQ(band.getType(), kRbjBandShelf);
  EXPECT_EQ(band.getStereoMode(), kLeftRight);
  EXPECT_FALSE(band.isEnabled());
  for (int t = 0; t < kNumFilterTypes; ++t)
    for (int c = 0; c < eqBand::kMaxChannels; ++c) EXPECT_NE(band.getFilter(t, c), nullptr);
}

// The glide is 30 ms truncated to whole samples: 22050 × 0.03 = 661.5, which gives 661. The band
// shelf filter receives it on a rate change.
TEST(EqBand, TransitionLengthFollowsTheSampleRate) {
  const struct {
    int rate;
    int samples;
  } cases[] = {{22050, 661}, {44100, 1323}, {48000, 1440}, {96000, 2880}};
  for (const auto& c : cases) {
    EXPECT_EQ(eqBand::transitionSamplesFor(c.rate), c.samples) << c.rate;
    eqBand band;
    band.setSampleRate(c.rate);
    const auto* f = dynamic_cast<const BandShelfFilter*>(band.getFilter(kRbjBandShelf, 1));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->getTransitionSamples(), c.samples) << c.rate;
  }
}

// The band shelf and band stop share one Q-to-octaves mapping, and the band pass has another.
// Halving Q from 1 to 0.5 adds exactly one octave to the shelf's width.
TEST(EqBand, OctaveBandwidthUsesHMinusOneUnderTheRoot) {
  const struct {
    int type;
    double q;
    double octaves;
  } cases[] = {
      {kRbjBandShelf, 1.0, 1.142156429781392},   {kRbjBandPass, 1.0, 0.36877708171354784},
      {kRbjBandStop, 1.0, 1.142156429781392},    {kRbjBandShelf, 8.0, 0.13251215537806119},
      {kRbjBandShelf, 0.5, 2.142156429781392},
  };
  for (const auto& c : cases) {
    eqBand band;
    band.setType(c.type);
    band.setQ(c.q);
    for (int ch = 0; ch < 2; ++ch)
      EXPECT_NEAR(ParamById(band, c.type, ch, Dsp::idBandwidth), c.octaves, 4e-16) << c.type << " q " << c.q;
  }
}

// Each design takes Q as its own parameter: Q for the all-pass, slope for the low shelf, and hertz
// for the Butterworth band pass. The hertz value is frequency times Q: 500 × 2.5 = 1250.
TEST(EqBand, ApplyQSetsWhatEachDesignHas) {
  eqBand band;
  band.setFreq(500);
  band.setType(kRbjAllPass);
  band.setQ(2.5);
  EXPECT_EQ(ParamById(band, kRbjAllPass, 0, Dsp::idQ), 2.5);
  band.setType(kRbjLowShelf);
  EXPECT_EQ(ParamById(band, kRbjLowShelf, 0, Dsp::idSlope), 2.5);
  band.setType(kButterworthBandPass);
  EXPECT_EQ(ParamById(band, kButterworthBandPass, 0, Dsp::idBandwidthHz), 1250.0);
}

// Switching type applies the current Q at the current frequency, so 300 Hz × 2 gives 600. Later,
// the band pass keeps 600 at 700 Hz until Q is set again, which gives 1400.
TEST(EqBand, OnlyTheButterworthBandShelfRederivesItsWidthFromANewFrequency) {
  eqBand band;
  band.setQ(2.0);
  band.setType(kButterworthBandShelf);
  band.setFreq(300);
  EXPECT_EQ(ParamById(band, kButterworthBandShelf, 0, Dsp::idBandwidthHz), 600.0);

  band.setType(kButterworthBandPass);
  EXPECT_EQ(ParamById(band, kButterworthBandPass, 0, Dsp::idBandwidthHz), 600.0);
  band.setFreq(700);
  EXPECT_EQ(ParamById(band, kButterworthBandPass, 0, Dsp::idBandwidthHz), 600.0);
  band.setQ(2.0);
  EXPECT_EQ(ParamById(band, kButterworthBandPass, 0, Dsp::idBandwidthHz), 1400.0);
}

// A design with no gain id reports -1 for it, and setGain does not touch it.
TEST(EqBand, GainReachesOnlyDesignsWithAGain) {
  eqBand band;
  band.setType(kRbjHighShelf);
  band.setGain(-9.0);
  EXPECT_EQ(ParamById(band, kRbjHighShelf, 1, Dsp::idGain), -9.0);
  band.setType(kRbjBandStop);  // no gain parameter: left alone, nothing breaks
  EXPECT_EQ(band.getFilter(kRbjBandStop, 0)->findParamId(Dsp::idGain), -1);
}

// Until the rate is set, the Butterworth designs keep order 8 in slot 1. After it, every filter
// has the new rate in slot 0, and each one with an order id has the band's order 4.
TEST(EqBand, SampleRateChangeGivesEveryButterworthDesignTheBandsOrder) {
  eqBand band;
  for (int t = 0; t < kNumFilterTypes; ++t) {
    const Dsp::Filter* f = band.getFilter(t, 0);
    if (f->findParamId(Dsp::idOrder) >= 0) {
      EXPECT_EQ(f->getParams()[1], 8.0) << t;
    }
  }
  band.setSampleRate(48000);
  int butterworth = 0;
  for (int t = 0; t < kNumFilterTypes; ++t) {
    for (int c = 0; c < 2; ++c) {
      const Dsp::Filter* f = band.getFilter(t, c);
      EXPECT_EQ(f->getParams()[0], 48000.0);
      if (f->findParamId(Dsp::idOrder) < 0) continue;
      EXPECT_EQ(f->getParams()[1], 4.0) << t;
      ++butterworth;
    }
  }
  // Twelve filter objects over the two channels, that is six Butterworth types.
  EXPECT_EQ(butterworth, 12);
}

// While disabled, magnitude() is 1 at every frequency, but process() still runs the filter, so the
// -12 dB shelf alters the tone.
TEST(EqBand, DisabledBandReportsUnityButStillFilters) {
  eqBand band;
  band.setFreq(1000);
  band.setQ(1.0);
  band.setGain(-12.0);
  for (double hz : {20.0, 999.5, 1000.0, 15000.0}) EXPECT_EQ(band.magnitude(hz), 1.0);

  std::vector<double> left(4096), right(4096);
  engine_test::Synthesize(left.data(), 4096, 0, 44100, {{1000.0, 0.5}});
  right = left;
  const std::vector<double> input = left;
  double* buffers[] = {left.data(), right.data()};
  band.process(buffers, 4096);
  EXPECT_NE(left, input);
}

// Nothing has been applied yet, so the enabled band reports the filter's build parameters: 8 Hz,
// gain -6, width 1. It does not report its own 1 kHz settings.
TEST(EqBand, EnabledBeforeAnyApplyShowsTheBuildParameters) {
  eqBand band;
  band.setEnabled(true);
  Dsp::RBJ::BandShelf design;
  design.setup(44100.0, 8.0, -6.0, 1.0);  // library defaults, frequency 8 Hz
  for (double hz : {4.0, 8.0, 100.0}) {
    const std::complex<double> r = design.response(hz / 44100.0);
    EXPECT_EQ(band.magnitude(hz), std::hypot(r.real(), r.imag())) << hz;
  }
}

// magnitude() uses the target settings, not the glide's current point, and matches the standalone
// band-shelf response exactly.
TEST(EqBand, MagnitudeIsTheTargetResponseAndMatchesTheStandaloneResponse) {
  eqBand band;
  band.setSampleRate(48000);
  band.setEnabled(true);
  band.setFreq(2345);
  band.setQ(6.3);
  band.setGain(-7.25);
  tl::BandShelfResponse standalone;
  standalone.Setup(48000, 2345, -7.25, 6.3);
  for (double hz : {20.0, 1000.7, 2345.0, 2400.0, 23999.0}) EXPECT_EQ(band.magnitude(hz), standalone.Magnitude(hz));
  // Close to the gain: the set-up's sine and cosine are approximations.
  EXPECT_NEAR(engine_test::Decibels(band.magnitude(2345.0)), -7.25, 0.05);
}

// The second half of the buffer starts after the 1323-sample glide. There the 1 kHz tone must sit
// within 0.1 dB of the -12 dB gain.
TEST(EqBand, CutSettlesAtItsGainAfterTheGlide) {
  eqBand band;
  band.setEnabled(true);
  band.setFreq(1000);
  band.setQ(4.0);
  band.setGain(-12.0);
  std::vector<double> x(8192);
  engine_test::Synthesize(x.data(), 8192, 0, 44100, {{1000.0, 0.5}});
  double* buffers[] = {x.data(), x.data()};
  band.setChannels(1);
  band.process(buffers, 8192);
  // After the 1323-sample glide and the filter's settling.
  const double out = engine_test::AmplitudeAt(x.data() + 4096, 4096, 1000.0, 44100);
  EXPECT_NEAR(engine_test::Decibels(out / 0.5), -12.0, 0.1);
}

// The gain changes by -3 dB each 700-sample block, so glides overlap block edges. Stereo output
// must still equal mono bit for bit.
TEST(EqBand, StereoChannelsMatchTheMonoPath) {
  eqBand stereo;
  eqBand mono;
  mono.setChannels(1);
  for (eqBand* b : {&stereo, &mono}) {
    b->setFreq(800);
    b->setQ(8.0);
  }
  engine_test::Noise noise(7);
  std::vector<double> l(700), r(700), m(700);
  for (int block = 0; block < 6; ++block) {
    const double gain = -3.0 * block;
    stereo.setGain(gain);
    mono.setGain(gain);
    for (int i = 0; i < 700; ++i) l[i] = r[i] = m[i] = noise.Next();
    double* s[] = {l.data(), r.data()};
    double* o[] = {m.data()};
    stereo.process(s, 700);
    mono.process(o, 700);
    ASSERT_EQ(l, m) << block;
    ASSERT_EQ(r, m) << block;
  }
}

// While mono, setters leave the channel-1 parameters byte for byte as they were. Channel 0 gets
// 3000 Hz in slot 1, and the second buffer is untouched.
TEST(EqBand, OneChannelLeavesTheSecondBufferAndObjectsAlone) {
  eqBand band;
  band.setChannels(1);
  band.setFreq(3000);
  band.setGain(-10.0);
  band.setQ(3.0);
  const Dsp::Params before = band.getFilter(kRbjBandShelf, 1)->getParams();
  EXPECT_EQ(band.getFilter(kRbjBandShelf, 0)->getParams()[1], 3000.0);
  EXPECT_EQ(std::memcmp(&before, &band.getFilter(kRbjBandShelf, 1)->getParams(), sizeof before), 0);

  std::vector<double> a(1024), b(1024);
  engine_test::Synthesize(a.data(), 1024, 0, 44100, {{3000.0, 0.3}});
  b = a;
  const std::vector<double> original = a;
  double* buffers[] = {a.data(), b.data()};
  band.process(buffers, 1024);
  EXPECT_NE(a, original);
  EXPECT_EQ(b, original);
}

// While mono, the second channel's objects miss rebuilds and applies; when
// the channel comes back it must run as the first one does, at every type.
TEST(EqBand, ReturningChannelTakesTheFirstChannelsRateSettingsAndState) {
  // The settings, the rate and 300 samples of processing all happen in mono. After setChannels(2),
  // every type's channel-1 parameters must equal channel 0's, and identical input must give
  // identical output.
  eqBand band;
  band.setGain(-6.0);
  band.setChannels(1);
  band.setSampleRate(8000);
  band.setFreq(1998);
  band.setQ(2.0);
  band.setGain(-12.0);
  std::vector<double> a(300);
  engine_test::Synthesize(a.data(), 300, 0, 8000, {{1998.0, 0.5}});
  double* mono[] = {a.data()};
  band.process(mono, 300);  // halfway through the glide
  band.setChannels(2);
  for (int t = 0; t < kNumFilterTypes; ++t) {
    const Dsp::Params& first = band.getFilter(t, 0)->getParams();
    EXPECT_EQ(std::memcmp(&first, &band.getFilter(t, 1)->getParams(), sizeof first), 0) << "type " << t;
  }
  std::vector<double> left(1000), right;
  engine_test::Synthesize(left.data(), 1000, 300, 8000, {{1998.0, 0.5}, {440.0, 0.3}});
  right = left;
  double* stereo[] = {left.data(), right.data()};
  band.process(stereo, 1000);
  EXPECT_EQ(left, right);
}

// Types outside the table are ignored and the previous type is kept. Channel counts are clamped to
// 1 or 2.
TEST(EqBand, OutOfTableTypeAndChannelCountAreKeptInside) {
  eqBand band;
  band.setType(kRbjLowShelf);
  band.setType(12);
  EXPECT_EQ(band.getType(), kRbjLowShelf);
  band.setType(-1);
  EXPECT_EQ(band.getType(), kRbjLowShelf);
  band.setChannels(3);
  EXPECT_EQ(band.getChannels(), 2);
  band.setChannels(0);
  EXPECT_EQ(band.getChannels(), 1);
}

// A zero-frame call leaves the sample unchanged and does not advance the glide that setGain
// started: all 1323 samples remain.
TEST(EqBand, ZeroFramesChangeNothing) {
  eqBand band;
  band.setGain(-6.0);
  double x = 0.25;
  double* buffers[] = {&x, &x};
  band.process(buffers, 0);
  EXPECT_EQ(x, 0.25);
  const auto* f = dynamic_cast<const BandShelfFilter*>(band.getFilter(kRbjBandShelf, 0));
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->getRemainingSamples(), 1323);
}

}  // namespace
