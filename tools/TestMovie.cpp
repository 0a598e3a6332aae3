/*
 * Writes a synthetic movie through FFmpeg and draws single test frames as bitmaps. MakeTestMovie
 * checks the options, sets up one writer per stream, writes the header, and then keeps asking the
 * writer that is furthest behind for its next frame until all are done. A writer makes its frames
 * from a running counter and passes them to its EncodedStream, which encodes them, rescales their
 * times and hands the packets to the muxer. Streams, languages and side data must be in place
 * before the header is written, and the encoders are flushed before the trailer.
 */
#include "tools/TestMovie.h"

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "core/Error.h"
#include "core/Rounding.h"
#include "media/FFmpegPtr.h"
#include "media/FFmpegError.h"
#include "media/PictureTurn.h"
#include "media/ScaleToBitmap.h"
#include "tools/FramePainter.h"
#include "tools/TestPicture.h"

namespace kesta {
namespace {

struct SwrDeleter {
  // swr_free wants the address of a pointer so that it can clear it; here it clears the parameter,
  // which is a copy.
  void operator()(SwrContext* context) const { swr_free(&context); }
};
using SwrPtr = std::unique_ptr<SwrContext, SwrDeleter>;

// Options handed to an encoder or muxer; FFmpeg takes out what it uses.
struct Dictionary {
  Dictionary() = default;
  Dictionary(const Dictionary&) = delete;
  Dictionary& operator=(const Dictionary&) = delete;
  // avcodec_open2 and avformat_write_header replace the dictionary with the entries they did not
  // use, so whatever the pointer holds by then is freed here.
  ~Dictionary() { av_dict_free(&entries); }
  void Set(const char* key, const char* value) { CheckAV(av_dict_set(&entries, key, value, 0), key); }
  // Null is FFmpeg's empty dictionary; av_dict_set allocates one at the first entry.
  AVDictionary* entries = nullptr;
};

// For FFmpeg's allocators, which report failure by returning null. The pointer is passed through,
// so a call can be wrapped in place; ownership does not change.
template <typename T>
T* NotNull(T* object, std::string_view what) {
  if (object == nullptr) {
    throw Error(std::string(what) + ": out of memory");
  }
  return object;
}

// The name is that of an encoder, not of a codec: "libx264" is one, and H.264 is what it produces.
const AVCodec* FindEncoder(const std::string& name) {
  const AVCodec* codec = avcodec_find_encoder_by_name(name.c_str());
  if (codec == nullptr) {
    throw Error("No encoder named '" + name + "'");
  }
  return codec;
}

// MKTAG puts the first character in the lowest byte, so "XVID" becomes 0x44495658. The length is
// checked first because four characters are read.
std::uint32_t FourCCTag(const std::string& text) {
  if (text.size() != 4) {
    throw Error("A FourCC has four characters: '" + text + "'");
  }
  return MKTAG(text[0], text[1], text[2], text[3]);
}

// One encoder feeding one stream of the muxer.
class EncodedStream {
public:
  // Construction leaves the encoder closed, so that the caller can fill in Codec() before it calls
  // Open. The stream belongs to the muxer's context and is held as a plain pointer.
  EncodedStream(AVFormatContext* output, const AVCodec* codec) {
    codec_.reset(NotNull(avcodec_alloc_context3(codec), "Encoder"));
    stream_ = NotNull(avformat_new_stream(output, nullptr), "Stream");
    // Containers such as MP4 keep the codec's headers once, outside the packets. The encoder must
    // know this before it is opened.
    if (output->oformat->flags & AVFMT_GLOBALHEADER) {
      codec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
  }

  AVCodecContext* Codec() { return codec_.get(); }

  void Open(AVFormatContext* output, AVDictionary** options) {
    CheckAV(avcodec_open2(codec_.get(), codec_->codec, options),
                std::string("Opening encoder ") + codec_->codec->name);
    CheckAV(avcodec_parameters_from_context(stream_->codecpar, codec_.get()), "Stream parameters");
    stream_->codecpar->codec_tag = codec_->codec_tag;
    // This is a wish: the muxer may choose another time base when the header is written, which is
    // why Encode rescales every packet.
    stream_->time_base = codec_->time_base;
    stream_->sample_aspect_ratio = codec_->sample_aspect_ratio;
    // Matroska keeps a steady rate as each frame's default duration.
    if (codec_->time_base.num * codec_->framerate.num == codec_->time_base.den * codec_->framerate.den) {
      // Reached when the time base is exactly one frame, as with 1001/30000 and 30000/1001. A
      // variable rate has half that time base and fails the test, and so does sound, whose frame
      // rate is unset.
      stream_->avg_frame_rate = codec_->framerate;
    }
    // The buffer sizes and rates that MPEG program streams need to choose their mux rate.
    for (int i = 0; i < codec_->nb_coded_side_data; ++i) {
      const AVPacketSideData& data = codec_->coded_side_data[i];
      // The stream owns this memory and frees it, so the encoder's data is copied and not shared.
      std::uint8_t* copy = NotNull(av_stream_new_side_data(stream_, data.type, data.size), "Stream side data");
      std::memcpy(copy, data.data, data.size);
    }
    // A container that cannot store negative times would shift every stream by the encoder's priming
    // samples, so video frame 0 would no longer start at 0. There the priming starts the sound.
    if (codec_->codec_type == AVMEDIA_TYPE_AUDIO && !(output->oformat->flags & AVFMT_TS_NEGATIVE)) {
      // Counted in samples, the ticks of the audio encoder's time base. With 1024 priming samples
      // the first packet would start at -1024; the shift moves it to 0.
      priming_shift_ = codec_->initial_padding;
    }
  }

  void SetLanguage(const std::string& language) {
    CheckAV(av_dict_set(&stream_->metadata, "language", language.c_str(), 0), "Stream language");
  }

  // Side data the muxer writes with the stream (before the header is written).
  void SetDisplayMatrix(const std::array<std::int32_t, 9>& matrix) {
    // sizeof on the reference gives the size of the array itself, 9 x 4 = 36 bytes.
    auto* data = NotNull(av_stream_new_side_data(stream_, AV_PKT_DATA_DISPLAYMATRIX, sizeof matrix), "Display matrix");
    std::memcpy(data, matrix.data(), sizeof matrix);
  }

  // Time of the next frame, to interleave the streams in time order.
  AVRational TimeBase() const { return codec_->time_base; }

  // Sends a frame (nullptr flushes) and writes every packet the encoder gives back.
  void Encode(AVFormatContext* output, const AVFrame* frame) {
    // The loop below empties the encoder after each frame, so it has room for the next one. After
    // a flush the encoder takes no more frames, so a stream is flushed once, at the end.
    CheckAV(avcodec_send_frame(codec_.get(), frame), std::string("Encoding with ") + codec_->codec->name);
    PacketPtr packet = NewPacket();
    for (;;) {
      const int result = avcodec_receive_packet(codec_.get(), packet.get());
      // EAGAIN means the encoder wants another frame before it gives a packet; EOF means a flush
      // has delivered the last one.
      if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) {
        return;
      }
      CheckAV(result, std::string("Encoding with ") + codec_->codec->name);
      // AV_NOPTS_VALUE is a marker and not a time; adding the shift to it would make it look like
      // a real one.
      if (packet->pts != AV_NOPTS_VALUE) {
        packet->pts += priming_shift_;
      }
      if (packet->dts != AV_NOPTS_VALUE) {
        packet->dts += priming_shift_;
      }
      // Some encoders leave the duration of a picture open; without it a container may end the
      // stream at the start of the last frame.
      if (packet->duration <= 0 && codec_->codec_type == AVMEDIA_TYPE_VIDEO) {
        // One tick of the encoder's time base, so it must be set before the rescaling below.
        packet->duration = 1;
      }
      // For example, one tick of 1/25 becomes 512 ticks if the muxer has chosen 1/12800.
      av_packet_rescale_ts(packet.get(), codec_->time_base, stream_->time_base);
      packet->stream_index = stream_->index;
      // The muxer takes over the packet's data and leaves the packet blank, so the same one can
      // receive the next output.
      CheckAV(av_interleaved_write_frame(output, packet.get()), "Writing a packet");
    }
  }

private:
  CodecContextPtr codec_;
  AVStream* stream_ = nullptr;
  std::int64_t priming_shift_ = 0;
};

// A source of frames for one stream; the movie asks the one furthest behind for its next frame.
class StreamWriter {
public:
  // WriteMovie owns the writers through pointers to this base, so they are destroyed through it.
  virtual ~StreamWriter() = default;
  virtual bool Done() const = 0;
  virtual std::int64_t Next() const = 0;
  virtual AVRational TimeBase() const = 0;
  virtual void WriteNext(AVFormatContext* output) = 0;
  virtual void Flush(AVFormatContext* output) = 0;
};

// Numbers its frames from 0, has FramePainter draw each one and encodes it. The constructor opens
// the encoder completely, because the header needs its parameters.
class VideoWriter final : public StreamWriter {
public:
  VideoWriter(AVFormatContext* output, const TestMovieOptions& options)
      : stream_(output, FindEncoder(options.video_codec)),
        frames_(options.Frames()),
        variable_rate_(options.variable_rate) {
    AVCodecContext* c = stream_.Codec();
    c->width = options.width;
    c->height = options.height;
    // A variable rate counts in half frames.
    c->time_base = AVRational{options.rate_denominator, options.rate_numerator * (options.variable_rate ? 2 : 1)};
    c->framerate = AVRational{options.rate_numerator, options.rate_denominator};
    c->gop_size = options.keyframe_interval;
    c->max_b_frames = options.b_frames ? 2 : 0;
    c->pix_fmt = PixelFormat(c->codec, options.pixel_format);
    if (!options.four_cc.empty()) {
      c->codec_tag = FourCCTag(options.four_cc);
    }
    if (options.aspect_width > 0 && options.aspect_height > 0) {
      // The aspect is that of the whole picture, while the encoder wants the shape of one pixel.
      // For 16:9 at 720 x 576 that is (16 x 576) : (9 x 720) = 9216:6480, reduced to 64:45. The
      // products are 64-bit against overflow.
      av_reduce(&c->sample_aspect_ratio.num, &c->sample_aspect_ratio.den,
                static_cast<std::int64_t>(options.aspect_width) * options.height,
                static_cast<std::int64_t>(options.aspect_height) * options.width, 1 << 16);
    }
    if (options.interlaced) {
      c->flags |= AV_CODEC_FLAG_INTERLACED_DCT | AV_CODEC_FLAG_INTERLACED_ME;
      // The top field comes first, both in the stream and in time.
      c->field_order = AV_FIELD_TT;
    }
    if (options.hdr) {
      // These fields only label the stream; the pixels themselves are converted by the painter.
      c->color_primaries = AVCOL_PRI_BT2020;
      c->color_trc = AVCOL_TRC_SMPTE2084;
      c->colorspace = AVCOL_SPC_BT2020_NCL;
      c->color_range = AVCOL_RANGE_MPEG;
    }
    Dictionary settings;
    if (c->codec_id == AV_CODEC_ID_H264) {
      settings.Set("preset", options.x264_preset.c_str());
      settings.Set("crf", "20");
    } else if (c->codec_id == AV_CODEC_ID_HEVC) {
      settings.Set("preset", "ultrafast");
      settings.Set("crf", "20");
      // The brightest light is ordinary white, so a player maps white to white.
      settings.Set("x265-params", options.hdr ? "log-level=error:hdr10=1:max-cll=203,100" : "log-level=error");
    } else if (c->codec_id == AV_CODEC_ID_VP9 || c->codec_id == AV_CODEC_ID_VP8) {
      settings.Set("deadline", "realtime");
      settings.Set("cpu-used", "8");
      settings.Set("crf", "20");
      // With no target bit rate, the quality set by crf governs the size.
      c->bit_rate = 0;
    } else if (c->codec_id == AV_CODEC_ID_AV1) {
      settings.Set("usage", "realtime");
      settings.Set("cpu-used", "8");
      settings.Set("crf", "30");
    } else if (c->codec_id != AV_CODEC_ID_RAWVIDEO && c->codec_id != AV_CODEC_ID_DVVIDEO) {
      // A fixed, fine quantiser: sharp cell edges without tuning a bit rate per size.
      c->flags |= AV_CODEC_FLAG_QSCALE;
      // The quality is given in lambda units, FF_QP2LAMBDA (118) to one quantiser step, so a
      // quantiser of 3 is 354.
      c->global_quality = FF_QP2LAMBDA * 3;
    }
    if (c->codec_id == AV_CODEC_ID_MPEG2VIDEO) {
      // Both limits are in bits and bits per second. The encoder passes them on as side data,
      // which Open copies to the stream for the muxer.
      c->rc_buffer_size = 1835008;  // the VBV buffer of MPEG-2 main profile, main level
      c->rc_max_rate = 15000000;
    }
    // Everything set on the context above must precede this call, which fixes the encoder's
    // configuration.
    stream_.Open(output, &settings.entries);
    // The rotation becomes a count of quarter turns, 270 / 90 = 3. The matrix only tells a player
    // how to turn; the stored pictures are turned the other way by the painter.
    if (options.rotation != 0) stream_.SetDisplayMatrix(DisplayMatrixOf(ClockwiseTurn(options.rotation / 90)));
    painter_ = std::make_unique<FramePainter>(options, c->pix_fmt);
  }

