#include "engine/dsp/butterworth.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace Dsp::Butterworth {

namespace {

using Complex = std::complex<double>;

constexpr double kPi = 3.141592653589793;
constexpr double kAngleMargin = 1e-9;

int clampOrder(int order) { return std::clamp(order, 1, kMaxOrder); }

// Poles of the unit-cutoff analog prototype: the upper-half-plane member of
// each conjugate pair, and for odd orders the real pole at -1.
struct Prototype {
  Complex pairs[kMaxOrder / 2];
  int numPairs = 0;
  bool hasRealPole = false;
};

Prototype prototype(int order) {
  Prototype p;
  p.numPairs = order / 2;
  p.hasRealPole = (order % 2) != 0;
  for (int k = 0; k < p.numPairs; ++k) {
    const double theta = kPi * (2.0 * k + 1.0) / (2.0 * order);
    p.pairs[k] = Complex(-std::sin(theta), std::cos(theta));
  }
  return p;
}

// Prewarped analog frequency of f; the angle is kept inside (0, pi/2).
double warp(double sampleRate, double frequency) {
  const double angle = std::clamp(kPi * frequency / sampleRate, kAngleMargin, kPi / 2.0 - kAngleMargin);
  return std::tan(angle);
}

Complex bilinear(Complex s) { return (1.0 + s) / (1.0 - s); }

// Both roots of s^2 - r*B*s + w0^2 = 0, the images of r under the analog
// low-pass to band-pass transformation; the smaller one from the product so
// that it keeps its precision.
void bandRoots(Complex r, double bandwidth, double w0, Complex* first, Complex* second) {
  const Complex half = r * (bandwidth * 0.5);
  const Complex d = std::sqrt(half * half - w0 * w0);
  const Complex big = (std::real(std::conj(half) * d) >= 0.0) ? half + d : half - d;
  *first = big;
  *second = (w0 * w0) / big;
}

// One section with digital poles p1, p2 and zeros z1, z2 (conjugate or both
// real; 0 drops the order), scaled to unit magnitude at zRef.
void setSection(Biquad& section, Complex p1, Complex p2, Complex z1, Complex z2, Complex zRef) {
  const double a1 = -std::real(p1 + p2);
  const double a2 = std::real(p1 * p2);
  const double b1 = -std::real(z1 + z2);
  const double b2 = std::real(z1 * z2);
  const Complex x = 1.0 / zRef;
  const double scale = std::abs(1.0 + x * (a1 + x * a2)) / std::abs(1.0 + x * (b1 + x * b2));
  section.setCoefficients(1.0, a1, a2, scale, b1 * scale, b2 * scale);
}

// A section with the conjugate pair of poles that the analog pole maps to.
void setPolePair(Biquad& section, Complex analogPole, Complex z1, Complex z2, Complex zRef) {
  const Complex p = bilinear(analogPole);
  setSection(section, p, std::conj(p), z1, z2, zRef);
}

// The same with the conjugate pair of zeros that the analog zero maps to.
void setPoleAndZeroPairs(Biquad& section, Complex analogPole, Complex analogZero, Complex zRef) {
  const Complex z = bilinear(analogZero);
  setPolePair(section, analogPole, z, std::conj(z), zRef);
}

// Shelf zeros lie on a circle whose radius sets the gain at the shelf's far end.
double shelfRadius(double gainDb, int order) { return std::pow(10.0, gainDb / (20.0 * order)); }

// Centre and width of a band in the prewarped analog domain.
struct Band {
  double w0;
  double bandwidth;
};

Band band(double sampleRate, double centerFrequency, double widthFrequency) {
  const double lower = warp(sampleRate, centerFrequency - widthFrequency * 0.5);
  const double upper = warp(sampleRate, centerFrequency + widthFrequency * 0.5);
  return {warp(sampleRate, centerFrequency), upper - lower};
}

const Complex kDc(1.0, 0.0);
const Complex kNyquist(-1.0, 0.0);

}  // namespace

int orderFromParam(double value) {
  if (!(value >= 1.0)) return 1;
  if (value >= static_cast<double>(kMaxOrder)) return kMaxOrder;
  return static_cast<int>(value);
}

