/*
 * Reads a movie back through FFmpeg and reports what it holds, and puts single pictures through a
 * JPEG codec or a Lanczos filter. DecodeMovie opens one decoder per stream, feeds each packet to
 * its stream's decoder and lets DrainDecoder empty it, which adds up samples and frames and hands
 * out pictures. A final flush brings out what the decoders held back. ToBitmap turns FFmpeg frames
 * into bitmaps; FrameOf goes the other way and lends a bitmap's pixels to FFmpeg.
 */
#include "MovieDecoder.h"

#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include "core/Error.h"
#include "media/FFmpegPtr.h"
#include "media/FFmpegError.h"
#include "media/ScaleToBitmap.h"

namespace kesta::testing {
namespace {

// Converts the pixel format and scales in one libswscale pass. The flags pick the filter: callers
// that keep the size pass SWS_POINT, which does not blend neighbouring pixels.
Bitmap32 ToBitmap(const AVFrame& frame, int width, int height, int flags) {
  SwsContextPtr scaler(sws_getContext(frame.width, frame.height, static_cast<AVPixelFormat>(frame.format), width,
                                      height, AV_PIX_FMT_RGB32, flags, nullptr, nullptr, nullptr));
  if (!scaler) {
    throw Error("sws_getContext failed");
  }
  Bitmap32 picture(width, height);
  ScaleToBitmap(scaler.get(), frame.data, frame.linesize, frame.height, picture);
  return picture;
}

// Wraps a Bitmap32 as an RGB32 frame without copying.
FramePtr FrameOf(const Bitmap32& picture) {
  FramePtr frame = NewFrame();
  frame->format = AV_PIX_FMT_RGB32;
  frame->width = picture.Width();
  frame->height = picture.Height();
  // The frame only borrows these pixels, so the picture must outlive it. The const_cast is there
  // because AVFrame has no const data pointer; the frame serves only as a source to read from.
  frame->data[0] = reinterpret_cast<std::uint8_t*>(const_cast<std::uint32_t*>(picture.Data()));
  // Bytes per row: four for each pixel and no padding, so 320 pixels make 1280.
  frame->linesize[0] = picture.Width() * 4;
  return frame;
}

// Takes out all the frames the decoder has ready. One packet may yield none or several, so this
// loops until the decoder has no more to give. Video streams after the first are decoded too, but
// their pictures are neither counted nor handed out.
void DrainDecoder(AVCodecContext* codec, AVFrame* frame, StreamFacts& facts, MovieFacts& movie, bool first_video,
                  const std::function<void(const Bitmap32&)>& on_frame) {
  for (;;) {
    const int result = avcodec_receive_frame(codec, frame);
    // EAGAIN means that the decoder wants another packet, EOF that its flush is complete. Both are
    // normal ends and must not reach CheckAV.
    if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) {
      return;
    }
    CheckAV(result, "Decoding");
    if (codec->codec_type == AVMEDIA_TYPE_AUDIO) {
      facts.samples += frame->nb_samples;
    } else if (first_video) {
      ++movie.frames;
      if (on_frame) {
        on_frame(ToBitmap(*frame, frame->width, frame->height, SWS_POINT));
      }
    }
    av_frame_unref(frame);
  }
}

}  // namespace

