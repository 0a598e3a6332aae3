#pragma once

#include <string_view>

namespace kesta {

// The system this build runs on, as update signatures name it: the operating
// system and the processor, for example "linux-x86_64" or "windows-x86_64".
// A signed update names the system it is for and is installed only there.
constexpr std::string_view RunningBuildTarget() {
#if defined(_WIN32)
#define KESTA_TARGET_OS "windows"
#elif defined(__APPLE__)
#define KESTA_TARGET_OS "macos"
#elif defined(__linux__)
#define KESTA_TARGET_OS "linux"
#else
#define KESTA_TARGET_OS "unknown"
#endif
#if defined(__x86_64__) || defined(_M_X64)
#define KESTA_TARGET_CPU "x86_64"
#elif defined(__aarch64__) || defined(_M_ARM64)
#define KESTA_TARGET_CPU "aarch64"
#elif defined(__i386__) || defined(_M_IX86)
#define KESTA_TARGET_CPU "x86"
#elif defined(__arm__)
#define KESTA_TARGET_CPU "arm"
#else
#define KESTA_TARGET_CPU "unknown"
#endif
  return KESTA_TARGET_OS "-" KESTA_TARGET_CPU;
#undef KESTA_TARGET_OS
#undef KESTA_TARGET_CPU
}

// The program file's name on this system, and so the file an update server
// offers when its version file names none.
#ifdef _WIN32
inline constexpr std::string_view kDefaultProgramName = "kesta.exe";
#else
inline constexpr std::string_view kDefaultProgramName = "kesta";
#endif

}  // namespace kesta
