#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/Bitmap32.h"
#include "graphics/CaptionFont.h"

namespace kesta {

class TFileSource;

// The lines of the facts header above a movie's contact sheets: the movie's
// name; its file size and duration; for a video, its shown size, frame rate
// and codec; then one line per audio stream with its format, channels and the
// language the container names.
std::vector<std::string> FactsHeaderLines(const TFileSource& source);

// The facts header drawn once and put above every page of a run.
class FactsHeader {
public:
  FactsHeader() = default;
  // Lines in the font (its family and style; its size grows with the page as
  // PageFont says; the text is black or white, whichever stands out on the page
  // colour, 0x00BBGGRR), starting left pixels from the page's edge.
  FactsHeader(const std::vector<std::string>& lines, const TCaptionFont& font, std::uint32_t back_color,
              std::int32_t width, std::int32_t left);

  bool Empty() const { return picture_.Empty(); }
  // The header's height: the lines and half a line of room above them, rounded
  // up to whole 16-pixel rows, so a JPEG page below it is cut into the same blocks.
  std::int32_t Height() const { return picture_.Height(); }
  const Bitmap32& Picture() const { return picture_; }

  // The page, unchanged, below the header: the result is Height() pixels taller.
  Bitmap32 Above(const Bitmap32& page) const;

private:
  Bitmap32 picture_;
};

}  // namespace kesta
