#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace kesta {

// A resampling kernel: a function of the distance x between a source sample and the point
// being reconstructed, measured in source pixels at scale 1.
class TCustomKernel {
public:
  virtual ~TCustomKernel() = default;

  // The kernel's value at x.
  virtual double Filter(double x) const = 0;
  // The support half-width: Filter is zero for |x| >= Width().
  virtual double Width() const = 0;
  virtual std::string_view Name() const = 0;
};

// Makes one kernel of the "Resampler" list.
struct KernelEntry {
  std::unique_ptr<TCustomKernel> (*Create)();
};

// Every kernel; its position is its "Resampler" number, and its Name the first
// word of that item of the setting's list.
std::span<const KernelEntry> KernelTable();

// The kernel for a "Resampler" number; 0 and any number outside 1 to 12 give Lanczos.
std::unique_ptr<TCustomKernel> CreateKernel(std::int32_t resampler_number);

}  // namespace kesta
