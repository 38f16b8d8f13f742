/*
 * Checks the parameter table and the Filter interface of SmoothedFilterDesign for twelve RBJ and
 * Butterworth designs. designs() gives, for each design, a factory, its expected kind, its
 * parameter ids in index order, and the name its frequency parameter shows. The tests cover: names
 * and defaults by id, with unknown ids giving id -1 and an empty name; each design's kind, id
 * order and lookups, with defaults padded with zeros up to kMaxParams; setParamById and setParam
 * writing only valid slots; and response reflecting the target coefficients at once, even when a
 * setParam changes the parameters.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/dsp/butterworth.h"
#include "engine/dsp/direct_form_ii.h"
#include "engine/dsp/rbj.h"
#include "engine/dsp/smoothed_filter_design.h"

namespace {

using namespace Dsp;

template <class D>
std::unique_ptr<Filter> make() {
  // Each design is built behind the Filter interface, so every test drives it through the same
  // virtual calls.
  return std::make_unique<SmoothedFilterDesign<D, 1, DirectFormII>>(1323);
}

struct DesignCase {
  const char* label;
  std::unique_ptr<Filter> (*create)();
  Kind kind;
  std::vector<int> ids;
  const char* frequencyName;
};

const std::vector<DesignCase>& designs() {
  // The list is built once. The position in ids is the parameter index: for RBJ LowShelf {0, 1, 5,
  // 6}, index 2 holds id 5, the gain.
  static const std::vector<DesignCase> cases = {
      {"RBJ AllPass", make<RBJ::Design::AllPass>, kindOther, {0, 1, 2}, "Center Frequency"},
      {"RBJ BandPass2", make<RBJ::Design::BandPass2>, kindBandPass, {0, 1, 3}, "Center Frequency"},
      {"RBJ BandStop", make<RBJ::Design::BandStop>, kindBandStop, {0, 1, 3}, "Center Frequency"},
      {"RBJ BandShelf", make<RBJ::Design::BandShelf>, kindBandShelf, {0, 1, 5, 3}, "Center Frequency"},
      {"RBJ LowShelf", make<RBJ::Design::LowShelf>, kindLowShelf, {0, 1, 5, 6}, "Cutoff Frequency"},
      {"RBJ HighShelf", make<RBJ::Design::HighShelf>, kindHighShelf, {0, 1, 5, 6}, "Cutoff Frequency"},
      {"Butterworth LowPass", make<Butterworth::Design::LowPass>, kindLowPass, {0, 7, 1}, "Cutoff Frequency"},
      {"Butterworth HighPass", make<Butterworth::Design::HighPass>, kindHighPass, {0, 7, 1}, "Cutoff Frequency"},
      {"Butterworth BandPass", make<Butterworth::Design::BandPass>, kindHighPass, {0, 7, 1, 4}, "Center Frequency"},
      {"Butterworth LowShelf", make<Butterworth::Design::LowShelf>, kindLowShelf, {0, 7, 1, 5}, "Cutoff Frequency"},
      {"Butterworth HighShelf", make<Butterworth::Design::HighShelf>, kindHighShelf, {0, 7, 1, 5},
       "Cutoff Frequency"},
      {"Butterworth BandShelf", make<Butterworth::Design::BandShelf>, kindBandShelf, {0, 7, 1, 4, 5},
       "Center Frequency"},
  };
  return cases;
}

TEST(ParamInfo, NamesAndDefaultsById) {
  const struct {
    int id;
    const char* name;
    double defaultValue;
  } cases[] = {{0, "Sample Rate", 44100}, {1, "Cutoff Frequency", 2000}, {2, "Resonance", 1},
               {3, "Bandwidth (Octaves)", 1}, {4, "Bandwidth (Hz)", 500}, {5, "Gain", -6},
               {6, "Slope", 1}, {7, "Order", 1}, {8, "", 0}, {-1, "", 0}};
  for (const auto& c : cases) {
    const ParamInfo info = getParamInfo(c.id);
    // Ids the table does not know (8 and -1) give id -1, an empty name and a default of 0.
    EXPECT_EQ(info.id, std::string(c.name).empty() ? -1 : c.id);
    EXPECT_STREQ(info.name, c.name);
    EXPECT_EQ(info.defaultValue, c.defaultValue);
  }
}

TEST(FilterDesigns, KindsIdsAndDefaults) {
  for (const DesignCase& d : designs()) {
    SCOPED_TRACE(d.label);
    const std::unique_ptr<Filter> f = d.create();
    EXPECT_EQ(f->getKind(), d.kind);
    ASSERT_EQ(f->getNumParams(), static_cast<int>(d.ids.size()));
    const Params defaults = f->getDefaultParams();
    for (int i = 0; i < kMaxParams; ++i) {
      if (i < f->getNumParams()) {
        EXPECT_EQ(f->getParamId(i), d.ids[static_cast<std::size_t>(i)]);
        // findParamId must be the inverse of getParamId for every id the design has.
        EXPECT_EQ(f->findParamId(d.ids[static_cast<std::size_t>(i)]), i);
        EXPECT_EQ(defaults[i], getParamInfo(d.ids[static_cast<std::size_t>(i)]).defaultValue);
      } else {
        // Slots past getNumParams stay 0 in the defaults.
        EXPECT_EQ(defaults[i], 0.0);
      }
    }
    // id 1 is "Cutoff Frequency" in the global table, but the centre designs expect "Center
    // Frequency". The design's own getParamInfo can therefore rename it.
    EXPECT_STREQ(f->getParamInfo(f->findParamId(idFrequency)).name, d.frequencyName);
  }
}

TEST(FilterDesigns, SetParamByIdReachesTheRightIndexOrNothing) {
  for (const DesignCase& d : designs()) {
    SCOPED_TRACE(d.label);
    const std::unique_ptr<Filter> f = d.create();
    Params p = f->getDefaultParams();
    f->setParams(p);
    // The loop also tries ids the design lacks. For these, findParamId is negative and
    // setParamById must change nothing; for example, RBJ AllPass has no id 5.
    for (int id = 0; id < kMaxParams; ++id) {
      const int index = f->findParamId(id);
      f->setParamById(id, 100.0 + id);
      if (index >= 0) p[index] = 100.0 + id;
      // Every slot is compared after each call, so a write to the wrong index is caught.
      for (int i = 0; i < kMaxParams; ++i) EXPECT_EQ(f->getParams()[i], p[i]) << "id " << id;
    }
    // -1 and kMaxParams are the first indexes outside 0 .. kMaxParams - 1 on either side.
    f->setParam(-1, 1.0);  // ignored
    f->setParam(kMaxParams, 1.0);
    for (int i = 0; i < kMaxParams; ++i) EXPECT_EQ(f->getParams()[i], p[i]);
  }
}

TEST(FilterDesigns, ResponseIsThatOfTheTargetCoefficients) {
  SmoothedFilterDesign<RBJ::Design::BandShelf, 1, DirectFormII> f(1323);
  Params p = f.getDefaultParams();
  p[1] = 1000;
  f.setParams(p);
  // For the RBJ band shelf, index 2 is id 5, the gain. The target's setup takes its arguments in
  // index order: rate, frequency, gain, bandwidth.
  f.setParam(2, -12.0);  // a transition starts; the response is already the target's
  RBJ::BandShelf target;
  target.setup(44100, 1000, -12, 1);
  // The complex comparison is exact, so the response must use the same coefficients as a design
  // set up directly.
  EXPECT_EQ(f.response(1000.0 / 44100.0), target.response(1000.0 / 44100.0));
  // Repeated and returning values.
  for (double gain : {-12.0, -3.0, -3.0, -12.0}) {
    f.setParam(2, gain);
    target.setup(44100, 1000, gain, 1);
    EXPECT_EQ(f.response(1000.0 / 44100.0), target.response(1000.0 / 44100.0)) << gain;
  }
}

}  // namespace
