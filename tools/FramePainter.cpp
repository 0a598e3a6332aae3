/*
 * Paints the numbered pictures of a test movie and hands them over in the encoder's pixel format.
 * Paint draws into an 8-bit 4:2:0 picture, weaves in the next frame's odd lines when interlaced,
 * and then converts the result to HDR or through libswscale if the encoder wants another format.
 * The constructor allocates only the frames and converters the options call for, and later steps
 * test those pointers to choose their path. The frames are reused from one call to the next.
 */
#include "tools/FramePainter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include "core/Error.h"
#include "media/FFmpegError.h"
#include "media/PictureTurn.h"
#include "tools/FrameCode.h"
#include "tools/TestPicture.h"

namespace kesta {
namespace {

// Format and size must be set before av_frame_get_buffer, which sizes the planes from them. Rows
// may be padded, so step through them by linesize, not width.
FramePtr AllocatePicture(AVPixelFormat format, int width, int height) {
  FramePtr frame = NewFrame();
  frame->format = format;
  frame->width = width;
  frame->height = height;
  CheckAV(av_frame_get_buffer(frame.get(), 0), "Picture");
  return frame;
}

SwsContextPtr Converter(int width, int height, AVPixelFormat from, AVPixelFormat to) {
  SwsContextPtr converter(
      sws_getContext(width, height, from, width, height, to, SWS_POINT, nullptr, nullptr, nullptr));
  if (!converter) throw Error("Picture conversion: out of memory");
  return converter;
}

// Borrows the frame's planes, so take it after av_frame_make_writable, which may replace the
// buffers.
YuvPlanes PlanesOf(AVFrame* frame) {
  return YuvPlanes{frame->data[0],     frame->data[1],     frame->data[2], frame->linesize[0],
                   frame->linesize[1], frame->linesize[2], frame->width,   frame->height};
}

// The light an SDR screen shows for a value (BT.1886, gamma 2.4), as HDR is mastered from it.
double DisplayLight(double value) { return std::pow(value, 2.4); }

// The PQ curve of SMPTE ST 2084, from light to signal: 10000 nits gives 1 and 203 nits about 0.58.
double LinearToPq(double nits) {
  const double m1 = 0.1593017578125, m2 = 78.84375, c1 = 0.8359375, c2 = 18.8515625, c3 = 18.6875;
  const double y = std::pow(std::clamp(nits / 10000.0, 0.0, 1.0), m1);
  return std::pow((c1 + c2 * y) / (1 + c3 * y), m2);
}

constexpr double kWhiteNits = 203.0;

}  // namespace

// Expects even sides, sdr as limited-range 8-bit 4:2:0, and hdr as a writable picture of the same
// size and layout with 10-bit values in 16-bit samples. SDR white (luma 235, chroma 128) becomes
// 203 nits, PQ 0.58 and luma code 573.
void ConvertToPq(const AVFrame* sdr, AVFrame* hdr) {
  const int width = sdr->width, height = sdr->height;
  // Full-resolution Y'CbCr of BT.2020, before the chroma is halved.
  std::vector<double> luma(static_cast<std::size_t>(width) * height), blue(luma.size()), red(luma.size());
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const double y8 = (sdr->data[0][y * sdr->linesize[0] + x] - 16) / 219.0;
      const double cb = (sdr->data[1][(y / 2) * sdr->linesize[1] + x / 2] - 128) / 224.0;
      const double cr = (sdr->data[2][(y / 2) * sdr->linesize[2] + x / 2] - 128) / 224.0;
      // The test pictures are converted with BT.601's matrix (libswscale's default).
      const double r709 = DisplayLight(std::clamp(y8 + 1.402 * cr, 0.0, 1.0));
      const double g709 = DisplayLight(std::clamp(y8 - 0.344136 * cb - 0.714136 * cr, 0.0, 1.0));
      const double b709 = DisplayLight(std::clamp(y8 + 1.772 * cb, 0.0, 1.0));
      // Changing primaries from BT.709 to BT.2020 is only right in linear light, hence before PQ.
      // Each row sums to 1, so greys stay grey.
      const double r = LinearToPq(kWhiteNits * (0.6274 * r709 + 0.3293 * g709 + 0.0433 * b709));
      const double g = LinearToPq(kWhiteNits * (0.0691 * r709 + 0.9195 * g709 + 0.0114 * b709));
      const double b = LinearToPq(kWhiteNits * (0.0164 * r709 + 0.0880 * g709 + 0.8956 * b709));
      const std::size_t i = static_cast<std::size_t>(y) * width + x;
      luma[i] = 0.2627 * r + 0.6780 * g + 0.0593 * b;
      // The divisors are 2 * (1 - 0.0593) here and 2 * (1 - 0.2627) for red, which keep chroma
      // within -0.5 to 0.5.
      blue[i] = (b - luma[i]) / 1.8814;
      red[i] = (r - luma[i]) / 1.4746;
    }
  }
  const auto store = [](AVFrame* frame, int plane, int x, int y, double value) {
    // linesize counts bytes, so the row offset is added before the cast to 16-bit samples.
    auto* row = reinterpret_cast<std::uint16_t*>(frame->data[plane] + y * frame->linesize[plane]);
    row[x] = static_cast<std::uint16_t>(std::lround(std::clamp(value, 0.0, 1023.0)));
  };
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) store(hdr, 0, x, y, 64 + 876 * luma[static_cast<std::size_t>(y) * width + x]);
  }
  for (int y = 0; y < height / 2; ++y) {
    for (int x = 0; x < width / 2; ++x) {
      double cb = 0, cr = 0;
      for (int dy = 0; dy < 2; ++dy) {
        for (int dx = 0; dx < 2; ++dx) {
          const std::size_t i = static_cast<std::size_t>(2 * y + dy) * width + 2 * x + dx;
          cb += blue[i] / 4;
          cr += red[i] / 4;
        }
      }
      store(hdr, 1, x, y, 512 + 896 * cb);
      store(hdr, 2, x, y, 512 + 896 * cr);
    }
  }
}

