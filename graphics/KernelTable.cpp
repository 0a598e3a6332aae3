#include <array>

#include "graphics/Kernel.h"
#include "graphics/Kernels.h"

namespace kesta {
namespace {

template <typename Kernel>
std::unique_ptr<TCustomKernel> Make() {
  return std::make_unique<Kernel>();
}

// Numbered in the order of the "Resampler" list; adding a kernel is one line here.
constexpr std::array<KernelEntry, 13> kKernels = {{
    {0, Make<TLanczosKernel>},
    {1, Make<TBoxKernel>},
    {2, Make<TLinearKernel>},
    {3, Make<TCosineKernel>},
    {4, Make<TSplineKernel>},
    {5, Make<TCubicKernel>},
    {6, Make<TMitchellKernel>},
    {7, Make<TGaussianKernel>},
    {8, Make<TBlackmanKernel>},
    {9, Make<THannKernel>},
    {10, Make<THammingKernel>},
    {11, Make<TSinshKernel>},
    {12, Make<THermiteKernel>},
}};

}  // namespace

std::span<const KernelEntry> KernelTable() { return kKernels; }

std::unique_ptr<TCustomKernel> CreateKernel(std::int32_t resamplerNumber) {
  for (const KernelEntry& entry : kKernels) {
    if (entry.Number == resamplerNumber) return entry.Create();
  }
  return kKernels.front().Create();
}

}  // namespace kesta
