#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "render/CollagePage.h"
#include "render/FactsHeader.h"
#include "render/RendererBase.h"

namespace kesta {

// One image file per frame, or with collage on, pages holding a grid of
// bordered thumbnails each. A frame or page that cannot be written is recorded
// and the run goes on.
class TFileRenderer : public TFrameRenderer {
public:
  void WriteFrame(const FrameCapture& frame) override;
  void EndRender(const std::string& warning) override;

protected:
  void Begin() override;

  // Queues the frame's file, or with collage on places its thumbnail on the
  // page and queues the page once it is full. Written runs once a frame file is
  // there (never for a collage).
  void WriteFrameFile(const FrameCapture& frame, ImageWriteQueue::Written written = {});
  // Queues the frame's file and its thumbnail, "tmb_" + RootName + its number +
  // FileExt. BothWritten gets the two names
  // once both files are there; the queue writes them in that order. A
  // thumbnail that cannot be written ends the run: without it a frame cannot be shown.
  using BothWritten = std::function<void(const std::string& frame_file, const std::string& thumbnail)>;
  void WriteFrameAndThumbnail(const FrameCapture& frame, BothWritten both_written = {});

private:
  // Stamps the watermark on the page, puts the facts header (if any) above it,
  // queues it for the current output path and clears it.
  void FlushPage();

  std::string file_name_;
  std::filesystem::path output_path_;
  CollagePage page_;
  FactsHeader header_;
};

}  // namespace kesta