  bool Done() const override { return next_ >= frames_; }
  std::int64_t Next() const override { return next_; }
  AVRational TimeBase() const override { return stream_.TimeBase(); }

  void WriteNext(AVFormatContext* output) override {
    AVFrame* frame = painter_->Paint(next_);
    // With a variable rate, frames 0, 1, 2, 3, 4 start at half frames 0, 1, 3, 4, 6, so they last
    // one and two half frames in turn. TestMovieOptions::FrameStart uses the same formula and must
    // change with this one.
    frame->pts = variable_rate_ ? next_ + next_ / 2 : next_;
    ++next_;
    stream_.Encode(output, frame);
  }

  // A null frame makes the encoder give out the pictures it still holds back, for instance for
  // B-frames.
  void Flush(AVFormatContext* output) override { stream_.Encode(output, nullptr); }

private:
  static AVPixelFormat PixelFormat(const AVCodec* codec, const std::string& name) {
    if (!name.empty()) {
      const AVPixelFormat format = av_get_pix_fmt(name.c_str());
      if (format == AV_PIX_FMT_NONE) {
        throw Error("No pixel format named '" + name + "'");
      }
      return format;
    }
    // Without a name the encoder's first listed format is taken; an encoder that lists none gets
    // plain 4:2:0.
    return codec->pix_fmts != nullptr ? codec->pix_fmts[0] : AV_PIX_FMT_YUV420P;
  }

