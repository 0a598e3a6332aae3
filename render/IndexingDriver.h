#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/CaptureSchedule.h"
#include "core/Random.h"
#include "graphics/Bitmap32.h"
#include "graphics/CaptionFont.h"
#include "render/FrameCapture.h"
#include "render/WriteLog.h"

namespace kesta {

class OutputFolderClaims;
class TFileSource;
class TFrameRenderer;
class TSettings;

// Indexes one movie: works out the capture schedule from the settings, creates
// the renderer the "Renderer" setting names and drives it frame by frame. The
// driver owns the loop: it hands the renderer each capture as a FrameCapture
// value, keeps a record of every capture, reports progress after every frame,
// and at the end moves the renderer's staging folder into place. One driver
// serves one movie.
class TKestaFrameRenderer {
public:
  // (sender, Progress, From): Progress is the index of the frame just done, or
  // the number of frames done in the last report of a run; From is FrameTotal.
  using TProgressEvent = std::function<void(TKestaFrameRenderer& sender, std::int32_t progress, std::int32_t from)>;
  using RendererFactory = std::function<std::unique_ptr<TFrameRenderer>(std::int32_t kind)>;
  // Asked before every capture; true stops the run there (it keeps the frames done).
  using StopCheck = std::function<bool()>;

  // Factory makes the renderer for a "Renderer" value (TFrameRenderer::CreateRenderer
  // unless a test hands in its own).
  explicit TKestaFrameRenderer(RendererFactory factory = {});
  ~TKestaFrameRenderer();
  TKestaFrameRenderer(const TKestaFrameRenderer&) = delete;
  TKestaFrameRenderer& operator=(const TKestaFrameRenderer&) = delete;

  // The caption font handed to the renderer; not owned, set before Setup.
  void SetFont(const TCaptionFont& font) { font_ = &font; }
  // The analysed movie; not owned.
  TFileSource* Source() const { return source_; }
  void SetSource(TFileSource* source) { source_ = source; }
  // The generator of the random capture shifts; not owned. By default the
  // driver's own generator, seeded from the clock.
  void SetRandomGenerator(RandomGenerator& random) { random_ = &random; }
  void SetOnProgress(TProgressEvent handler) { on_progress_ = std::move(handler); }
  // How a front stops the run between two frames (Ctrl+C, the Stop command).
  void SetStopCheck(StopCheck check) { stop_check_ = std::move(check); }

  // Reads the settings (the store must outlive the run), creates and configures
  // the renderer and fixes the schedule. A setting that is not a number throws
  // "'<text>' is not a valid integer value". Claims (not owned, may be null) give
  // two movies of one batch folders of their own; a CustomFolder that is not
  // empty takes the output folder instead of the settings' place.
  void Setup(const TSettings& settings, OutputFolderClaims* claims = nullptr,
             const std::filesystem::path& custom_folder = {});
  // Runs every capture, then puts the output in place: a run that ends
  // normally replaces the earlier result folder; a stopped or failed one
  // (a picture that could not be written included) keeps its pages beside it
  // as "<folder> (stopped)" or "(failed)". When the movie's pictures end before
  // a capture's time, the run ends there as if it had ended normally and
  // Warning says so. An error inside the frame loop still gives the last
  // progress report and ends the renderer; the error then reaches the caller.
  void Execute();
  // Builds the source's playback graph; without a source only traces.
  void OpenSource();
  // The source's graph was built for this movie already (one graph for the facts
  // and the frames): Execute does not build it again.
  void SetSourceOpened(bool opened) { source_opened_ = opened; }

  std::int32_t FrameTotal() const { return frame_total_; }
  std::int32_t FramesDone() const { return frames_done_; }
  std::int32_t CaptureStep() const { return capture_step_; }
  bool AvoidStartEnd() const { return schedule_.AvoidStartEnd; }
  std::int32_t Avoidance() const { return schedule_.Avoidance; }
  bool PickRandom() const { return schedule_.PickRandom; }
  // The schedule fixed by Setup.
  const CaptureSchedule& Schedule() const { return schedule_; }
  // Whether the renderer moves blank captures to frames that are not blank.
  bool SkipsBlankFrames() const;
  // The last capture made and its composed picture; null before the first.
  const FrameCapture* LastFrame() const { return last_frame_ ? &*last_frame_ : nullptr; }
  const Bitmap32* Bitmap() const { return last_frame_ ? &last_frame_->Picture : nullptr; }
  // One record per capture done, in order.
  const std::vector<CaptureRecord>& Captures() const { return captures_; }
  // The last Execute was stopped through the stop check.
  bool Stopped() const { return stopped_; }

  // Where the run's files are once Execute has ended: the result folder, or the
  // folder a stopped or failed run was kept in; empty when nothing was written.
  const std::filesystem::path& OutputFolder() const { return output_folder_; }
  // The result in that folder: index.html, gallery.xml, preview.html or the folder itself.
  const std::filesystem::path& ResultPath() const { return result_path_; }
  // The folder the pages of a stopped or failed run were kept in; empty after a finished run.
  const std::filesystem::path& SetAsideFolder() const { return set_aside_folder_; }
  // Every file written and every one that could not be, named where they are now.
  const WriteLog& Writes() const { return writes_; }
  // The folder name the movie's own name gives; empty before Setup.
  std::string FolderName() const;
  const TSettings* Settings() const { return settings_; }
  // Empty, or why the last Execute ended before its last capture without an error.
  const std::string& Warning() const { return warning_; }

private:
  void ReadSettings();
  // Forgets what an earlier Execute left.
  void ClearRun();
  void RunCaptures();
  // Tells the source the frames the run will grab, in order, so it can decode ahead.
  void PlanGrabs(const std::vector<std::int64_t>& positions);
  void FinishRenderer();
  // Moves the staging folder into place (or aside) and names the files where they are now.
  void PlaceOutput(bool finished);
  // A path in the staging folder as it is named after PlaceOutput.
  std::filesystem::path Placed(const std::filesystem::path& path) const;

  RendererFactory factory_;
  std::unique_ptr<TFrameRenderer> renderer_;
  TFileSource* source_ = nullptr;
  const TSettings* settings_ = nullptr;
  TProgressEvent on_progress_;
  StopCheck stop_check_;
  bool source_opened_ = false;
  CaptureSchedule schedule_;
  std::int32_t frame_total_ = 0;
  std::int32_t capture_step_ = 0;
  const TCaptionFont* font_ = nullptr;
  TCaptionFont default_font_;
  RandomGenerator own_random_ = RandomGenerator::FromClock();
  RandomGenerator* random_ = &own_random_;

  // The run's state and what it left.
  std::int32_t frames_done_ = 0;
  std::optional<FrameCapture> last_frame_;
  std::vector<CaptureRecord> captures_;
  bool stopped_ = false;
  std::string warning_;
  std::filesystem::path output_folder_;
  std::filesystem::path result_path_;
  std::filesystem::path set_aside_folder_;
  std::filesystem::path moved_to_;
  WriteLog writes_;
};

}  // namespace kesta
