// Band shelves four to a register, pipelined one sample apart, against the
// scalar reference: each object processing its own channel, one band after
// the other. Bit for bit, for every block length, including blocks shorter
// than the pipeline.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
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
  explicit ShelfSeriesRun(int numBands) {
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
    const bool took = BandShelfFilter::processSeriesFourLanes(firsts.data(), seconds.data(), numBands, length,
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
  std::vector<std::unique_ptr<BandShelfFilter>> lanesLeft_, lanesRight_, soloLeft_, soloRight_;
  std::vector<double> laneOut_[2], soloOut_[2];
};

class ShelfSeriesFourLanes : public testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    if (!supportsSeriesLanes(SeriesLanes::Four)) GTEST_SKIP() << "no four-lane loop on this processor";
  }
};

TEST_P(ShelfSeriesFourLanes, MatchesEachObjectOnItsOwnChannelBandAfterBand) {
  ShelfSeriesRun run(GetParam());
  // Shorter than the pipeline, about as long, and up to the whole glide.
  const int lengths[] = {512, 1, 3, 4, 7, 8, 11, 12, 13, 64, 700, 5, 1323, 512, 2};
  int k = 0;
  for (const int length : lengths) {
    EXPECT_TRUE(run.Block(k, length, k)) << "block " << k << " of " << length;
    run.ExpectSameAsReference("block");
    ++k;
  }
}

// Where a band would stop gliding within the block, or not glide at all, the
// four lanes refuse, change nothing, and the pairs take the block.
TEST_P(ShelfSeriesFourLanes, RefusesBlocksWhereABandDoesNotGlideThroughout) {
  ShelfSeriesRun run(GetParam());
  EXPECT_TRUE(run.Block(0, 512, 0));
  EXPECT_FALSE(run.Block(1, kTransition + 1, 1));  // every glide ends inside the block
  run.ExpectSameAsReference("glides end");
  EXPECT_FALSE(run.Block(2, 100, 1));  // the gains reached once more: nothing moves
  run.ExpectSameAsReference("targets held");
  EXPECT_TRUE(run.Block(3, 100, 3));
  run.ExpectSameAsReference("gliding again");
}

INSTANTIATE_TEST_SUITE_P(Bands, ShelfSeriesFourLanes, testing::Values(4, 8));

TEST(ShelfSeriesFourLanes, TakesOnlyWholeRegistersOfBands) {
  if (!supportsSeriesLanes(SeriesLanes::Four)) GTEST_SKIP() << "no four-lane loop on this processor";
  for (const int numBands : {1, 2, 3, 5, 12}) {
    ShelfSeriesRun run(numBands);
    EXPECT_FALSE(run.Block(0, 512, 0)) << numBands;
    run.ExpectSameAsReference("refused");
  }
}

TEST(SeriesLanes, TheWidestIsSupportedAndScalarAndTwoAlwaysAre) {
  EXPECT_TRUE(supportsSeriesLanes(SeriesLanes::Scalar));
  EXPECT_TRUE(supportsSeriesLanes(SeriesLanes::Two));
  EXPECT_TRUE(supportsSeriesLanes(widestSeriesLanes()));
}

}  // namespace
