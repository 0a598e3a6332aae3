#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "core/CaptureSchedule.h"
#include "core/Random.h"
#include "graphics/Bitmap32.h"
#include "graphics/CaptionFont.h"

namespace kesta {

class OutputFolderClaims;
class TFileSource;
class TFrameRenderer;
class TSettings;

// Indexes one movie: works out the capture schedule from the settings, creates
// the renderer the "Renderer" setting names and drives it frame by frame,
// reporting progress after every frame. One driver serves one movie.
class TKestaFrameRenderer {
public:
  // (sender, Progress, From): Progress is the index of the frame just done, or
  // the number of frames done in the last report of a run; From is FrameTotal.
  using TProgressEvent = std::function<void(TKestaFrameRenderer& sender, std::int32_t progress, std::int32_t from)>;
  using RendererFactory = std::function<std::unique_ptr<TFrameRenderer>(std::int32_t kind)>;

  // Factory makes the renderer for a "Renderer" value (TFrameRenderer::CreateRenderer
  // unless a test hands in its own).
  explicit TKestaFrameRenderer(RendererFactory factory = {});
  virtual ~TKestaFrameRenderer();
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
  // Lets the platform process its pending messages; called once per frame.
  // The GUI sets it; a run without it simply goes on.
  void SetProcessMessages(std::function<void()> process) { process_messages_ = std::move(process); }

  // Reads the settings (the store must outlive the run), creates and configures
  // the renderer and fixes the schedule. A setting that is not a number throws
  // "'<text>' is not a valid integer value". Claims (not owned, may be null) give
  // two movies of one batch folders of their own; a CustomFolder that is not
  // empty takes the output folder instead of the settings' place.
  void Setup(const TSettings& settings, OutputFolderClaims* claims = nullptr,
             const std::filesystem::path& custom_folder = {});
  // Runs every capture. When the movie's pictures end before a capture's time,
  // the run ends there as if it had ended normally and Warning says so. An
  // error inside the frame loop still gives the last
  // progress report and ends the renderer, so the output holds the frames
  // done; the error then reaches the caller.
  virtual void Execute();
  // Builds the source's playback graph; without a source only traces.
  void OpenSource();
  // The source's graph was built for this movie already (one graph for the facts
  // and the frames): Execute does not build it again.
  void SetSourceOpened(bool opened) { source_opened_ = opened; }

  std::int32_t FrameTotal() const { return frame_total_; }
  std::int32_t FrameIndex() const { return frame_index_; }
  // Also moves the renderer, once it exists.
  void SetFrameIndex(std::int32_t index);
  std::int64_t Position() const { return position_; }
  void SetPosition(std::int64_t position);
  std::int32_t CaptureStep() const { return capture_step_; }
  bool AvoidStartEnd() const { return schedule_.AvoidStartEnd; }
  std::int32_t Avoidance() const { return schedule_.Avoidance; }
  bool PickRandom() const { return schedule_.PickRandom; }
  // The schedule fixed by Setup.
  const CaptureSchedule& Schedule() const { return schedule_; }
  // The renderer's composed frame after the last RetrieveFrame; null before.
  const Bitmap32* Bitmap() const { return bitmap_; }
  TFrameRenderer* Renderer() const { return renderer_.get(); }
  // The renderer's output folder and result (page, gallery file or folder); empty before they exist.
  std::filesystem::path OutputFolder() const;
  std::filesystem::path ResultPath() const;
  // The folder name the movie's own name gives; empty before Setup.
  std::string FolderName() const;
  const TSettings* Settings() const { return settings_; }
  // Empty, or why the last Execute ended before its last capture without an error.
  const std::string& Warning() const { return warning_; }

protected:
  // Has the renderer grab and compose the frame at Position.
  virtual void RetrieveFrame();
  // Has the renderer write the composed frame.
  virtual void RenderFrame();

private:
  void ReadSettings();
  void StartRenderer();
  void ReleaseFrame();
  void FinishRenderer();

  RendererFactory factory_;
  std::int32_t frame_total_ = 0;
  std::int32_t frame_index_ = 0;
  const Bitmap32* bitmap_ = nullptr;
  std::unique_ptr<TFrameRenderer> renderer_;
  TFileSource* source_ = nullptr;
  const TSettings* settings_ = nullptr;
  TProgressEvent on_progress_;
  std::function<void()> process_messages_;
  std::int64_t position_ = 0;
  bool source_opened_ = false;
  std::int32_t capture_step_ = 0;
  std::string warning_;
  CaptureSchedule schedule_;
  const TCaptionFont* font_ = nullptr;
  TCaptionFont default_font_;
  RandomGenerator own_random_ = RandomGenerator::FromClock();
  RandomGenerator* random_ = &own_random_;
};

}  // namespace kesta