  EncodedStream stream_;
  std::int64_t frames_;
  std::int64_t next_ = 0;
  std::unique_ptr<FramePainter> painter_;
  bool variable_rate_ = false;
};

// A sine tone, the same on every channel.
class AudioWriter final : public StreamWriter {
public:
  AudioWriter(AVFormatContext* output, const TestMovieOptions& options, double tone_hertz,
              const std::string& language)
      : stream_(output, FindEncoder(options.audio_codec)), tone_hertz_(tone_hertz) {
    // The language goes into the stream's metadata, which the muxer reads when the header is
    // written.
    if (!language.empty()) stream_.SetLanguage(language);
    AVCodecContext* c = stream_.Codec();
    c->sample_rate = options.sample_rate;
    av_channel_layout_default(&c->ch_layout, options.channels);
    c->sample_fmt = c->codec->sample_fmts != nullptr ? c->codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    c->bit_rate = options.audio_bit_rate;
    // One tick is one sample, so sample counts serve directly as times.
    c->time_base = AVRational{1, options.sample_rate};
    stream_.Open(output, nullptr);

    // Samples per channel for the length of the pictures: 10 seconds at 48000 Hz give 480000.
    total_ = Round(options.Seconds() * options.sample_rate);
    // The encoder sets its frame size while opening, so this must follow Open. PCM encoders leave
    // it at 0 and accept blocks of other sizes, here 1024 samples.
    const bool variable_size = c->frame_size <= 0 || (c->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE);
    frame_size_ = variable_size ? 1024 : c->frame_size;
    // An encoder that takes only whole frames ends on the last whole frame, so the sound never
    // outlasts the pictures and the movie's length stays the video's.
    if (!variable_size && !(c->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME)) {
      // With 480000 samples and frames of 1152, 768 are dropped and 416 whole frames remain. A
      // total shorter than one frame becomes 0, and WriteNext is then not called.
      total_ -= total_ % frame_size_;
    }

    // Rate and channels are equal on both sides, so only the sample format changes: each block
    // gives as many samples as it takes, and none wait in the converter.
    SwrContext* converter = nullptr;
    CheckAV(swr_alloc_set_opts2(&converter, &c->ch_layout, c->sample_fmt, c->sample_rate, &c->ch_layout,
                                    AV_SAMPLE_FMT_S16, c->sample_rate, 0, nullptr),
                "Sample conversion");
    converter_.reset(converter);
    CheckAV(swr_init(converter_.get()), "Sample conversion");
    tone_ = AllocateFrame(AV_SAMPLE_FMT_S16, c);
    encoded_ = AllocateFrame(c->sample_fmt, c);
  }

