#pragma once

#include <string>

#include "media/FFmpegPtr.h"

struct AVFrame;

namespace kesta {

// Makes a decoded picture fit for an ordinary (SDR) screen with FFmpeg's own
// filters: a picture flagged interlaced is deinterlaced, a picture in PQ or
// HLG (HDR, BT.2020) is tone-mapped to BT.709. Each picture is filtered alone,
// with a deinterlacer that needs no neighbouring frames, so the result shows
// that frame and no other. Pictures that need neither pass untouched.
class PictureFilter {
public:
  PictureFilter();
  ~PictureFilter();
  PictureFilter(const PictureFilter&) = delete;
  PictureFilter& operator=(const PictureFilter&) = delete;

  // The picture to show for frame: frame itself when it needs no filtering,
  // else the filtered picture, held until the next call. Throws FFmpegError.
  const AVFrame* Apply(const AVFrame* frame);

private:
  FramePtr filtered_;
};

// The filter chain a picture needs, in FFmpeg's filter syntax; empty for none.
std::string FilterChainFor(const AVFrame* frame);

}  // namespace kesta