// encoded_ stays null when the encoder takes YUV420P, and Paint then returns picture_ itself,
// without the HDR step.
FramePainter::FramePainter(const TestMovieOptions& options, AVPixelFormat encoder_format)
    : options_(options), picture_(AllocatePicture(AV_PIX_FMT_YUV420P, options.width, options.height)) {
  if (options.interlaced) later_ = AllocatePicture(AV_PIX_FMT_YUV420P, options.width, options.height);
  if (encoder_format != AV_PIX_FMT_YUV420P) {
    encoded_ = AllocatePicture(encoder_format, options.width, options.height);
    if (!options.hdr) scaler_ = Converter(options.width, options.height, AV_PIX_FMT_YUV420P, encoder_format);
  }
  if (options.rotation != 0) turner_ = Converter(options.width, options.height, AV_PIX_FMT_RGB32, AV_PIX_FMT_YUV420P);
}

FramePainter::~FramePainter() = default;

void FramePainter::DrawUpright(std::int64_t frame, AVFrame* picture) {
  // Copies the buffers if someone, such as an encoder, still holds a reference to them, so an
  // earlier frame is not painted over.
  CheckAV(av_frame_make_writable(picture), "Picture");
  for (const TestMovieOptions::FlatStretch& flat : options_.flat_stretches) {
    // end is exclusive, and the first stretch that holds the frame wins.
    if (frame < flat.first || frame >= flat.end) continue;
    // One colour looks the same however the picture is turned.
    for (int y = 0; y < picture->height; ++y) {
      std::memset(picture->data[0] + y * picture->linesize[0], flat.luma, static_cast<std::size_t>(picture->width));
    }
    for (int plane = 1; plane < 3; ++plane) {
      for (int y = 0; y < (picture->height + 1) / 2; ++y) {
        std::memset(picture->data[plane] + y * picture->linesize[plane], 128,
                    static_cast<std::size_t>((picture->width + 1) / 2));
      }
    }
    return;
  }
  if (!turner_) {
    DrawTestPicture(frame, PlanesOf(picture));
    return;
  }
  // Drawn as shown, then turned back to how the file stores it.
  const PictureTurn turn = ClockwiseTurn(options_.rotation / 90);
  // For a turn that swaps sides, a 640x360 file is drawn as 360x640, and the inverse turn brings
  // it back to 640x360 for turner_.
  const std::int32_t shown_width = turn.SwapsSides() ? options_.height : options_.width;
  const std::int32_t shown_height = turn.SwapsSides() ? options_.width : options_.height;
  const Bitmap32 stored = Turned(TestFramePicture(frame, shown_width, shown_height), turn.Inverse());
  const std::uint8_t* source[4] = {reinterpret_cast<const std::uint8_t*>(stored.Data()), nullptr, nullptr, nullptr};
  const int strides[4] = {stored.Width() * 4, 0, 0, 0};
  sws_scale(turner_.get(), source, strides, 0, stored.Height(), picture->data, picture->linesize);
}

// The returned frame belongs to the painter and is overwritten by the next call.
AVFrame* FramePainter::Paint(std::int64_t frame) {
  DrawUpright(frame, picture_.get());
  if (later_) {
    // The second field is drawn a frame later, except where the frame code lies,
    // so every field carries the frame's number and the moving parts comb.
    DrawUpright(frame + 1, later_.get());
    const framecode::CellRect code = framecode::CodeArea(options_.width, options_.height);
    // With a height of 360 the code spans rows 22 to 179 and the margin is 11, so rows 11 to 190
    // keep the first picture across their whole width.
    const int margin = std::max(2, options_.height / 32);
    for (int y = 1; y < options_.height; y += 2) {
      if (y >= code.top - margin && y < code.bottom + margin) continue;
      // Only luma is woven; chroma stays that of the first picture.
      std::memcpy(picture_->data[0] + y * picture_->linesize[0], later_->data[0] + y * later_->linesize[0],
                  static_cast<std::size_t>(options_.width));
    }
  }
  AVFrame* result = picture_.get();
  if (encoded_) {
    CheckAV(av_frame_make_writable(encoded_.get()), "Picture");
    if (options_.hdr) {
      ConvertToPq(picture_.get(), encoded_.get());
    } else {
      sws_scale(scaler_.get(), picture_->data, picture_->linesize, 0, options_.height, encoded_->data,
                encoded_->linesize);
    }
    result = encoded_.get();
  }
  // Set on the frame that goes out, which may be encoded_ rather than picture_.
  result->interlaced_frame = options_.interlaced ? 1 : 0;
  result->top_field_first = options_.interlaced ? 1 : 0;
  return result;
}

}  // namespace kesta
