#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/CaptureSchedule.h"
#include "core/Random.h"
#include "graphics/CaptionFont.h"
#include "render/FrameCapture.h"
#include "render/IndexOutcome.h"
#include "render/IndexPlan.h"

namespace kesta {

class FrameComposer;
class OutputFolderClaims;
class TFileSource;
class TFrameRenderer;
class TOutputFiles;

// Indexes one movie from its plan: creates the writer of the plan's output
// form and owns everything around it. For each capture of the schedule it
// grabs the picture (moving off a blank frame when asked), composes it, leaves
// out a capture whose picture was captured before (and, when asked, one that
// stayed blank), hands the finished capture to the writer and records it in
// the outcome; it reports progress after every capture, stages the files and
// at the end moves the staging folder into place. One driver serves one movie.
class TKestaFrameRenderer {
public:
  // (sender, Progress, From): Progress is the index of the capture just done, or
  // the number of captures done in the last report of a run; From is FrameTotal.
  using TProgressEvent = std::function<void(TKestaFrameRenderer& sender, std::int32_t progress, std::int32_t from)>;
  using RendererFactory = std::function<std::unique_ptr<TFrameRenderer>(std::int32_t kind)>;
  // Asked before every capture; true stops the run there (it keeps the captures done).
  using StopCheck = std::function<bool()>;

  // Factory makes the writer for a "Renderer" value (TFrameRenderer::CreateRenderer
  // unless a test hands in its own).
  explicit TKestaFrameRenderer(RendererFactory factory = {});
  ~TKestaFrameRenderer();
  TKestaFrameRenderer(const TKestaFrameRenderer&) = delete;
  TKestaFrameRenderer& operator=(const TKestaFrameRenderer&) = delete;

  // The caption font of frame counters, watermarks and headers; copied.
  void SetFont(const TCaptionFont& font) { font_ = font; }
  // The analysed movie; not owned.
  TFileSource* Source() const { return source_; }
  void SetSource(TFileSource* source) { source_ = source; }
  // The generator of the random capture shifts; not owned. By default the
  // driver's own generator, seeded from the clock.
  void SetRandomGenerator(RandomGenerator& random) { random_ = &random; }
  void SetOnProgress(TProgressEvent handler) { on_progress_ = std::move(handler); }
  // How a front stops the run between two captures (Ctrl+C, the Stop command).
  void SetStopCheck(StopCheck check) { stop_check_ = std::move(check); }

  // Takes the plan, creates its writer and fixes the schedule. Claims (not
  // owned, may be null) give two movies of one batch folders of their own; a
  // CustomFolder that is not empty takes the output folder instead of the
  // plan's place.
  void Setup(const IndexPlan& plan, OutputFolderClaims* claims = nullptr,
             const std::filesystem::path& custom_folder = {});
  // Runs every capture into Outcome (its captures, counts, files, folders,
  // stop and warning), then puts the output in place: a run that ends
  // normally replaces the earlier result folder; a stopped or failed one (a
  // picture that could not be written included) keeps its pages beside it as
  // "<folder> (stopped)" or "(failed)". When the movie's pictures end before a
  // capture's time, the run ends there as if it had ended normally and the
  // warning says so. An error that ends the run reaches the caller after
  // Outcome names every file where it is.
  void Execute(IndexOutcome& outcome);
  // Builds the source's playback graph; without a source only traces.
  void OpenSource();
  // The source's graph was built for this movie already (one graph for the facts
  // and the frames): Execute does not build it again.
  void SetSourceOpened(bool opened) { source_opened_ = opened; }

  std::int32_t FrameTotal() const { return frame_total_; }
  std::int64_t CaptureStep() const { return capture_step_; }
  // Planned captures gone through so far in the current run.
  std::int32_t FramesDone() const { return frames_done_; }
  // The schedule fixed by Setup.
  const CaptureSchedule& Schedule() const { return plan_.Schedule; }
  // The last capture handed to the writer with a picture, and that picture; null before the first.
  const FrameCapture* LastFrame() const { return last_frame_ ? &*last_frame_ : nullptr; }
  const Bitmap32* Bitmap() const { return last_frame_ ? &last_frame_->Picture : nullptr; }
  // The folder name the movie's own name gives; empty before Setup.
  std::string FolderName() const;

private:
  // What one run keeps between its captures.
  struct Run;
  void RunCaptures(Run& run, IndexOutcome& outcome);
  // Counts the planned capture Index as gone through and reports progress.
  void Done(std::int32_t index, IndexOutcome& outcome);
  // Whether the capture's picture was captured before: known from its planned
  // frame before the grab, from the frame it shows after.
  bool Repeats(const Run& run, const FrameCapture& frame, bool grabbed) const;
  void FinishWriter(Run& run, IndexOutcome& outcome);
  // Moves the staging folder into place (or aside) and names the files where they are now.
  void PlaceOutput(bool finished, IndexOutcome& outcome);
  // A path in the staging folder as it is named after PlaceOutput.
  std::filesystem::path Placed(const std::filesystem::path& path) const;

  RendererFactory factory_;
  IndexPlan plan_;
  std::unique_ptr<TFrameRenderer> writer_;
  std::unique_ptr<TOutputFiles> files_;
  std::unique_ptr<FrameComposer> composer_;
  OutputFolderClaims* claims_ = nullptr;
  std::filesystem::path custom_folder_;
  TFileSource* source_ = nullptr;
  TProgressEvent on_progress_;
  StopCheck stop_check_;
  bool source_opened_ = false;
  std::int32_t frame_total_ = 0;
  std::int64_t capture_step_ = 0;
  TCaptionFont font_;
  RandomGenerator own_random_ = RandomGenerator::FromClock();
  RandomGenerator* random_ = &own_random_;

  std::int32_t frames_done_ = 0;
  std::optional<FrameCapture> last_frame_;
  std::filesystem::path moved_to_;
};

}  // namespace kesta