void LowPass::setup(int order, double sampleRate, double cutoffFrequency) {
  order = clampOrder(order);
  const double k = warp(sampleRate, cutoffFrequency);
  const Prototype proto = prototype(order);
  int n = 0;
  for (int i = 0; i < proto.numPairs; ++i) setPolePair(section(n++), k * proto.pairs[i], kNyquist, kNyquist, kDc);
  if (proto.hasRealPole) setSection(section(n++), bilinear(-k), 0.0, kNyquist, 0.0, kDc);
  setNumSections(n);
}

void HighPass::setup(int order, double sampleRate, double cutoffFrequency) {
  order = clampOrder(order);
  const double k = warp(sampleRate, cutoffFrequency);
  const Prototype proto = prototype(order);
  int n = 0;
  for (int i = 0; i < proto.numPairs; ++i) setPolePair(section(n++), k / proto.pairs[i], kDc, kDc, kNyquist);
  if (proto.hasRealPole) setSection(section(n++), bilinear(-k), 0.0, kDc, 0.0, kNyquist);
  setNumSections(n);
}

void BandPass::setup(int order, double sampleRate, double centerFrequency, double widthFrequency) {
  order = clampOrder(order);
  const Band b = band(sampleRate, centerFrequency, widthFrequency);
  const Complex centre = std::polar(1.0, 2.0 * std::atan(b.w0));
  const Prototype proto = prototype(order);
  int n = 0;
  Complex s1;
  Complex s2;
  for (int i = 0; i < proto.numPairs; ++i) {
    bandRoots(proto.pairs[i], b.bandwidth, b.w0, &s1, &s2);
    setPolePair(section(n++), s1, kDc, kNyquist, centre);
    setPolePair(section(n++), s2, kDc, kNyquist, centre);
  }
  if (proto.hasRealPole) {
    bandRoots(-1.0, b.bandwidth, b.w0, &s1, &s2);
    setSection(section(n++), bilinear(s1), bilinear(s2), kDc, kNyquist, centre);
  }
  setNumSections(n);
}

void LowShelf::setup(int order, double sampleRate, double cutoffFrequency, double gainDb) {
  order = clampOrder(order);
  const double k = warp(sampleRate, cutoffFrequency);
  const double radius = shelfRadius(gainDb, order);
  const Prototype proto = prototype(order);
  int n = 0;
  for (int i = 0; i < proto.numPairs; ++i)
    setPoleAndZeroPairs(section(n++), k * proto.pairs[i], k * radius * proto.pairs[i], kNyquist);
  if (proto.hasRealPole) setSection(section(n++), bilinear(-k), 0.0, bilinear(-k * radius), 0.0, kNyquist);
  setNumSections(n);
}

void HighShelf::setup(int order, double sampleRate, double cutoffFrequency, double gainDb) {
  order = clampOrder(order);
  const double k = warp(sampleRate, cutoffFrequency);
  const double radius = shelfRadius(gainDb, order);
  const Prototype proto = prototype(order);
  int n = 0;
  for (int i = 0; i < proto.numPairs; ++i)
    setPoleAndZeroPairs(section(n++), k / proto.pairs[i], k / (radius * proto.pairs[i]), kDc);
  if (proto.hasRealPole) setSection(section(n++), bilinear(-k), 0.0, bilinear(-k / radius), 0.0, kDc);
  setNumSections(n);
}

void BandShelf::setup(int order, double sampleRate, double centerFrequency, double widthFrequency,
                      double gainDb) {
  order = clampOrder(order);
  const Band b = band(sampleRate, centerFrequency, widthFrequency);
  const double radius = shelfRadius(gainDb, order);
  const Prototype proto = prototype(order);
  int n = 0;
  Complex s1;
  Complex s2;
  Complex t1;
  Complex t2;
  for (int i = 0; i < proto.numPairs; ++i) {
    bandRoots(proto.pairs[i], b.bandwidth, b.w0, &s1, &s2);
    bandRoots(radius * proto.pairs[i], b.bandwidth, b.w0, &t1, &t2);
    setPoleAndZeroPairs(section(n++), s1, t1, kDc);
    setPoleAndZeroPairs(section(n++), s2, t2, kDc);
  }
  if (proto.hasRealPole) {
    bandRoots(-1.0, b.bandwidth, b.w0, &s1, &s2);
    bandRoots(-radius, b.bandwidth, b.w0, &t1, &t2);
    setSection(section(n++), bilinear(s1), bilinear(s2), bilinear(t1), bilinear(t2), kDc);
  }
  setNumSections(n);
}

}  // namespace Dsp::Butterworth
