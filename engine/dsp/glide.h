// The per-sample set-up of a transition design while its parameters glide.
#pragma once

#include "engine/dsp/biquad.h"
#include "engine/dsp/params.h"

namespace Dsp {

// How a design computes its per-sample transition coefficients.
// Literal: the design's full set-up for every sample.
// Exact:   what stays constant during the block is computed once (all of the
//          set-up when no parameter moves); bit-identical to Literal.
// Fast:    Exact, and a gain that glides linearly in dB follows a geometric
//          recurrence instead of one pow per sample; the coefficients stay
//          within 1e-9 of Literal (relative, at least 1 in the denominator;
//          measured below 3e-13 over 1323-sample glides).
// Designs without a dedicated path (all but the RBJ band shelf) run the
// literal set-up on Exact and Fast too, except that a block in which no
// parameter moves is set up once.
enum class GlidePath { Literal, Exact, Fast };

// The glide loops are inlined into the block processing so that the filter
// state they update can stay in registers.
#if defined(__GNUC__)
#define DSP_INLINE_GLIDE [[gnu::always_inline]] inline
#else
#define DSP_INLINE_GLIDE inline
#endif

// For each of numSamples samples: advance every parameter but index 1 by its
// step, take index 1 from the target, set the design up from the values
// reached and call fn(sampleIndex, sections, numSections).
template <class Design, class Fn>
DSP_INLINE_GLIDE void literalGlide(Design& design, Params& reached, const Params& target, const double* step, int numSamples,
                  Fn&& fn) {
  for (int j = 0; j < numSamples; ++j) {
    for (int i = 0; i < Design::kNumParams; ++i) {
      if (i != 1) reached[i] += step[i];
    }
    reached[1] = target[1];
    design.setParams(reached);
    fn(j, design.getSections(), design.getNumSections());
  }
}

// Every step exactly 0: the set-up of each sample would be the same.
template <class Design, class Fn>
DSP_INLINE_GLIDE void constantGlide(Design& design, Params& reached, const Params& target, const double* step, int numSamples,
                   Fn&& fn) {
  if (numSamples <= 0) return;
  for (int i = 0; i < Design::kNumParams; ++i) {
    if (i != 1) reached[i] += step[i];
  }
  reached[1] = target[1];
  design.setParams(reached);
  Biquad sections[Design::kMaxSections];
  const int numSections = design.getNumSections();
  for (int i = 0; i < numSections; ++i) sections[i] = design.getSections()[i];
  for (int j = 0; j < numSamples; ++j) fn(j, static_cast<const Biquad*>(sections), numSections);
}

inline bool allStepsZero(const double* step, int numParams) {
  for (int i = 0; i < numParams; ++i) {
    if (i != 1 && step[i] != 0.0) return false;
  }
  return true;
}

// Runs the design's own glide when it has one, the literal glide otherwise.
// The design is left set up for the last sample.
template <class Design, class Fn>
DSP_INLINE_GLIDE void runGlide(Design& design, Params& reached, const Params& target, const double* step, int numSamples,
              GlidePath path, Fn&& fn) {
  if (path != GlidePath::Literal && allStepsZero(step, Design::kNumParams)) {
    constantGlide(design, reached, target, step, numSamples, fn);
  } else if constexpr (requires { design.glide(reached, target, step, numSamples, path, fn); }) {
    design.glide(reached, target, step, numSamples, path, fn);
  } else {
    literalGlide(design, reached, target, step, numSamples, fn);
  }
}

}  // namespace Dsp