  bool Done() const override { return next_ >= total_; }
  std::int64_t Next() const override { return next_; }
  AVRational TimeBase() const override { return stream_.TimeBase(); }

  void WriteNext(AVFormatContext* output) override {
    // The last block may be shorter: 2500 samples in blocks of 1024 go out as 1024, 1024 and 452.
    const int count = static_cast<int>(std::min<std::int64_t>(frame_size_, total_ - next_));
    const int channels = stream_.Codec()->ch_layout.nb_channels;
    // The tone's format is interleaved, so all channels lie in the first plane, one sample of each
    // in turn.
    auto* samples = reinterpret_cast<std::int16_t*>(tone_->data[0]);
    for (int i = 0; i < count; ++i) {
      // Time is taken from the start of the movie and not of the block, so the wave runs on
      // without a jump between blocks.
      const double t = static_cast<double>(next_ + i) / stream_.Codec()->sample_rate;
      const auto value = static_cast<std::int16_t>(8000.0 * std::sin(2.0 * std::numbers::pi * tone_hertz_ * t));
      for (int channel = 0; channel < channels; ++channel) {
        samples[i * channels + channel] = value;
      }
    }
    // The encoder may still hold a reference to the previous block; in that case this gives the
    // frame a new buffer, so that the held one is not overwritten. The tone's own frame does not
    // go to the encoder.
    CheckAV(av_frame_make_writable(encoded_.get()), "Sound");
    encoded_->nb_samples = CheckAV(swr_convert(converter_.get(), encoded_->data, count,
                                                   const_cast<const std::uint8_t**>(tone_->extended_data), count),
                                       "Sample conversion");
    encoded_->pts = next_;
    next_ += count;
    stream_.Encode(output, encoded_.get());
  }

