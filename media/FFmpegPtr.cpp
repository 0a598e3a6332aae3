/*
 * Pairs each FFmpeg object type with the library call that releases it, for use by the owning
 * pointers, and allocates frames and packets that are never null.
 */
#include "media/FFmpegPtr.h"

#include <new>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace kesta {

// A context opened by avformat_open_input is closed; one that never got that
// far (still only allocated) is freed.
void FormatContextDeleter::operator()(AVFormatContext* context) const {
  if (context->iformat != nullptr) {
    // This call, like most of the releases below, takes the pointer's address and sets it to null;
    // that touches only the local parameter, since unique_ptr has already given the object up.
    avformat_close_input(&context);
  } else {
    avformat_free_context(context);
  }
}

void IOContextDeleter::operator()(AVIOContext* context) const { avio_closep(&context); }

void CodecContextDeleter::operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
void FrameDeleter::operator()(AVFrame* frame) const { av_frame_free(&frame); }
void PacketDeleter::operator()(AVPacket* packet) const { av_packet_free(&packet); }
void SwsContextDeleter::operator()(SwsContext* context) const { sws_freeContext(context); }
void FilterGraphDeleter::operator()(AVFilterGraph* graph) const { avfilter_graph_free(&graph); }

FramePtr NewFrame() {
  FramePtr frame(av_frame_alloc());
  // A null result here means memory ran out, so no FFmpeg code is involved.
  if (!frame) throw std::bad_alloc();
  return frame;
}

PacketPtr NewPacket() {
  PacketPtr packet(av_packet_alloc());
  if (!packet) throw std::bad_alloc();
  return packet;
}

}  // namespace kesta
