#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/CaptureSchedule.h"
#include "core/Settings.h"
#include "graphics/Bitmap32.h"
#include "media/FileSource.h"
#include "render/IndexingDriver.h"
#include "render/RendererBase.h"
#include "tools/TestMovie.h"

namespace kesta {

// A test movie written once per test program: `preset` changed to size and
// frame rate, stored in a shared temporary folder under `stem` + the preset's extension.
std::filesystem::path SharedTestMovie(const std::string& stem, const std::string& preset, std::int64_t frames,
                                      std::int32_t rate = 30);

// A copy of a movie under another name in a fresh folder, so each test writes its own output beside it.
std::filesystem::path MovieCopy(const std::filesystem::path& movie, const std::string& folder,
                                const std::string& file_name);

struct MovieRun {
  std::vector<std::int64_t> Positions;  // capture positions, in frame order
  std::vector<ShownFrame> Captured;     // the movie's own frame each capture shows ({-1} when unknown)
  std::vector<bool> Moved;              // whether each capture moved away from a blank frame
  std::vector<bool> Kept;               // whether each capture stayed on a blank frame
  std::int32_t FramesDone = 0;          // as the last progress report gave it
  std::string Error;                    // what ended the run early; empty after a complete run
  IndexOutcome Outcome;                 // what the driver recorded
  std::unique_ptr<TKestaFrameRenderer> Driver;
  const TFrameRenderer* Ran = nullptr;  // owned by Driver

  // The renderer the driver ran.
  template <typename R = TFrameRenderer>
  const R& Renderer() const {
    return dynamic_cast<const R&>(*Ran);
  }
};

// Analyses the movie and has the indexing driver run the renderer over it,
// capturing every `every` frames (or units of Unit) from frame 0 (the settings'
// schedule keys are replaced). Whatever ends the run, before or during the frames or at the end,
// is reported in Error. AfterFrame, when given, runs after each frame's
// progress report with the renderer and the index of the frame just done.
MovieRun RunRenderer(std::unique_ptr<TFrameRenderer> renderer, TFileSource& source,
                     const std::filesystem::path& movie, const TSettings& settings, std::int32_t every,
                     const std::function<void(const TFrameRenderer&, std::int32_t)>& after_frame = {},
                     CaptureUnit unit = kUnitFrame);

// The picture in a JPEG file; fails the test when it cannot be read.
Bitmap32 ReadJpeg(const std::filesystem::path& file);

// The part of a bitmap from (left, top), width x height.
Bitmap32 Crop(const Bitmap32& bitmap, std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height);

}  // namespace kesta
