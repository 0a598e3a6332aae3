#pragma once

#include "graphics/Bitmap32.h"

namespace kesta {

// How far a picture is from one colour: the standard deviation of the luma
// (0..255) of a copy box-averaged down to at most 32 x 32 cells. Averaging
// first keeps the grain and compression noise of a black frame from counting
// as content, while a caption or a dim scene still spreads the cells apart.
double LumaSpread(const Bitmap32& picture);

// Below this spread a picture is taken as blank. Flat black, white and
// one-colour cards measure 0, also after a poor JPEG; black with strong grain
// under 1. A real scene at an eighth of its brightness measures about 10, at a
// sixteenth about 5, a plain card with one line of title text about 9: a
// threshold of 2 leaves both sides more than twice the margin.
inline constexpr double kBlankLumaSpread = 2.0;

// Whether a picture is nearly one colour: a black fade, a white flash, a title
// card of one colour. An empty bitmap counts as blank.
bool IsBlankPicture(const Bitmap32& picture);

}  // namespace kesta
