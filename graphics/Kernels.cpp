#include "graphics/Kernels.h"

#include <cmath>
#include <numbers>

namespace kesta {
namespace {

constexpr double kPi = std::numbers::pi;

double Sinc(double x) {
  if (x == 0) return 1;
  return std::sin(kPi * x) / (kPi * x);
}

// A sinc times a window; both vanish from the width on.
template <typename Window>
double WindowedSinc(double x, double width, Window window) {
  if (std::abs(x) >= width) return 0;
  return Sinc(x) * window(x);
}

}  // namespace

double TLanczosKernel::Filter(double x) const {
  return WindowedSinc(x, Width(), [this](double t) { return Sinc(t / Width()); });
}

double TBoxKernel::Filter(double x) const { return std::abs(x) <= 0.5 ? 1 : 0; }

double TLinearKernel::Filter(double x) const {
  x = std::abs(x);
  return x < 1 ? 1 - x : 0;
}

double TCosineKernel::Filter(double x) const {
  return std::abs(x) < 1 ? (std::cos(kPi * x) + 1) / 2 : 0;
}

double TSplineKernel::Filter(double x) const {
  x = std::abs(x);
  if (x < 1) return 2.0 / 3.0 - x * x + x * x * x / 2;
  if (x < 2) return (2 - x) * (2 - x) * (2 - x) / 6;
  return 0;
}

double TCubicKernel::Filter(double x) const {
  const double a = coefficient_;
  x = std::abs(x);
  if (x <= 1) return ((a + 2) * x - (a + 3)) * x * x + 1;
  if (x < 2) return ((a * x - 5 * a) * x + 8 * a) * x - 4 * a;
  return 0;
}

double TMitchellKernel::Filter(double x) const {
  constexpr double b = 1.0 / 3.0;
  constexpr double c = 1.0 / 3.0;
  x = std::abs(x);
  if (x < 1) return ((12 - 9 * b - 6 * c) * x * x * x + (-18 + 12 * b + 6 * c) * x * x + (6 - 2 * b)) / 6;
  if (x < 2) {
    return ((-b - 6 * c) * x * x * x + (6 * b + 30 * c) * x * x + (-12 * b - 48 * c) * x + (8 * b + 24 * c)) / 6;
  }
  return 0;
}

double TGaussianKernel::Filter(double x) const {
  return WindowedSinc(x, Width(), [this](double t) { return std::exp2(-t * t / sigma_); });
}

double TBlackmanKernel::Filter(double x) const {
  return WindowedSinc(x, Width(), [this](double t) {
    return 0.42 + 0.5 * std::cos(kPi * t / Width()) + 0.08 * std::cos(2 * kPi * t / Width());
  });
}

double THannKernel::Filter(double x) const {
  return WindowedSinc(x, Width(), [this](double t) { return 0.5 + 0.5 * std::cos(kPi * t / Width()); });
}

double THammingKernel::Filter(double x) const {
  return WindowedSinc(x, Width(), [this](double t) { return 0.54 + 0.46 * std::cos(kPi * t / Width()); });
}

double TSinshKernel::Filter(double x) const {
  if (x == 0) return 1;
  if (std::abs(x) >= Width()) return 0;
  const double c = coefficient_;
  return std::sin(kPi * x) * c / std::sinh(kPi * c * x);
}

// The Hermite curve between samples p1 and p2 at fraction t past p1 uses the tangents
//   m0 = s (1 + bias) (p1 - p0) + s (1 - bias) (p2 - p1)
//   m1 = s (1 + bias) (p2 - p1) + s (1 - bias) (p3 - p2),  s = (1 - tension) / 2.
// Collecting the coefficient of each sample gives the weight of a sample x pixels away:
// p0 lies at x in (-2, -1], p1 in (-1, 0], p2 in (0, 1], p3 in (1, 2], and t = ceil(x) - x.
double THermiteKernel::Filter(double x) const {
  if (std::abs(x) >= Width()) return 0;
  const double s = (1 - tension_) / 2;
  const double up = s * (1 + bias_);
  const double down = s * (1 - bias_);
  const double sample = std::ceil(x);
  const double t = sample - x;
  const double t2 = t * t;
  const double t3 = t2 * t;
  const double h00 = 2 * t3 - 3 * t2 + 1;
  const double h10 = t3 - 2 * t2 + t;
  const double h01 = -2 * t3 + 3 * t2;
  const double h11 = t3 - t2;
  switch (static_cast<int>(sample)) {
    case -1: return -h10 * up;
    case 0: return h00 + h10 * (up - down) - h11 * up;
    case 1: return h01 + h10 * down + h11 * (up - down);
    case 2: return h11 * down;
    default: return 0;
  }
}

}  // namespace kesta
