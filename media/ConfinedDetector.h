#pragma once

#include <cstdint>

#include "media/MediaDetector.h"
#include "media/MovieLimits.h"

namespace kesta {

// What the decoders of one movie may use: its share of the cores and its limits.
struct DecoderBudget {
  std::int32_t Cores = 1;
  MovieLimits Limits;
};

// Detectors that never parse a movie in this process: every query goes to a
// confined decoder (kesta-decode, see DecoderProcess.h) that reads the movie
// from a descriptor. A planned run (PlanGrabs) is split into spans decoded by
// up to budget.Cores decoders at once, whose memory limits add up to the
// movie's. A decoder that crashes, runs out of memory or passes the time limit
// fails its movie with a DecoderFailure; the program goes on.
MediaDetectorFactory ConfinedDetectors(const DecoderBudget& budget);

// The cores this process may run on: its CPU affinity, not the machine's count.
std::int32_t UsableCores();

}  // namespace kesta
