// Band shelves four or eight to a register, pipelined one sample apart,
// against the scalar reference: each object processing its own channel, one band after
// the other. Bit for bit, for every block length, including blocks shorter
// than the pipeline.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/dsp/direct_form_ii.h"
#include "engine/dsp/rbj.h"
#include "engine/dsp/shelf_series.h"
#include "engine/dsp/smoothed_filter_design.h"
#include "tests/engine/dsp_test_signals.h"

namespace {

using namespace Dsp;
using BandShelfFilter = SmoothedFilterDesign<RBJ::Design::BandShelf, 1, DirectFormII>;

constexpr int kTransition = 1323;

Params bandShelfParams(int band, double gain) {
  Params p;
  p[0] = 44100;
  p[1] = 300.0 + 457.0 * band;
  p[2] = gain;
  p[3] = 0.18;
  return p;
}

// numBands bands in series, left and right objects for each, in the four
// lanes and in the reference.
class ShelfSeriesRun {
 public:
  ShelfSeriesRun(SeriesLanes width, int numBands) : width_(width) {
    for (int i = 0; i < numBands; ++i) {
      for (auto* set : {&lanesLeft_, &lanesRight_, &soloLeft_, &soloRight_}) {
        set->push_back(std::make_unique<BandShelfFilter>(kTransition));
        set->back()->setParams(bandShelfParams(i, -1.0));
      }
    }
  }

  // Gains for every band (which restarts every glide; gains follow from
  // `gains`), then block k. Returns whether the four lanes took it.
  bool Block(int k, int length, int gains) {
    const int numBands = static_cast<int>(lanesLeft_.size());
    for (int i = 0; i < numBands; ++i) {
      const double gain = -0.5 - 1.7 * ((i * 5 + gains * 3) % 11);
      for (auto* set : {&lanesLeft_, &lanesRight_, &soloLeft_, &soloRight_}) (*set)[i]->setParams(bandShelfParams(i, gain));
    }
    const std::vector<double> left = dsp_test::noise(length + 1, 10 + k);
    const std::vector<double> right = dsp_test::noise(length + 1, 50 + k);
    laneOut_[0] = soloOut_[0] = left;
    laneOut_[1] = soloOut_[1] = right;

    std::vector<BandShelfFilter*> firsts, seconds;
    for (int i = 0; i < numBands; ++i) {
      firsts.push_back(lanesLeft_[i].get());
      seconds.push_back(lanesRight_[i].get());
    }
    const bool took = BandShelfFilter::processSeriesSideBySide(width_, firsts.data(), seconds.data(), numBands, length,
                                                                laneOut_[0].data(), laneOut_[1].data());
    for (int i = 0; i < numBands; ++i) {
      if (!took) processPair(*lanesLeft_[i], *lanesRight_[i], length, laneOut_[0].data(), laneOut_[1].data());
      double* l = soloOut_[0].data();
      double* r = soloOut_[1].data();
      soloLeft_[i]->process(length, &l);
      soloRight_[i]->process(length, &r);
    }
    return took;
  }

  void ExpectSameAsReference(const char* what) const {
    for (int c = 0; c < 2; ++c) {
      ASSERT_EQ(laneOut_[c].size(), soloOut_[c].size());
      EXPECT_EQ(std::memcmp(laneOut_[c].data(), soloOut_[c].data(), laneOut_[c].size() * sizeof(double)), 0)
          << what << ", channel " << c;
    }
    for (std::size_t i = 0; i < lanesLeft_.size(); ++i) {
      EXPECT_EQ(lanesLeft_[i]->getRemainingSamples(), soloLeft_[i]->getRemainingSamples()) << what;
      EXPECT_EQ(lanesRight_[i]->getRemainingSamples(), soloRight_[i]->getRemainingSamples()) << what;
    }
  }

