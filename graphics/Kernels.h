/*
 * Supplies the filter curves the resampler can stretch with. Filter(x) is the weight of a source
 * sample at offset x, and Width() is how far the curve reaches to either side of 0.
 * BuildAxisWeights tabulates Filter once per axis and derives the tap count from Width, so Filter
 * must also accept -Width and values slightly past +Width. The weights are divided by their sum
 * afterwards, so a curve need not add up to 1.
 */
#pragma once

#include "graphics/Kernel.h"

namespace kesta {

// The kernels themselves. Windowed-sinc kernels are zero at and beyond their width.

class TLanczosKernel final : public TCustomKernel {
public:
  double Filter(double x) const override;
  // In source samples when enlarging: 3 gives ceil(6) + 1 = 7 taps before rounding up to the tap
  // multiple. Halving the picture doubles the reach to 6 and takes 13.
  double Width() const override { return 3; }
  std::string_view Name() const override { return "Lanczos"; }
};

class TBoxKernel final : public TCustomKernel {
public:
  double Filter(double x) const override;
  double Width() const override { return 1; }
  std::string_view Name() const override { return "Box"; }
};

class TLinearKernel final : public TCustomKernel {
public:
  double Filter(double x) const override;
  double Width() const override { return 1; }
  std::string_view Name() const override { return "Linear"; }
};

class TCosineKernel final : public TCustomKernel {
public:
  double Filter(double x) const override;
  double Width() const override { return 1; }
  std::string_view Name() const override { return "Cosine"; }
};

// Cubic B-spline: smooth, does not pass through the samples.
class TSplineKernel final : public TCustomKernel {
public:
  double Filter(double x) const override;
  double Width() const override { return 2; }
  std::string_view Name() const override { return "Spline"; }
};

// Keys' cubic convolution.
class TCubicKernel final : public TCustomKernel {
public:
  explicit TCubicKernel(double coefficient = -0.5) : coefficient_(coefficient) {}
  double Filter(double x) const override;
  double Width() const override { return 2; }
  std::string_view Name() const override { return "Cubic"; }

private:
  // Slope of Keys' curve at distance 1. At -0.5 the curve is the same Catmull-Rom spline as
  // THermiteKernel's default; 0 removes the negative lobes.
  double coefficient_;
};

// Mitchell-Netravali cubic with B = C = 1/3.
class TMitchellKernel final : public TCustomKernel {
public:
  double Filter(double x) const override;
  double Width() const override { return 2; }
  std::string_view Name() const override { return "Mitchell"; }
};

// Sinc windowed by 2^(-x^2 / sigma).
class TGaussianKernel final : public TCustomKernel {
public:
  explicit TGaussianKernel(double sigma = 1.33) : sigma_(sigma) {}
  double Filter(double x) const override;
  double Width() const override { return 3; }
  std::string_view Name() const override { return "Gaussian"; }

private:
  // Divides the exponent, so it must not be 0. A larger value makes the window fall off more
  // slowly; at 1.33 it is about 0.59 at x = 1.
  double sigma_;
};

class TBlackmanKernel final : public TCustomKernel {
public:
  double Filter(double x) const override;
  double Width() const override { return 3; }
  std::string_view Name() const override { return "Blackman"; }
};

class THannKernel final : public TCustomKernel {
public:
  double Filter(double x) const override;
  double Width() const override { return 3; }
  std::string_view Name() const override { return "Hann"; }
};

class THammingKernel final : public TCustomKernel {
public:
  double Filter(double x) const override;
  double Width() const override { return 3; }
  std::string_view Name() const override { return "Hamming"; }
};

// sin(pi x) c / sinh(pi c x), 1 at x = 0.
class TSinshKernel final : public TCustomKernel {
public:
  explicit TSinshKernel(double coefficient = 0.5) : coefficient_(coefficient) {}
  double Filter(double x) const override;
  double Width() const override { return 3; }
  std::string_view Name() const override { return "Sinsh"; }

private:
  // Sets how fast the side lobes fade: larger is faster. With 0 the formula above becomes 0 / 0.
  double coefficient_;
};

// Hermite cubic through four samples with tension and bias; tension 0 and bias 0 give
// the Catmull-Rom spline.
class THermiteKernel final : public TCustomKernel {
public:
  THermiteKernel(double tension = 0, double bias = 0) : tension_(tension), bias_(bias) {}
  double Filter(double x) const override;
  double Width() const override { return 2; }
  std::string_view Name() const override { return "Hermite"; }

private:
  double tension_;
  // A nonzero bias makes the curve lopsided. The weight table samples both sides of 0 instead of
  // mirroring one, so the difference is kept.
  double bias_;
};

}  // namespace kesta
