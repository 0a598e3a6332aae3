/*
 * Runs a given renderer over a movie through the indexing driver and gathers what tests look at
 * into a MovieRun. RunRenderer opens the movie, puts its own schedule ahead of the caller's
 * settings, then plans, sets up and executes; an error in those last three steps becomes text in
 * the result. The other functions supply movies to run on and read or cut out the pictures a run
 * wrote.
 */
#include "MovieRun.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <typeinfo>

#include "RenderTestSupport.h"
#include "support/MovieFolder.h"
#include "support/ScratchFolder.h"
#include "core/CaptureSchedule.h"
#include "render/IndexingDriver.h"
#include "render/OutputForms.h"
#include "render/RendererSettings.h"
#include "graphics/JpegCodec.h"

namespace kesta {
namespace fs = std::filesystem;

fs::path SharedTestMovie(const std::string& stem, const std::string& preset, std::int64_t frames, std::int32_t rate) {
  return testing::MovieFolder::Shared().Movie(stem, preset, frames, rate);
}

fs::path MovieCopy(const fs::path& movie, const std::string& folder, const std::string& file_name) {
  const fs::path target_folder = FreshFolder(folder);
  const fs::path copy = target_folder / file_name;
  // Without options copy_file throws when the target exists, so the folder must not hold that name
  // yet.
  fs::copy_file(movie, copy);
  return copy;
}

namespace {

// The "Renderer" value of a writer's class; a class of a test's own counts as a file sequence.
std::int32_t FormOf(const TFrameRenderer& renderer) {
  for (const OutputForm& form : OutputForms()) {
    const std::unique_ptr<TFrameRenderer> made = form.Create();
    // typeid compares the exact class, so a class derived from a listed writer does not match that
    // writer's form.
    if (typeid(*made) == typeid(renderer)) return form.Value;
  }
  return kRendererFileSequence;
}

}  // namespace

MovieRun RunRenderer(std::unique_ptr<TFrameRenderer> renderer, TFileSource& source, const fs::path& movie,
                     const TSettings& settings, std::int32_t every,
                     const std::function<void(const TFrameRenderer&, std::int32_t)>& after_frame,
                     CaptureUnit unit) {
  // Must come before PlanIndex, which works from the source's file info.
  source.SetFileName(movie);
  // The schedule's keys and the renderer's form go first: the store answers
  // with the first entry of a name.
  TSettings scheduled;
  scheduled.Add("Renderer", std::to_string(FormOf(*renderer)), "0");
  scheduled.Add("IndexEveryUnit", std::to_string(unit), "0");
  scheduled.Add("IndexEveryCount", std::to_string(every), "5");
  scheduled.Add("AvoidIndexingStartEnd", "0", "0");
  scheduled.Add("PickRandom", "0", "0");
  for (std::size_t i = 0; i < settings.Names().size(); ++i) {
    scheduled.Add(settings.Names()[i], settings.Values()[i], settings.Fallbacks()[i]);
  }

  MovieRun run;
  // Taken before the factory moves the renderer away and leaves the unique_ptr null. For the same
  // reason the factory can serve only one Setup.
  run.Ran = renderer.get();
  run.Driver = std::make_unique<TKestaFrameRenderer>([&renderer](std::int32_t) { return std::move(renderer); });
  TKestaFrameRenderer& driver = *run.Driver;
  driver.SetOnProgress([&](TKestaFrameRenderer&, std::int32_t progress, std::int32_t) {
    // The closing report passes here too, so FramesDone ends as a count, and after a full run of
    // five frames after_frame sees 5 following the indexes 0 to 4.
    run.FramesDone = progress;
    if (after_frame) after_frame(*run.Ran, progress);
  });
  driver.SetSource(&source);
  try {
    driver.Setup(PlanIndex(scheduled, source.FileInfo(), {}));
    driver.Execute(run.Outcome);
  } catch (const std::exception& error) {
    run.Error = error.what();
  }
  // Also done after an error, so captures recorded before it remain visible. Each capture adds one
  // entry to all four vectors, which keeps their indexes in step.
  for (const CaptureRecord& capture : run.Outcome.Captures) {
    run.Positions.push_back(capture.Position);
    run.Captured.push_back(capture.Captured.value_or(ShownFrame{-1, 0, false}));
    run.Moved.push_back(capture.MovedFrom.has_value());
    run.Kept.push_back(capture.BlankKept);
  }
  return run;
}

Bitmap32 ReadJpeg(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Bitmap32 bitmap;
  EXPECT_TRUE(DecodeJPEG(data, bitmap)) << file;
  return bitmap;
}

Bitmap32 Crop(const Bitmap32& bitmap, std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height) {
  // The rectangle must lie inside the bitmap, as nothing is clipped here.
  Bitmap32 part(width, height);
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) part.SetPixel(x, y, bitmap.Pixel(left + x, top + y));
  }
  return part;
}

}  // namespace kesta
