#include <array>

#include "graphics/Kernel.h"
#include "graphics/Kernels.h"

namespace kesta {
namespace {

template <typename Kernel>
std::unique_ptr<TCustomKernel> Make() {
  return std::make_unique<Kernel>();
}

// In the order of the "Resampler" list; adding a kernel is one line here and one item there.
constexpr std::array<KernelEntry, 13> kKernels = {{
    {Make<TLanczosKernel>},
    {Make<TBoxKernel>},
    {Make<TLinearKernel>},
    {Make<TCosineKernel>},
    {Make<TSplineKernel>},
    {Make<TCubicKernel>},
    {Make<TMitchellKernel>},
    {Make<TGaussianKernel>},
    {Make<TBlackmanKernel>},
    {Make<THannKernel>},
    {Make<THammingKernel>},
    {Make<TSinshKernel>},
    {Make<THermiteKernel>},
}};

}  // namespace

std::span<const KernelEntry> KernelTable() { return kKernels; }

std::unique_ptr<TCustomKernel> CreateKernel(std::int32_t resampler_number) {
  const bool listed = resampler_number >= 0 && static_cast<std::size_t>(resampler_number) < kKernels.size();
  return kKernels[listed ? static_cast<std::size_t>(resampler_number) : 0].Create();
}

}  // namespace kesta
