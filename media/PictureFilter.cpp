#include "media/PictureFilter.h"

#include <algorithm>
#include <cstdio>
#include <memory>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/frame.h>
#include <libavutil/mastering_display_metadata.h>
#include <libavutil/pixdesc.h>
}

#include "media/FFmpegError.h"

namespace kesta {
namespace {

// The luminance of ordinary white in an HDR picture (the reference white of
// BT.2408); tone mapping keeps it white.
constexpr double kReferenceWhiteNits = 203.0;
// The brightest light of an HDR picture that says nothing about it: a usual mastering peak.
constexpr double kDefaultPeakNits = 1000.0;

bool IsHdr(const AVFrame* frame) {
  return frame->color_trc == AVCOL_TRC_SMPTE2084 || frame->color_trc == AVCOL_TRC_ARIB_STD_B67;
}

// The brightest light of the picture: its content light level, else its
// mastering display's peak, else a usual mastering peak.
double PeakNits(const AVFrame* frame) {
  if (const AVFrameSideData* data = av_frame_get_side_data(frame, AV_FRAME_DATA_CONTENT_LIGHT_LEVEL)) {
    const auto* light = reinterpret_cast<const AVContentLightMetadata*>(data->data);
    if (light->MaxCLL > 0) return light->MaxCLL;
  }
  if (const AVFrameSideData* data = av_frame_get_side_data(frame, AV_FRAME_DATA_MASTERING_DISPLAY_METADATA)) {
    const auto* display = reinterpret_cast<const AVMasteringDisplayMetadata*>(data->data);
    if (display->has_luminance && display->max_luminance.num > 0) return av_q2d(display->max_luminance);
  }
  return kDefaultPeakNits;
}

struct InOutDeleter {
  void operator()(AVFilterInOut* ends) const { avfilter_inout_free(&ends); }
};
using InOutPtr = std::unique_ptr<AVFilterInOut, InOutDeleter>;

void Link(AVFilterContext* from, AVFilterContext* to) { CheckAV(avfilter_link(from, 0, to, 0)); }

}  // namespace

std::string FilterChainFor(const AVFrame* frame) {
  std::string chain;
  // Edge slope tracing interpolates each field from itself alone.
  if (frame->interlaced_frame != 0) chain = "estdif=mode=frame:parity=auto:deint=all";
  if (IsHdr(frame)) {
    char tone_map[384];
    std::snprintf(tone_map, sizeof tone_map,
                  "zscale=transfer=linear:npl=%.0f,format=gbrpf32le,zscale=primaries=bt709,"
                  "tonemap=tonemap=mobius:desat=0:peak=%.4f,zscale=transfer=bt709:matrix=bt709:range=tv,"
                  "format=yuv444p",
                  kReferenceWhiteNits, std::max(1.0, PeakNits(frame) / kReferenceWhiteNits));
    chain += (chain.empty() ? "" : ",") + std::string(tone_map);
  }
  return chain;
}

PictureFilter::PictureFilter() : filtered_(NewFrame()) {}

PictureFilter::~PictureFilter() = default;

const AVFrame* PictureFilter::Apply(const AVFrame* frame) {
  const std::string chain = FilterChainFor(frame);
  if (chain.empty()) return frame;

  // A graph per picture: the filters see this picture and nothing before it.
  FilterGraphPtr graph(avfilter_graph_alloc());
  if (!graph) throw FFmpegError(AVERROR(ENOMEM));
  graph->nb_threads = 1;
  char source_arguments[256];
  std::snprintf(source_arguments, sizeof source_arguments,
                "video_size=%dx%d:pix_fmt=%d:time_base=1/1:pixel_aspect=1/1", frame->width, frame->height,
                frame->format);
  AVFilterContext* source = nullptr;
  AVFilterContext* sink = nullptr;
  CheckAV(avfilter_graph_create_filter(&source, avfilter_get_by_name("buffer"), "in", source_arguments, nullptr,
                                       graph.get()));
  CheckAV(avfilter_graph_create_filter(&sink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr,
                                       graph.get()));
  AVFilterInOut* raw_inputs = nullptr;
  AVFilterInOut* raw_outputs = nullptr;
  const int parsed = avfilter_graph_parse2(graph.get(), chain.c_str(), &raw_inputs, &raw_outputs);
  const InOutPtr inputs(raw_inputs);
  const InOutPtr outputs(raw_outputs);
  CheckAV(parsed);
  Link(source, inputs->filter_ctx);
  Link(outputs->filter_ctx, sink);
  CheckAV(avfilter_graph_config(graph.get(), nullptr));

  FramePtr copy = NewFrame();
  CheckAV(av_frame_ref(copy.get(), frame));
  copy->pts = 0;
  CheckAV(av_buffersrc_add_frame(source, copy.get()));
  CheckAV(av_buffersrc_add_frame(source, nullptr));
  av_frame_unref(filtered_.get());
  CheckAV(av_buffersink_get_frame(sink, filtered_.get()));
  return filtered_.get();
}

}  // namespace kesta
