#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/Settings.h"
#include "graphics/CaptionFont.h"
#include "media/MovieLimits.h"
#include "render/IndexOutcome.h"
#include "render/IndexPlan.h"

namespace kesta {

class OutputFolderClaims;
class TFileInfo;
class TFileSource;
class TKestaFrameRenderer;

// What the front gives the job besides the movie and the settings.
struct IndexJobSetup {
  TCaptionFont Font;
  // Gives two movies of one batch folders of their own; not owned, may be null.
  OutputFolderClaims* Claims = nullptr;
  // The folder the output folder goes into, instead of the settings' place; empty for none.
  std::filesystem::path CustomFolder;
};

// One movie from file name to outcome: opens the movie once (one graph serves the
// facts and the frames), reads the settings once into the movie's plan with the
// front's overrides, sets up and runs the driver. Both fronts (kesta-cli and the desktop
// batch) index through it. The steps may run on different threads, one at a time.
class IndexJob {
public:
  // Source and Driver are not owned and must outlive the job.
  IndexJob(TFileSource& source, TKestaFrameRenderer& driver);

  // Analyses File and builds its playback graph, under Limits from the start of
  // the analysis to the end of the run: past them the movie fails with
  // MovieLimitPassed's message. With RefuseUnreadable, a file that cannot be
  // read (UnreadableReason's words) and a file without streams throw before the
  // graph is built. The error is also the outcome's.
  void Open(const std::filesystem::path& file, bool refuse_unreadable, const MovieLimits& limits);
  const TFileInfo& Facts() const;

  // Reads Settings into this movie's plan (PlanIndex) with Overrides applied:
  // a schedule that does not fit becomes every 5 percent for this movie alone,
  // and the outcome says so; Settings are not changed. Returns false when the
  // shown size was asked for but lies outside the frame fields' range: the
  // size of Settings stays, and both fronts say so with ShownSizeRefusedText.
  // The error of a setting is also the outcome's.
  bool SetSettings(const TSettings& settings, MovieOverrides overrides);
  const IndexPlan& Plan() const { return plan_; }

  // Hands the plan to the driver with the batch's folder claims and custom
  // folder. Throws, before anything is written, when the thumbnails would be
  // too small for an image file (ThumbnailsTooSmallText); the error is also the outcome's.
  void Setup(const IndexJobSetup& setup);
  // Runs every capture and fills in the outcome; never throws for what happens
  // to the movie: an error is the outcome's Error.
  void Run();
  // Asked between two frames; true stops the run there (Ctrl+C, the Stop command).
  void SetStopCheck(std::function<bool()> stop);

  // The driver, for a front to hear its progress.
  TKestaFrameRenderer& Driver() { return driver_; }

  IndexOutcome& Outcome() { return outcome_; }
  const IndexOutcome& Outcome() const { return outcome_; }

private:
  // The warnings and the error that follow from what the run recorded.
  void Conclude(bool ended_by_write);

  TFileSource& source_;
  TKestaFrameRenderer& driver_;
  MovieLimits limits_;
  IndexPlan plan_;
  IndexOutcome outcome_;
};

}  // namespace kesta
