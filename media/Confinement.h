#pragma once

#include <cstdint>
#include <string>

namespace kesta {

// What a confined decoder may use. Zero means no limit.
struct DecoderConfinement {
  // Address space it may map above what it has mapped when it confines itself
  // (its program and libraries): its share of the movie's memory, shared
  // pictures included.
  std::int64_t MemoryBytes = 0;
  // Processor time; the kernel ends the process when it is spent.
  std::int64_t CpuSeconds = 0;
};

// Confines the calling process for good, before it reads a byte of the movie,
// in this order: resource limits (address space, processor time, no core
// files, a few descriptors), no new privileges, Landlock with
// every file and network right the kernel knows handled and none granted,
// then a seccomp allow-list (threads only through clone, so clone3 fails with
// ENOSYS; no exec, no socket, opening a path fails with EACCES). A layer the
// kernel lacks is skipped (ConfinementGaps names it); any other failure throws
// Error, and the process must then end without decoding.
void ConfineDecoderProcess(const DecoderConfinement& confinement);

// Empty when this kernel offers every layer; otherwise the warning to show
// once, naming what is missing ("decoding runs without Landlock: ...").
std::string ConfinementGaps();

}  // namespace kesta
