#pragma once

#include <cstdint>

#include "core/CaptureSchedule.h"
#include "media/MovieLimits.h"
#include "render/RendererSettings.h"

namespace kesta {

class TFileInfo;
class TSettings;

// The per-movie changes a front asks for; the job applies them to its plan,
// never to the settings or a dialog.
struct MovieOverrides {
  // Frames at the movie's shown size (the "Default" resolution template; kesta-cli
  // unless a size is given).
  bool ShownSize = false;
};

// Everything the job decides for one movie, read from the settings once. The
// settings themselves stay as the front gave them: a schedule that falls back
// or a shown size applies to this movie's plan alone.
struct IndexPlan {
  // The capture schedule for this movie, the fit applied: every 5 percent when
  // the one asked for does not fit (FellBack).
  CaptureSchedule Schedule;
  bool FellBack = false;
  // Seconds between two captures as the settings asked for them (see FitSchedule).
  double AskedInterval = 0;
  // The shown size was asked for but lies outside the frame fields' range:
  // Output keeps the settings' frame size.
  bool ShownSizeRefused = false;

  // The "Renderer" value: the output form's row (render/OutputForms.h).
  std::int32_t OutputForm = 0;
  // Frame and thumbnail sizes, image type, folder rule ("IndexLocation"),
  // collage, captions, quick look and blank skipping, as the writers and the
  // composer read them.
  RendererSettings Output;
  // Captures that stay blank after the blank-frame search are left out of the results.
  bool LeaveOutBlankFrames = false;
  // What indexing this movie may cost, as the job was opened with
  // (IndexJob::Open); zero fields for no limit.
  MovieLimits Limits;
};

// Reads Settings into the plan of the movie Facts describes, with Overrides
// applied. A setting text that is not a number throws the conversion error.
IndexPlan PlanIndex(const TSettings& settings, const TFileInfo& facts, const MovieOverrides& overrides);

}  // namespace kesta