 private:
  SeriesLanes width_;
  std::vector<std::unique_ptr<BandShelfFilter>> lanesLeft_, lanesRight_, soloLeft_, soloRight_;
  std::vector<double> laneOut_[2], soloOut_[2];
};

struct SideBySideCase {
  SeriesLanes width;
  int numBands;
};

class ShelfSeriesSideBySide : public testing::TestWithParam<SideBySideCase> {
 protected:
  void SetUp() override {
    if (!supportsSeriesLanes(GetParam().width)) GTEST_SKIP() << "the processor lacks these lanes";
  }
};

TEST_P(ShelfSeriesSideBySide, MatchesEachObjectOnItsOwnChannelBandAfterBand) {
  ShelfSeriesRun run(GetParam().width, GetParam().numBands);
  // Shorter than the pipeline, about as long, and up to the whole glide.
  const int lengths[] = {512, 1, 3, 4, 7, 8, 11, 12, 13, 15, 16, 17, 64, 700, 5, 1323, 512, 2};
  int k = 0;
  for (const int length : lengths) {
    EXPECT_TRUE(run.Block(k, length, k)) << "block " << k << " of " << length;
    run.ExpectSameAsReference("block");
    ++k;
  }
}

// Where a band would stop gliding within the block, or not glide at all, the
// lanes refuse, change nothing, and the pairs take the block.
TEST_P(ShelfSeriesSideBySide, RefusesBlocksWhereABandDoesNotGlideThroughout) {
  ShelfSeriesRun run(GetParam().width, GetParam().numBands);
  EXPECT_TRUE(run.Block(0, 512, 0));
  EXPECT_FALSE(run.Block(1, kTransition + 1, 1));  // every glide ends inside the block
  run.ExpectSameAsReference("glides end");
  EXPECT_FALSE(run.Block(2, 100, 1));  // the gains reached once more: nothing moves
  run.ExpectSameAsReference("targets held");
  EXPECT_TRUE(run.Block(3, 100, 3));
  run.ExpectSameAsReference("gliding again");
}

INSTANTIATE_TEST_SUITE_P(Widths, ShelfSeriesSideBySide,
                         testing::Values(SideBySideCase{SeriesLanes::Four, 4}, SideBySideCase{SeriesLanes::Four, 8},
                                         SideBySideCase{SeriesLanes::Eight, 8},
                                         SideBySideCase{SeriesLanes::Eight, 16}),
                         [](const testing::TestParamInfo<SideBySideCase>& p) {
                           return std::string(p.param.width == SeriesLanes::Four ? "Four" : "Eight") + "Lanes" +
                                  std::to_string(p.param.numBands) + "Bands";
                         });

TEST(ShelfSeriesSideBySide, TakesOnlyOneOrTwoWholeRegistersOfBands) {
  const struct {
    SeriesLanes width;
    int numBands;
  } refused[] = {{SeriesLanes::Four, 1}, {SeriesLanes::Four, 3}, {SeriesLanes::Four, 5}, {SeriesLanes::Four, 12},
                 {SeriesLanes::Eight, 4}, {SeriesLanes::Eight, 9}, {SeriesLanes::Eight, 24},
                 {SeriesLanes::Two, 2}, {SeriesLanes::Scalar, 4}};
  for (const auto& c : refused) {
    ShelfSeriesRun run(c.width, c.numBands);
    EXPECT_FALSE(run.Block(0, 512, 0)) << c.numBands;
    run.ExpectSameAsReference("refused");
  }
}

TEST(SeriesLanes, TheWidestIsSupportedAndScalarAndTwoAlwaysAre) {
  EXPECT_TRUE(supportsSeriesLanes(SeriesLanes::Scalar));
  EXPECT_TRUE(supportsSeriesLanes(SeriesLanes::Two));
  EXPECT_TRUE(supportsSeriesLanes(widestSeriesLanes()));
  EXPECT_GE(seriesWidth(widestSeriesLanes()), 2);
}

}  // namespace