MovieFacts DecodeMovie(const std::filesystem::path& file, const std::function<void(const Bitmap32&)>& on_frame) {
  AVFormatContext* raw = nullptr;
  CheckAV(avformat_open_input(&raw, file.string().c_str(), nullptr, nullptr), "Opening");
  FormatContextPtr input(raw);
  CheckAV(avformat_find_stream_info(input.get(), nullptr), "Stream info");

  MovieFacts movie;
  movie.format = input->iformat->name;
  std::vector<CodecContextPtr> decoders;
  int first_video = -1;
  for (unsigned i = 0; i < input->nb_streams; ++i) {
    const AVStream* stream = input->streams[i];
    const AVCodecParameters* p = stream->codecpar;
    StreamFacts facts;
    facts.type = av_get_media_type_string(p->codec_type);
    facts.codec = avcodec_get_name(p->codec_id);
    facts.tag = p->codec_tag;
    facts.width = p->width;
    facts.height = p->height;
    // An average rate with numerator 0 is unknown, and r_frame_rate stands in. Numerator and
    // denominator test the same condition so that they come from the same fraction.
    facts.rate_numerator = stream->avg_frame_rate.num ? stream->avg_frame_rate.num : stream->r_frame_rate.num;
    facts.rate_denominator = stream->avg_frame_rate.num ? stream->avg_frame_rate.den : stream->r_frame_rate.den;
    facts.sample_rate = p->sample_rate;
    facts.channels = p->ch_layout.nb_channels;
    if (p->codec_type == AVMEDIA_TYPE_VIDEO) {
      facts.pixel_format = av_get_pix_fmt_name(static_cast<AVPixelFormat>(p->format));
      facts.transfer = av_color_transfer_name(p->color_trc);
      static constexpr const char* kFieldOrders[] = {"unknown", "progressive", "tt", "bb", "tb", "bt"};
      // The names are indexed by AVFieldOrder, from AV_FIELD_UNKNOWN (0) to AV_FIELD_BT (5), so
      // their order must follow the enum.
      facts.field_order = kFieldOrders[p->field_order];
      facts.aspect_numerator = p->sample_aspect_ratio.num;
      facts.aspect_denominator = p->sample_aspect_ratio.den;
      if (const std::uint8_t* matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr)) {
        facts.rotation = av_display_rotation_get(reinterpret_cast<const std::int32_t*>(matrix));
      }
    }
    movie.streams.push_back(facts);
    if (p->codec_type == AVMEDIA_TYPE_VIDEO && first_video < 0) {
      first_video = static_cast<int>(i);
    }
    CodecContextPtr codec(avcodec_alloc_context3(avcodec_find_decoder(p->codec_id)));
    CheckAV(avcodec_parameters_to_context(codec.get(), p), "Decoder parameters");
    CheckAV(avcodec_open2(codec.get(), codec->codec, nullptr), "Opening decoder");
    // Decoders and movie.streams grow in step, one entry per stream, so a packet's stream_index
    // picks the right element in both.
    decoders.push_back(std::move(codec));
  }

  FramePtr frame = NewFrame();
  PacketPtr packet = NewPacket();
  while (av_read_frame(input.get(), packet.get()) >= 0) {
    const int index = packet->stream_index;
    // The decoder was drained after the previous packet, so it has room for this one and does not
    // answer EAGAIN.
    CheckAV(avcodec_send_packet(decoders[index].get(), packet.get()), "Decoding");
    av_packet_unref(packet.get());
    DrainDecoder(decoders[index].get(), frame.get(), movie.streams[index], movie, index == first_video, on_frame);
  }
  // A null packet starts the flush. Decoders that reorder pictures hold some back, and without
  // this step the last frames of a movie would be missing from the count.
  for (std::size_t i = 0; i < decoders.size(); ++i) {
    CheckAV(avcodec_send_packet(decoders[i].get(), nullptr), "Flushing");
    DrainDecoder(decoders[i].get(), frame.get(), movie.streams[i], movie, static_cast<int>(i) == first_video, on_frame);
  }
  return movie;
}

Bitmap32 JpegRoundTrip(const Bitmap32& picture, int quantiser) {
  const FramePtr source = FrameOf(picture);
  CodecContextPtr encoder(avcodec_alloc_context3(avcodec_find_encoder(AV_CODEC_ID_MJPEG)));
  encoder->width = picture.Width();
  encoder->height = picture.Height();
  encoder->pix_fmt = AV_PIX_FMT_YUVJ420P;
  encoder->time_base = AVRational{1, 25};
  encoder->flags |= AV_CODEC_FLAG_QSCALE;
  // With the QSCALE flag the encoder takes a fixed quantiser, expressed in lambda units:
  // FF_QP2LAMBDA is 118, so quantiser 20 becomes 2360.
  encoder->global_quality = FF_QP2LAMBDA * quantiser;
  CheckAV(avcodec_open2(encoder.get(), encoder->codec, nullptr), "Opening the JPEG encoder");

  FramePtr yuv = NewFrame();
  yuv->format = AV_PIX_FMT_YUVJ420P;
  yuv->width = picture.Width();
  yuv->height = picture.Height();
  CheckAV(av_frame_get_buffer(yuv.get(), 0), "Picture");
  SwsContextPtr to_yuv(sws_getContext(picture.Width(), picture.Height(), AV_PIX_FMT_RGB32, picture.Width(),
                                     picture.Height(), AV_PIX_FMT_YUVJ420P, SWS_BILINEAR, nullptr, nullptr, nullptr));
  sws_scale(to_yuv.get(), source->data, source->linesize, 0, picture.Height(), yuv->data, yuv->linesize);
  yuv->pts = 0;
  // The quantiser is also set on the frame, because FFmpeg's encoders read the quality of each
  // picture from there.
  yuv->quality = encoder->global_quality;
  CheckAV(avcodec_send_frame(encoder.get(), yuv.get()), "JPEG encoding");
  PacketPtr packet = NewPacket();
  // MJPEG codes each picture by itself, so one frame gives one packet, and one packet one frame,
  // without flushing.
  CheckAV(avcodec_receive_packet(encoder.get(), packet.get()), "JPEG encoding");

  CodecContextPtr decoder(avcodec_alloc_context3(avcodec_find_decoder(AV_CODEC_ID_MJPEG)));
  CheckAV(avcodec_open2(decoder.get(), decoder->codec, nullptr), "Opening the JPEG decoder");
  CheckAV(avcodec_send_packet(decoder.get(), packet.get()), "JPEG decoding");
  FramePtr decoded = NewFrame();
  CheckAV(avcodec_receive_frame(decoder.get(), decoded.get()), "JPEG decoding");
  return ToBitmap(*decoded, decoded->width, decoded->height, SWS_POINT);
}

Bitmap32 Lanczos(const Bitmap32& picture, int width, int height) {
  // The temporary frame lives until the full expression ends, by which time ToBitmap has written
  // its own picture.
  return ToBitmap(*FrameOf(picture), width, height, SWS_LANCZOS);
}

}  // namespace kesta::testing