  void Flush(AVFormatContext* output) override { stream_.Encode(output, nullptr); }

private:
  // Format, sample count and channel layout must be set before av_frame_get_buffer, which works
  // out the buffer's size from them. The constructor therefore sets frame_size_ first.
  FramePtr AllocateFrame(AVSampleFormat format, const AVCodecContext* c) const {
    FramePtr frame = NewFrame();
    frame->format = format;
    frame->sample_rate = c->sample_rate;
    frame->nb_samples = frame_size_;
    CheckAV(av_channel_layout_copy(&frame->ch_layout, &c->ch_layout), "Sound");
    CheckAV(av_frame_get_buffer(frame.get(), 0), "Sound");
    return frame;
  }

  EncodedStream stream_;
  double tone_hertz_;
  // This and next_ count samples per channel.
  std::int64_t total_ = 0;
  std::int64_t next_ = 0;
  int frame_size_ = 0;
  SwrPtr converter_;
  FramePtr tone_;
  FramePtr encoded_;
};

void CheckOptions(const TestMovieOptions& o) {
  if (o.video_codec.empty() && (o.audio_codec.empty() || o.audio_streams == 0)) {
    throw Error("A test movie needs a video or an audio stream");
  }
  if (o.rate_numerator <= 0 || o.rate_denominator <= 0) {
    throw Error("The frame rate must be positive");
  }
  // Frames() divides by the rate's denominator, so the rate is checked first. Frames are numbered
  // from 0, so one more than the highest number is allowed.
  if (o.Frames() < 1 || o.Frames() > kMaxTestFrameNumber + 1) {
    throw Error("A test movie has 1 to " + std::to_string(kMaxTestFrameNumber + 1) + " frames");
  }
  if (!o.video_codec.empty() && (o.width < 16 || o.height < 16)) {
    throw Error("A test movie is at least 16 x 16 pixels");
  }
  // -90 % 90 is 0 too, so negative angles need their own test.
  if (o.rotation % 90 != 0 || o.rotation < 0 || o.rotation >= 360) {
    throw Error("A test movie turns by 0, 90, 180 or 270 degrees");
  }
  if (o.audio_streams < 0 || o.audio_streams > 2) {
    throw Error("A test movie has 0, 1 or 2 audio streams");
  }
}

void WriteMovie(const std::filesystem::path& file, const TestMovieOptions& options) {
  AVFormatContext* context = nullptr;
  // Without a format name, FFmpeg picks the container by the file name's extension.
  CheckAV(avformat_alloc_output_context2(
                  &context, nullptr, options.format.empty() ? nullptr : options.format.c_str(), file.string().c_str()),
              "No container format for " + file.string());
  FormatContextPtr output(context);

  // Declared after the muxer's context, so the writers, which point to its streams, are destroyed
  // before it.
  std::vector<std::unique_ptr<StreamWriter>> writers;
  if (!options.video_codec.empty()) {
    writers.push_back(std::make_unique<VideoWriter>(output.get(), options));
  }
  if (!options.audio_codec.empty()) {
    for (int i = 0; i < options.audio_streams; ++i) {
      const std::size_t n = static_cast<std::size_t>(i);
      const std::string language = n < options.audio_languages.size() ? options.audio_languages[n] : "";
      // The tones are 440 Hz for the first stream and 880 Hz for the second, so the two can be
      // told apart. A stream beyond the list of languages gets none.
      writers.push_back(std::make_unique<AudioWriter>(output.get(), options, 440.0 * (i + 1), language));
    }
  }

  IOContextPtr written;  // closed before the muxer is freed
  // Muxers with AVFMT_NOFILE, such as the one for single pictures, open their files themselves.
  if (!(output->oformat->flags & AVFMT_NOFILE)) {
    AVIOContext* io = nullptr;
    CheckAV(avio_open(&io, file.string().c_str(), AVIO_FLAG_WRITE), file.string());
    written.reset(io);
    output->pb = io;
  }
  // In microseconds, so 0.7 seconds.
  output->max_delay = 700000;  // what MPEG program streams need to interleave without underflow
  Dictionary muxer_options;
  if (output->oformat->flags & AVFMT_NOFILE) {
    muxer_options.Set("update", "1");  // a single picture file, not a numbered sequence
  }
  if (options.index_at_front) muxer_options.Set("movflags", "+faststart");
  // The streams must all exist by now, and their time bases are final after this call.
  CheckAV(avformat_write_header(output.get(), &muxer_options.entries), "Writing the header of " + file.string());

  for (;;) {
    StreamWriter* behind = nullptr;
    for (const auto& writer : writers) {
      // The counters have different units, so they are compared as times: video frame 1 at 25 per
      // second (0.04 s) comes after audio sample 1024 at 48000 Hz (0.021 s). On a tie the earlier
      // writer in the list stays chosen, so pictures go before sound at time 0.
      if (!writer->Done() && (behind == nullptr || av_compare_ts(writer->Next(), writer->TimeBase(), behind->Next(),
                                                                 behind->TimeBase()) < 0)) {
        behind = writer.get();
      }
    }
    if (behind == nullptr) {
      break;
    }
    behind->WriteNext(output.get());
  }
  for (const auto& writer : writers) {
    // The encoders' last packets must reach the muxer before the trailer, which completes the
    // file.
    writer->Flush(output.get());
  }
  CheckAV(av_write_trailer(output.get()), "Finishing " + file.string());
}

}  // namespace

std::int64_t TestMovieOptions::Frames() const {
  // A duration takes precedence over frame_count. 2.5 seconds at 30000/1001 are 74.925 frames,
  // rounded to 75.
  return duration ? Round(*duration * rate_numerator / rate_denominator) : frame_count;
}

// Frames count from 0, so the start of the frame after the last one is the end of the movie.
double TestMovieOptions::Seconds() const { return FrameStart(Frames()); }

double TestMovieOptions::FrameStart(std::int64_t frame) const {
  // Counted in whole frames. The inner division is meant to drop the remainder: with a variable
  // rate frame 3 starts at (3 + 1) / 2 = 2 frames, which is 0.08 s at 25 per second.
  const double ticks = variable_rate ? static_cast<double>(frame + frame / 2) / 2 : static_cast<double>(frame);
  return ticks * rate_denominator / rate_numerator;
}

void MakeTestMovie(const std::filesystem::path& file, const TestMovieOptions& options) {
  // Stands outside the try block, so refused options do not delete a file that already has this
  // name.
  CheckOptions(options);
  try {
    WriteMovie(file, options);
  } catch (...) {
    std::error_code ignored;  // the file may not exist yet; the original error is what matters
    // By now WriteMovie's objects are destroyed and the file is closed, which some systems require
    // before it can be removed.
    std::filesystem::remove(file, ignored);
    throw;
  }
}

Bitmap32 TestFramePicture(std::int64_t frame, std::int32_t width, std::int32_t height) {
  std::vector<std::uint8_t> y(static_cast<std::size_t>(width) * height);
  // Rounded up, so that an odd width keeps a chroma sample for its last column: 17 pixels need 9.
  const int chroma_width = (width + 1) / 2;
  const std::size_t chroma_size = static_cast<std::size_t>(chroma_width) * ((height + 1) / 2);
  std::vector<std::uint8_t> u(chroma_size), v(chroma_size);
  // Drawn straight from the frame number and size; the encoder and the movie's options play no
  // part.
  DrawTestPicture(frame, YuvPlanes{y.data(), u.data(), v.data(), width, chroma_width, chroma_width, width, height});

  Bitmap32 picture(width, height);
  // Source and target have the same size, and point sampling takes single samples without blending
  // neighbours, so cell edges stay sharp.
  SwsContextPtr converter(NotNull(sws_getContext(width, height, AV_PIX_FMT_YUV420P, width, height, AV_PIX_FMT_RGB32,
                                                 SWS_POINT, nullptr, nullptr, nullptr),
                                  "Picture conversion"));
  const std::uint8_t* source[] = {y.data(), u.data(), v.data(), nullptr};
  const int source_strides[] = {width, chroma_width, chroma_width, 0};
  ScaleToBitmap(converter.get(), source, source_strides, height, picture);
  return picture;
}

}  // namespace kesta
