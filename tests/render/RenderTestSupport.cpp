/*
 * Swaps the debug trace sink for a recording one and restores it on destruction.
 */
#include "RenderTestSupport.h"

#include "core/Platform.h"

namespace kesta {

RecordedEffects::RecordedEffects()
    : previous_sink_(SetDebugTraceSink([this](const std::string& text) { Traces.push_back(text); })) {}

RecordedEffects::~RecordedEffects() { SetDebugTraceSink(previous_sink_); }

}  // namespace kesta
