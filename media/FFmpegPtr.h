#pragma once

#include <memory>

// Owning pointers for the FFmpeg objects Kesta creates, so every object is
// freed by its own deleter from the moment it exists. The FFmpeg headers stay
// in the .cpp files.
struct AVFormatContext;
struct AVIOContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;
struct AVFilterGraph;

namespace kesta {

struct FormatContextDeleter {
  void operator()(AVFormatContext* context) const;
};
struct IOContextDeleter {
  void operator()(AVIOContext* context) const;
};
struct CodecContextDeleter {
  void operator()(AVCodecContext* context) const;
};
struct FrameDeleter {
  void operator()(AVFrame* frame) const;
};
struct PacketDeleter {
  void operator()(AVPacket* packet) const;
};
struct SwsContextDeleter {
  void operator()(SwsContext* context) const;
};

struct FilterGraphDeleter {
  void operator()(AVFilterGraph* graph) const;
};

using FormatContextPtr = std::unique_ptr<AVFormatContext, FormatContextDeleter>;
using IOContextPtr = std::unique_ptr<AVIOContext, IOContextDeleter>;
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextDeleter>;
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;
using SwsContextPtr = std::unique_ptr<SwsContext, SwsContextDeleter>;
using FilterGraphPtr = std::unique_ptr<AVFilterGraph, FilterGraphDeleter>;

// New empty frame and packet; throw on lack of memory.
FramePtr NewFrame();
PacketPtr NewPacket();

}  // namespace kesta
