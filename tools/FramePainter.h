#pragma once

#include <cstdint>

extern "C" {
#include <libavutil/pixfmt.h>
}

#include "media/FFmpegPtr.h"
#include "tools/TestMovie.h"

namespace kesta {

// Paints the pictures a test movie's encoder takes: frame n's test picture as
// it is meant to be shown, turned back to its stored position for a rotated
// movie, with its second field from a later moment for an interlaced one, and
// carried in PQ and BT.2020 for an HDR one.
class FramePainter {
public:
  // Throws kesta::Error or FFmpegError when a picture cannot be set up.
  FramePainter(const TestMovieOptions& options, AVPixelFormat encoder_format);
  ~FramePainter();
  FramePainter(const FramePainter&) = delete;
  FramePainter& operator=(const FramePainter&) = delete;

  // Frame n in the encoder's format, at the stored size; valid until the next call.
  AVFrame* Paint(std::int64_t frame);

private:
  void DrawUpright(std::int64_t frame, AVFrame* picture);

  TestMovieOptions options_;
  FramePtr picture_;  // 8-bit 4:2:0 at the stored size
  FramePtr later_;    // the later moment of an interlaced picture's second field
  FramePtr encoded_;  // the encoder's format when it is another
  SwsContextPtr scaler_;
  SwsContextPtr turner_;  // the turned RGB picture into picture_
};

// The BT.709 8-bit limited-range 4:2:0 picture carried as HDR10 does: BT.2020
// primaries, PQ transfer with white at 203 nits, 10-bit limited range.
void ConvertToPq(const AVFrame* sdr, AVFrame* hdr);

}  // namespace kesta
