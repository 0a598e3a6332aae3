/*
 * Hands a shown picture on at the output's size, or as a plain copy when there is no output, when
 * a side of it is zero or negative, or when the size matches already.
 */
#include "media/PictureOutput.h"

#include "graphics/BlankPicture.h"
#include "graphics/Kernel.h"
#include "graphics/Resampler.h"

namespace kesta {

bool DeliverPicture(const Bitmap32& shown, const std::optional<PictureOutput>& output, Bitmap32& delivered) {
  const bool resampled = output && output->Width > 0 && output->Height > 0 &&
                         (shown.Width() != output->Width || shown.Height() != output->Height);
  if (resampled) {
    delivered.SetSize(output->Width, output->Height);
    Resample(shown, delivered, *CreateKernel(output->Resampler));
  } else {
    delivered = shown;
  }
  return IsBlankPicture(shown);
}

}  // namespace kesta
