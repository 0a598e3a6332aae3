#include "media/PictureOutput.h"

#include "graphics/BlankPicture.h"
#include "graphics/Kernel.h"
#include "graphics/Resampler.h"

namespace kesta {

bool DeliverPicture(Bitmap32& picture, const PictureOutput& output) {
  const bool blank = IsBlankPicture(picture);
  if (output.Width <= 0 || output.Height <= 0) return blank;
  if (picture.Width() == output.Width && picture.Height() == output.Height) return blank;
  Bitmap32 scaled(output.Width, output.Height);
  Resample(picture, scaled, *CreateKernel(output.Resampler));
  picture = std::move(scaled);
  return blank;
}

}  // namespace kesta
